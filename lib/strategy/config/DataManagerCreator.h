#pragma once
// The configuration document makes sure that the process's market-data store exists before the
// document is used (StaticConfigManager::init). The store lives in the market-data services,
// which build on the configuration; so instead of the document reaching up to it, the store
// installs here how it is created (when the program is loaded), and the document only asks for
// that.
#include <functional>

namespace ryn {

class DataManagerCreator {
public:
    using Creator = std::function<void()>;

    // Installs (or with an empty function removes) the step that creates the store; returns the
    // step it replaces.
    static Creator install(Creator creator);

    // Runs the installed step; does nothing while none is installed.
    static void ensureCreated();
};

}  // namespace ryn
