/*
 * Draws one preparation pass's progress through a replaceable writer, with every call serialized
 * by one mutex. The _open flag runs from begin until finish or terminate, and printProgress writes
 * only while it is set. So after a terminate from another thread, nothing more is drawn until the
 * next begin.
 */
#include "strategy/data/ConsoleProgress.h"

#include <algorithm>
#include <iostream>
#include <utility>

namespace ryn {

namespace {

constexpr int kCells = 70;

std::string barText(float ratio) {
    // NaN counts as nothing done.
    const double shown = ratio >= 0 ? std::min(static_cast<double>(ratio), 1.0) : 0.0;
    // For example, a ratio of 0.5 gives done = 35: cells 0 to 34 are "=", cell 35 is ">" and the
    // line reads 50 %. At 1.0, done = 70, so no cell gets ">".
    const int done = static_cast<int>(shown * kCells);
    std::string bar(kCells, ' ');
    for (int cell = 0; cell < kCells; ++cell) {
        if (cell < done) {
            bar[cell] = '=';
        } else if (cell == done) {
            bar[cell] = '>';
        }
    }
    // The percentage is truncated, so a ratio of 0.999 shows 99 %.
    std::string line = "[" + bar + "] " + std::to_string(static_cast<int>(shown * 100.0)) + " %\r";
    if (shown >= 1.0) line += '\n';
    return line;
}

void writeToStandardOutput(const std::string& text) { std::cout << text << std::flush; }

}  // namespace

ConsoleProgress::ConsoleProgress() : _write(writeToStandardOutput) {}

void ConsoleProgress::setWriter(Writer writer) {
    std::lock_guard<std::mutex> lock(_mutex);
    _write = std::move(writer);
}

void ConsoleProgress::begin(const std::string& title) {
    std::lock_guard<std::mutex> lock(_mutex);
    _write(title + "\n");
    _open = true;
}

void ConsoleProgress::printProgress(float ratio) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_open) _write(barText(ratio));
}

void ConsoleProgress::finish(bool showBar) {
    std::lock_guard<std::mutex> lock(_mutex);
    // After terminate, _open is false, so a later finish draws nothing.
    if (_open && showBar) _write(barText(1.0f));
    _open = false;
}

void ConsoleProgress::terminate() {
    std::lock_guard<std::mutex> lock(_mutex);
    // Clearing _open makes a second terminate write nothing.
    if (_open) _write("terminate\n");
    _open = false;
}

}  // namespace ryn
