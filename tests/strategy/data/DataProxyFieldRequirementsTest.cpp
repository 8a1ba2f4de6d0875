// Field requirements of the data-host client: the per-call limit, the sorting by kind at start-up
// (unknown kinds count as season fields, a name without definition stops it), stop before the
// sorting, local daily stores dropped when their definition changed, the later updates, and the
// field check's fetch failures in the data interface.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/StrategyException.h"
#include "records/algo/SeasonFieldReq.h"
#include "strategy/config/StaticConfigManager.h"
#include "support/DataProxyFixture.h"

namespace kolvex3test::data_proxy_field_requirements {
namespace {

// The trade date used by the field checks and by the local daily-file lookups.
constexpr int32_t kDay = 20190102;

// Returns the message of a thrown `StrategyException`, or a marker when nothing was thrown. Any
// other exception type passes through and fails the test.
std::string thrownText(const std::function<void()>& call) {
    try {
        call();
    } catch (const ryn::StrategyException& error) {
        return error.what();
    }
    return "<no exception>";
}

class DataProxyFieldRequirements : public DataProxyFixture {
protected:
    // Each test starts connected, with the base data rebuilt and a two-stock pool set on the
    // owner.
    void SetUp() override {
        DataProxyFixture::SetUp();
        connect();
        ASSERT_EQ(_proxy->rebuildDataBase(true), 0);
        _owner.setPoolSymbols({"600000.CS", "000001.CS"});
    }

    void TearDown() override {
        // The field limit lives in the `StaticConfigManager` singleton and outlives the test, so
        // it is put back to 15 here.
        setFieldLimit(15);
        DataProxyFixture::TearDown();
    }

    // The router is taken as a copy, changed, and then written back whole with `setUserRouter`.
    static void setFieldLimit(int32_t limit) {
        auto config = ryn::StaticConfigManager::getInstance();
        algo::UserRouter router = config->getUserRouter();
        router.user.maxFactorCount = limit;
        config->setUserRouter(router);
    }

    bool hasDailyFile(const std::string& field) {
        std::set<std::string> symbols;
        // The daily file counts as present when the local symbol lookup returns 0.
        return _proxy->getDataHelper().getDailyFieldSymbolInLocal(kDay, field, symbols) == 0;
    }

    // Whether the field check lets the field through (outside the data interface it fetches nothing).
    bool passesCheck(const std::string& field) {
        try {
            _proxy->checkFields({"600000.CS"}, {field}, {kDay});
            return true;
        } catch (const ryn::StrategyException&) {
            return false;
        }
    }
};

TEST_F(DataProxyFieldRequirements, EachCallIsHeldToTheUsersLimit) {
    setFieldLimit(3);
    // With a limit of 3, two calls of three fields each are accepted, because the limit applies to
    // each call alone. A single call of four is refused.
    _proxy->setRequireFields({"pe", "turnover_rate", "net_profit"});
    _proxy->setRequireFields({"revenue", "top_holders", "dividend"});  // six in all: each call counts alone
    EXPECT_EQ(thrownText([&] { _proxy->setRequireFields({"a", "b", "c", "d"}); }),
              "Strategy require fields exceed limited! eno=343limit is 3");
    // After sorting, only pe and turnover_rate are daily fields and only top_holders is a daily
    // table field. net_profit, revenue and dividend fall outside both sets.
    ASSERT_EQ(_proxy->rebuildDataNeeded(true), 0);
    EXPECT_EQ(_proxy->getRequireDailyFields(), (std::set<std::string>{"pe", "turnover_rate"}));
    EXPECT_EQ(_proxy->getRequireDailyTableFields(), std::set<std::string>{"top_holders"});
    // The refused call added none of its fields, so "a" still fails the check.
    EXPECT_FALSE(passesCheck("a"));  // the refused call added nothing
}

TEST_F(DataProxyFieldRequirements, KindsDecideTheSetsAndUnknownKindsCountAsSeasonFields) {
    // "odd_kind" is a copy of net_profit's definition with an unrecognised type value, so the
    // sorting treats it as a season field.
    std::vector<algo::Factor> factors = FixtureData::standard().base.factors;
    algo::Factor odd = FixtureData::standard().factor("net_profit");
    odd.name = "odd_kind";
    odd.type = 7;
    factors.push_back(odd);
    ryn::FactorManager::getInstance()->setFactors(factors);

    _proxy->setRequireFields({"pe", "top_holders", "net_profit", "dividend", "odd_kind"});
    ASSERT_EQ(_proxy->rebuildDataNeeded(true), 0);
    EXPECT_EQ(_proxy->getRequireDailyFields(), std::set<std::string>{"pe"});
    EXPECT_EQ(_proxy->getRequireDailyTableFields(), std::set<std::string>{"top_holders"});
    for (const char* field : {"pe", "top_holders", "net_profit", "dividend", "odd_kind"}) {
        EXPECT_TRUE(passesCheck(field)) << field;
    }
    // revenue is defined but was not required, so the check refuses it.
    EXPECT_EQ(thrownText([&] { _proxy->checkFields({"600000.CS"}, {"revenue"}, {kDay}); }),
              "field revenue is not required or unknown!");
    // The season rebuild asked for the season fields, the unknown kind among them.
    std::set<std::string> asked;
    for (const ryn::EventPtr& request : _peer.requests(DataHostPeer::SEASON_FIELD_REQ)) {
        asked.insert(request->getObject<algo::SeasonFieldReq>().field);
    }
    EXPECT_EQ(asked, (std::set<std::string>{"net_profit", "odd_kind"}));
    // The one season table field, dividend, leads to exactly one table request.
    EXPECT_EQ(_peer.requestCount(DataHostPeer::SEASON_TABLE_FIELD_REQ), 1);
}

TEST_F(DataProxyFieldRequirements, NameWithoutDefinitionStopsTheSorting) {
    // The fields are sorted in the order given. dividend is sorted, "nope" throws, and pe is never
    // reached.
    _proxy->setRequireFields({"dividend", "nope", "pe"});
    EXPECT_EQ(thrownText([&] { _proxy->rebuildDataNeeded(true); }), "unsupport field: nope");
    EXPECT_TRUE(passesCheck("dividend"));  // sorted before the failure
    EXPECT_FALSE(passesCheck("pe"));
}

TEST_F(DataProxyFieldRequirements, StopBeforeTheSortingRebuildsNothing) {
    _proxy->setRequireFields({"pe", "net_profit"});
    // Once stopped, the rebuild returns 0 without sorting anything or asking the host.
    _proxy->stop();
    EXPECT_EQ(_proxy->rebuildDataNeeded(true), 0);
    EXPECT_TRUE(_proxy->getRequireDailyFields().empty());
    EXPECT_EQ(_peer.requestCount(DataHostPeer::SEASON_FIELD_REQ), 0);
}

TEST_F(DataProxyFieldRequirements, ChangedDefinitionsDropTheirLocalDailyFiles) {
    // Local daily stores are filled for three fields, but only pe and top_holders are required.
    ASSERT_EQ(_proxy->fetchDailyField({"600000.CS"}, kDay, "pe"), 0);
    ASSERT_EQ(_proxy->fetchDailyField({"600000.CS"}, kDay, "turnover_rate"), 0);
    ASSERT_EQ(_proxy->fetchDailyTableField({"600000.CS"}, kDay, "top_holders"), 0);
    _proxy->setRequireFields({"pe", "top_holders"});

    // The definitions stored locally before: pe and top_holders had another version.
    std::vector<algo::Factor> local = FixtureData::standard().base.factors;
    for (algo::Factor& factor : local) {
        if (factor.name == "pe" || factor.name == "top_holders") factor.version = 0;
    }
    // The local definitions now differ from the current ones only in version, and only for pe and
    // top_holders.
    ryn::FactorManager::getInstance()->setLocalFactors(local);
    ASSERT_EQ(_proxy->rebuildDataNeeded(true), 0);
    EXPECT_FALSE(hasDailyFile("pe"));
    EXPECT_FALSE(hasDailyFile("top_holders"));
    // turnover_rate's store is kept because its local definition still matches.
    EXPECT_TRUE(hasDailyFile("turnover_rate"));
}

TEST_F(DataProxyFieldRequirements, LaterDatesUpdateTheSeasonCaches) {
    _proxy->setRequireFields({"net_profit", "dividend"});
    // The start-up rebuild sends one season field request, for net_profit.
    ASSERT_EQ(_proxy->rebuildDataNeeded(true), 0);
    ASSERT_EQ(_peer.requestCount(DataHostPeer::SEASON_FIELD_REQ), 1);
    // A later (non start-up) pass sends one update each for the season field and the table field,
    // so both counts reach 2.
    ASSERT_EQ(_proxy->rebuildDataNeeded(false), 0);
    EXPECT_EQ(_peer.requestCount(DataHostPeer::SEASON_FIELD_REQ), 2);
    EXPECT_EQ(_peer.requestCount(DataHostPeer::SEASON_TABLE_FIELD_REQ), 2);
    _peer.setKnob(DataHostPeer::SEASON_TABLE_FIELD_REQ, DataHostPeer::Knob::result(3, "failed"));
    // A failing table update makes the whole pass return that result code.
    EXPECT_EQ(_proxy->rebuildDataNeeded(false), 3);
}

TEST_F(DataProxyFieldRequirements, DataInterfaceFetchFailuresThrowExceptNoData) {
    // In data-interface mode the field check fetches the missing days from the host itself.
    _owner.setDataInterfaceMode(true);
    _proxy->setRequireFields({"pe", "top_holders"});
    ASSERT_EQ(_proxy->rebuildDataNeeded(true), 0);
    for (const int32_t requestId : {DataHostPeer::DAILY_FIELD_REQ, DataHostPeer::DAILY_TABLE_FIELD_REQ}) {
        _peer.setKnob(requestId, DataHostPeer::Knob::result(15, "no data"));
    }
    // A result of 15 with "no data" is tolerated: the check does not throw.
    _proxy->checkFields({"600000.CS"}, {"pe", "top_holders"}, {kDay});

    for (const int32_t requestId : {DataHostPeer::DAILY_FIELD_REQ, DataHostPeer::DAILY_TABLE_FIELD_REQ}) {
        _peer.setKnob(requestId, DataHostPeer::Knob::result(3, "failed"));
    }
    // Result 3 makes the check throw. The daily field message ends at "error!!", while the table
    // field message adds "eno=3".
    EXPECT_EQ(thrownText([&] { _proxy->checkFields({"600000.CS"}, {"pe"}, {kDay}); }), "prepareField:20190102 error!!");
    EXPECT_EQ(thrownText([&] { _proxy->checkFields({"600000.CS"}, {"top_holders"}, {kDay}); }),
              "prepareField:20190102 error!! eno=3");
}

}  // namespace
}  // namespace kolvex3test::data_proxy_field_requirements
