#include "eng/Settings.h"

#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <pugixml.hpp>
#include <sstream>

#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/StringUtils.h"

namespace eng {

// File layout:
//   <settings version="1"><entry key="My_Coins" value="120"/>...</settings>
// Keys and values are attributes: the XML writer escapes quotes, <, > and &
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

void Settings::load() const {
    values_.clear();
    struct stat st;
    if (::stat(path_.c_str(), &st) != 0) return;  // first run: nothing saved yet

    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_file(path_.c_str());
    pugi::xml_node root = doc.child("settings");
    if (!result || !root) {
        // Starting empty is the only safe answer; the next flush replaces
        // the broken file.
        ENG_ERROR("settings file %s is corrupt (%s); starting with defaults", path_.c_str(),
                  result ? "no <settings> element" : result.description());
        return;
    }
    for (pugi::xml_node entry : root.children("entry")) {
        pugi::xml_attribute key = entry.attribute("key");
        if (!key) continue;
        values_[key.value()] = entry.attribute("value").value();
    }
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

double Settings::getDouble(const std::string& key, double defaultValue) const {
    const std::string* text = find(key);
    double v = 0;
    return text && StringUtils::parseDouble(*text, v) ? v : defaultValue;
}

float Settings::getFloat(const std::string& key, float defaultValue) const {
    const std::string* text = find(key);
    double v = 0;
    return text && StringUtils::parseDouble(*text, v) ? float(v) : defaultValue;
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
