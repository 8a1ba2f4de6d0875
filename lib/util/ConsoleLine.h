#pragma once
// A console line written with one call: threads of the engine print at the same time (the I/O
// thread's connection messages while the loop shows the exit), and a line written piece by piece
// could be cut by another thread's line.
#include <iostream>
#include <string>

namespace sdkzif {

inline void printConsoleLine(const std::string& text) { std::cout << (text + '\n') << std::flush; }

}  // namespace sdkzif
