// The bar and quote queries of DataApiBase against the stand-in bar host, through the data
// manager's bar-host client, in an embedded interpreter.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "common/StrategyException.h"
#include "support/BarQueryFixture.h"
#include "support/KBarBlobs.h"
#include "wrapper_python/BarQueries.h"

namespace kolvex3test {
namespace {

namespace bp = boost::python;

constexpr int32_t kDay = 20190102;
const char* const kStock = "600000.CS";
const char* const kOtherStock = "000001.CS";  // suspended 2019-01-10 and 2019-01-11

const ::testing::Environment* const bindings = ::testing::AddGlobalTestEnvironment(new BarQueryBindings);

class BarQueriesTest : public BarQueryFixture {
protected:
    BarQueriesTest() : BarQueryFixture("barqueries") {}
};

TEST_F(BarQueriesTest, TradeDayBarsComeAsRecordsBySymbolOrAsDictsInDeliveryOrder) {
    const size_t perSymbol = BarHostPeer::bars(kStock, kDay, 2, 1).size();
    expectPython(bp::object(API2Py::getTradeDayBars(kDay, symbolList({kStock, kOtherStock}), 60)), R"(
assert sorted(result) == ["000001.CS", "600000.CS"]
assert type(result["600000.CS"][0]).__name__ == "KBar" and result["600000.CS"][0].symbol == "600000.CS"
)");
    const bp::list dicts = API2Py::getTradeDayBarsDF(kDay, symbolList({kStock, kOtherStock}), 60);
    EXPECT_EQ(static_cast<size_t>(bp::len(dicts)), 2 * perSymbol);
    expectPython(dicts, R"(
assert all(len(bar) == 18 for bar in result)
symbols = [bar["symbol"] for bar in result]
assert symbols == sorted(symbols, key=symbols.index)  # each group whole, no interleaving
assert len(set(symbols)) == 2
)");
}

TEST_F(BarQueriesTest, RangeDictsOfSeveralSymbolsAreInterleavedByStopTime) {
    const bp::list dicts = API2Py::getRangeDaysBarsDF(kDay, 20190103, symbolList({kStock, kOtherStock}), 0, 60, true);
    expectPython(dicts, R"(
stops = [bar["timeStop"] for bar in result]
assert stops == sorted(stops) and len(stops) > 0
assert {bar["symbol"] for bar in result} == {"600000.CS", "000001.CS"}
assert result[0]["symbol"] != result[1]["symbol"]  # the two symbols' first minutes side by side
)");
    EXPECT_EQ(bp::len(API2Py::getRangeDaysBarsDF(kDay, kDay, bp::list(), 0, 60, true)), 0);
    try {
        API2Py::getRangeDaysBarsDF(kDay, kDay, symbolList({kStock, "NOSUCH.CS"}), 0, 60, true);
        ADD_FAILURE() << "no error";
    } catch (const ryn::StrategyException& error) {
        EXPECT_STREQ(error.what(), "symbol not exist: 'NOSUCH.CS'");
    }
}

TEST_F(BarQueriesTest, AFailedFetchRaisesItsCodeOrLeavesTheSymbolOutOfTheDicts) {
    _peer.setResultCode(5);
    try {
        API2Py::getTradeDayBars(20190103, symbolList({kStock}), 60);
        ADD_FAILURE() << "no error";
    } catch (const ryn::StrategyException& error) {
        EXPECT_STREQ(error.what(), "Pulling data failed: 5");
    }
    EXPECT_EQ(bp::len(API2Py::getRangeDaysBarsDF(20190104, 20190104, symbolList({kStock}), 0, 60, true)), 0);
}

TEST_F(BarQueriesTest, QuotesOfADayAsRecordsAndDicts) {
    expectPython(bp::object(API2Py::getTradeDayQuotes(kDay, kStock)), R"(
assert len(result) == 10 and type(result[0]).__name__ == "Quote" and result[0].symbol == "600000.CS"
)");
    expectPython(API2Py::getTradeDayQuotesDF(kDay, kStock), R"(
assert len(result) == 10 and len(result[0]) == 24 and result[0]["symbol"] == "600000.CS"
)");
    try {
        API2Py::getTradeDayQuotesDF(20190110, kOtherStock);
        ADD_FAILURE() << "no error";
    } catch (const ryn::StrategyException& error) {
        EXPECT_STREQ(error.what(), "Pulling data failed: 11");
    }
}

// A stored group changed outside SQLite in a span its file marks as checked: in a later session,
// whose listing trusts the mark, the dict forms fetch the symbol's day again and keep the symbol,
// as the list forms answer in full.
TEST_F(BarQueriesTest, TheDictFormsKeepASymbolWhoseStoredGroupDoesNotRead) {
    ASSERT_EQ(bp::len(API2Py::getRangeDaysBarsDF(kDay, 20190104, symbolList({kStock}), 0, 60, true)), 720);
    kbar_blobs::spoilOutsideSqlite(_cache.path() + "/2019/20190103", kStock, 60, "not an lz4 block");
    _manager->getSignalProxy().stop();
    ryn::DataManager::resetInstance();
    _manager = ryn::DataManager::getInstance();
    _manager->getSignalProxy().initSignalProxy("user1", "127.0.0.1", _peer.port(), _cache.path());
    ASSERT_TRUE(waitUntil([&] { return _manager->getSignalProxy().getClient()->isConnected(); }));
    const int32_t before = _peer.barSetRequestCount();

    testing::internal::CaptureStdout();
    const bp::list range = API2Py::getRangeDaysBarsDF(kDay, 20190104, symbolList({kStock}), 0, 60, true);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(bp::len(range), 720);
    EXPECT_EQ(_peer.barSetRequestCount(), before + 1);
    EXPECT_EQ(_peer.barSetRequests().back().tradeDate, 20190103);
    EXPECT_EQ(bp::len(API2Py::getCountDaysBarsDF(20190104, 720, symbolList({kStock}), 0, 60, true)), 720);

    // Spoiled again, and the fetch fails: the dict forms leave the symbol out, the list form raises.
    kbar_blobs::spoilOutsideSqlite(_cache.path() + "/2019/20190103", kStock, 60, "not an lz4 block");
    _peer.setResultCode(5);
    testing::internal::CaptureStdout();
    const bp::list counted = API2Py::getCountDaysBarsDF(20190104, 720, symbolList({kStock}), 0, 60, true);
    std::string raised;
    try {
        API2Py::getRangeDaysBars(kDay, 20190104, kStock, 0, 60, true);
    } catch (const ryn::StrategyException& error) {
        raised = error.what();
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(bp::len(counted), 0);
    EXPECT_EQ(raised, "Pulling data failed: 5");
}

// A spoiled group or tick blob of 2019-01-03 whose re-fetch the bar host answers soundly but
// without the symbol's group (no data that day): every form asks about the day once and
// returns; the list forms raise 11, the dict range forms leave the symbol out. An older build
// asked again as long as the reply left the symbol out (here 51 requests).
TEST_F(BarQueriesTest, EveryFormAsksOnceAboutADayTheReplyLeavesOut) {
    constexpr int32_t kSpoiledDay = 20190103;
    const struct {
        const char* form;
        int64_t storedType;  // the spoiled row's span in seconds
        std::string spoiled;
        std::function<bp::object()> query;
        const char* raised;  // empty: the form answers
    } cases[] = {
        {"getTradeDayBars", 60, "not an lz4 block",
         [] { return bp::object(API2Py::getTradeDayBars(kSpoiledDay, symbolList({kStock}), 60)); },
         "Pulling data failed: 11"},
        {"getTradeDayBarsDF", 60, "not an lz4 block",
         [] { return bp::object(API2Py::getTradeDayBarsDF(kSpoiledDay, symbolList({kStock}), 60)); },
         "Pulling data failed: 11"},
        {"getRangeDaysBarsDF", 60, "not an lz4 block",
         [] { return bp::object(API2Py::getRangeDaysBarsDF(kDay, 20190104, symbolList({kStock}), 0, 60, true)); }, ""},
        {"getCountDaysBarsDF", 60, "not an lz4 block",
         [] { return bp::object(API2Py::getCountDaysBarsDF(20190104, 720, symbolList({kStock}), 0, 60, true)); }, ""},
        {"getTradeDayQuotes", 0, std::string("\x09\x02\xff\xff\xff\xff", 6),
         [] { return bp::object(API2Py::getTradeDayQuotes(kSpoiledDay, kStock)); }, "Pulling data failed: 11"},
        {"getTradeDayQuotesDF", 0, std::string("\x09\x02\xff\xff\xff\xff", 6),
         [] { return bp::object(API2Py::getTradeDayQuotesDF(kSpoiledDay, kStock)); }, "Pulling data failed: 11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        // Stored (and repaired after the case before) by the form itself, then spoiled.
        ASSERT_GT(bp::len(c.query()), 0);
        kbar_blobs::spoilOutsideSqlite(_cache.path() + "/2019/20190103", kStock, c.storedType, c.spoiled);
        _peer.setLeftOut(kStock, 50);
        const int32_t before = _peer.barSetRequestCount();
        std::string raised;
        testing::internal::CaptureStdout();
        try {
            EXPECT_EQ(bp::len(c.query()), 0);
        } catch (const ryn::StrategyException& error) {
            raised = error.what();
        }
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(raised, c.raised);
        EXPECT_EQ(_peer.barSetRequestCount() - before, 1);
        _peer.setLeftOut("");
    }
}

}  // namespace
}  // namespace kolvex3test
