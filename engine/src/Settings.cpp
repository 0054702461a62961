#include "eng/Settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <pugixml.hpp>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/StringUtils.h"

namespace eng {

// File layout:
//   <settings version="1"><entry key="My_Coins" value="120"/>...</settings>
// Keys and values are attributes: the XML writer escapes quotes, < and &
// and writes control characters as character references, so every byte
// except NUL comes back exactly.

Settings& Settings::getInstance() {
    static Settings instance;
    return instance;
}

void Settings::resetForTests() {
    values_.clear();
    path_.clear();
    loaded_ = false;
}

void Settings::setPath(const std::string& path) {
    values_.clear();
    path_ = path;
    loaded_ = false;
    ensureLoaded();
}

const std::string& Settings::getPath() const {
    ensureLoaded();
    return path_;
}

void Settings::ensureLoaded() const {
    if (loaded_) return;
    loaded_ = true;
    if (path_.empty()) path_ = FileUtils::getInstance().getWritablePath() + kFileName;
    load();
}

namespace {

// Moves a damaged store out of the way so that the next flush cannot
// overwrite it: "<file>.corrupt", or "<file>.corrupt.N" when earlier copies
// exist. Answers the new name, or "" when nothing could be moved.
std::string setAside(const std::string& path) {
    for (int n = 0; n < 100; ++n) {
        std::string target = path + ".corrupt" + (n ? "." + std::to_string(n) : std::string());
        struct stat st;
        if (::lstat(target.c_str(), &st) == 0) continue;
        if (::rename(path.c_str(), target.c_str()) == 0) return target;
        return {};
    }
    return {};
}

// Whether the bytes from `start` (just after the '<' of an entry) up to
// `limit` hold the whole tag: two quoted attributes, then "/>". Quotes never
// occur inside our attribute values (they are written as &quot;), so the
// fourth quote closes the second value.
bool entryTagComplete(const std::vector<uint8_t>& bytes, ptrdiff_t start, size_t limit) {
    if (start < 0) return false;
    limit = std::min(limit, bytes.size());
    int quotes = 0;
    size_t i = size_t(start);
    for (; i < limit && quotes < 4; ++i)
        if (bytes[i] == '"') ++quotes;
    if (quotes < 4) return false;
    while (i < limit && (bytes[i] == ' ' || bytes[i] == '\t')) ++i;
    return i + 2 <= limit && bytes[i] == '/' && bytes[i + 1] == '>';
}

}  // namespace

void Settings::load() const {
    values_.clear();
    // A write that was cut off (the app killed between writing the new copy
    // and renaming it into place) leaves "<file>.tmp" behind. The file itself
    // still holds the last whole flush; the half-written copy is dropped so
    // nothing later mistakes it for data.
    const std::string partial = path_ + ".tmp";
    struct stat st;
    if (::lstat(partial.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        if (::unlink(partial.c_str()) == 0) ENG_WARN("settings: dropped %s left by a cut-off write", partial.c_str());
    }
    if (::stat(path_.c_str(), &st) != 0) return;  // first run: nothing saved yet
    if (!S_ISREG(st.st_mode)) {
        ENG_ERROR("settings file %s is not a regular file; starting with defaults", path_.c_str());
        return;
    }
    if (st.st_size == 0) {
        // Our writes never leave an empty file, but there is nothing in it to keep.
        ENG_ERROR("settings file %s is empty; starting with defaults", path_.c_str());
        return;
    }

    std::vector<uint8_t> bytes;
    {
        std::ifstream in(path_, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            ENG_ERROR("settings file %s cannot be read; starting with defaults", path_.c_str());
            values_.clear();
            return;
        }
    }
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(bytes.data(), bytes.size());
    pugi::xml_node root = doc.child("settings");
    if (result && root) {
        for (pugi::xml_node entry : root.children("entry")) {
            pugi::xml_attribute key = entry.attribute("key");
            if (!key) continue;
            values_[key.value()] = entry.attribute("value").value();
        }
        return;
    }

    // A damaged file (cut short, overwritten by something else): keep what
    // can be trusted and move the file aside, so the next flush does not
    // destroy what is left in it. After a parse error pugixml keeps the tree
    // read so far; an entry followed by another one was read in full, and
    // the last one only counts when its tag is complete in the bytes.
    size_t salvaged = 0;
    if (!result && root) {
        for (pugi::xml_node entry = root.child("entry"); entry; entry = entry.next_sibling("entry")) {
            if (!entry.next_sibling("entry") &&
                !entryTagComplete(bytes, entry.offset_debug(), size_t(std::max<ptrdiff_t>(result.offset, 0))))
                break;
            pugi::xml_attribute key = entry.attribute("key");
            pugi::xml_attribute value = entry.attribute("value");
            if (!key || !value) continue;
            values_[key.value()] = value.value();
            ++salvaged;
        }
    }
    std::string keptAs = setAside(path_);
    ENG_ERROR("settings file %s is corrupt (%s); %zu value(s) recovered, the rest read as defaults; %s",
              path_.c_str(), result ? "no <settings> element" : result.description(), salvaged,
              keptAs.empty() ? "the file could not be moved aside" : ("the file is kept as " + keptAs).c_str());
}

const std::string* Settings::find(const std::string& key) const {
    ensureLoaded();
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void Settings::store(const std::string& key, std::string value) {
    ensureLoaded();
    // The file format cannot carry NUL bytes; refusing beats a silently cut key.
    if (key.find('\0') != std::string::npos || value.find('\0') != std::string::npos) {
        ENG_WARN("settings: key or value with a NUL byte refused");
        return;
    }
    values_[key] = std::move(value);
}

bool Settings::hasKey(const std::string& key) const { return find(key) != nullptr; }

void Settings::removeKey(const std::string& key) {
    ensureLoaded();
    values_.erase(key);
}

int Settings::getInteger(const std::string& key, int defaultValue) const {
    const std::string* text = find(key);
    if (!text) return defaultValue;
    long long v = 0;
    if (StringUtils::parseInt(*text, v)) return (v < INT_MIN || v > INT_MAX) ? defaultValue : int(v);
    return defaultValue;
}

bool Settings::getBool(const std::string& key, bool defaultValue) const {
    const std::string* text = find(key);
    if (!text) return defaultValue;
    std::string t = StringUtils::toLower(StringUtils::trim(*text));
    if (t == "true" || t == "yes") return true;
    if (t == "false" || t == "no") return false;
    long long v = 0;
    if (StringUtils::parseInt(t, v)) return v != 0;
    return defaultValue;
}

// Infinities and NaN are never useful to a caller (a coin count, a time);
// a stored one reads as the default.
double Settings::getDouble(const std::string& key, double defaultValue) const {
    const std::string* text = find(key);
    double v = 0;
    return text && StringUtils::parseDouble(*text, v) && std::isfinite(v) ? v : defaultValue;
}

float Settings::getFloat(const std::string& key, float defaultValue) const {
    const std::string* text = find(key);
    double v = 0;
    if (!text || !StringUtils::parseDouble(*text, v)) return defaultValue;
    float f = float(v);
    return std::isfinite(f) ? f : defaultValue;
}

std::string Settings::getString(const std::string& key, const std::string& defaultValue) const {
    const std::string* text = find(key);
    return text ? *text : defaultValue;
}

void Settings::setInteger(const std::string& key, int value) { store(key, std::to_string(value)); }
void Settings::setBool(const std::string& key, bool value) { store(key, value ? "true" : "false"); }
void Settings::setDouble(const std::string& key, double value) { store(key, StringUtils::doubleToString(value)); }
void Settings::setFloat(const std::string& key, float value) { store(key, StringUtils::floatToString(value)); }
void Settings::setString(const std::string& key, const std::string& value) { store(key, value); }

bool Settings::flush() {
    ensureLoaded();
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("settings");
    root.append_attribute("version") = 1;
    for (const auto& [key, value] : values_) {
        pugi::xml_node entry = root.append_child("entry");
        entry.append_attribute("key") = key.c_str();
        entry.append_attribute("value") = value.c_str();
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return FileUtils::writeFileAtomically(path_, out.str());
}

}  // namespace eng
