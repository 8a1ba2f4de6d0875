// The embedded interpreter keeps memory until the process ends; that is not a leak of ours, so
// the Python bindings' test binary runs without the leak check.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
