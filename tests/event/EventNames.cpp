// Event names once the extended table is installed: every named id and name both ways, the
// fallbacks of unnamed ids and unknown names, and the misspelt names the servers use.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "event/EventFactory.h"
#include "event/EventNames.h"
#include "events/testing/EventCatalog.h"

namespace {

// Fixture: SetUp installs the extended name table before every test, and factory() hands out the
// process-wide EventFactory through which all lookups here go.
class EventNamesTest : public ::testing::Test {
protected:
    void SetUp() override { ryn::initEventNamesAndErrorMessages(); }
    static ryn::EventFactory& factory() { return *ryn::EventFactory::getInstance(); }
};

TEST_F(EventNamesTest, EveryNameMapsBothWays) {
    int32_t base = 0, extended = 0;
    std::set<std::string> names;
    // Checks one entry three ways: id to name, name back to id, and that the name was not already
    // seen. set::insert returns second == false on a repeat, so a name shared by two ids, even
    // across the base and extended tables, fails here.
    auto check = [&](int32_t id, const char* name) {
        EXPECT_EQ(factory().idToName(id), name) << id;
        EXPECT_EQ(factory().nameToId(name), id) << name;
        EXPECT_TRUE(names.insert(name).second) << name;
    };
// Each catalogue macro expands its argument once per (id, name) pair, so these macros count the
// entries of each table while checking them. The fixed counts of 18 and 445 make any added or
// dropped entry fail.
#define KOLVEX3_CHECK_BASE(id, name) ++base, check(id, name);
#define KOLVEX3_CHECK_EXTENDED(id, name) ++extended, check(id, name);
    KOLVEX3_FOR_EACH_BASE_EVENT_NAME(KOLVEX3_CHECK_BASE)
    KOLVEX3_FOR_EACH_EXTENDED_EVENT_NAME(KOLVEX3_CHECK_EXTENDED)
#undef KOLVEX3_CHECK_BASE
#undef KOLVEX3_CHECK_EXTENDED
    EXPECT_EQ(base, 18);
    EXPECT_EQ(extended, 445);
}

TEST_F(EventNamesTest, UnnamedIdsRoundTripThroughTheirNumbers) {
    // None of these ids is named. INT32_MIN is written as -2147483647 - 1 because the literal
    // 2147483648 does not fit an int. An unnamed id falls back to its decimal text, and that text
    // parses back to the same id: -1 becomes "-1", which becomes -1.
    for (int32_t id : {-2147483647 - 1, -1, 8, 10, 98, 200, 1016, 9998, 10000, 2147483647}) {
        EXPECT_EQ(factory().idToName(id), std::to_string(id));
        EXPECT_EQ(factory().nameToId(factory().idToName(id)), id) << id;
    }
}

TEST_F(EventNamesTest, SelectedNames) {
    EXPECT_EQ(factory().idToName(5), "EN_RSP");
    EXPECT_EQ(factory().idToName(160), "EN_QUOTE");
    EXPECT_EQ(factory().nameToId("EN_BASE_EVENT_END"), 99);
    EXPECT_EQ(factory().nameToId("EN_TEST_DEMO"), 9999);
    // These names are checked letter for letter as the table spells them. Correcting a spelling
    // would break both directions of the lookup.
    EXPECT_EQ(factory().idToName(148), "EN_ACCOUNT_QUERY_QEUSER_REQ");
    EXPECT_EQ(factory().nameToId("EN_ACCOUNT_QUERY_QEUSER_RSP"), 149);
    EXPECT_EQ(factory().idToName(693), "EN_STRATRGY_DETAIL_DATA_REQ");
    EXPECT_EQ(factory().idToName(735), "EN_STRATRGY_CACHE_ORDER_SET_RSP");
    EXPECT_EQ(factory().idToName(230), "EN_HISTORY_CLOSED_POSITON_GET_BY_ACCOUNT_ID_REQ");
    EXPECT_EQ(factory().idToName(3411), "EN_DATA_UPDATE_DAILY_FILED_RSP");
}

TEST_F(EventNamesTest, UnknownNamesAreReadAsNumbers) {
    const struct {
        const char* name;
        int32_t id;
    } cases[] = {{"en_quote", 0}, {"EN_QUOTE ", 0}, {"0x1F", 31}, {"0X1F", 0}, {"42", 42},
                 {" 42abc", 42},  {"", 0},          {"x0x1", 0},  {"-7", -7}};
    for (const auto& c : cases) EXPECT_EQ(factory().nameToId(c.name), c.id) << '"' << c.name << '"';
    // The string is 8 bytes long with an embedded NUL. The lookup uses the full length, so it does
    // not match "EN_RSP" and falls through to number parsing, which gives 0.
    EXPECT_EQ(factory().nameToId(std::string("EN_RSP\0X", 8)), 0);
}

// The raw converters return -1 and leave id untouched when the name is not in their own table, and
// return 0 and write id on a hit. The id-to-name converters give "" for an id outside their table,
// so the base and extended tables never answer for each other.
TEST_F(EventNamesTest, TheConvertersAnswerOnlyForTheirOwnTable) {
    int32_t id = -5;
    EXPECT_EQ(ryn::eventNameToId("EN_RSP", id), -1);
    EXPECT_EQ(id, -5);
    EXPECT_EQ(ryn::eventIdToName(5), "");
    EXPECT_EQ(ryn::baseEventIdToName(160), "");
    EXPECT_EQ(ryn::baseEventNameToId("EN_QUOTE", id), -1);
    EXPECT_EQ(ryn::eventNameToId("EN_QUOTE", id), 0);
    EXPECT_EQ(id, 160);
}

// A second installation leaves existing extended names resolving as before.
TEST_F(EventNamesTest, InstallingAgainChangesNothing) {
    ryn::initEventNamesAndErrorMessages();
    EXPECT_EQ(factory().idToName(1504), "EN_EXTERNAL_OUT_QUOTE");
}

}  // namespace
