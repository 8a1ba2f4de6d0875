/*
 * Tests the error message table, which gives each code a text in English and Chinese ending in "
 * eno=<code>", and fallback texts for unknown codes or languages. A fixture fills the table once
 * before the suite. Small helpers read it back: hasMessage tells a registered text from a fallback
 * by its prefix, messageText strips the code suffix, and codesWithMessages scans a fixed range of
 * codes. The tests pin the set of codes, the texts shared between codes, and the effect of later
 * registrations and repeated or concurrent fills.
 */
#include "common/ErrMsg.h"

#include <climits>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/ENO.h"

namespace
{

using ryn::ERR_MSG_LANG_CHINESE;
using ryn::ERR_MSG_LANG_ENGLISH;

class ErrMsgTest : public ::testing::Test
{
protected:
    // Runs once for the whole suite, so every test sees a filled table; later tests call
    // initErrMsgTable again to show that another fill changes nothing.
    static void SetUpTestSuite() { ryn::initErrMsgTable(); }
};

bool hasMessage(int code, int lang)
{
    // rfind from position 0 is a prefix test: both fallback forms begin with "undef eno", and no
    // registered text does.
    return ryn::getErrMsg(code, lang).rfind("undef eno", 0) != 0;
}

// The text part of a registered message: the lookup without its " eno=<code>" suffix.
std::string messageText(int code, int lang)
{
    const std::string message = ryn::getErrMsg(code, lang);
    const std::string suffix = " eno=" + std::to_string(code);
    EXPECT_EQ(message.substr(message.size() - suffix.size()), suffix);
    return message.substr(0, message.size() - suffix.size());
}

// Every code that has a message, in ascending order.
std::vector<int> codesWithMessages()
{
    std::vector<int> codes;
    // The scan from -10 to 100010 takes in the 600xx codes and 100002, which the tests below use.
    for (int code = -10; code <= 100010; ++code)
    {
        if (hasMessage(code, ERR_MSG_LANG_ENGLISH))
            codes.push_back(code);
    }
    return codes;
}

TEST_F(ErrMsgTest, EnglishMessagesEndInTheCode)
{
    const std::map<int, std::string> expected = {
        {0, "succ eno=0"},
        {8, "datas is not ready! eno=8"},
        {14, "Invalid argument eno=14"},
        {63, "Trading day is not a valid contract eno=63"},
        {267, "Qty of order is not the integer multiple of 'lot size' . eno=267"},
        {268, "Refdata  does not include the order's info. eno=268"},
        {320, "Wrong Order Side. eno=320"},
        {360, "Order Pending Too Long. eno=360"},
        {361, "Execution State Unexpected. eno=361"},
        {362, "Execution Failed Too Many Times. eno=362"},
        {414, "BackTest User Not Exsit. eno=414"},
        {415, "BackTest ID Not Match. eno=415"},
        {418, "Strategy Template Has Changed, Please try create a new BackTest Instance. eno=418"},
        {9990, "Terminated by ctrl+c! eno=9990"},
        {9999, "Connect Time Out!Please check out your configuration again! eno=9999"},
        {60004, "Initialization signal daata failed eno=60004"},
        {60009, "Network request timeout eno=60009"},
    };
    for (const auto& [code, message] : expected)
    {
        EXPECT_EQ(ryn::getErrMsg(code, ERR_MSG_LANG_ENGLISH), message);
        EXPECT_EQ(ryn::errorCodeToMsg(code), message);
    }
}

TEST_F(ErrMsgTest, ChineseMessagesAreUtf8AndEndInTheCode)
{
    const std::map<int, std::string> expected = {
        {0, "成功"}, {8, "云端数据准备中"}, {9, "不支持的接口"}, {10, "数据压缩失败"},
        {12, "文件不存在"}, {14, "参数无效"}, {50, "未找到标的REFDATA"}, {63, "交日易非有效合约"},
        {309, "分析器参数缺失"}, {310, "分析器参数缺失"}, {320, "错误的交易方向"},
        {360, "执行器订单挂起超时"}, {361, "执行器状态异常"}, {362, "执行器失败次数太多"},
        {401, "回测区间无效"}, {414, "用户不存在"}, {415, "回测ID不匹配"},
        {60000, "缺少启动参数"}, {60001, "配置文件不存在"}, {60002, "获取策略信息失败"},
        {60003, "获取回测参数失败"}, {60004, "初始化信号数据失败"}, {60005, "缺少分析器"},
        {60006, "初始化信号数据失败"}, {60007, "启动回测失败"}, {60008, "初始化信号数据失败"},
        {60009, "网络请求超时"}, {9990, "Ctrl+c终止"}, {9999, "连接超时，请检查配置之后重试"},
    };
    for (const auto& [code, text] : expected)
        EXPECT_EQ(ryn::getErrMsg(code, ERR_MSG_LANG_CHINESE), text + " eno=" + std::to_string(code));
    // "成功" as UTF-8 bytes.
    EXPECT_EQ(ryn::getErrMsg(0, ERR_MSG_LANG_CHINESE), "\xE6\x88\x90\xE5\x8A\x9F eno=0");
}

TEST_F(ErrMsgTest, FallbacksNameTheCodeAndKeepItsSign)
{
    // A code with no text gives its enumerator name after msg=, or nothing there when it has no
    // name. An unknown language gives the "with lang" form, even for code 0.
    const std::map<std::pair<int, int>, std::string> expected = {
        {{1, ERR_MSG_LANG_ENGLISH}, "undef eno!msg=ENO_FAIL eno=1"},
        {{1, ERR_MSG_LANG_CHINESE}, "undef eno!msg=ENO_FAIL eno=1"},
        {{9998, ERR_MSG_LANG_ENGLISH}, "undef eno!msg= eno=9998"},
        {{-1, ERR_MSG_LANG_ENGLISH}, "undef eno!msg= eno=-1"},
        {{INT_MIN, ERR_MSG_LANG_ENGLISH}, "undef eno!msg= eno=-2147483648"},
        {{INT_MAX, ERR_MSG_LANG_ENGLISH}, "undef eno!msg= eno=2147483647"},
        {{100002, ERR_MSG_LANG_ENGLISH}, "undef eno!msg=ENO_CHECK_STOP_ERROR eno=100002"},
        {{0, 2}, "undef eno with lang!msg=ENO_SUCC eno=0"},
        {{0, -1}, "undef eno with lang!msg=ENO_SUCC eno=0"},
        {{9990, 5}, "undef eno with lang!msg= eno=9990"},
    };
    for (const auto& [codeAndLang, message] : expected)
        EXPECT_EQ(ryn::getErrMsg(codeAndLang.first, codeAndLang.second), message);
}

TEST_F(ErrMsgTest, The139CodesWithMessagesHaveOneTextInEachLanguage)
{
    const std::vector<int> codes = codesWithMessages();
    ASSERT_EQ(codes.size(), 139u);
    for (int code : codes)
    {
        // Every code with a message also has an enumerator name, except 9990 and 9999.
        EXPECT_TRUE(ryn::getEnoName(code) != "" || code == 9990 || code == 9999) << code;
        EXPECT_TRUE(hasMessage(code, ERR_MSG_LANG_CHINESE)) << code;
        // Language 2 is unknown, so every lookup in it falls back.
        EXPECT_FALSE(hasMessage(code, 2)) << code;
    }
    // A sample of enumerators that have no message.
    for (int code : {1, 112, 117, 151, 201, 209, 222, 250, 256, 272, 295, 319, 342, 350, 366, 419,
             507, 600, 8014, 100001})
        EXPECT_FALSE(hasMessage(code, ERR_MSG_LANG_ENGLISH)) << code;
}

// Only these codes share a text; every other code's text is its own.
TEST_F(ErrMsgTest, OnlyTheKnownGroupsShareATextInEachLanguage)
{
    // Each inner set is one group of codes whose texts are equal in that language; the groups
    // differ between the two languages.
    const std::map<int, std::set<std::set<int>>> sharedGroupsByLang = {
        {ERR_MSG_LANG_ENGLISH, {{100, 103}, {305, 400}, {309, 310}}},
        {ERR_MSG_LANG_CHINESE, {{300, 408}, {309, 310, 321}, {60004, 60006, 60008}}},
    };
    const std::vector<int> codes = codesWithMessages();
    for (const auto& [lang, expectedGroups] : sharedGroupsByLang)
    {
        std::map<std::string, std::set<int>> codesByText;
        for (int code : codes)
            codesByText[messageText(code, lang)].insert(code);
        std::set<std::set<int>> sharedGroups;
        for (const auto& [text, sharing] : codesByText)
        {
            // Only a text used by more than one code forms a group, so whole groups are compared,
            // not single codes.
            if (sharing.size() > 1)
                sharedGroups.insert(sharing);
        }
        EXPECT_EQ(sharedGroups, expectedGroups) << "language " << lang;
    }
}

TEST_F(ErrMsgTest, ChineseTextsAreShortPhrasesWithoutFinalPunctuation)
{
    for (int code : codesWithMessages())
    {
        // Catches any code whose Chinese text is empty or ends in an ASCII period or exclamation
        // mark.
        const std::string text = messageText(code, ERR_MSG_LANG_CHINESE);
        EXPECT_FALSE(text.empty()) << code;
        EXPECT_NE(text.back(), '.') << code;
        EXPECT_NE(text.back(), '!') << code;
    }
}

TEST_F(ErrMsgTest, ErrorCodeToMsgIsTheEnglishLookup)
{
    // Every code in these ranges, registered or not, must match the English lookup, fallbacks
    // included.
    for (int code = -5; code <= 1100; ++code)
        EXPECT_EQ(ryn::errorCodeToMsg(code), ryn::getErrMsg(code, ERR_MSG_LANG_ENGLISH)) << code;
    for (int code : {8001, 9990, 9998, 9999, 60000, 60009, 100002, INT_MIN, INT_MAX})
        EXPECT_EQ(ryn::errorCodeToMsg(code), ryn::getErrMsg(code, ERR_MSG_LANG_ENGLISH)) << code;
}

// The table is filled once: a later fill neither rewrites nor restores anything, so it cannot
// disturb readers on other threads.
TEST_F(ErrMsgTest, LaterRegistrationsReplaceAndLaterFillsChangeNothing)
{
    const std::string original = ryn::errorCodeToMsg(5);
    ASSERT_EQ(original, "The parameter is empty eno=5");

    // addErrMsg reports success for a repeated code too, and the last text wins. The Chinese text
    // of code 5 is left as it was.
    EXPECT_TRUE(ryn::addErrMsg(5, ERR_MSG_LANG_ENGLISH, "first"));
    EXPECT_TRUE(ryn::addErrMsg(5, ERR_MSG_LANG_ENGLISH, "second"));
    EXPECT_EQ(ryn::errorCodeToMsg(5), "second eno=5");
    EXPECT_EQ(ryn::getErrMsg(5, ERR_MSG_LANG_CHINESE), "参数为空 eno=5");

    // The repeated fill leaves the replaced English text in place.
    ryn::initErrMsgTable();
    EXPECT_EQ(ryn::errorCodeToMsg(5), "second eno=5");

    // Restores the original English text, so the count below and any later test see the table as
    // first filled.
    ryn::addErrMsg(5, ERR_MSG_LANG_ENGLISH, "The parameter is empty");
    EXPECT_EQ(codesWithMessages().size(), 139u);
}

TEST_F(ErrMsgTest, ConcurrentFillsAndLookupsAgree)
{
    std::vector<std::thread> threads;
    std::vector<std::string> results(8);
    for (std::size_t i = 0; i < results.size(); ++i)
    {
        // Each thread fills the table, then reads code 14 in the language given by its index's
        // parity. It writes only its own slot of results, and the slots are checked after every
        // join.
        threads.emplace_back([&results, i] {
            ryn::initErrMsgTable();
            for (int round = 0; round < 200; ++round)
                results[i] = ryn::getErrMsg(14, static_cast<int>(i % 2));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i], i % 2 == 0 ? "Invalid argument eno=14" : "参数无效 eno=14");
}

} // namespace
