#pragma once
// What the engine reports about the device: its language and platform.
#include <string>

namespace eng {

enum class LanguageType { English, Japanese, Chinese, French, German, Spanish, Italian, Russian, Korean, Other };

enum class TargetPlatform { Linux, Android, IPhone, IPad };

// The device's language from the system language code ("ja" -> Japanese):
// on the desktop taken from LC_ALL, LC_MESSAGES or LANG. Tests may force a
// language; LanguageType::Other with an empty code clears the override.
LanguageType getCurrentLanguage();
std::string getCurrentLanguageCode();  // "en", "ja", ...
void setLanguageOverride(const std::string& code);  // "" clears

// The platform the game believes it runs on. The desktop build answers as
// Android does (neither iPhone nor iPad).
TargetPlatform getTargetPlatform();

LanguageType languageFromCode(const std::string& code);

}  // namespace eng
