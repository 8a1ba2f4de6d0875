/*
 * Accumulates one record's text in a string stream: the constructor opens it, every field call
 * goes through key for its separator and name, and finish closes it and returns the text. For
 * example, integer("a", 1).flag("b", true).finish() gives { "a": 1, "b": True }.
 */
#include "wrapper_python/RecordTextWriter.h"

#include <locale>

namespace API2Py {

RecordTextWriter::RecordTextWriter() {
    // The classic locale keeps '.' as the decimal point and writes no digit grouping, whatever the
    // process's global locale is.
    stream_.imbue(std::locale::classic());
    stream_ << "{ ";
}

std::ostream& RecordTextWriter::key(const char* name) {
    // Every key but the first is preceded by ", ". A writer with no keys finishes as "{  }".
    if (!first_) {
        stream_ << ", ";
    }
    first_ = false;
    stream_ << '"' << name << "\": ";
    return stream_;
}

RecordTextWriter& RecordTextWriter::quoted(const char* name, const std::string& text) {
    key(name) << '"' << text << '"';
    return *this;
}

RecordTextWriter& RecordTextWriter::bare(const char* name, const std::string& text) {
    key(name) << text;
    return *this;
}

RecordTextWriter& RecordTextWriter::number(const char* name, double value) {
    key(name) << value;
    return *this;
}

RecordTextWriter& RecordTextWriter::integer(const char* name, int64_t value) {
    key(name) << value;
    return *this;
}

RecordTextWriter& RecordTextWriter::flag(const char* name, bool value) {
    // Python's spelling, so the text reads like a Python literal.
    key(name) << (value ? "True" : "False");
    return *this;
}

RecordTextWriter& RecordTextWriter::raw(const char* name, const std::string& valueText) {
    key(name) << valueText;
    return *this;
}

std::string RecordTextWriter::finish() {
    stream_ << " }";
    return stream_.str();
}

}  // namespace API2Py
