#pragma once
// The console progress bar of a back-test's data preparation.

namespace ryn {

// Writes "[" + 70 cells ("=" done, ">" at the current cell, blanks after) + "] " + the percentage
// + " %\r" to standard output; at 100 % (or more) all cells are "=" and the line ends.
void printProgress(float ratio);

}  // namespace ryn
