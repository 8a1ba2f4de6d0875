#pragma once
// The process-wide catalogue of data-field definitions ("factors"). It keeps two generations:
// the definitions in force, from the latest base data, and those of the base data stored locally
// before it, so that the data-host client can find the fields whose definition changed and
// rebuild their local stores. Any thread may call it; every result is a copy.
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "records/algo/Factor.h"
#include "util/TC_CreatePolicy.h"
#include "util/TC_LifetimePolicy.h"
#include "util/TC_Singleton.h"

namespace ryn {

class FactorManager
    : public sdkzif::TC_Singleton<FactorManager, sdkzif::CreateUsingNew, sdkzif::NeverDestroyLifetime> {
public:
    // Field types of a definition.
    static constexpr int32_t kSeasonFieldType = 4;
    static constexpr int32_t kTableFieldType = 5;

    // Replaces the definitions in force; of two records with one name the later wins the lookup.
    void setFactors(const std::vector<algo::Factor>& factors);
    // Replaces the definitions of the locally stored base data.
    void setLocalFactors(const std::vector<algo::Factor>& factors);
    // The locally stored base data could not be read, so its definitions are unknown: every
    // definition in force counts as changed until the next setLocalFactors.
    void setLocalFactorsUnknown();

    // 0 with `factor` filled, or ENO_DO_NOT_SUPPORT (9) with `factor` untouched when the name
    // has no definition in force.
    int getFactor(const std::string& name, algo::Factor& factor) const;
    std::vector<algo::Factor> getFactors() const;

    // Names of the definitions in force whose version differs from the local one, in list order
    // (a name listed twice in force is reported twice).
    std::vector<std::string> getChangedFactors() const;
    // True when both generations hold the name with different versions, or when the name is in
    // force and the local generation is unknown.
    bool isFactorChanged(const std::string& name) const;

    // True when every name is a season field in force. Otherwise false, or with `raise` a
    // StrategyException "field name <name> is not season field!" for the first one that is not.
    bool checkSeasonFields(const std::vector<std::string>& names, bool raise) const;
    bool isTableField(const std::string& name) const;
    // True when the field is in force and its market list holds `marketName` exactly.
    bool isFieldSupportMarket(const std::string& marketName, const std::string& name) const;

private:
    friend class sdkzif::CreateUsingNew<FactorManager>;
    FactorManager() = default;
    ~FactorManager() override = default;

    // The definition in force under `name`, or null; call with _mutex held.
    const algo::Factor* findInForce(const std::string& name) const;

    mutable std::mutex _mutex;
    std::vector<algo::Factor> _factors;
    std::unordered_map<std::string, algo::Factor> _factorMap;
    std::unordered_map<std::string, algo::Factor> _localFactorMap;
    bool _localFactorsUnknown = false;
};

}  // namespace ryn
