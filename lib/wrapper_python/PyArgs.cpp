/*
 * Converts Python lists of texts into standard containers by indexing each item and extracting a
 * std::string from it.
 */
#include "wrapper_python/PyArgs.h"

namespace API2Py {

namespace bp = boost::python;

std::vector<std::string> textVector(const bp::list& items) {
    const bp::ssize_t count = bp::len(items);
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(count));
    for (bp::ssize_t index = 0; index < count; ++index) {
        texts.push_back(bp::extract<std::string>(items[index])());
    }
    return texts;
}

std::set<std::string> textSet(const bp::list& items) {
    const std::vector<std::string> texts = textVector(items);
    // Duplicates collapse and the order becomes sorted: ["b", "a", "b"] gives {"a", "b"}.
    return std::set<std::string>(texts.begin(), texts.end());
}

std::map<std::string, std::string> textPairMap(const bp::list& pairs) {
    std::map<std::string, std::string> map;
    const bp::ssize_t count = bp::len(pairs);
    for (bp::ssize_t index = 0; index < count; ++index) {
        const bp::object pair = pairs[index];
        // Any item of length 2 counts as a pair: the str "ab" maps "a" to "b". A length-2 item
        // with non-text elements raises TypeError rather than being skipped.
        if (bp::len(pair) != 2) {
            continue;
        }
        map[bp::extract<std::string>(pair[0])()] = bp::extract<std::string>(pair[1])();
    }
    return map;
}

}  // namespace API2Py
