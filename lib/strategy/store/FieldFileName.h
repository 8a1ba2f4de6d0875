#pragma once
// Field names come from the data host and become file names of the daily field store, which
// also removes those files. Only a plain name may reach the disk.
#include <cstddef>
#include <string>

namespace ryn {

class FieldFileName {
public:
    // Longest accepted name: SQLite keeps a side file "<name>-journal" beside each database,
    // and that name must still fit the usual 255-byte limit of one file-name component.
    static constexpr std::size_t kMaxLength = 247;

    // True for a non-empty name of at most kMaxLength bytes without '/', '\\' or NUL that is
    // neither "." nor ".." and does not end in a suffix of SQLite's side files ("-journal",
    // "-wal", "-shm"): a name that stays one entry inside its directory and that SQLite never
    // takes for the side file of another field's database (and deletes as a hot journal).
    static bool isPlain(const std::string& name);
};

}  // namespace ryn
