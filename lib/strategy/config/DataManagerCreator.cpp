#include "strategy/config/DataManagerCreator.h"

#include <mutex>
#include <utility>

namespace ryn {

namespace {

// Both live for the whole process: a creator may be asked for from any thread until exit.
std::mutex& creatorMutex() {
    static std::mutex* const mutex = new std::mutex();
    return *mutex;
}

DataManagerCreator::Creator& installedCreator() {
    static DataManagerCreator::Creator* const creator = new DataManagerCreator::Creator();
    return *creator;
}

}  // namespace

DataManagerCreator::Creator DataManagerCreator::install(Creator creator) {
    std::lock_guard<std::mutex> lock(creatorMutex());
    std::swap(installedCreator(), creator);
    return creator;
}

void DataManagerCreator::ensureCreated() {
    Creator creator;
    {
        std::lock_guard<std::mutex> lock(creatorMutex());
        creator = installedCreator();
    }
    // Called outside the lock: the store's construction may itself reach the configuration.
    if (creator) creator();
}

}  // namespace ryn
