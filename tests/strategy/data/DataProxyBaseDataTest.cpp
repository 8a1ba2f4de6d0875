// The data-host client's base-data rebuild against the stand-in data host: the first rebuild,
// the local copy reused, the bar cache emptied on a new bar version, the failures that leave the
// stores alone, and a local copy that cannot be read; then the connection callbacks and stop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "records/algo/DataBaseReq.h"
#include "refdata/ExFactorUtil.h"
#include "refdata/MarketSessionManager.h"
#include "refdata/RefDataManager.h"
#include "strategy/data/FactorManager.h"
#include "support/DataProxyFixture.h"
#include "util/TC_FileUtil.h"
#include "util/platform/PathJoin.h"

namespace kolvex3test {
namespace {

using namespace std::chrono_literals;

// What a user sees on the console: the captured standard output without the log lines (which
// begin with their date) that the test logger writes there too.
std::string consoleText(const std::string& captured) {
    std::string text;
    std::size_t start = 0;
    while (start < captured.size()) {
        std::size_t end = captured.find('\n', start);
        end = end == std::string::npos ? captured.size() : end + 1;
        if (!std::isdigit(static_cast<unsigned char>(captured[start]))) text += captured.substr(start, end - start);
        start = end;
    }
    return text;
}

// The two ways a local copy fails to read: its payload does not decode, or the file itself
// (the outer record) does not, as when it was cut short.
enum class Damage { PAYLOAD, CUT_IN_HALF };

const struct {
    const char* name;
    Damage damage;
} kDamages[] = {{"undecodable payload", Damage::PAYLOAD}, {"file cut in half", Damage::CUT_IN_HALF}};

class DataProxyBaseData : public DataProxyFixture {
protected:
    void SetUp() override {
        DataProxyFixture::SetUp();
        connect();
    }

    std::string baseFile() const { return _proxy->getDataHelper().getBaseDataFile(); }
    std::string barDirectory() const { return ryn::StaticConfigManager::getInstance()->getBarDataPath(); }
    std::string barMarker() const { return sdkzif::joinPath(barDirectory(), "20190102.db"); }

    void putBarMarker() { ASSERT_EQ(sdkzif::TC_FileUtil::writeAll(barMarker(), "bars"), 0); }
    bool barMarkerExists() const { return sdkzif::TC_FileUtil::exists(barMarker(), sdkzif::TC_FileUtil::kRegularFileMask); }

    algo::DataBaseRspBin localCopy() {
        algo::DataBaseRspBin record;
        _proxy->getDataHelper().loadBaseDataLocal(record);
        return record;
    }

    std::string lastRequestedVersion() {
        const std::vector<ryn::EventPtr> requests = _peer.requests(DataHostPeer::BASE_DATA_REQ);
        return requests.empty() ? "<none>" : requests.back()->getObject<algo::DataBaseReq>().version;
    }

    static bool hasRefData(const std::string& symbol) {
        algo::RefData record;
        return ryn::RefDataManager::getInstance()->getRefData(symbol, record) == 0;
    }

    // Makes the local copy unreadable: its payload replaced by bytes that do not decode, or the
    // file cut to half its length.
    void damageLocalCopy(Damage damage) {
        if (damage == Damage::PAYLOAD) {
            algo::DataBaseRspBin corrupt;
            corrupt.version = fixture::kBaseVersion;
            corrupt.buf = DataHostPeer::undecodableBytes();
            _proxy->getDataHelper().saveBaseDataLocal(corrupt);
            return;
        }
        const std::string bytes = sdkzif::TC_FileUtil::readAll(baseFile());
        ASSERT_GT(bytes.size(), 2u);
        ASSERT_EQ(sdkzif::TC_FileUtil::writeAll(baseFile(), bytes.substr(0, bytes.size() / 2)), 0);
    }

    // The data host's data set with a new version text and bar version.
    void publishVersion(const std::string& version, const std::string& barVersion) {
        FixtureData data = FixtureData::standard();
        data.baseVersion = version;
        data.base.versions["BAR"] = barVersion;
        _peer.setData(data);
    }
};

TEST_F(DataProxyBaseData, FirstRebuildStoresTheBaseDataAndFillsEveryStore) {
    putBarMarker();
    ASSERT_EQ(_proxy->rebuildDataBase(true), 0);

    EXPECT_EQ(lastRequestedVersion(), "");
    EXPECT_EQ(localCopy().version, fixture::kBaseVersion);
    EXPECT_EQ(localCopy().buf, FixtureData::standard().compressedBase());
    EXPECT_TRUE(barMarkerExists()) << "a first run on a machine never clears the bar cache";

    EXPECT_TRUE(ryn::MarketSessionManager::getInstance()->isTradingDay(20190102, "CS"));
    EXPECT_FALSE(ryn::MarketSessionManager::getInstance()->isTradingDay(20190101, "CF"));
    EXPECT_TRUE(hasRefData("rb1905.CF"));
    EXPECT_TRUE(ryn::ExFactorUtil::getInstance()->isSuspend("000001.CS", 20190110));
    EXPECT_EQ(_proxy->getProducts().size(), 3u);
    algo::Factor factor;
    EXPECT_EQ(ryn::FactorManager::getInstance()->getFactor("top_holders", factor), 0);
    EXPECT_EQ(_proxy->getDataHelper().getExchangeRates().size(), 4u);
}

TEST_F(DataProxyBaseData, SameVersionAtTheDataHostReloadsTheLocalCopyUnchanged) {
    ASSERT_EQ(_proxy->rebuildDataBase(true), 0);
    // The local copy under the same version holds one symbol more than the data host's data:
    // a rebuild that used the delivery, or rewrote the file, would lose it.
    FixtureData marked = FixtureData::standard();
    marked.base.refDatas.back().symbol = "MARK.CS";
    _proxy->getDataHelper().saveBaseDataLocal(marked.baseRspBin());
    clearStores();
    putBarMarker();

    ASSERT_EQ(_proxy->rebuildDataBase(true), 0);
    EXPECT_EQ(lastRequestedVersion(), fixture::kBaseVersion);
    EXPECT_TRUE(hasRefData("MARK.CS"));
    EXPECT_TRUE(ryn::MarketSessionManager::getInstance()->isTradingDay(20190102, "CS"));
    EXPECT_EQ(localCopy().buf, marked.compressedBase());
    EXPECT_TRUE(barMarkerExists());
}

TEST_F(DataProxyBaseData, NewBarVersionEmptiesTheBarCacheOnlyOnTheFirstRebuild) {
    ASSERT_EQ(_proxy->rebuildDataBase(true), 0);
    putBarMarker();

    publishVersion("base-v2", "v2");
    ASSERT_EQ(_proxy->rebuildDataBase(false), 0);
    EXPECT_TRUE(barMarkerExists()) << "a later rebuild of the run leaves the cache alone";
    EXPECT_EQ(localCopy().version, "base-v2");

    publishVersion("base-v3", "v3");
    ASSERT_EQ(_proxy->rebuildDataBase(true), 0);
    EXPECT_FALSE(barMarkerExists());
    EXPECT_TRUE(sdkzif::TC_FileUtil::exists(barDirectory(), sdkzif::TC_FileUtil::kDirectoryMask));
    EXPECT_EQ(localCopy().version, "base-v3");

    publishVersion("base-v4", "v3");
    putBarMarker();
    ASSERT_EQ(_proxy->rebuildDataBase(true), 0);
    EXPECT_TRUE(barMarkerExists()) << "same bar version under a new base version";
}

TEST_F(DataProxyBaseData, FailuresLeaveTheStoresAndTheLocalCopyAlone) {
    const struct {
        const char* name;
        DataHostPeer::Knob knob;
        int32_t timeOutMs;
        int expected;
        const char* printed;
    } cases[] = {
        {"result code", DataHostPeer::Knob::result(15, "no data"), kAnsweredTimeOutMs, 15,
         "Get database failed! Try later!|msgno data\n"},
        {"undecodable payload", DataHostPeer::Knob::undecodablePayload(), kAnsweredTimeOutMs, 11, ""},
        {"empty payload under a new version", DataHostPeer::Knob::emptyPayload(), kAnsweredTimeOutMs, 11, ""},
        {"silence", DataHostPeer::Knob::silence(), 300, 9999, "Get database failed! Try later!\n"},
    };
    for (const auto& failure : cases) {
        SCOPED_TRACE(failure.name);
        _peer.setKnob(DataHostPeer::BASE_DATA_REQ, failure.knob);
        setTimeOut(failure.timeOutMs);
        testing::internal::CaptureStdout();
        EXPECT_EQ(_proxy->rebuildDataBase(true), failure.expected);
        EXPECT_EQ(consoleText(testing::internal::GetCapturedStdout()), failure.printed);
        EXPECT_FALSE(hasRefData("600000.CS"));
        EXPECT_FALSE(ryn::MarketSessionManager::getInstance()->isTradingDay(20190102, "CS"));
        EXPECT_FALSE(sdkzif::TC_FileUtil::exists(baseFile(), sdkzif::TC_FileUtil::kRegularFileMask));
    }
    _peer.resetKnobs();
    setTimeOut(kAnsweredTimeOutMs);
    EXPECT_EQ(_proxy->rebuildDataBase(true), 0);
    EXPECT_TRUE(hasRefData("600000.CS"));
}

TEST_F(DataProxyBaseData, LocalCopyThatDoesNotReadIsReplaced) {
    for (const auto& damaged : kDamages) {
        SCOPED_TRACE(damaged.name);
        damageLocalCopy(damaged.damage);
        ASSERT_EQ(_proxy->rebuildDataBase(true), 0);
        EXPECT_EQ(lastRequestedVersion(), "") << "a copy that cannot be read is asked for as absent";
        EXPECT_EQ(localCopy().buf, FixtureData::standard().compressedBase());
        EXPECT_TRUE(hasRefData("600000.CS"));
    }
}

// The versions the bars and daily fields were stored under are lost with the local copy, so they
// all count as changed once; a later start in the process (a data session after a release, a run
// after a state reset) reads the copy saved in its place and keeps what was fetched since.
TEST_F(DataProxyBaseData, LocalCopyThatDoesNotReadCountsAsEveryVersionChangedOnce) {
    constexpr int32_t kDay = 20190102;
    const auto hasDailyFile = [&](const std::string& field) {
        std::set<std::string> symbols;
        return _proxy->getDataHelper().getDailyFieldSymbolInLocal(kDay, field, symbols) == 0;
    };
    const auto start = [&] {
        ASSERT_EQ(_proxy->rebuildDataBase(true), 0);
        _proxy->setRequireFields({"pe", "top_holders"});
        ASSERT_EQ(_proxy->rebuildDataNeeded(true), 0);
    };
    for (const auto& damaged : kDamages) {
        SCOPED_TRACE(damaged.name);
        clearStores();
        start();
        ASSERT_EQ(_proxy->fetchDailyField({"600000.CS"}, kDay, "pe"), 0);
        ASSERT_EQ(_proxy->fetchDailyTableField({"600000.CS"}, kDay, "top_holders"), 0);
        putBarMarker();
        damageLocalCopy(damaged.damage);

        start();
        EXPECT_FALSE(barMarkerExists());
        EXPECT_TRUE(sdkzif::TC_FileUtil::exists(barDirectory(), sdkzif::TC_FileUtil::kDirectoryMask));
        EXPECT_FALSE(hasDailyFile("pe"));
        EXPECT_FALSE(hasDailyFile("top_holders"));

        ASSERT_EQ(_proxy->fetchDailyField({"600000.CS"}, kDay, "pe"), 0);
        putBarMarker();
        start();
        EXPECT_TRUE(hasDailyFile("pe")) << "the start after the replaced copy deleted the field again";
        EXPECT_TRUE(barMarkerExists());
    }
}

// A data folder reached through a link and ".." ("link/../data") holds its bar cache beside the
// link's target, where the stores write. Emptying the cache, on a new bar version or when the
// local copy does not read, takes that folder; the folder that the path's text form names
// ("data/bar" beside the link) is another one and keeps its files.
TEST_F(DataProxyBaseData, EmptyingTheBarCacheTakesTheFolderTheSystemOpensThroughALink) {
    const std::string scratch = _data.path();
    ASSERT_TRUE(sdkzif::TC_FileUtil::makeDirs(sdkzif::joinPath(scratch, "elsewhere/inner")));
    ASSERT_EQ(::symlink(sdkzif::joinPath(scratch, "elsewhere/inner").c_str(), sdkzif::joinPath(scratch, "link").c_str()),
              0);
    ryn::StaticConfigManager::getInstance()->dataDir = sdkzif::joinPath(scratch, "link/../data");
    const std::string unrelated = sdkzif::joinPath(scratch, "data/bar/20190102.db");
    ASSERT_TRUE(sdkzif::TC_FileUtil::makeDirs(sdkzif::joinPath(scratch, "data/bar")));
    ASSERT_EQ(sdkzif::TC_FileUtil::writeAll(unrelated, "other bars"), 0);
    ASSERT_EQ(_proxy->rebuildDataBase(true), 0);

    const struct {
        const char* name;
        std::function<void()> change;
    } routes[] = {
        {"new bar version", [&] { publishVersion("base-v2", "v2"); }},
        {"local copy unreadable", [&] { damageLocalCopy(Damage::PAYLOAD); }},
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.name);
        putBarMarker();
        ASSERT_TRUE(sdkzif::TC_FileUtil::exists(sdkzif::joinPath(scratch, "elsewhere/data/bar/20190102.db"),
                                                sdkzif::TC_FileUtil::kRegularFileMask));
        route.change();
        ASSERT_EQ(_proxy->rebuildDataBase(true), 0);
        EXPECT_FALSE(barMarkerExists());
        EXPECT_TRUE(sdkzif::TC_FileUtil::exists(sdkzif::joinPath(scratch, "elsewhere/data/bar"),
                                                sdkzif::TC_FileUtil::kDirectoryMask));
        EXPECT_EQ(sdkzif::TC_FileUtil::readAll(unrelated), "other bars");
    }
}

TEST_F(DataProxyBaseData, LaterSetOfTheSameCodeReplacesTheEarlier) {
    algo::DataConstIndexInfo sets;
    sets.indexInfos.resize(2);
    sets.indexInfos[0].symbol = "A.SET";
    sets.indexInfos[0].tradeDateInfos[20190102].symbols = {{"600000.CS", true}};
    sets.indexInfos[1].symbol = "A.SET";
    sets.indexInfos[1].tradeDateInfos[20190102].symbols = {{"000001.CS", true}};
    _proxy->setConstIndexInfo(sets);
    std::map<std::string, std::vector<std::string>> members;
    _proxy->getTradingCodes(std::set<std::string>{"A.SET"}, 20190102, members, false);
    EXPECT_EQ(members["A.SET"], std::vector<std::string>{"000001.CS"});
}

class DataProxyConnection : public DataProxyFixture {};

TEST_F(DataProxyConnection, ClosedConnectionEndsABackTestThroughTheEngine) {
    setBackTest(true);
    const auto engine = attachEngine();
    connect();
    _peer.events().transport().closeClient(0);
    ASSERT_TRUE(engine->waitForExit(10s));
    EXPECT_EQ(engine->exits().front(), std::make_pair(-1, false));
}

TEST_F(DataProxyConnection, ClosedConnectionInALiveRunReconnects) {
    const auto engine = attachEngine();
    connect();
    _peer.events().transport().closeClient(0);
    EXPECT_TRUE(_peer.events().transport().waitForAccepted(2, 10s));
    EXPECT_TRUE(waitUntil([&] { return attachCount() >= 2; }));
    EXPECT_TRUE(engine->exits().empty());
}

TEST_F(DataProxyConnection, StopEndsTheClientAndLaterRequestsFail) {
    connect();
    _proxy->stop();
    _proxy->stop();
    EXPECT_TRUE(_proxy->isStopped());
    EXPECT_EQ(_proxy->getEndpoint(), "");
    EXPECT_EQ(_proxy->fetchDailyField({"600000.CS"}, 20190102, "pe"), 9998);
    EXPECT_TRUE(_peer.events().transport().waitForOpenClients(0, 10s));
}

}  // namespace
}  // namespace kolvex3test
