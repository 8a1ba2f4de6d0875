#pragma once
// Each analyzer's custom parameters: the JSON text the strategy server sends in the strategy's
// dynamic parameters, parsed once on arrival and queried by key from the strategy. An analyzer's
// entry is created the first time parameters for it arrive and is never removed.
//
// The queries run on the interpreter's thread, the parse in the engine's handlers; one lock
// guards the map all the same, and results are copies.
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

#include <json/value.h>

#include "records/algo/AnalyzerParam.h"

namespace ryn {

class AnalyzerValues {
public:
    // Parses each analyzer's custom JSON (comments allowed) in ascending name order and logs it.
    // Text that does not parse throws "Strategy analyzer:<name>, custom json parsing error:<text>"
    // (code -1); the analyzers parsed before stay stored.
    void parse(const std::map<std::string, algo::AnalyzerParam>& params);

    // The member under `key`. An analyzer never sent throws with code 309, a missing or null
    // member with code 321. Reading a missing key stores a null member under it (the JSON
    // library's lookup); a stored value that is not an object makes the library throw.
    Json::Value getValue(const std::string& analyzerName, const std::string& key);
    // Any kind of number.
    bool isDouble(const std::string& analyzerName, const std::string& key);
    // A signed integer, an unsigned one up to 2^63 - 1, or a whole real in [-2^63, 2^63).
    bool isInt(const std::string& analyzerName, const std::string& key);
    bool isString(const std::string& analyzerName, const std::string& key);
    // The whole value as text: null "", a string itself, a boolean or a number its text; an
    // object or array makes the library throw "Type is not convertible to string".
    std::string print(const std::string& analyzerName);

private:
    // The analyzer's value, or the 309 failure; call with _mutex held.
    Json::Value& analyzerLocked(const std::string& analyzerName);
    Json::Value memberCopy(const std::string& analyzerName, const std::string& key);
    [[noreturn]] static void throwConfusion(const std::string& analyzerName, int code);

    std::mutex _mutex;
    std::unordered_map<std::string, Json::Value> _values;
};

}  // namespace ryn
