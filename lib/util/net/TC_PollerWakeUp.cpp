/*
 * Creates the loopback pair, registers its first end with the poller and wakes the waiting thread
 * by modifying that registration again. init must come first; add and wake return -1 while no
 * poller is set.
 */
#include "util/net/TC_PollerWakeUp.h"

#include <sys/socket.h>

namespace sdkzif {

void TC_PollerWakeUp::init(TC_Poller* poller) {
    poller_ = poller;
    int32_t pair[2] = {-1, -1};
    TC_Socket::createPipe(pair);
    first_.init(pair[0], true, AF_INET);
    second_.init(pair[1], true, AF_INET);
    second_.setKeepAlive();
    second_.setTcpNoDelay();
}

int32_t TC_PollerWakeUp::add(uint64_t userWord) {
    userWord_ = userWord;
    if (poller_ == nullptr) return -1;
    return poller_->add(first_.getfd(), userWord_, POLLER_IN | POLLER_OUT);
}

int32_t TC_PollerWakeUp::wake() {
    if (poller_ == nullptr) return -1;
    return poller_->mod(first_.getfd(), userWord_, POLLER_IN | POLLER_OUT);
}

void TC_PollerWakeUp::release() {
    if (poller_ != nullptr && first_.isValid()) poller_->del(first_.getfd());
    first_.close();
    second_.close();
}

}  // namespace sdkzif
