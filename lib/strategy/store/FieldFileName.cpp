#include "strategy/store/FieldFileName.h"

namespace ryn {

bool FieldFileName::isPlain(const std::string& name) {
    if (name.empty() || name.size() > kMaxLength) return false;
    if (name == "." || name == "..") return false;
    for (const char c : name) {
        if (c == '/' || c == '\\' || c == '\0') return false;
    }
    return true;
}

}  // namespace ryn
