#include "util/TC_FileUtil.h"

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "util/PathLevels.h"
#include "util/TC_Util.h"
#include "util/platform/FileSystem.h"
#include "util/platform/PathJoin.h"

namespace sdkzif {

using platform::FileKind;

namespace {

// The path steps after dropping empty and "." steps and resolving "..".
std::vector<std::string> resolvedSteps(const std::string& path, bool absolute) {
    std::vector<std::string> stack;
    for (const std::string& step : TC_Util::split(path, "/", false)) {
        if (step == ".") continue;
        if (step != "..") {
            stack.push_back(step);
        } else if (!stack.empty() && stack.back() != "..") {
            stack.pop_back();
        } else if (!absolute) {
            stack.push_back(step);  // a relative path keeps its leading parent steps
        }                           // at the root a parent step leads nowhere higher
    }
    return stack;
}

// 0 when the directory was made or already exists as a directory, else the reason.
int32_t makeDirErrorCode(const std::string& path) {
    const int error = platform::makeDirectory(path);
    if (error == 0) return 0;
    if (error != EEXIST) return error;
    return platform::targetKind(path) == FileKind::Directory ? 0 : ENOTDIR;
}

// The entry a removal of `path` takes away, as the system reaches it: the path's last level, so
// that a link there is the link itself (a trailing '/' would have the system follow it). A last
// step "." or ".." names the folder the system resolves it to. False when there is no entry
// (no level, or a "."/".." that does not resolve).
bool entryToRemove(const std::string& path, std::string& entry) {
    const std::vector<std::string> levels = pathLevels(path);
    if (levels.empty()) return false;
    if (endsInDotStep(levels.back())) return platform::resolvedPath(levels.back(), entry);
    entry = levels.back();
    return true;
}

// Removes the entry (lstat: a link is removed as a link) and, with `recursive`, a folder's
// contents first. Every entry is tried; true only when all of them went.
bool removeEntryTree(const std::string& entry, bool recursive) {
    if (platform::entryKind(entry) != FileKind::Directory) return platform::removeEntry(entry) == 0;
    bool contentsRemoved = true;
    std::vector<std::string> names;
    if (recursive && platform::listEntryNames(entry, names)) {
        for (const std::string& name : names) {
            contentsRemoved = removeEntryTree(joinPath(entry, name), true) && contentsRemoved;
        }
    }
    return platform::removeDirectory(entry) == 0 && contentsRemoved;
}

}  // namespace

std::string TC_FileUtil::getDirectory(const std::string& path) {
    const size_t lastSeparator = path.rfind('/');
    if (lastSeparator == std::string::npos) return "./";
    return path.substr(0, lastSeparator + 1);
}

int64_t TC_FileUtil::getFileSize(const std::string& path) {
    // Only regular files: a directory or device would report a meaningless size.
    if (platform::targetKind(path) != FileKind::Regular) return -1;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return -1;
    const std::streamoff size = in.tellg();
    return size < 0 ? -1 : static_cast<int64_t>(size);
}

bool TC_FileUtil::exists(const std::string& path, uint32_t modeMask) {
    const FileKind kind = platform::targetKind(path);
    return ((modeMask & kDirectoryMask) != 0 && kind == FileKind::Directory) ||
           ((modeMask & kRegularFileMask) != 0 && kind == FileKind::Regular);
}

std::string TC_FileUtil::readAll(const std::string& path) {
    const int64_t size = getFileSize(path);
    if (size <= 0) return std::string();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return std::string();
    std::string data(static_cast<size_t>(size), '\0');
    const size_t read = std::fread(&data[0], 1, data.size(), file);
    std::fclose(file);
    return read == data.size() ? data : std::string();
}

int32_t TC_FileUtil::writeAll(const std::string& path, const std::string& data) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return errno;
    // A short write (full disk, file-size limit) must not pass for success: the caller would
    // keep believing the file holds all of `data`.
    errno = 0;
    const size_t written = data.empty() ? 0 : std::fwrite(data.data(), 1, data.size(), file);
    if (written != data.size()) {
        const int32_t writeError = errno != 0 ? errno : EIO;
        std::fclose(file);
        return writeError;
    }
    return std::fclose(file);
}

void TC_FileUtil::listDirectory(const std::string& directory, std::vector<std::string>& out,
                                bool recursive) {
    std::vector<std::string> names;
    if (!platform::listEntryNames(directory, names)) return;
    for (const std::string& name : names) {
        const std::string fullPath = joinPath(directory, name);
        out.push_back(simplifyPath(fullPath));
        if (recursive && platform::entryKind(fullPath) == FileKind::Directory) {
            listDirectory(fullPath, out, true);
        }
    }
}

bool TC_FileUtil::makeDir(const std::string& path) { return makeDirErrorCode(path) == 0; }

bool TC_FileUtil::makeDirs(const std::string& path) { return makeDirsErrorCode(path) == 0; }

int32_t TC_FileUtil::makeDirsErrorCode(const std::string& path) {
    // Each level is made as the system resolves the path when a file under it is opened later,
    // so the path is never simplified by text: "x/.." leads where the system takes it (through a
    // link, to the parent of the link's target), and fails where the system fails (x a file).
    const std::vector<std::string> levels = pathLevels(path);
    // The root alone, or the empty path, has no level: it is judged as it stands.
    if (levels.empty()) return makeDirErrorCode(path);
    for (const std::string& level : levels) {
        if (const int32_t error = makeDirErrorCode(level)) return error;
    }
    return 0;
}

int32_t TC_FileUtil::removePath(const std::string& path, bool recursive) {
    // The path is taken as the system resolves it, never simplified by text: "link/../data"
    // is the "data" beside the link's target, and a text form of it would be another folder.
    std::string entry;
    if (!entryToRemove(path, entry) || platform::isRootDirectory(entry)) return -1;
    return removeEntryTree(entry, recursive) ? 0 : -1;
}

std::string TC_FileUtil::simplifyPath(const std::string& path) {
    if (path.empty()) return path;
    const bool absolute = isAbsolutePath(path);
    const std::vector<std::string> steps = resolvedSteps(path, absolute);
    std::string simplified = absolute ? "/" : "";
    simplified += TC_Util::join(steps.begin(), steps.end(), "/");
    return simplified.empty() ? "." : simplified;
}

bool TC_FileUtil::isAbsolutePath(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

}  // namespace sdkzif
