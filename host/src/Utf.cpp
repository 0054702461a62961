/*
 * Converts between UTF-8 and UTF-16 by way of single code points. Each direction decodes one
 * character, swaps anything invalid for U+FFFD, and appends it in the other encoding. The decoders
 * do the checking; the append helpers trust the code point they are given.
 */
#include "host/Utf.h"

#include <cstdint>

namespace host {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Above U+FFFF the value is split into two surrogates of ten bits each. U+1F600 leaves 0xF600
// after the subtraction, which gives 0xD83D and 0xDE00.
void appendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// The lead byte tells the length and each later byte carries six bits: U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}
}  // namespace

std::u16string utf8ToUtf16(const std::string& utf8) {
    std::u16string out;
    // Enough for any input, since no byte yields more than one UTF-16 unit; four-byte characters
    // yield two.
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const uint8_t b = s[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int extra = 0;
        // min is the smallest value that needs this sequence length. It exposes overlong forms
        // such as C0 AF, which decodes to 0x2F but is below 0x80.
        char32_t cp = 0, min = 0;
        if ((b & 0xE0) == 0xC0) extra = 1, cp = b & 0x1F, min = 0x80;
        else if ((b & 0xF0) == 0xE0) extra = 2, cp = b & 0x0F, min = 0x800;
        else if ((b & 0xF8) == 0xF0) extra = 3, cp = b & 0x07, min = 0x10000;
        else {
            out.push_back(kReplacement);  // stray continuation or invalid lead byte
            ++i;
            continue;
        }
        size_t j = 1;
        for (; j <= static_cast<size_t>(extra); ++j) {
            if (i + j >= n || (s[i + j] & 0xC0) != 0x80) break;
            cp = (cp << 6) | (s[i + j] & 0x3F);
        }
        if (j <= static_cast<size_t>(extra)) {
            // Truncated sequence: replace the lead byte, resume at the next one.
            out.push_back(kReplacement);
            // Only one byte is skipped, so a valid character after the break isn't lost. E2 82 41
            // gives two replacements, for E2 and then for the stray 82, followed by "A".
            ++i;
            continue;
        }
        // The sequence is complete here but its value isn't allowed: overlong, above U+10FFFF, or
        // a surrogate. One replacement stands for the whole sequence.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) appendUtf16(out, kReplacement);
        else appendUtf16(out, cp);
        i += extra + 1;
    }
    return out;
}

// length counts UTF-16 units, not characters. A null pointer gives an empty string whatever the
// length.
std::string utf16ToUtf8(const char16_t* chars, size_t length) {
    std::string out;
    if (!chars) return out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char32_t c = chars[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < length && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
                // Reverses the split in appendUtf16: 0xD83D and 0xDE00 give 0x10000 + 0xF400 +
                // 0x200, which is U+1F600. The extra step of i skips the second half.
                c = 0x10000 + ((c - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
                ++i;
            } else {
                // Only the unpaired half is replaced; the unit after it is decoded by itself in
                // the next round.
                c = kReplacement;
            }
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            c = kReplacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

}  // namespace host
