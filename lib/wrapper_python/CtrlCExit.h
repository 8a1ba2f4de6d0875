#pragma once
// Ctrl-C during a run: the first one ends the run through the engine's exit handler with code
// 9990 ("Terminated by ctrl+c!"), which tells the strategy through "onTerminate"; further ones
// in the same run do nothing. The signal handler only wakes a watcher thread (see
// sdkzif::platform::InterruptWatcher), which queues the exit; the interpreter's own SIGINT
// handler is back in place once the run ends.
namespace API2Py {

// The exit code of a run ended by Ctrl-C.
constexpr int CTRL_C_EXIT_CODE = 9990;

// A run started: Ctrl-C now ends it (the once flag is cleared).
void armCtrlCExit();
// The run ended: the previous SIGINT handler is back and the once flag is cleared.
void disarmCtrlCExit();

}  // namespace API2Py
