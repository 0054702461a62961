/*
 * Finds resource files by name, reads them whole, and writes files so that a reader sees the old
 * or the new content. Relative names are tried under the search folders in order, then under the
 * resource root; reading and the existence tests share that lookup, while bundle paths are
 * attached straight to the root after their parts are checked. The writable folder comes from an
 * override, the environment or the home folder, and is created when asked for. These settings live
 * in one shared instance and are read at each call, so they should be set before the first lookup.
 */
#include "eng/FileUtils.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "eng/Log.h"
#include "eng/MessageBox.h"
#include "eng/StringUtils.h"

namespace eng {

namespace {

// stat follows symbolic links, so a link to a regular file counts as one. A failing stat reads as
// "no".
bool statIs(const std::string& path, mode_t type) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}

// An unset variable and an empty one look the same to the callers.
std::string envValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// readlink adds no terminator, so the string is built from the returned length.
// defaultResourceRoot() appends "Resources/" directly, hence the slash in the fallback.
std::string executableFolder() {
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "./";
    return StringUtils::directoryOf(std::string(buffer, size_t(n)));
}

// $HOME wins over the password database; the result is empty when neither names a folder.
std::string homeFolder() {
    std::string home = envValue("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

// write() may take fewer bytes than offered, so the loop continues from where it stopped. On
// failure errno is left for the caller's message.
bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The type is checked on the open descriptor, so it is the file being read that was tested; a
// folder can be opened read-only too and has to be refused here. The caller's vector changes only
// after a complete read.
bool readAll(const std::string& path, std::vector<uint8_t>& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::vector<uint8_t> bytes;
    // The size is just a hint for the allocation. Reading runs to end of file, so a file that
    // grew, or one under /proc that reports size 0, still comes in whole.
    bytes.reserve(size_t(st.st_size));
    uint8_t chunk[65536];
    while (true) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    out.swap(bytes);
    return true;
}

}  // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

void FileUtils::resetForTests() {
    resourceRoot_.clear();
    searchPaths_.clear();
    writableOverride_.clear();
    appName_ = kDefaultAppName;
    popupNotify_ = true;
}

std::string FileUtils::defaultResourceRoot() const {
    std::string env = envValue("HOSPITAL_RESOURCES");
    if (!env.empty()) return StringUtils::ensureTrailingSlash(env);
    return executableFolder() + "Resources/";
}

// An empty root means "not set" and brings back the default from getResourceRoot().
void FileUtils::setResourceRoot(const std::string& root) {
    resourceRoot_ = root.empty() ? std::string() : StringUtils::ensureTrailingSlash(root);
}

std::string FileUtils::getResourceRoot() const { return resourceRoot_.empty() ? defaultResourceRoot() : resourceRoot_; }

// Replaces the list but keeps the given order, which decides which folder wins when two hold the
// same name.
void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    for (const std::string& p : paths) addSearchPath(p);
}

void FileUtils::addSearchPath(const std::string& path) {
    // An empty entry would only repeat the root.
    if (path.empty()) return;
    // The slash goes on before the comparison, so "hd" and "hd/" count as one folder.
    std::string folder = StringUtils::ensureTrailingSlash(path);
    if (std::find(searchPaths_.begin(), searchPaths_.end(), folder) == searchPaths_.end())
        searchPaths_.push_back(std::move(folder));
}

// With root "/app/Resources/", folder "hd/" and name "a.png" this tries "/app/Resources/hd/a.png",
// then "/app/Resources/a.png". If neither exists the name comes back unchanged, which FontRegistry
// uses to recognise a miss; opening it would then look in the working directory.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty() || StringUtils::isAbsolutePath(name)) return name;
    const std::string root = getResourceRoot();
    for (const std::string& folder : searchPaths_) {
        std::string candidate = (StringUtils::isAbsolutePath(folder) ? folder : root + folder) + name;
        if (::access(candidate.c_str(), F_OK) == 0) return candidate;
    }
    std::string candidate = root + name;
    if (::access(candidate.c_str(), F_OK) == 0) return candidate;
    return name;
}

bool FileUtils::isFileExist(const std::string& name) const { return statIs(fullPathForFilename(name), S_IFREG); }

bool FileUtils::isDirectoryExist(const std::string& name) const { return statIs(fullPathForFilename(name), S_IFDIR); }

// The output is emptied first, so a failed read cannot leave old bytes behind. A failure also
// shows a message box unless popupNotify_ is off.
bool FileUtils::getFileData(const std::string& name, std::vector<uint8_t>& out) const {
    out.clear();
    if (!name.empty() && readAll(fullPathForFilename(name), out)) return true;
    if (popupNotify_) messageBox("Could not read the file \"" + name + "\".", "File not found");
    return false;
}

// An empty result can mean an empty file or a failed read; the overload returning bool tells them
// apart.
std::vector<uint8_t> FileUtils::getFileData(const std::string& name) const {
    std::vector<uint8_t> bytes;
    getFileData(name, bytes);
    return bytes;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::vector<uint8_t> bytes = getFileData(name);
    return std::string(bytes.begin(), bytes.end());
}

// Neither looks in the search folders nor checks that the file exists; a refused name gives an
// empty string. Parts are compared whole, so "a/../b" is refused while "a..b/c" passes.
std::string FileUtils::resolveBundlePath(const std::string& name) const {
    static constexpr std::string_view kScheme = "bundle://";
    std::string_view rest = name;
    if (StringUtils::startsWith(rest, kScheme)) rest.remove_prefix(kScheme.size());
    if (rest.empty()) {
        ENG_WARN("bundle path refused (empty): \"%s\"", name.c_str());
        return {};
    }
    if (StringUtils::isAbsolutePath(rest)) {
        ENG_WARN("bundle path refused (absolute): \"%s\"", name.c_str());
        return {};
    }
    for (const std::string& part : StringUtils::split(rest, '/')) {
        if (part == "..") {
            ENG_WARN("bundle path refused (leaves the resources): \"%s\"", name.c_str());
            return {};
        }
    }
    return getResourceRoot() + std::string(rest);
}

void FileUtils::setWritablePath(const std::string& path) {
    writableOverride_ = path.empty() ? std::string() : StringUtils::ensureTrailingSlash(path);
}

// The name becomes a folder under the user's data folder, so one that would name another place is
// refused and the previous name stays.
void FileUtils::setAppName(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        ENG_WARN("app name refused: \"%s\"", name.c_str());
        return;
    }
    appName_ = name;
}

// The first source that gives a path wins. The override and HOSPITAL_WRITABLE_PATH are used as
// they stand, while the others get the application name: $XDG_DATA_HOME "/data" and name "demo"
// give "/data/demo/". The path is returned even if the folder could not be created.
std::string FileUtils::getWritablePath() const {
    std::string path = writableOverride_;
    if (path.empty()) path = envValue("HOSPITAL_WRITABLE_PATH");
    if (path.empty()) {
        // The XDG rules say a relative $XDG_DATA_HOME is invalid and ignored.
        std::string xdg = envValue("XDG_DATA_HOME");
        if (StringUtils::isAbsolutePath(xdg)) path = StringUtils::joinPath(xdg, appName_);
    }
    if (path.empty()) {
        std::string home = homeFolder();
        path = home.empty() ? "/tmp/" + appName_ : StringUtils::joinPath(home, ".local/share/" + appName_);
    }
    path = StringUtils::ensureTrailingSlash(path);
    if (!createDirectories(path)) ENG_ERROR("cannot create the writable folder %s: %s", path.c_str(), strerror(errno));
    return path;
}

bool FileUtils::createDirectories(const std::string& path) {
    if (path.empty()) return false;
    if (statIs(path, S_IFDIR)) return true;
    std::string prefix;
    // For "/a/b" the prefix grows as "/", "/a/", "/a/b/": the empty part before the first slash
    // keeps the path absolute and needs no mkdir.
    for (const std::string& part : StringUtils::split(path, '/')) {
        prefix += part;
        prefix += '/';
        if (part.empty() || part == ".") continue;
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also what mkdir reports when a plain file has the name, so the end result is
    // checked once more.
    return statIs(path, S_IFDIR);
}

bool FileUtils::writeFileAtomically(const std::string& path, const void* data, size_t size) {
    if (path.empty()) {
        ENG_ERROR("write refused: empty path");
        return false;
    }
    const std::string folder = StringUtils::directoryOf(path);
    if (!folder.empty() && !createDirectories(folder)) {
        ENG_ERROR("cannot create %s: %s", folder.c_str(), strerror(errno));
        return false;
    }
    // The temporary file sits beside the target, because rename() replaces a file in one step only
    // within one filesystem.
    const std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        ENG_ERROR("cannot write %s: %s", tmp.c_str(), strerror(errno));
        return false;
    }
    // The data must be on disk before the rename makes it the file, or a
    // power cut could leave the new name pointing at an empty file.
    bool ok = writeAll(fd, static_cast<const uint8_t*>(data), size) && ::fsync(fd) == 0;
    // close() may overwrite errno, so the reason for a failed write is kept for the message.
    int savedErrno = errno;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ENG_ERROR("cannot write %s: %s", tmp.c_str(), strerror(savedErrno));
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        ENG_ERROR("cannot replace %s: %s", path.c_str(), strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    // And the rename itself is only durable once the folder is synced.
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to sync the folder does not fail the call, since the new file is already in place.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace eng
