/*
 * Stores each analyzer's custom parameters as parsed JSON values keyed by analyzer name, and
 * answers member queries on them. parse fills the map under _mutex. Every query also takes _mutex,
 * finds the analyzer through analyzerLocked and returns a copy. Failures go through
 * throwConfusion, which logs an ERROR line prefixed with the configured strategy id before
 * throwing.
 */
#include "strategy/data/AnalyzerValues.h"

#include <memory>

#include <json/reader.h>
#include <json/writer.h>

#include "common/ENO.h"
#include "common/StrategyException.h"
#include "strategy/data/ConfiguredStrategyId.h"
#include "util/TC_Logger.h"

namespace ryn {

namespace {

// Returns false when the text does not parse; the reader's error text is discarded, so callers
// report only the raw text.
bool parseJson(const std::string& text, Json::Value& out) {
    Json::CharReaderBuilder builder;  // comments allowed by default
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &out, &errors);
}

// Empty indentation gives a one-line rendering, used for the log line of each parsed analyzer.
std::string compactJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

}  // namespace

void AnalyzerValues::parse(const std::map<std::string, algo::AnalyzerParam>& params) {
    std::lock_guard<std::mutex> lock(_mutex);
    for (const auto& [name, param] : params) {
        // The name's entry is created before parsing, so a new analyzer whose text fails keeps a
        // null entry. An analyzer that was already stored keeps its previous value, because the
        // entry is replaced only after a successful parse.
        Json::Value& stored = _values[name];
        Json::Value parsed;
        if (!parseJson(param.customJson, parsed)) {
            throw StrategyException("Strategy analyzer:" + name + ", custom json parsing error:" + param.customJson, -1);
        }
        stored = std::move(parsed);
        KLOG_INFO("analyzerName:" << name << ", value:" << compactJson(stored));
    }
}

// Never returns: it logs the ERROR line and then throws the same message with the given code.
void AnalyzerValues::throwConfusion(const std::string& analyzerName, int code) {
    const std::string strategyId = configuredStrategyId();
    KLOG_ERROR("|" << strategyId << " instrument strategy analyzer confusion! analyzerName=" << analyzerName);
    throw StrategyException(strategyId + " instrument strategy analyzerName  confusion! analyzerName=" + analyzerName,
                            code);
}

// Uses find rather than operator[], so asking for an unknown analyzer never creates an entry for
// it.
Json::Value& AnalyzerValues::analyzerLocked(const std::string& analyzerName) {
    const auto found = _values.find(analyzerName);
    if (found == _values.end()) throwConfusion(analyzerName, ENO_STRATEGY_ANALYZER_PARAMS_LOSS);
    return found->second;
}

// The member is copied while the lock is held, so callers work on their copy after it is released.
Json::Value AnalyzerValues::memberCopy(const std::string& analyzerName, const std::string& key) {
    std::lock_guard<std::mutex> lock(_mutex);
    return analyzerLocked(analyzerName)[key];
}

Json::Value AnalyzerValues::getValue(const std::string& analyzerName, const std::string& key) {
    Json::Value member = memberCopy(analyzerName, key);
    // An explicitly stored null counts as missing, just like an absent key.
    if (member.isNull()) throwConfusion(analyzerName, ENO_STRATEGY_ANALYZER_PARAM_LOSS);
    return member;
}

// An absent key reads as null and gives false here, while an unknown analyzer still throws 309.
bool AnalyzerValues::isDouble(const std::string& analyzerName, const std::string& key) {
    return memberCopy(analyzerName, key).isDouble();
}

bool AnalyzerValues::isInt(const std::string& analyzerName, const std::string& key) {
    return memberCopy(analyzerName, key).isInt64();
}

bool AnalyzerValues::isString(const std::string& analyzerName, const std::string& key) {
    return memberCopy(analyzerName, key).isString();
}

std::string AnalyzerValues::print(const std::string& analyzerName) {
    std::lock_guard<std::mutex> lock(_mutex);
    return analyzerLocked(analyzerName).asString();
}

}  // namespace ryn
