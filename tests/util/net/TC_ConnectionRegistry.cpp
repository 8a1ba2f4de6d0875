// The I/O core's connection registry over stand-in connections and core.
#include "util/net/TC_ConnectionRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "util/TC_AutoPtrNull_Exception.h"

namespace {

// Counts onConnected calls, so a test can check the registry notifies exactly once.
struct FakeCallback : sdkzif::TC_HandleBase {
    void onConnected() { ++connects; }
    int32_t connects = 0;
};

// state starts at 1 so a test can tell whether the registry changed it. callback may be set to
// null to test the throwing path.
struct FakeConnection : sdkzif::TC_HandleBase {
    explicit FakeConnection(int32_t id) : id(id) {}
    int32_t getId() const { return id; }
    void setState(int32_t value) { state = value; }
    sdkzif::TC_AutoPtr<FakeCallback> getCallback() const { return callback; }

    int32_t id;
    int32_t state = 1;
    sdkzif::TC_AutoPtr<FakeCallback> callback;
};
using ConnectionPtr = sdkzif::TC_AutoPtr<FakeConnection>;

// Declared ahead because the Registry alias and FakeCore's own registry pointer refer to each
// other.
struct FakeCore;
using Registry = sdkzif::TC_ConnectionRegistry<FakeConnection, FakeCore>;

// Records what the registry asks of the core; like the real core, drops operations for ids
// that are no longer registered.
struct FakeCore {
    // Looks the id up in the registry first, so registry must be set before anything is posted;
    // the fixture constructor does that.
    void postOperation(int32_t op, uint32_t id) {
        if (registry->findSocket(static_cast<int32_t>(id))) posted.emplace_back(op, id);
    }
    void onConnectTimeout(ConnectionPtr& connection) { timedOut.push_back(connection->id); }

    Registry* registry = nullptr;
    std::vector<std::pair<int32_t, uint32_t>> posted;
    std::vector<int32_t> timedOut;
};

class TC_ConnectionRegistryTest : public ::testing::Test {
protected:
    // The time-out queue's clock is replaced with now_, so cases move time by hand instead of
    // sleeping.
    TC_ConnectionRegistryTest() : registry_(new Registry(core_)) {
        core_.registry = registry_.get();
        registry_->getTimeoutQueue().setClock([this] { return now_; });
    }

    // Takes the next id from generateId, attaches a counting callback and registers the
    // connection.
    ConnectionPtr newConnection() {
        ConnectionPtr connection(new FakeConnection(registry_->generateId()));
        connection->callback = new FakeCallback();
        registry_->registerSocket(connection);
        return connection;
    }

    int64_t now_ = 0;
    FakeCore core_;
    sdkzif::TC_AutoPtr<Registry> registry_;
};

// Ids come from generateId in order, 1 then 2; id 3 is unknown and finds nothing. Registering a
// new object under an existing id replaces the entry, and a null pointer throws.
TEST_F(TC_ConnectionRegistryTest, IdsStartAtOneAndConnectionsAreFoundById) {
    const ConnectionPtr first = newConnection();
    const ConnectionPtr second = newConnection();
    EXPECT_EQ(first->id, 1);
    EXPECT_EQ(second->id, 2);
    EXPECT_EQ(registry_->findSocket(1), first);
    EXPECT_EQ(registry_->findSocket(2), second);
    EXPECT_FALSE(registry_->findSocket(3));

    // Registering again refreshes the entry.
    ConnectionPtr replacement(new FakeConnection(1));
    EXPECT_EQ(registry_->registerSocket(replacement), 1);
    EXPECT_EQ(registry_->findSocket(1), replacement);
    EXPECT_THROW(registry_->registerSocket(ConnectionPtr()), sdkzif::TC_AutoPtrNull_Exception);
}

// b added twice is posted once, and c is left out because it was removed. Op 2 is posted for ids 1
// and 2; sorting makes the check independent of the set's order.
TEST_F(TC_ConnectionRegistryTest, SweepConnectsEveryClosedConnectionOnce) {
    const ConnectionPtr a = newConnection();
    const ConnectionPtr b = newConnection();
    const ConnectionPtr c = newConnection();
    registry_->reconnectSweep();
    EXPECT_TRUE(core_.posted.empty());  // nothing closed yet

    registry_->addReconnect(a);
    registry_->addReconnect(b);
    registry_->addReconnect(b);
    registry_->addReconnect(c);
    registry_->removeReconnect(c->id);
    registry_->reconnectSweep();
    std::sort(core_.posted.begin(), core_.posted.end());
    EXPECT_EQ(core_.posted, (std::vector<std::pair<int32_t, uint32_t>>{{2, 1}, {2, 2}}));

    core_.posted.clear();
    registry_->reconnectSweep();  // the set starts empty again
    EXPECT_TRUE(core_.posted.empty());
}

// The reference count is read before removal so the drop of 3 can be checked. After removal,
// neither a sweep nor a check 60000 ms later sees the connection.
TEST_F(TC_ConnectionRegistryTest, RemovedConnectionLeavesEveryTable) {
    const ConnectionPtr connection = newConnection();
    registry_->addReconnect(connection);
    ASSERT_TRUE(registry_->getTimeoutQueue().push(connection, 1));
    const int32_t references = connection->getRef();

    registry_->removeSocket(connection);
    EXPECT_FALSE(registry_->findSocket(1));
    EXPECT_EQ(registry_->getTimeoutQueue().size(), 0u);
    EXPECT_EQ(connection->getRef(), references - 3);  // registry, reconnect set, time-out queue
    registry_->reconnectSweep();
    EXPECT_TRUE(core_.posted.empty());
    now_ += 60000;
    registry_->checkTimeout();
    EXPECT_TRUE(core_.timedOut.empty());

    registry_->removeSocket(ConnectionPtr());  // nothing happens
}

// At exactly 5000 ms nothing times out; at 5001 the slow one does. quick left the queue through
// onConnected, which set STATE_CONNECTED and called its callback once. The timed-out connection's
// state stays 1.
TEST_F(TC_ConnectionRegistryTest, ConnectsInProgressTimeOutAfterFiveSeconds) {
    const ConnectionPtr slow = newConnection();
    const ConnectionPtr quick = newConnection();
    registry_->getTimeoutQueue().push(slow, 1);
    registry_->getTimeoutQueue().push(quick, 2);

    registry_->onConnected(quick);
    EXPECT_EQ(quick->state, Registry::STATE_CONNECTED);
    EXPECT_EQ(quick->callback->connects, 1);

    now_ += 5000;
    registry_->checkTimeout();
    EXPECT_TRUE(core_.timedOut.empty());
    now_ += 1;
    registry_->checkTimeout();
    EXPECT_EQ(core_.timedOut, std::vector<int32_t>{1});
    EXPECT_EQ(slow->state, 1);
}

// onConnected takes the connection out of the time-out queue before it reaches the null callback.
// So it throws, and the queue is still left empty.
TEST_F(TC_ConnectionRegistryTest, ConnectedWithoutACallbackRaisesAfterLeavingTheQueue) {
    const ConnectionPtr connection = newConnection();
    connection->callback = nullptr;
    registry_->getTimeoutQueue().push(connection, 1);
    EXPECT_THROW(registry_->onConnected(connection), sdkzif::TC_AutoPtrNull_Exception);
    EXPECT_EQ(registry_->getTimeoutQueue().size(), 0u);
}

}  // namespace
