#pragma once
// The engine that the module runs: the strategy engine with its callbacks routed to the Python
// objects a strategy registers (its analyzers). Each analyzer registers, per callback it
// implements, the pair (analyzer object, function object) under its name, and may register an API
// object on which the bridge makes selected "_AnalyzerApi__" methods public during selected
// callbacks. The engine of the process is this class's singleton.
//
// The engine's callbacks run on the interpreter's thread; registrations may come from any Python
// thread. Every operation that touches the tables takes the bridge lock and then the interpreter
// lock, never the other way round (BridgeSection), and the callbacks walk a snapshot of the
// registrations that holds its own references, so that a callback which terminates the engine
// (and so empties the tables) never pulls them from under the walk.
#include <boost/python.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "strategy/engine/StrategyProxy.h"
#include "util/TC_CreatePolicy.h"
#include "util/TC_SingletonEx.h"
#include "wrapper_python/BridgeLock.h"

namespace ryn {

class StrategyProxyPython : public StrategyProxy, public sdkzif::TC_SingletonEx<StrategyProxyPython> {
public:
    using sdkzif::TC_SingletonEx<StrategyProxyPython>::getInstance;

    // Drops every Python reference the bridge holds while the interpreter is alive; after its
    // finalisation the references are abandoned rather than released.
    ~StrategyProxyPython() override;

    // --- Registration (interpreter's thread) ---
    void initApi(const std::string& analyzerName, const boost::python::object& api);
    // A callback name outside the 18 accepted ones is ignored.
    void regAnalyzer(const std::string& callbackName, const std::string& analyzerName,
                     const boost::python::object& analyzer, const boost::python::object& function);
    // Forgets every registration (their Python references go).
    void resetAnalyzers();
    // Tells every "onTerminate" analyzer, once the engine had started.
    void notifyTerminate(const algo::ExternalStrategyExit& exitRecord);

    // --- The engine's callbacks ---
    int32_t onInit() override;
    void onInitialize() override;
    void onTerminate() override;
    void onProcessQuote(const algo::Quote& quote) override;
    void onProcessFirstQuote(const algo::Quote& quote) override;
    void onProcessKBar(const algo::KBar& bar) override;
    void onProcessQuoteGroupEnd(int64_t groupTimeMs, const std::string& analyzerName) override;
    int32_t onProcessLocalTimerEvent(const algo::AnalyzerTimer& timer) override;
    int32_t onProcessStrategyInitInfo(const algo::StrategyInitInfo& initInfo) override;
    int32_t onOrderUpdate(const RynOrderUpdate& update) override;
    void onStrategyExit(const algo::ExternalStrategyExit& exitRecord) override;
    void onBeforeMarketOpen(int32_t tradeDate) override;

private:
    friend class sdkzif::CreateSharedPtr<StrategyProxyPython>;
    StrategyProxyPython();

    struct Registration {
        std::string analyzerName;
        boost::python::object analyzer;
        boost::python::object function;
    };
    struct PythonTables;

    // The analyzers registered for a callback, copied with their own references.
    std::vector<Registration> registrationsOf(const std::string& callback);
    // One registration, or false.
    bool findRegistration(const std::string& callback, const std::string& analyzerName,
                          Registration& found);
    // The events of a symbol reach the analyzers that focus on it, or all when it is held long.
    // `makeValue` converts the record afresh for each analyzer.
    void dispatchMarketData(const std::string& callback, const std::string& symbol,
                            const std::function<boost::python::object()>& makeValue);
    void callGroupEnd(const Registration& registration, int64_t groupTimeMs);
    // After the analyzers' initialisation: each API object's configured symbol pool is checked,
    // then its order and data functions are made public for the rest of the run.
    void prepareApiObjects();

    BridgeLock _bridgeLock;
    const std::unordered_map<std::string, std::string> _aliases;
    std::unique_ptr<PythonTables> _tables;
};

}  // namespace ryn
