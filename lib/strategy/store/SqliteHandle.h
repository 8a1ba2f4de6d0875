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

    // The busy time-out and the synchronous setting; the pragma's result does not matter.
    static void applyStoreSettings(sqlite3* connection);

    // Runs one or more statements. On failure `errorMessage` holds SQLite's text.
    static int exec(sqlite3* connection, const char* sql, std::string& errorMessage);

    // Prepares one statement (its whole text). SQLite's result; the handle is null on failure.
    static int prepare(sqlite3* connection, const std::string& sql, SqliteStatement& statement);

    // Binds a text or byte string by copy (SQLite keeps its own copy, so the argument may go).
    static int bindText(sqlite3_stmt* statement, int index, const std::string& text);
    static int bindBlob(sqlite3_stmt* statement, int index, const std::string& bytes);

    // A column's bytes as a string; NULL reads as empty. `columnText` renders numbers as text.
    static std::string columnText(sqlite3_stmt* statement, int column);
    static std::string columnBlob(sqlite3_stmt* statement, int column);
};

}  // namespace ryn
