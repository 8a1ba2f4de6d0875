#pragma once
// Lifetime policy for TC_Singleton instances that threads other than the main one use until the
// process ends (the event factory, the request-id generator): the instance is created once and
// never destroyed, so no exit-time destructor can pull it from under a running thread.
namespace ryn {

template <typename T>
class NeverDestroyedLifetime {
public:
    static void scheduleDestruction(void (*)()) {}
    // Never reached: the instance is never destroyed.
    static void onDeadInstance() {}
};

}  // namespace ryn
