#pragma once
// The console output of a preparation pass that shows its progress: the pass's title line, the
// bar redrawn over itself ("[" + 70 cells + "] " + the percentage + " %\r"), and the end of the
// pass: the bar at 100 % with an end of line, or "terminate" and an end of line when the pass was
// stopped.
//
// A stop may come from another thread (an exit request) while the pass is held in a fetch: it
// ends the open line with "terminate" at once, and the pass writes nothing more until its next
// title. So the line is complete before the exit's own output (the strategy's lines), and a
// stopped pass is never drawn on to 100 %.
//
// Threads: the pass writes from its thread; terminate may come from any thread.
#include <functional>
#include <mutex>
#include <string>

namespace ryn {

class ConsoleProgress {
public:
    // Takes each text whole: standard output by default, written with one call (the strategy
    // prints its own lines at the same time).
    using Writer = std::function<void(const std::string& text)>;

    ConsoleProgress();
    // Where the text goes from now on (tests record it).
    void setWriter(Writer writer);

    // Writes the title and an end of line; the pass is open.
    void begin(const std::string& title);
    // While the pass is open, draws the bar at the ratio: "=" for the cells before the current
    // one, ">" at it, blanks after; at 1 or more all 70 cells are "=" and the line ends.
    void printProgress(float ratio);
    // The pass ran to its end: with `showBar` the bar at 100 % ends its line. Nothing once the
    // pass was stopped.
    void finish(bool showBar);
    // The pass was stopped: "terminate" and an end of line, once, if the pass is open.
    void terminate();

private:
    std::mutex _mutex;
    Writer _write;       // under _mutex
    bool _open = false;  // under _mutex: from the title to the end of the pass
};

}  // namespace ryn
