#pragma once
// Splits "host:port" texts of the login and routing code.
#include <cstdint>
#include <string>

namespace ryn {

// When `text` splits at ':' into exactly two non-empty fields, sets `host` to the first and
// `port` to the second read as an int; otherwise leaves both as they were.
void parseHostPort(const std::string& text, std::string& host, int32_t& port);

}  // namespace ryn
