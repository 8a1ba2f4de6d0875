#pragma once

#include <string>

namespace ryn
{

// Languages of the process-wide error-message table.
constexpr int ERR_MSG_LANG_ENGLISH = 0;
constexpr int ERR_MSG_LANG_CHINESE = 1;

// Stores a copy of the text as the message of the code in that language, replacing any earlier
// one. Always returns true.
bool addErrMsg(int code, int lang, const std::string& text);

// Registers the system's fixed English and Chinese messages. The table is filled once per
// process; later calls do nothing, so a fill never rewrites entries that other threads read.
void initErrMsgTable();

// The message of the code in the language, always ending in " eno=" and the code in decimal:
//   "<text> eno=<code>"                          when the code has a text in that language,
//   "undef eno with lang!msg=<name> eno=<code>"  when the code has texts, but not in that one,
//   "undef eno!msg=<name> eno=<code>"            when the code has no text at all,
// where <name> is getEnoName(code), empty for a code without a name.
std::string getErrMsg(int code, int lang);

// The English message of the code: getErrMsg(code, ERR_MSG_LANG_ENGLISH).
std::string errorCodeToMsg(int code);

} // namespace ryn
