/*
 * Text helpers in two layers. The lenient readers (int64Value, intValue, doubleValue, floatValue)
 * take the numeric prefix of a text and fall back to 0, while the strict parsers accept a text
 * only when the same prefix readers use up all of it after trimming. The prefix readers report how
 * many characters they consumed, and 0 means no number was found. The rest formats numbers and
 * printf-style text, and cuts or joins strings and '/'-separated paths. Nothing here keeps state
 * between calls.
 */
#include "eng/StringUtils.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <limits>

namespace eng::StringUtils {

namespace {

// An explicit list instead of std::isspace, so the locale has no say and a negative char from
// UTF-8 text is harmless.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view skipBlanks(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    return text.substr(i);
}

std::string_view trimView(std::string_view text) {
    text = skipBlanks(text);
    size_t end = text.size();
    while (end > 0 && isBlank(text[end - 1])) --end;
    return text.substr(0, end);
}

// Reads the longest numeric prefix of `text` (blanks skipped, '+' allowed,
// which from_chars alone refuses). Answers how many characters were used.
size_t readDoublePrefix(std::string_view text, double& out) {
    std::string_view rest = skipBlanks(text);
    // `used` counts from the start of `text`, blanks and sign included, so callers can compare it
    // with the text's size: "  -4.5x" gives 2 + 1 + 3 = 6.
    size_t used = text.size() - rest.size();
    bool negative = false;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
        ++used;
        // "+-1" is not a number; from_chars would take the second sign.
        if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) return 0;
    }
    double value = 0;
    // The general format also reads "inf" and "nan" but no hex, so "0x10" yields 0 and stops at
    // the 'x'.
    auto result = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument) return 0;
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on overflow; atof gives +-HUGE_VAL
        // or 0 for underflow. Tell them apart by the exponent's sign.
        std::string_view digits(rest.data(), result.ptr - rest.data());
        size_t e = digits.find_first_of("eE");
        bool tiny = e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    out = negative ? -value : value;
    return used + (result.ptr - rest.data());
}

// Like readDoublePrefix for integers; values beyond the long long range clamp
// and set `clamped`.
size_t readIntPrefix(std::string_view text, long long& out, bool& clamped) {
    clamped = false;
    std::string_view rest = skipBlanks(text);
    size_t used = text.size() - rest.size();
    bool negative = false;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
        ++used;
    }
    size_t digits = 0;
    unsigned long long magnitude = 0;
    bool overflow = false;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
        unsigned d = unsigned(rest[digits] - '0');
        // Tests before multiplying, because unsigned arithmetic would wrap silently. With
        // magnitude 1844674407370955161 a next digit of 5 still fits in 64 bits, while 6 does not.
        // Digits go on being counted after an overflow, so the returned length covers the whole
        // run.
        if (magnitude > (ULLONG_MAX - d) / 10) overflow = true;
        else magnitude = magnitude * 10 + d;
        ++digits;
    }
    // Without a digit `out` stays untouched, so callers set their default beforehand.
    if (digits == 0) return 0;
    // The negative range reaches one further: 9223372036854775808 is valid after '-' and is not
    // reported as clamped.
    const unsigned long long limit = negative ? (unsigned long long)LLONG_MAX + 1ULL : (unsigned long long)LLONG_MAX;
    if (overflow || magnitude > limit) {
        magnitude = limit;
        clamped = true;
    }
    // LLONG_MIN is returned directly, since its magnitude does not fit a positive long long that
    // could then be negated.
    out = negative ? (magnitude == limit ? LLONG_MIN : -(long long)magnitude) : (long long)magnitude;
    return used + digits;
}

}  // namespace

// Trailing text is ignored and range errors clamp: "12abc" gives 12, "abc" gives 0.
long long int64Value(std::string_view text) {
    long long value = 0;
    bool clamped = false;
    readIntPrefix(text, value, clamped);
    return value;
}

// Clamps a second time, as the long long result may not fit an int; a plain cast would give an
// unrelated number.
int intValue(std::string_view text) {
    long long value = int64Value(text);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

double doubleValue(std::string_view text) {
    double value = 0;
    readDoublePrefix(text, value);
    return value;
}

float floatValue(std::string_view text) { return float(doubleValue(text)); }

// Trailing blanks are trimmed first, or they would count as unread text. "12abc" fails because 2
// of 5 characters were used, and a clamped value fails too. `out` changes only on success.
bool parseInt(std::string_view text, long long& out) {
    std::string_view t = trimView(text);
    long long value = 0;
    bool clamped = false;
    size_t used = readIntPrefix(t, value, clamped);
    if (used == 0 || used != t.size() || clamped) return false;
    out = value;
    return true;
}

// Range is not a reason to fail here, unlike in parseInt: "1e999" succeeds and stores infinity.
bool parseDouble(std::string_view text, double& out) {
    std::string_view t = trimView(text);
    double value = 0;
    size_t used = readDoublePrefix(t, value);
    if (used == 0 || used != t.size()) return false;
    out = value;
    return true;
}

// 17 significant digits bring back the same double when read again, at the price of forms like
// 0.10000000000000001 for 0.1.
std::string doubleToString(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    return std::string(buffer, result.ptr);
}

// For a float 9 significant digits are enough for the round trip.
std::string floatToString(float value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
    return std::string(buffer, result.ptr);
}

std::string formatV(const char* fmt, va_list args) {
    if (!fmt) return {};
    // The first vsnprintf uses up its va_list, so it works on a copy and leaves `args` for the
    // second pass.
    va_list copy;
    va_copy(copy, args);
    char small[256];
    int needed = vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (needed < 0) return {};
    // `needed` excludes the terminator: 255 characters still fit the small buffer, 256 take the
    // second pass.
    if (size_t(needed) < sizeof small) return std::string(small, size_t(needed));
    std::string out(size_t(needed) + 1, '\0');
    vsnprintf(out.data(), out.size(), fmt, args);
    out.resize(size_t(needed));
    return out;
}

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string out = formatV(fmt, args);
    va_end(args);
    return out;
}

std::string trim(std::string_view text) { return std::string(trimView(text)); }

// Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters pass through intact.
std::string toLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The size test comes first because the subtraction would wrap for a text shorter than the suffix.
bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Empty pieces are kept, so n separators give n + 1 pieces: "a,,b" gives "a", "", "b", and an
// empty text gives one empty piece.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

bool isAbsolutePath(std::string_view path) { return !path.empty() && path[0] == '/'; }

// An absolute name replaces the base altogether.
std::string joinPath(std::string_view base, std::string_view name) {
    if (base.empty() || isAbsolutePath(name)) return std::string(name);
    if (name.empty()) return std::string(base);
    std::string out(base);
    if (out.back() != '/') out.push_back('/');
    out.append(name);
    return out;
}

std::string ensureTrailingSlash(std::string_view path) {
    std::string out(path);
    if (out.empty() || out.back() != '/') out.push_back('/');
    return out;
}

// Keeps the slash, so directoryOf plus fileNameOf rebuilds the path: "a/b.png" splits into "a/"
// and "b.png".
std::string directoryOf(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string fileNameOf(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string extensionOf(std::string_view path) {
    size_t slash = path.rfind('/');
    size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    // Rejects a dot in a directory name ("a.b/c") and one that starts the file name ("a/.rc").
    // Otherwise the last dot counts: "b.tar.gz" gives ".gz".
    if (dot == std::string_view::npos || dot <= nameStart) return {};
    return std::string(path.substr(dot));
}

std::string withoutExtension(std::string_view path) {
    std::string ext = extensionOf(path);
    return std::string(path.substr(0, path.size() - ext.size()));
}

}  // namespace eng::StringUtils
