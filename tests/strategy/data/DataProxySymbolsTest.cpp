// Symbol checks and the expansion of appointed contract codes, on the fixture's base data as the
// data-host client receives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/StrategyException.h"
#include "support/DataProxyFixture.h"

namespace kolvex3test {
namespace {

// Each test starts with the proxy already connected. A test that needs other base data changes a
// copy of FixtureData::standard() and passes it to rebuildWith.
class DataProxySymbols : public DataProxyFixture {
protected:
    void SetUp() override {
        DataProxyFixture::SetUp();
        connect();
    }

    // The peer serves the changed data, and the rebuild (called with true) must return 0. An
    // ASSERT inside a helper ends only the helper, so the calling test goes on after a failed
    // rebuild.
    void rebuildWith(const FixtureData& data) {
        _peer.setData(data);
        ASSERT_EQ(_proxy->rebuildDataBase(true), 0);
    }

    // Expected lists in the case tables are written in sorted order, so sorting here lets the
    // comparison ignore the order the proxy returns.
    std::vector<std::string> expand(const std::string& code, int32_t date) {
        std::vector<std::string> contracts = _proxy->getAppointedSymbols(code, date);
        std::sort(contracts.begin(), contracts.end());  // the product list has no fixed order
        return contracts;
    }

    // Returns the StrategyException message, or the marker text if the call returns normally.
    // Exceptions of any other type propagate to gtest and fail the test there.
    template <typename Call>
    static std::string thrownText(Call call) {
        try {
            call();
        } catch (const ryn::StrategyException& error) {
            return error.what();
        }
        return "<nothing thrown>";
    }
};

// Setting lotSize to 0 on 601360.CS leaves the symbol known to checkSymbol but rejected by
// checkSymbolValid (see 57 and 58).
TEST_F(DataProxySymbols, ChecksAgainstTheReferenceData) {
    FixtureData data = FixtureData::standard();
    for (algo::RefData& record : data.base.refDatas) {
        if (record.symbol == "601360.CS") record.lotSize = 0;
    }
    rebuildWith(data);

    EXPECT_EQ(_proxy->checkSymbol("600087.CS").lastTradeDate, 20190115) << "a delisted symbol still exists";
    EXPECT_EQ(thrownText([&] { _proxy->checkSymbol("XX.CS"); }), "symbol not exist: 'XX.CS'");
    // ZZ.CS is also unknown and comes first, yet the message names AA.CS. The assertion pins which
    // missing symbol the text reports.
    EXPECT_EQ(thrownText([&] { _proxy->checkSymbols({"600000.CS", "ZZ.CS", "AA.CS"}); }), "symbol not exist: 'AA.CS'");
    EXPECT_EQ(_proxy->checkSymbolValid("600000.CS").lotSize, 100);
    EXPECT_EQ(thrownText([&] { _proxy->checkSymbolValid("XX.CS"); }), "Invalid Symbol: 'XX.CS'");
    EXPECT_EQ(thrownText([&] { _proxy->checkSymbolValid("601360.CS"); }), "Invalid Symbol: '601360.CS'");
    EXPECT_EQ(_proxy->checkSymbol("601360.CS").symbol, "601360.CS");

    EXPECT_TRUE(_proxy->isFieldSupportSymbol("600000.CS", "pe"));
    EXPECT_FALSE(_proxy->isFieldSupportSymbol("rb1905.CF", "pe"));
    EXPECT_TRUE(_proxy->isFieldSupportSymbol("rb1905.CF", "open_interest"));
    EXPECT_FALSE(_proxy->isFieldSupportSymbol("600000.CS", "no_such_field"));
    // An unknown symbol makes the field check throw the same text as checkSymbol, instead of
    // returning false.
    EXPECT_EQ(thrownText([&] { _proxy->isFieldSupportSymbol("XX.CS", "pe"); }), "symbol not exist: 'XX.CS'");

    // Only text that ends in the exact suffix ".SET" counts as a set, even with nothing before the
    // dot. "SET", "ABC.SETX" and the empty string are not sets.
    for (const auto& [text, isSet] : std::vector<std::pair<std::string, bool>>{
             {"000300.SET", true}, {".SET", true}, {"ABC.SET", true}, {"SET", false}, {"ABC.SETX", false},
             {"600000.CS", false}, {"", false}}) {
        EXPECT_EQ(ryn::DataProxy::isSymbolSet(text), isSet) << text;
    }
}

TEST_F(DataProxySymbols, ExpandsAppointedCodes) {
    FixtureData data = FixtureData::standard();
    algo::RefData early = data.base.refDatas.front();
    early.symbol = "CU505.CF";  // the single-digit year of 2005, as the code builds it
    early.marketName = "CF";
    early.listDate = 20040516;
    early.lastTradeDate = 20050516;
    data.base.refDatas.push_back(early);
    rebuildWith(data);

    // Each case is expected contracts for one code and day. The Y1 rows show the roll: CU1901 is
    // still included on its last trade date 20190115, and on 20190116 it is replaced by CU2001.
    const struct {
        const char* code;
        int32_t date;
        std::vector<std::string> contracts;
    } cases[] = {
        {"Z0", 20190110, {"CUZ0.CF", "IFZ0.CF", "RBZ0.CF"}},
        {"Z1", 20190110, {"RBZ1.CF"}},
        {"M1", 20190110, {"IFM1.CF"}},
        {"M6", 20190110, {}},
        {"Z0", 20181130, {}},                              // before the set had members
        {"Z0", 0, {"CUZ0.CF", "IFZ0.CF", "RBZ0.CF"}},      // every change replayed
        {"Y1", 20190110, {"CU1901.CF", "IF1901.CF"}},      // rb1901.CF is lower case: not RB1901.CF
        {"Y1", 20190115, {"CU1901.CF", "IF1901.CF"}},      // CU1901's last trade date
        {"Y1", 20190116, {"CU2001.CF", "IF1901.CF"}},      // next year's, listed that day
        {"Y1", 20191231, {"CU2001.CF"}},                   // across the year boundary
        {"Y2", 20190110, {"IF1902.CF"}},
        {"Y3", 20190110, {"CU1903.CF"}},
        {"Y12", 20190110, {}},
        {"Y5", 20050101, {"CU505.CF"}},
    };
    for (const auto& golden : cases) {
        EXPECT_EQ(expand(golden.code, golden.date), golden.contracts) << golden.code << " " << golden.date;
    }
    // Z1 and Y12 are accepted above, while Z2, Y0, Y13, lower-case codes and the empty code throw
    // the lookup text.
    for (const std::string code : {"Z2", "Y0", "Y13", "y1", "z0", ""}) {
        EXPECT_EQ(thrownText([&] { _proxy->getAppointedSymbols(code, 20190110); }),
                  "appointed contract set not exist: '" + code + "'");
    }
}

// Removing MI.SET, the last index entry, makes a continuous code fail on the set lookup. The
// thrown text names MI.SET rather than the code Z0.
TEST_F(DataProxySymbols, ContinuousCodeWithoutTheContinuousSetThrowsTheSetLookupText) {
    FixtureData data = FixtureData::standard();
    data.base.constIndex.indexInfos.pop_back();  // MI.SET
    rebuildWith(data);
    EXPECT_EQ(thrownText([&] { _proxy->getAppointedSymbols("Z0", 20190110); }),
              "continuous contract or constituent stocks not exist: 'MI.SET'");
}

}  // namespace
}  // namespace kolvex3test
