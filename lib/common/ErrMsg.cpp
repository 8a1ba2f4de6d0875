#include "common/ErrMsg.h"

#include <map>
#include <mutex>
#include <shared_mutex>

#include "common/ENO.h"
#include "common/ErrMsgTexts.h"

namespace ryn
{
namespace
{

struct ErrMsgEntry
{
    int code = 0;
    std::string text;
};

// code -> language -> message. Lookups come from every thread (interpreter, event loop,
// network threads) while registrations are rare, hence the reader-writer lock.
struct ErrMsgTable
{
    std::shared_mutex mutex;
    std::map<int, std::map<int, ErrMsgEntry>> entriesByCode;
};

// Created on first use and never destroyed, so a background thread that formats a message
// while the process exits never reads a destroyed table.
ErrMsgTable& errMsgTable()
{
    static ErrMsgTable* const table = new ErrMsgTable();
    return *table;
}

std::string withCodeSuffix(std::string text, int code)
{
    text += " eno=";
    text += std::to_string(code);
    return text;
}

} // namespace

bool addErrMsg(int code, int lang, const std::string& text)
{
    ErrMsgTable& table = errMsgTable();
    std::unique_lock<std::shared_mutex> lock(table.mutex);
    ErrMsgEntry& entry = table.entriesByCode[code][lang];
    entry.code = code;
    entry.text = text;
    return true;
}

void initErrMsgTable()
{
    static std::once_flag filled;
    std::call_once(filled, [] {
        for (const ErrMsgText& message : fixedErrMsgTexts())
        {
            addErrMsg(message.code, ERR_MSG_LANG_ENGLISH, message.english);
            addErrMsg(message.code, ERR_MSG_LANG_CHINESE, message.chinese);
        }
    });
}

std::string getErrMsg(int code, int lang)
{
    ErrMsgTable& table = errMsgTable();
    {
        std::shared_lock<std::shared_mutex> lock(table.mutex);
        const auto codeEntries = table.entriesByCode.find(code);
        if (codeEntries != table.entriesByCode.end())
        {
            const auto entry = codeEntries->second.find(lang);
            if (entry != codeEntries->second.end())
                return withCodeSuffix(entry->second.text, code);
            return withCodeSuffix("undef eno with lang!msg=" + getEnoName(code), code);
        }
    }
    return withCodeSuffix("undef eno!msg=" + getEnoName(code), code);
}

std::string errorCodeToMsg(int code)
{
    return getErrMsg(code, ERR_MSG_LANG_ENGLISH);
}

} // namespace ryn
