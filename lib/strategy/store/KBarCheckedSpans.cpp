/*
 * Keeps one CHECKED_SPAN row per marked span of a bar file, keyed by BAR's type column. mark
 * creates the table and its triggers first, so isMarked and holdsOnlyChecked on a never-marked
 * file fail to prepare and answer false.
 */
#include "strategy/store/KBarCheckedSpans.h"

#include <string>

#include "strategy/store/SqliteHandle.h"

namespace ryn {

// Each trigger runs per inserted or updated BAR row and deletes the mark of that row's type, so
// any write to a span clears its mark.
const char* const KBarCheckedSpans::kCreateStatements =
    "CREATE TABLE IF NOT EXISTS CHECKED_SPAN (type INTEGER PRIMARY KEY);"
    "CREATE TRIGGER IF NOT EXISTS checked_span_insert AFTER INSERT ON BAR "
    "BEGIN DELETE FROM CHECKED_SPAN WHERE type=NEW.type; END;"
    "CREATE TRIGGER IF NOT EXISTS checked_span_update AFTER UPDATE ON BAR "
    "BEGIN DELETE FROM CHECKED_SPAN WHERE type=NEW.type; END;";

bool KBarCheckedSpans::isMarked(sqlite3* connection, int64_t span) {
    return yieldsOne(connection, "SELECT 1 FROM CHECKED_SPAN WHERE type=?1", span);
}

bool KBarCheckedSpans::holdsOnlyChecked(sqlite3* connection, int64_t span) {
    return yieldsOne(connection,
                     "SELECT EXISTS(SELECT 1 FROM CHECKED_SPAN WHERE type=?1) "
                     "OR NOT EXISTS(SELECT 1 FROM BAR WHERE type=?1)",
                     span);
}

int KBarCheckedSpans::mark(sqlite3* connection, int64_t span) {
    std::string message;
    const int rc = SqliteHandle::exec(connection, kCreateStatements, message);
    if (rc != SQLITE_OK) return rc;
    // REPLACE lets a span that is already marked be marked again without a primary-key failure.
    return runWithSpan(connection, "REPLACE INTO CHECKED_SPAN (type) VALUES(?1)", span);
}

int KBarCheckedSpans::unmark(sqlite3* connection, int64_t span) {
    return runWithSpan(connection, "DELETE FROM CHECKED_SPAN WHERE type=?1", span);
}

int KBarCheckedSpans::runWithSpan(sqlite3* connection, const char* sql, int64_t span) {
    SqliteStatement statement;
    int rc = SqliteHandle::prepare(connection, sql, statement);
    if (rc != SQLITE_OK) return rc;
    sqlite3_bind_int64(statement.get(), 1, span);
    rc = sqlite3_step(statement.get());
    // A write yields no row, so SQLITE_DONE is reported as SQLITE_OK.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool KBarCheckedSpans::yieldsOne(sqlite3* connection, const char* sql, int64_t span) {
    SqliteStatement statement;
    // A file without the table of marks (or one that does not read) has no span marked.
    if (SqliteHandle::prepare(connection, sql, statement) != SQLITE_OK) return false;
    sqlite3_bind_int64(statement.get(), 1, span);
    return sqlite3_step(statement.get()) == SQLITE_ROW && sqlite3_column_int64(statement.get(), 0) == 1;
}

}  // namespace ryn
