/*
 * Wrappers over the SQLite C API that hand each connection and prepared statement to an owning
 * SqliteConnection or SqliteStatement. They also set the store's busy time-out, collect error
 * text, and copy bound and column values. The open calls store the handle in the owner even when
 * the open fails.
 */
#include "strategy/store/SqliteHandle.h"

#include "common/ENO.h"
#include "util/TC_Logger.h"

namespace ryn {

int SqliteHandle::open(const std::string& path, SqliteConnection& connection) {
    sqlite3* raw = nullptr;
    // sqlite3_open creates a missing file. It sets no busy time-out here; applyStoreSettings does
    // that for writers.
    const int rc = sqlite3_open(path.c_str(), &raw);
    connection.reset(raw);
    return rc;
}

int SqliteHandle::openForReading(const std::string& path, SqliteConnection& connection) {
    sqlite3* raw = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file makes the open fail instead of creating an empty
    // database.
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    connection.reset(raw);
    // The time-out is set only on a handle that opened successfully.
    if (rc == SQLITE_OK) sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    return rc;
}

void SqliteHandle::applyStoreSettings(sqlite3* connection) {
    sqlite3_busy_timeout(connection, kBusyTimeoutMs);
    sqlite3_exec(connection, kSynchronousOff, nullptr, nullptr, nullptr);
}

// errorMessage is written only when there is something to report, so on success it keeps whatever
// text it held before.
int SqliteHandle::exec(sqlite3* connection, const char* sql, std::string& errorMessage) {
    char* message = nullptr;
    const int rc = sqlite3_exec(connection, sql, nullptr, nullptr, &message);
    if (message != nullptr) {
        errorMessage = message;
        sqlite3_free(message);
    } else if (rc != SQLITE_OK) {
        errorMessage = sqlite3_errmsg(connection);
    }
    return rc;
}

int SqliteHandle::prepare(sqlite3* connection, const std::string& sql, SqliteStatement& statement) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(connection, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr);
    statement.reset(raw);
    return rc;
}

int SqliteHandle::readFailed(sqlite3* connection, int rc, const std::string& path) {
    KLOG_ERROR("sqlite read failed:" << sqlite3_errmsg(connection) << "|rc=" << rc << "|path=" << path);
    return ENO_KBAR_SQLITE_RUN_FAIL;
}

int SqliteHandle::bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may be destroyed after the call.
    // Passing the explicit length keeps any embedded zero bytes.
    return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

int SqliteHandle::bindBlob(sqlite3_stmt* statement, int index, const std::string& bytes) {
    // A zero-length blob is still a blob (not NULL): SQLite needs a non-null pointer for that.
    static const char kNoBytes = 0;
    const char* data = bytes.empty() ? &kNoBytes : bytes.data();
    return sqlite3_bind_blob64(statement, index, data, bytes.size(), SQLITE_TRANSIENT);
}

std::string SqliteHandle::columnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    // A NULL value and an empty value both come back as an empty string. Text is fetched before
    // bytes so the size reflects the text conversion.
    if (text == nullptr || size <= 0) return std::string();
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

std::string SqliteHandle::columnBlob(sqlite3_stmt* statement, int column) {
    const void* data = sqlite3_column_blob(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    if (data == nullptr || size <= 0) return std::string();
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace ryn
