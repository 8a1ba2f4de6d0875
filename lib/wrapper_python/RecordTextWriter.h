#pragma once
// Builds the text form of a value record: "{ " then `"key": value` pairs joined by ", " then
// " }". Doubles use the stream's default formatting in the classic locale (six significant
// digits, as Python's "%.6g"); texts are written raw, without escapes.
#include <cstdint>
#include <sstream>
#include <string>

namespace API2Py {

class RecordTextWriter {
public:
    RecordTextWriter();

    RecordTextWriter& quoted(const char* key, const std::string& text);
    RecordTextWriter& bare(const char* key, const std::string& text);
    RecordTextWriter& number(const char* key, double value);
    RecordTextWriter& integer(const char* key, int64_t value);
    RecordTextWriter& flag(const char* key, bool value);
    // The value's text as given, e.g. an already formatted list.
    RecordTextWriter& raw(const char* key, const std::string& valueText);

    std::string finish();

private:
    std::ostream& key(const char* name);

    std::ostringstream stream_;
    bool first_ = true;
};

}  // namespace API2Py
