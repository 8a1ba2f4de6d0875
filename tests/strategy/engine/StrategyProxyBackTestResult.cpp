// The back-test result (2003): every value is stored, the "[BackTest Result]" block is printed
// byte for byte (keys padded to 30 columns in their fixed order, doubles in the stream's default
// form, 60-column rules, costTime stored but not shown), and a later result replaces all of it.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "event/EventFactory.h"
#include "records/algo/BTResultTotal.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "support/EngineTestProcess.h"
#include "support/RecordingStrategy.h"

namespace kolvex3test {
namespace {

constexpr int32_t BACK_TEST_RESULT_EVENT_ID = 2003;

ryn::EventPtr resultEvent(const algo::BTResultTotal& total) {
    const ryn::EventPtr event = ryn::createEvent(BACK_TEST_RESULT_EVENT_ID);
    event->setObject(total);
    return event;
}

// The values of a result, the stored one or the event's, as one comparable value: both records
// name their values alike.
template <typename Result>
auto resultValues(const Result& result) {
    return std::make_tuple(result.backTestId, result.annualizedReturn, result.maximumDrawdown, result.sharpeRatio,
                           result.standardAnnualizedReturn, result.dayCount, result.volatility, result.strategyReturn,
                           result.urAsset, result.quoteCount, result.costTime, result.winRatio);
}

class StrategyProxyBackTestResultTest : public ::testing::Test {
protected:
    // First, so that it goes last: the logger gets its level back after the engines are gone.
    const EngineTestProcess engineProcess;

    void SetUp() override {
        ryn::DataManager::resetInstance();
        ryn::StaticConfigManager::getInstance()->setInstanceId("GOLDENBI");
        engine = std::make_shared<RecordingStrategy>();
    }

    // What the handler printed for the result.
    std::string printedFor(const algo::BTResultTotal& total) {
        testing::internal::CaptureStdout();
        engine->processBackTestResult(resultEvent(total));
        return testing::internal::GetCapturedStdout();
    }

    std::shared_ptr<RecordingStrategy> engine;
};

TEST_F(StrategyProxyBackTestResultTest, TheResultBlockIsPrintedByteForByte) {
    algo::BTResultTotal total;
    total.backTestId = "GOLDENBI";
    total.annualizedReturn = 0.123456789;
    total.maximumDrawdown = -0.0625;
    total.sharpeRatio = 1234567.0;
    total.standardAnnualizedReturn = 0.1;
    total.dayCount = 250;
    total.volatility = 0.00001;
    total.strategyReturn = 2.5;
    total.urAsset = 1000000.0;
    total.quoteCount = 9000000000;
    total.costTime = 77;
    total.winRatio = 0.6;

    EXPECT_EQ(printedFor(total),
              "[BackTest Result]-------------------------------------------\n"
              "backTestId                    GOLDENBI\n"
              "annualizedReturn              0.123457\n"
              "maximumDrawdown               -0.0625\n"
              "dayCount                      250\n"
              "quoteCount                    9000000000\n"
              "sharpeRatio                   1.23457e+06\n"
              "standardAnnualizedReturn      0.1\n"
              "strategyReturn                2.5\n"
              "urAsset                       1e+06\n"
              "volatility                    1e-05\n"
              "winRatio                      0.6\n"
              "------------------------------------------------------------\n");
    EXPECT_EQ(resultValues(ryn::DataManager::getInstance()->getRynBackTestResult()), resultValues(total));
}

TEST_F(StrategyProxyBackTestResultTest, ALaterResultReplacesEveryStoredValue) {
    algo::BTResultTotal first;
    first.backTestId = "FIRST";
    first.annualizedReturn = 0.2;
    first.maximumDrawdown = 0.3;
    first.sharpeRatio = 0.4;
    first.standardAnnualizedReturn = 0.5;
    first.dayCount = 6;
    first.volatility = 0.7;
    first.strategyReturn = 0.8;
    first.urAsset = 0.9;
    first.quoteCount = 10;
    first.costTime = 11;
    first.winRatio = 0.12;
    algo::BTResultTotal second;
    second.backTestId = "SECOND";
    second.annualizedReturn = -1.0;
    second.maximumDrawdown = 0.25;
    second.sharpeRatio = 3.0;
    second.standardAnnualizedReturn = 4.0;
    second.dayCount = 5;
    second.volatility = 6.0;
    second.strategyReturn = 7.0;
    second.urAsset = 8.0;
    second.quoteCount = 9;
    second.costTime = 10;
    second.winRatio = 0.75;

    printedFor(first);
    const std::string shown = printedFor(second);
    EXPECT_EQ(resultValues(ryn::DataManager::getInstance()->getRynBackTestResult()), resultValues(second));
    EXPECT_NE(shown.find("backTestId                    SECOND\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("FIRST"), std::string::npos) << shown;
}

}  // namespace
}  // namespace kolvex3test
