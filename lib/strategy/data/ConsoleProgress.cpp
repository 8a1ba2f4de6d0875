#include "strategy/data/ConsoleProgress.h"

#include <algorithm>
#include <iostream>
#include <string>

namespace ryn {

namespace {

constexpr int kCells = 70;

}  // namespace

void printProgress(float ratio) {
    // NaN counts as nothing done.
    const double shown = ratio >= 0 ? std::min(static_cast<double>(ratio), 1.0) : 0.0;
    const int done = static_cast<int>(shown * kCells);
    std::string bar(kCells, ' ');
    for (int cell = 0; cell < kCells; ++cell) {
        if (cell < done) {
            bar[cell] = '=';
        } else if (cell == done) {
            bar[cell] = '>';
        }
    }
    // One write: the strategy prints its own lines at the same time.
    std::string line = "[" + bar + "] " + std::to_string(static_cast<int>(shown * 100.0)) + " %\r";
    if (shown >= 1.0) line += '\n';
    std::cout << line << std::flush;
}

}  // namespace ryn
