#pragma once
// UTF-8 <-> UTF-16 for strings crossing into Java. Java strings are UTF-16;
// going through UTF-16 (rather than JNI's "modified UTF-8") keeps characters
// outside the basic plane and embedded NULs intact. Invalid input never
// fails: each bad byte (or unpaired surrogate) becomes U+FFFD.
#include <cstddef>
#include <string>

namespace host {

std::u16string utf8ToUtf16(const std::string& utf8);
std::string utf16ToUtf8(const char16_t* chars, size_t length);
inline std::string utf16ToUtf8(const std::u16string& s) { return utf16ToUtf8(s.data(), s.size()); }

}  // namespace host
