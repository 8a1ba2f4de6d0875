#pragma once
// Stateless file-system helpers of the framework. Paths use '/' as their only separator; listing
// and recursive removal never follow symbolic links.
#include <cstdint>
#include <string>
#include <vector>

namespace sdkzif {

class TC_FileUtil {
public:
    // Mode masks for `exists`: the path is a directory / a regular file.
    static constexpr uint32_t kDirectoryMask = 0x4000;
    static constexpr uint32_t kRegularFileMask = 0x8000;

    // The path up to and including its last '/'; "./" when it has none.
    static std::string getDirectory(const std::string& path);

    // Size in bytes of the regular file the path leads to; -1 when it is not one or cannot be
    // opened.
    static int64_t getFileSize(const std::string& path);

    // True when the path leads to an entry of one of the kinds named by `modeMask`
    // (kDirectoryMask, kRegularFileMask or both).
    static bool exists(const std::string& path, uint32_t modeMask);

    // The whole file, zero bytes included; empty when it cannot be read in full.
    static std::string readAll(const std::string& path);

    // Creates or truncates the file and writes `data`. Returns the errno of a failed open or of
    // a short write (EIO when the system gave none), else the result of closing (0 on success;
    // a failed flush at the close is a failure too).
    static int32_t writeAll(const std::string& path, const std::string& data);

    // Appends the simplified full path of every entry of `directory` to `out`; with `recursive`,
    // a sub-directory's entries follow its own entry. Links to directories are not entered.
    static void listDirectory(const std::string& directory, std::vector<std::string>& out,
                              bool recursive);

    // True when the directory was made or already exists as a directory.
    static bool makeDir(const std::string& path);

    // Makes the directory and its missing parents, each level as the system resolves it (".."
    // and links are not simplified by text); true when it exists as a directory at the end.
    static bool makeDirs(const std::string& path);
    // makeDirs that tells why it failed: 0 when the directory exists at the end, else the errno
    // of the first level that could not be made (ENOTDIR when something else stands there).
    static int32_t makeDirsErrorCode(const std::string& path);

    // Removes a file, link or directory (with `recursive`, its whole tree, links removed as
    // links), the path taken as the system resolves it (".." and links are not simplified by
    // text; a link named by the path is removed as a link, a trailing '/' notwithstanding).
    // 0 when everything went, -1 when anything could not be removed. The root directory is never
    // removed or emptied, however the path names it.
    static int32_t removePath(const std::string& path, bool recursive);

    // Normal form: no repeated '/', no "." steps, ".." steps resolved against the preceding
    // step, no trailing '/' (except the root itself). The root and leading ".." steps of a
    // relative path are kept; ".." never climbs above the root.
    static std::string simplifyPath(const std::string& path);

    // True when the path starts at the root ('/').
    static bool isAbsolutePath(const std::string& path);
};

}  // namespace sdkzif
