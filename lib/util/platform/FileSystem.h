#pragma once
// The few file-system calls the file utilities need, on POSIX rules. Listing and removal look at
// entries with lstat, so a symbolic link is always treated as the link itself, never its target.
#include <string>
#include <vector>

namespace sdkzif {
namespace platform {

enum class FileKind { Missing, Directory, Regular, SymbolicLink, Other };

// The kind of the entry itself (lstat): a symbolic link reports SymbolicLink.
FileKind entryKind(const std::string& path);

// The kind of what the path leads to (stat): links are followed; a dangling link is Missing.
FileKind targetKind(const std::string& path);

// The absolute path with every link and "."/".." step resolved (realpath), as the system
// resolves `path` when it opens it; false when a step cannot be resolved (missing, not a folder).
bool resolvedPath(const std::string& path, std::string& resolved);

// True when the entry itself (lstat: a link is the link) is the root folder of this process's
// view of the file system, however the path names it.
bool isRootDirectory(const std::string& path);

// mkdir with the default permissions (less the umask); 0 on success, else the errno value.
int makeDirectory(const std::string& path);

// rmdir; 0 on success, else the errno value.
int removeDirectory(const std::string& path);

// unlink of a file, link or other non-directory entry; 0 on success, else the errno value.
int removeEntry(const std::string& path);

// The names in a directory, without "." and "..", in the order the system returns them.
// Returns false (and leaves `names` untouched) when the directory cannot be opened.
bool listEntryNames(const std::string& directory, std::vector<std::string>& names);

}  // namespace platform
}  // namespace sdkzif
