#pragma once
// Owning handles and the few shared steps of the local SQLite stores (bar cache, field stores).
// Every store talks to SQLite through its C interface; these helpers only make sure that a
// connection is closed and a statement finalized on every path out of an operation.
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>

namespace ryn {

struct SqliteConnectionCloser {
    void operator()(sqlite3* connection) const { sqlite3_close(connection); }
};

struct SqliteStatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

using SqliteConnection = std::unique_ptr<sqlite3, SqliteConnectionCloser>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteStatementFinalizer>;

class SqliteHandle {
public:
    // How long a connection of the stores waits for another connection's lock.
    static constexpr int32_t kBusyTimeoutMs = 1000;
    // Run on every connection of the stores: the caches can be fetched again, so durability
    // against power loss is traded for write speed.
    static constexpr const char* kSynchronousOff = "PRAGMA synchronous = OFF; ";

    // Opens (creating when missing) the database file read-write. Returns SQLite's result; the
    // handle is set even on failure (SQLite hands one back to carry the error) and closes itself.
    static int open(const std::string& path, SqliteConnection& connection);
    // Opens an existing database file for reading, with the busy time-out set: no file is
    // created, no table made, no setting changed. Read-write all the same, so that a journal
    // left by an interrupted save is rolled back rather than failing the read. SQLite's result.
    static int openForReading(const std::string& path, SqliteConnection& connection);

    // The busy time-out and the synchronous setting; the pragma's result does not matter.
    static void applyStoreSettings(sqlite3* connection);

    // Runs one or more statements. On failure `errorMessage` holds SQLite's text.
    static int exec(sqlite3* connection, const char* sql, std::string& errorMessage);

    // Prepares one statement (its whole text). SQLite's result; the handle is null on failure.
    static int prepare(sqlite3* connection, const std::string& sql, SqliteStatement& statement);

    // True when a failed prepare only means that the table is not there yet (a file a write
    // has not filled): such a read yields no rows. Any other failure (a file that is not a
    // database, a corrupt page, an I/O error, a busy lock) fails the read.
    static bool isMissingTable(int prepareResult) { return prepareResult == SQLITE_ERROR; }

    // Steps the statement through all its rows, handing each to `onRow`. Returns SQLITE_DONE
    // when the rows ran out, else the result that ended the walk early (a corrupt page, an I/O
    // error, a busy lock): a read that ended so must not pass for one that saw every row.
    template <typename OnRow>
    static int stepRows(sqlite3_stmt* statement, OnRow onRow) {
        int rc = sqlite3_step(statement);
        for (; rc == SQLITE_ROW; rc = sqlite3_step(statement)) onRow(statement);
        return rc;
    }

    // Logs the ERROR line of a read that SQLite ended with `rc` (its text, the code and the
    // file) and returns the stores' statement failure, 205.
    static int readFailed(sqlite3* connection, int rc, const std::string& path);

    // Binds a text or byte string by copy (SQLite keeps its own copy, so the argument may go).
    static int bindText(sqlite3_stmt* statement, int index, const std::string& text);
    static int bindBlob(sqlite3_stmt* statement, int index, const std::string& bytes);

    // A column's bytes as a string; NULL reads as empty. `columnText` renders numbers as text.
    static std::string columnText(sqlite3_stmt* statement, int column);
    static std::string columnBlob(sqlite3_stmt* statement, int column);
};

}  // namespace ryn
