#include "util/TC_FileUtil.h"

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "util/TC_Util.h"
#include "util/platform/FileSystem.h"
#include "util/platform/PathJoin.h"

namespace sdkzif {

using platform::FileKind;

namespace {

bool isRoot(const std::string& simplifiedPath) { return simplifiedPath == "/"; }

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
    // The first character is skipped so the root itself is never a level; an empty step between
    // two '/' is no level either.
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        if (path[pos - 1] == '/') continue;
        if (const int32_t error = makeDirErrorCode(path.substr(0, pos))) return error;
    }
    return makeDirErrorCode(path);
}

int32_t TC_FileUtil::removePath(const std::string& path, bool recursive) {
    const std::string simplified = simplifyPath(path);
    if (isRoot(simplified)) return -1;
    if (platform::entryKind(simplified) != FileKind::Directory) {
        return platform::removeEntry(simplified) == 0 ? 0 : -1;
    }
    if (recursive) {
        std::vector<std::string> entries;
        listDirectory(simplified, entries, false);
        for (const std::string& entry : entries) removePath(entry, true);
    }
    return platform::removeDirectory(simplified) == 0 ? 0 : -1;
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
