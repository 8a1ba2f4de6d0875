/*
 * Thin POSIX wrappers: stat and lstat reduced to a FileKind, realpath copied into a string, and
 * mkdir, rmdir and unlink giving 0 or errno instead of -1.
 */
#include "util/platform/FileSystem.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace sdkzif {
namespace platform {

namespace {

FileKind kindOfMode(mode_t mode) {
    if (S_ISDIR(mode)) return FileKind::Directory;
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISLNK(mode)) return FileKind::SymbolicLink;
    return FileKind::Other;
}

// errno is read right after the failing call, and success always gives 0, never a stale errno.
int resultOf(int callResult) { return callResult == 0 ? 0 : errno; }

}  // namespace

FileKind entryKind(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return FileKind::Missing;
    return kindOfMode(info.st_mode);
}

FileKind targetKind(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return FileKind::Missing;
    return kindOfMode(info.st_mode);
}

bool resolvedPath(const std::string& path, std::string& resolved) {
    // With a null buffer realpath allocates the result itself, so it is copied and then released
    // with free.
    char* absolute = ::realpath(path.c_str(), nullptr);
    if (absolute == nullptr) return false;
    resolved = absolute;
    std::free(absolute);
    return true;
}

bool isRootDirectory(const std::string& path) {
    struct stat entry;
    struct stat root;
    // Compares device and inode with those of "/", so "/tmp/.." counts as root; a symbolic link to
    // "/" is not a directory under lstat and gives false.
    if (::lstat(path.c_str(), &entry) != 0 || ::stat("/", &root) != 0) return false;
    return S_ISDIR(entry.st_mode) && entry.st_dev == root.st_dev && entry.st_ino == root.st_ino;
}

int makeDirectory(const std::string& path) { return resultOf(::mkdir(path.c_str(), 0777)); }

int removeDirectory(const std::string& path) { return resultOf(::rmdir(path.c_str())); }

int removeEntry(const std::string& path) { return resultOf(::unlink(path.c_str())); }

bool listEntryNames(const std::string& directory, std::vector<std::string>& names) {
    DIR* handle = ::opendir(directory.c_str());
    if (handle == nullptr) return false;
    while (const struct dirent* entry = ::readdir(handle)) {
        // readdir always lists "." and ".."; skipping them keeps a recursive walk from visiting
        // the folder or its parent again.
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    ::closedir(handle);
    return true;
}

}  // namespace platform
}  // namespace sdkzif
