// Installing the name converters while other threads look names up (its own test binary: the
// installation must happen during the test). Meant for ThreadSanitizer as much as for the values.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "event/EventFactory.h"
#include "event/EventNames.h"

namespace {

TEST(EventNamesInstallRace, LookupsSeeTheOldOrTheNewTableOnly) {
    std::atomic<bool> installed{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            ryn::EventFactory& factory = *ryn::EventFactory::getInstance();
            for (int i = 0; i < 2000 || !installed; ++i) {
                const std::string name = factory.idToName(160);
                if (name != "160" && name != "EN_QUOTE") ++wrong;
                const int32_t id = factory.nameToId("EN_QUOTE");
                if (id != 0 && id != 160) ++wrong;
                if (factory.idToName(6) != "EN_HEART_BEAT") ++wrong;
            }
        });
    }
    std::thread installer([&] {
        ryn::initEventNamesAndErrorMessages();
        ryn::initEventNamesAndErrorMessages();
        installed = true;
    });
    installer.join();
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(ryn::EventFactory::getInstance()->idToName(160), "EN_QUOTE");
}

}  // namespace
