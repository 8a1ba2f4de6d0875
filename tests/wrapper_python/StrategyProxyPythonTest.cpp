// The strategy bridge: registration, routing of the engine's callbacks to Python analyzers, the
// methods it makes public, and Python errors carried out of a callback. Runs in an embedded
// interpreter with the module's value classes registered in __main__.
#include <gtest/gtest.h>

#include <boost/python.hpp>

#include <string>

#include "common/StrategyException.h"
#include "refdata/RefDataManager.h"
#include "strategy/data/DataManager.h"
#include "wrapper_python/EnumRegistration.h"
#include "wrapper_python/PythonCallError.h"
#include "wrapper_python/StrategyProxyPython.h"
#include "wrapper_python/ValueClassRegistration.h"

namespace kolvex3test::strategy_proxy_python {
namespace {

namespace bp = boost::python;

// A recording analyzer; its private methods are those of a class named AnalyzerApi.
const char* const kAnalyzers = R"(
calls = []

class AnalyzerApi:
    def __setFocusSymbols(self, *a): pass
    def __setRequireBars(self, *a): pass
    def __setRequireFields(self, *a): pass
    def __setSymbolPool(self, *a): pass
    def __setRequireData(self, *a): pass
    def __set_vwap_algrithm(self, *a): pass
    def __set_focus_symbols(self, *a): pass
    def __cancelOrder(self, *a): pass
    def __cancel_order(self, *a): pass
    def __get_bars_now(self, *a): pass

class Analyzer(AnalyzerApi):
    def __init__(self, name):
        self.name = name
    def record(self, callback, *args):
        calls.append((self.name, callback) + args)
    def on_bar(self, bar): self.record("onBar", bar.symbol, type(bar).__name__)
    def on_timer(self): self.record("onTimer")
    def on_order(self, update): self.record("onOrderUpdate", type(update).__name__)
    def on_initialize(self):
        self.record("onInitialize", hasattr(self, "setSymbolPool"), hasattr(self, "setFocusSymbols"))
    def on_before_open(self, date): self.record("onBeforeMarketOpen", date, hasattr(self, "setFocusSymbols"))
    def on_group_end(self, time): self.record("onHandleData", time, hasattr(self, "get_bars_now"))
    def fail(self, *args): raise ValueError("analyzer " + self.name + " failed")
    def terminate_engine(self, *args):
        self.record("terminating")
        reset_bridge()
    def register_from_another_thread(self, *args):
        """Starts a thread that registers while this callback runs, and waits for it to start.
        The thread keeps the interpreter lock until it blocks: no switch interval takes it away
        before its registration is under way."""
        started = threading.Event()
        def register():
            started.set()
            late_registration(self)
        previous = sys.getswitchinterval()
        sys.setswitchinterval(1000)
        try:
            worker = threading.Thread(target=register)
            workers.append(worker)
            worker.start()
            started.wait()
        finally:
            sys.setswitchinterval(previous)
        self.record("registering")

import sys
import threading
workers = []

def join_workers():
    while workers:
        workers.pop().join()

def register_late_timer(analyzer):
    register_callback("onTimer", "late", analyzer, Analyzer.on_timer)

def register_late_api(analyzer):
    register_api("late", analyzer)
)";

// Non-owning pointer to the bridge of the current test, which the fixture refreshes. It lets the
// free functions that Python calls reach the bridge.
ryn::StrategyProxyPython* bridgeUnderTest = nullptr;

// Bound in __main__ as reset_bridge, so a Python callback can clear all registrations while the
// bridge is still walking them.
void resetBridge() { bridgeUnderTest->resetAnalyzers(); }

// Bound in __main__ as register_callback, so Python code, including a thread started by a
// callback, can register an analyzer.
void registerCallback(const std::string& callback, const std::string& analyzerName, const bp::object& analyzer,
                      const bp::object& function) {
    bridgeUnderTest->regAnalyzer(callback, analyzerName, analyzer, function);
}

void registerApi(const std::string& analyzerName, const bp::object& api) { bridgeUnderTest->initApi(analyzerName, api); }

// Runs once for the whole program. The classes are registered and the analyzer script runs before
// any test makes a bridge.
class EmbeddedPython : public ::testing::Environment {
public:
    void SetUp() override {
        Py_InitializeEx(0);
        bp::object main = bp::import("__main__");
        // While this scope object lives, the classes and enums registered next are placed in
        // __main__. That is why Python sees names such as KBar and OrderUpdate there.
        bp::scope inMain(main);
        API2Py::registerEnumerations();
        API2Py::registerValueClasses();
        main.attr("reset_bridge") = bp::make_function(&resetBridge);
        main.attr("register_callback") = bp::make_function(&registerCallback);
        main.attr("register_api") = bp::make_function(&registerApi);
        // The script runs with __main__'s globals, so calls, Analyzer and the helper functions
        // become attributes of main. Its functions look up register_callback and register_api only
        // when called.
        bp::exec(kAnalyzers, main.attr("__dict__"));
    }
};

const ::testing::Environment* const embeddedPython =
    ::testing::AddGlobalTestEnvironment(new EmbeddedPython);

// Each test gets a fresh bridge and an empty calls list. The RefDataManager and DataManager
// singletons used by the bar test are not reset here.
class StrategyProxyPythonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resetting before getInstance hands this test a new bridge, with no registrations carried
        // over from the previous test.
        ryn::StrategyProxyPython::resetInstance();
        bridge = ryn::StrategyProxyPython::getInstance();
        bridgeUnderTest = bridge.get();
        main = bp::import("__main__");
        // Analyzer.record looks up the global calls each time it runs, so replacing the list
        // empties it for this test.
        main.attr("calls") = bp::list();
    }

    bp::object analyzer(const std::string& name) { return main.attr("Analyzer")(name); }

    // Registers the plain function Analyzer.<method> together with the analyzer object, under the
    // analyzer's own name attribute.
    void reg(const std::string& callback, const bp::object& analyzerObject, const char* method) {
        bridge->regAnalyzer(callback, bp::extract<std::string>(analyzerObject.attr("name")), analyzerObject,
                            main.attr("Analyzer").attr(method));
    }

    // Returns Python's str of the list, so expected values are written as Python tuple reprs.
    std::string calls() { return bp::extract<std::string>(bp::str(main.attr("calls"))); }

    std::shared_ptr<ryn::StrategyProxyPython> bridge;
    bp::object main;
};

// Both the camel-case and snake-case callback names are accepted. "onQuote" is not, so alpha's
// fail is never reached.
TEST_F(StrategyProxyPythonTest, OrderUpdatesReachTheirSubStrategyOrEveryAnalyzer) {
    const bp::object alpha = analyzer("alpha");
    reg("onOrderUpdate", alpha, "on_order");
    reg("on_order_update", analyzer("beta"), "on_order");
    reg("onQuote", alpha, "fail");  // not a callback name: ignored

    ryn::RynOrderUpdate update;
    update.subStrategyName = "beta";
    bridge->onOrderUpdate(update);
    // A named sub-strategy reaches only the analyzer registered under that name.
    EXPECT_EQ(calls(), "[('beta', 'onOrderUpdate', 'OrderUpdate')]");

    main.attr("calls") = bp::list();
    update.subStrategyName = "nobody";
    bridge->onOrderUpdate(update);
    update.subStrategyName = "";
    bridge->onOrderUpdate(update);
    // Across the unknown name and the empty name, exactly two calls are recorded, as many as there
    // are analyzers registered for order updates.
    EXPECT_EQ(bp::len(main.attr("calls")), 2);
}

// on_timer and onTimer name the same callback, so the second registration replaces the first for
// alpha. A timer for an unregistered analyzer calls nothing.
TEST_F(StrategyProxyPythonTest, ALaterRegistrationUnderAnAliasReplacesTheEarlierPair) {
    const bp::object alpha = analyzer("alpha");
    reg("on_timer", alpha, "fail");
    reg("onTimer", alpha, "on_timer");
    algo::AnalyzerTimer timer;
    timer.analyzerName = "alpha";
    bridge->onProcessLocalTimerEvent(timer);
    timer.analyzerName = "unknown";
    bridge->onProcessLocalTimerEvent(timer);
    EXPECT_EQ(calls(), "[('alpha', 'onTimer')]");
}

// Reference data for the symbol and alpha's focus list are set before the bar arrives. beta,
// focused on nothing, is skipped, and the KBar type name shows the bar arrives as the registered
// value class.
TEST_F(StrategyProxyPythonTest, BarsReachTheAnalyzersThatFocusOnTheirSymbol) {
    algo::RefData refData;
    refData.symbol = "600000.CS";
    refData.tradeMarket = "CS";
    refData.marketName = "CS";
    ryn::RefDataManager::getInstance()->setRefData({refData});
    ryn::DataManager::getInstance()->setFocusSymbols("alpha", {"600000.CS"});
    reg("onBar", analyzer("alpha"), "on_bar");
    reg("onBar", analyzer("beta"), "on_bar");

    algo::KBar bar;
    bar.symbol = "600000.CS";
    bridge->onProcessKBar(bar);
    EXPECT_EQ(calls(), "[('alpha', 'onBar', '600000.CS', 'KBar')]");
}

// During onInitialize both set-up methods are present. Afterwards setFocusSymbols stays,
// setSymbolPool is gone and init_time is False.
TEST_F(StrategyProxyPythonTest, InitializeMakesTheSetUpMethodsPublicOnlyForItsCall) {
    const bp::object alpha = analyzer("alpha");
    reg("onInitialize", alpha, "on_initialize");
    bridge->onInitialize();
    EXPECT_EQ(calls(), "[('alpha', 'onInitialize', True, True)]");
    EXPECT_TRUE(PyObject_HasAttrString(alpha.ptr(), "setFocusSymbols"));
    EXPECT_FALSE(PyObject_HasAttrString(alpha.ptr(), "setSymbolPool"));
    EXPECT_TRUE(alpha.attr("init_time") == false);

    // During onBeforeMarketOpen setFocusSymbols is still there; after it, that method is gone and
    // cancel_order is present.
    reg("onBeforeMarketOpen", alpha, "on_before_open");
    bridge->onBeforeMarketOpen(20200102);
    EXPECT_NE(calls().find("('alpha', 'onBeforeMarketOpen', 20200102, True)"), std::string::npos);
    EXPECT_FALSE(PyObject_HasAttrString(alpha.ptr(), "setFocusSymbols"));
    EXPECT_TRUE(PyObject_HasAttrString(alpha.ptr(), "cancel_order"));
}

// get_bars_now exists only while on_group_end runs for the named analyzer. A group end for an
// unknown name calls nothing.
TEST_F(StrategyProxyPythonTest, GroupEndForANamedAnalyzerBindsGetBarsNow) {
    const bp::object alpha = analyzer("alpha");
    reg("onHandleData", alpha, "on_group_end");
    bridge->onProcessQuoteGroupEnd(1577928660000, "alpha");
    bridge->onProcessQuoteGroupEnd(1577928660000, "nobody");
    EXPECT_EQ(calls(), "[('alpha', 'onHandleData', 1577928660000, True)]");
    EXPECT_FALSE(PyObject_HasAttrString(alpha.ptr(), "get_bars_now"));
}

// The Python exception leaves the bridge as a PythonCallError whose text names the Python type and
// message. restore puts it back as the pending error, and PyErr_Clear stops it from leaking into
// later tests.
TEST_F(StrategyProxyPythonTest, APythonErrorLeavesTheCallbackWithItsTypeAndStopsTheWalk) {
    reg("onOrderUpdate", analyzer("alpha"), "fail");
    try {
        bridge->onOrderUpdate(ryn::RynOrderUpdate());
        FAIL() << "no error";
    } catch (const API2Py::PythonCallError& error) {
        EXPECT_NE(error.describe().find("ValueError: analyzer alpha failed"), std::string::npos);
        error.restore();
        EXPECT_TRUE(PyErr_ExceptionMatches(PyExc_ValueError));
        PyErr_Clear();
    }
}

// Both analyzers are still called although the first one resets the bridge mid-walk. After that
// reset, a second update reaches nobody, so the count stays at 2.
TEST_F(StrategyProxyPythonTest, TerminatingFromACallbackDoesNotPullTheTablesFromUnderTheWalk) {
    reg("onOrderUpdate", analyzer("alpha"), "terminate_engine");
    reg("onOrderUpdate", analyzer("beta"), "terminate_engine");
    bridge->onOrderUpdate(ryn::RynOrderUpdate());
    EXPECT_EQ(bp::len(main.attr("calls")), 2);
    bridge->onOrderUpdate(ryn::RynOrderUpdate());
    EXPECT_EQ(bp::len(main.attr("calls")), 2);
}

// A callback that waits (here for the thread it started) lets other Python threads run. One of
// them that registers an analyzer or an API object meanwhile waits for the callback to end
// without holding the interpreter lock, which the callback needs to go on; its registration
// then counts.
TEST_F(StrategyProxyPythonTest, ARegistrationFromAnotherThreadWaitsForTheRunningCallback) {
    const bp::object alpha = analyzer("alpha");
    // The callback starts a thread that registers while the bridge is still running this callback.
    reg("onTimer", alpha, "register_from_another_thread");
    algo::AnalyzerTimer timer;
    timer.analyzerName = "alpha";
    // The late registration puts the same alpha object under the name "late", so its later timer
    // call is recorded as 'alpha'.
    main.attr("late_registration") = main.attr("register_late_timer");
    bridge->onProcessLocalTimerEvent(timer);
    // Waits for the worker thread, so its registration has finished before the next event is sent.
    bp::exec("join_workers()", main.attr("__dict__"));
    timer.analyzerName = "late";
    bridge->onProcessLocalTimerEvent(timer);
    // The registration counted: the timer for "late" reached on_timer.
    EXPECT_EQ(calls(), "[('alpha', 'registering'), ('alpha', 'onTimer')]");

    // Second round: the thread registers an API object named "late". The empty init info does not
    // list it, so the error proves the registration took effect.
    main.attr("late_registration") = main.attr("register_late_api");
    timer.analyzerName = "alpha";
    bridge->onProcessLocalTimerEvent(timer);
    bp::exec("join_workers()", main.attr("__dict__"));
    try {
        bridge->onProcessStrategyInitInfo(algo::StrategyInitInfo());
        FAIL() << "no error";
    } catch (const ryn::StrategyException& error) {
        EXPECT_STREQ(error.what(), "strategy name not found: 'late', init strategy failed!");
    }
}

// API objects are checked against the analyzer names in the init info. A listed name returns 0,
// and the first unlisted one throws with its name in the text.
TEST_F(StrategyProxyPythonTest, ApiObjectsMustBeListedInTheInitInfo) {
    bridge->initApi("alpha", analyzer("alpha"));
    algo::StrategyInitInfo initInfo;
    // The bare subscript is used for its side effect, adding an entry for alpha with default
    // parameters.
    initInfo.strategyInfo.dynamicParam.analyzerParams["alpha"];
    EXPECT_EQ(bridge->onProcessStrategyInitInfo(initInfo), 0);
    bridge->initApi("gamma", analyzer("gamma"));
    try {
        bridge->onProcessStrategyInitInfo(initInfo);
        FAIL() << "no error";
    } catch (const ryn::StrategyException& error) {
        EXPECT_STREQ(error.what(), "strategy name not found: 'gamma', init strategy failed!");
    }
}

// Neither the terminate notice nor the exit reaches the analyzer registered for onTerminate. Its
// fail method would have raised, and nothing is recorded.
TEST_F(StrategyProxyPythonTest, AnExitBeforeTheEngineStartedTellsNobody) {
    reg("onTerminate", analyzer("alpha"), "fail");
    algo::ExternalStrategyExit exitRecord;
    exitRecord.code = 9990;
    bridge->notifyTerminate(exitRecord);
    bridge->onStrategyExit(exitRecord);
    EXPECT_EQ(calls(), "[]");
}

}  // namespace

}  // namespace kolvex3test::strategy_proxy_python
