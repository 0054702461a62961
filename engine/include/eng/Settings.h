#pragma once
// The settings store: coins, unlocked rooms, switches. `set` changes memory,
// flush() writes everything to disk at once and crash-safely (a kill at any
// moment leaves either the previous or the new file, complete).
//
// Values are kept as text and parsed on each get: a value that does not
// parse as the asked type (or a missing key) answers the caller's default.
// Keys are byte-exact strings, spaces included.
//
// A damaged file never stops the game: the values that can still be read
// are kept, the rest read as defaults, one line is logged, and the file is
// renamed to "<file>.corrupt" (".corrupt.1", ... when that exists) so the
// next flush cannot destroy it.
#include <map>
#include <string>

namespace eng {

class Settings {
public:
    static Settings& getInstance();

    int getInteger(const std::string& key, int defaultValue = 0) const;
    bool getBool(const std::string& key, bool defaultValue = false) const;
    double getDouble(const std::string& key, double defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0) const;
    std::string getString(const std::string& key, const std::string& defaultValue = "") const;

    void setInteger(const std::string& key, int value);
    void setBool(const std::string& key, bool value);
    void setDouble(const std::string& key, double value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key) const;
    void removeKey(const std::string& key);

    // Writes every value; answers false (and logs) when the file could not
    // be written, in which case the previous file is still intact.
    bool flush();

    // Use another file (tests: a temporary folder) and read it now. An empty
    // path goes back to "<writable path>/settings.xml".
    void setPath(const std::string& path);
    const std::string& getPath() const;

    // Forgets every value (nothing is written) and goes back to the default
    // path, read again on next use.
    void resetForTests();

    static constexpr const char* kFileName = "settings.xml";

private:
    Settings() = default;
    void ensureLoaded() const;
    void load() const;
    const std::string* find(const std::string& key) const;
    void store(const std::string& key, std::string value);

    mutable std::map<std::string, std::string> values_;
    mutable std::string path_;
    mutable bool loaded_ = false;
};

}  // namespace eng
