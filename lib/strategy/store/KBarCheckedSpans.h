#pragma once
// Which spans of a trade date's bar file hold only groups that were checked (KBarGroupCheck): a
// listing of such a span trusts its rows and decodes none of them again.
//
// The mark is a row of a small table of its own beside BAR (BAR keeps its columns), so that the
// file stays readable by stores that know nothing of it, and a file without the table (an older
// one) has no span marked: its groups are checked once, and the span marked then. Triggers on
// BAR, kept in the file, drop a span's mark whenever any writer (this store or another program)
// inserts or changes a row of that span; this store marks the span again in the same transaction
// when it knows every row of the span to be sound.
#include <sqlite3.h>

#include <cstdint>

namespace ryn {

class KBarCheckedSpans {
public:
    // Makes the table of marks and its triggers when missing; BAR must exist.
    static const char* const kCreateStatements;

    // True when the span is marked (a file without the table has none marked).
    static bool isMarked(sqlite3* connection, int64_t span);
    // True when the span is marked or holds no row: a batch of checked groups keeps it so.
    static bool holdsOnlyChecked(sqlite3* connection, int64_t span);
    // Makes the table and its triggers when missing and marks the span: SQLite's result.
    static int mark(sqlite3* connection, int64_t span);
    // Drops the span's mark, when there is one: SQLite's result.
    static int unmark(sqlite3* connection, int64_t span);

private:
    // True when the statement, the span bound to its first parameter, yields a first column of 1.
    static bool yieldsOne(sqlite3* connection, const char* sql, int64_t span);
    // Runs the statement with the span bound to its first parameter: SQLite's result.
    static int runWithSpan(sqlite3* connection, const char* sql, int64_t span);
};

}  // namespace ryn
