#pragma once
// Finding and reading files: the read-only resources and the writable folder
// (settings, downloads, saved pictures). Names are byte-exact, spaces and all.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils& getInstance();

    // --- resources ----------------------------------------------------------
    // Always ends in "/". Default: $HOSPITAL_RESOURCES, else
    // "<folder of the executable>/Resources/". An empty root restores the
    // default.
    void setResourceRoot(const std::string& root);
    std::string getResourceRoot() const;

    // Extra folders looked in before the root itself, in order. A relative
    // search path lies under the resource root, an absolute one stands on
    // its own. Empty by default (every resource sits under the root).
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // An absolute path as it is; else the first of search path + name and
    // root + name that exists; else the name unchanged (no message: callers
    // decide whether missing matters).
    std::string fullPathForFilename(const std::string& name) const;
    // A regular file, found the way fullPathForFilename finds it.
    bool isFileExist(const std::string& name) const;
    bool isDirectoryExist(const std::string& name) const;

    // The bytes of the file, or empty when it cannot be read. With popup
    // notification on, a failed read also shows the message box.
    std::vector<uint8_t> getFileData(const std::string& name) const;
    // The same, telling an empty file from a missing one.
    bool getFileData(const std::string& name, std::vector<uint8_t>& out) const;
    std::string getStringFromFile(const std::string& name) const;

    // On until start-up turns it off.
    void setPopupNotify(bool notify) { popupNotify_ = notify; }
    bool isPopupNotify() const { return popupNotify_; }

    // "bundle://icons/a.png" (or plain "icons/a.png") -> root + "icons/a.png".
    // Empty names, absolute paths and ".." components are refused: "" and a
    // log line. The file need not exist.
    std::string resolveBundlePath(const std::string& name) const;

    // --- the writable folder -----------------------------------------------------
    // Always ends in "/" and exists (created when missing). Order: the
    // setWritablePath override, $HOSPITAL_WRITABLE_PATH, $XDG_DATA_HOME/<app>/,
    // ~/.local/share/<app>/.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);  // "" restores the lookup
    void setAppName(const std::string& name);
    const std::string& getAppName() const { return appName_; }

    // --- helpers ---------------------------------------------------------------------
    // mkdir -p. True when the folder exists afterwards.
    static bool createDirectories(const std::string& path);
    // Crash-safe replace: writes "<path>.tmp", fsyncs it, renames it over
    // `path` and fsyncs the folder, so after a crash the file holds either
    // the old or the new contents in full. Logs and answers false on failure.
    static bool writeFileAtomically(const std::string& path, const void* data, size_t size);
    static bool writeFileAtomically(const std::string& path, const std::string& contents) {
        return writeFileAtomically(path, contents.data(), contents.size());
    }

    // Default root, no search paths, no writable override, app
    // "pretend-hospital", popup on.
    void resetForTests();

    static constexpr const char* kDefaultAppName = "pretend-hospital";

private:
    FileUtils() = default;
    std::string defaultResourceRoot() const;

    std::string resourceRoot_;  // empty: use the default
    std::vector<std::string> searchPaths_;  // each ends in "/"
    std::string writableOverride_;
    std::string appName_ = kDefaultAppName;
    bool popupNotify_ = true;
};

}  // namespace eng
