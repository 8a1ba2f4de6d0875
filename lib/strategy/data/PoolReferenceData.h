#pragma once
// The reference data of the codes in the strategies' symbol pools, for the views of the pool that
// the data preparation takes. A code the reference data does not know (a code that a set held
// long ago and that was delisted or merged since is the likeliest) is left out of those views, so
// that one such code cannot end a run over the set, and is logged at ERROR the first time it is
// met: the views are taken again at every preparation pass, and one line names the code enough.
// The preparation thread and the interpreter's thread ask at the same time.
#include <mutex>
#include <set>
#include <string>

#include "records/algo/RefData.h"

namespace ryn {

class PoolReferenceData {
public:
    // Fills `refData` and answers true for a code the reference data knows; answers false for
    // any other code, logged once.
    bool find(const std::string& code, algo::RefData& refData);
    bool knows(const std::string& code);

private:
    std::mutex _mutex;
    std::set<std::string> _reportedUnknown;
};

}  // namespace ryn
