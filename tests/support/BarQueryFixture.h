#pragma once
// The Python bar queries against the stand-in bar host: an embedded interpreter with the module's
// enumerations, value classes and converters, and a data manager whose bar-host client is
// connected to a fresh peer with its cache in a scratch folder.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "strategy/data/DataManager.h"
#include "support/EmbeddedPython.h"
#include "support/SignalProxyFixture.h"
#include "wrapper_python/ContainerConverters.h"
#include "wrapper_python/EnumRegistration.h"
#include "wrapper_python/ValueClassRegistration.h"

namespace kolvex3test {

// Registered once per test program: AddGlobalTestEnvironment(new BarQueryBindings).
class BarQueryBindings : public EmbeddedPythonEnvironment {
public:
    void SetUp() override {
        EmbeddedPythonEnvironment::SetUp();
        boost::python::scope inMain(boost::python::import("__main__"));
        API2Py::registerEnumerations();
        API2Py::registerValueClasses();
        API2Py::registerContainerConverters();
    }
};

inline boost::python::list symbolList(std::initializer_list<const char*> symbols) {
    boost::python::list list;
    for (const char* symbol : symbols) list.append(symbol);
    return list;
}

class BarQueryFixture : public ::testing::Test {
protected:
    explicit BarQueryFixture(const char* cacheName) : _cache(cacheName) {}

    void SetUp() override {
        prepareBarHostRun(2);
        ryn::DataManager::resetInstance();
        _manager = ryn::DataManager::getInstance();
        _manager->getSignalProxy().initSignalProxy("user1", "127.0.0.1", _peer.port(), _cache.path());
        ASSERT_TRUE(waitUntil([&] { return _manager->getSignalProxy().getClient()->isConnected(); }));
    }

    void TearDown() override {
        _manager->getSignalProxy().stop();
        ryn::DataManager::resetInstance();
    }

    BarHostPeer _peer;
    ScratchDirectory _cache;
    std::shared_ptr<ryn::DataManager> _manager;
};

}  // namespace kolvex3test
