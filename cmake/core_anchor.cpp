// Keeps the core library non-empty whatever subsystems are present.
namespace kolvex3 {
const char* coreLibraryName() { return "kolvex3_core"; }
}  // namespace kolvex3
