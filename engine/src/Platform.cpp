/*
 * Answers which language and platform the engine runs on. A language code is taken from the
 * override if one is set, then from the locale environment variables, then defaults to "en", and
 * its leading letters select the enum value. The code is worked out anew on each request, so a
 * changed override takes effect at once.
 */
#include "eng/Platform.h"

#include <cctype>
#include <cstdlib>

namespace eng {

namespace {
// A function-local static is built on first use, so the override can be set even during static
// initialisation.
std::string& overrideCode() {
    static std::string code;
    return code;
}
}  // namespace

LanguageType languageFromCode(const std::string& code) {
    std::string c;
    // Only the leading run of letters counts, so "zh-Hant" and "ZH_TW" both become "zh". The cast
    // is needed because passing a negative char to isalpha is undefined.
    for (char ch : code) {
        if (!std::isalpha(static_cast<unsigned char>(ch))) break;
        c += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    if (c == "en") return LanguageType::English;
    if (c == "ja") return LanguageType::Japanese;
    if (c == "zh") return LanguageType::Chinese;
    if (c == "fr") return LanguageType::French;
    if (c == "de") return LanguageType::German;
    if (c == "es") return LanguageType::Spanish;
    if (c == "it") return LanguageType::Italian;
    if (c == "ru") return LanguageType::Russian;
    if (c == "ko") return LanguageType::Korean;
    return LanguageType::Other;
}

std::string getCurrentLanguageCode() {
    if (!overrideCode().empty()) return overrideCode();
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v && std::string(v) != "C" && std::string(v) != "POSIX") {
            std::string s(v);
            // "pt_BR.UTF-8" is cut to "pt". Without a separator the position is npos and substr
            // keeps the whole string.
            size_t cut = s.find_first_of("_.@");
            return s.substr(0, cut);
        }
    }
    return "en";
}

LanguageType getCurrentLanguage() { return languageFromCode(getCurrentLanguageCode()); }

// An empty code removes the override.
void setLanguageOverride(const std::string& code) { overrideCode() = code; }

TargetPlatform getTargetPlatform() { return TargetPlatform::Android; }

}  // namespace eng
