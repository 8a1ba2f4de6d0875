#pragma once
// What a stand-alone data session (DataApiBase.initialize) starts and must stop: the data
// manager with its two clients, the logger's writer and the time provider. The release stops
// them once per session: the first release after a start does the work (release, a failing
// start, or process exit), later ones do nothing until the next session starts.
#include <atomic>

#include "util/TC_CreatePolicy.h"
#include "util/TC_LifetimePolicy.h"
#include "util/TC_Singleton.h"

namespace ryn {
namespace data {

class ResManager : public sdkzif::TC_Singleton<ResManager, sdkzif::CreateUsingNew, sdkzif::DefaultLifetime> {
public:
    // A new session starts: its services will be released by the next release.
    void arm();
    // Replaces the data manager by a fresh one (its clients stop), stops the logger's writer and
    // the time provider; nothing when this session's services were released already.
    void terminate();

protected:
    friend class sdkzif::CreateUsingNew<ResManager>;
    ResManager() = default;
    // At process exit: releases what a session left running.
    ~ResManager() override;

private:
    std::atomic<bool> _released{true};
};

}  // namespace data
}  // namespace ryn
