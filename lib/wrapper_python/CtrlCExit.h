#pragma once
// Ctrl-C during a run: the first one ends the run through the engine's exit handler with code
// 9990 ("Terminated by ctrl+c!"), which tells the strategy through "onTerminate"; the data calls
// on that path make one attempt each. A second one in the same run queues no other exit: it
// stops the data clients, so every data request in flight ends at once (the strategy's own too),
// later ones are refused, the call raises and the run ends. The signal handler only wakes a
// watcher thread (see sdkzif::platform::InterruptWatcher), which acts; the interpreter's own
// SIGINT handler is back in place once the run ends.
namespace API2Py {

// The exit code of a run ended by Ctrl-C.
constexpr int CTRL_C_EXIT_CODE = 9990;

// A run started: Ctrl-C now ends it (the once flag is cleared).
void armCtrlCExit();
// The run ended: the previous SIGINT handler is back and the once flag is cleared.
void disarmCtrlCExit();

}  // namespace API2Py
