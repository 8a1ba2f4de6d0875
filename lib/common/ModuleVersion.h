#pragma once
// The module's version text: sent in the login request and shown to Python.
namespace ryn {

constexpr const char* MODULE_VERSION = "1.0.1664";

}  // namespace ryn
