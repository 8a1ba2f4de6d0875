#pragma once
// The native side of the Python class StrategyBase, which a user's strategy subclasses: start
// the engine, run its loop, stop it, and throw all state away for a fresh run.
#include <boost/python.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ryn {
class StrategyProxyPython;
}

namespace API2Py {

class StrategyBase {
public:
    // Starts the engine from the configuration text; a second start of one object does nothing.
    // Refused on an engine that ran (until cleanState) and on an object that registered its
    // callbacks with an engine that cleanState has since replaced.
    int32_t init(const std::string& directory, const std::string& jsonText);
    // Starts the engine from a configuration file and returns a failing start's code.
    int32_t initOld(const std::string& path);
    // Runs the engine's loop until the strategy ends. Refused (RuntimeError) while no start-up
    // has started the engine: nothing could end the loop.
    int32_t waitForShutDown();
    // Replaces the configuration, the engine and the data manager by fresh ones.
    static void cleanState();
    // true: terminate at once; false: end the run through the exit handler.
    static void doterminate(bool immediately);
    void regAnalyzerCpp(const std::string& callbackName, const std::string& analyzerName,
                        const boost::python::object& analyzer, const boost::python::object& function);
    static void initApi(const std::string& analyzerName, const boost::python::object& api);

private:
    // Starts the engine through `startUp`: 0, or the failing code after the engine was
    // terminated. Raises what the start-up raised.
    int32_t start(const std::function<int32_t(ryn::StrategyProxyPython&)>& startUp);
    void endRun();
    void refuseReplacedEngine(const ryn::StrategyProxyPython& current) const;

    bool initialised_ = false;
    // The engine this object registered callbacks with (none registered: unset).
    std::optional<std::weak_ptr<ryn::StrategyProxyPython>> registeredWith_;
};

}  // namespace API2Py
