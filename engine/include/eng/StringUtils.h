#pragma once
// Small string and path helpers. Number parsing is locale independent (a
// game that calls setlocale must still read "1.5" as one and a half), and
// every helper returns a std::string the caller owns.
#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

namespace eng::StringUtils {

// Like atoi: leading blanks, an optional sign, then as many digits as there
// are; anything else ends the number. No digits gives 0; out-of-range values
// clamp to the int limits instead of wrapping.
int intValue(std::string_view text);
long long int64Value(std::string_view text);
// Like atof: leading blanks, then the longest prefix that reads as a number
// ("2.5kg" is 2.5, "abc" is 0).
double doubleValue(std::string_view text);
float floatValue(std::string_view text);

// Strict variants: the whole text (blanks around it allowed) must be the
// number. Answer false and leave `out` alone otherwise.
bool parseInt(std::string_view text, long long& out);
bool parseDouble(std::string_view text, double& out);

// Shortest text that reads back as exactly the same number ("%.17g" for
// doubles, "%.9g" for floats), with '.' whatever the locale.
std::string doubleToString(double value);
std::string floatToString(float value);

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string formatV(const char* fmt, va_list args);

std::string trim(std::string_view text);
std::string toLower(std::string_view text);
bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);
// Empty pieces are kept: split("a//b", '/') is {"a", "", "b"}.
std::vector<std::string> split(std::string_view text, char separator);

// --- paths (always '/' separated) ------------------------------------------
bool isAbsolutePath(std::string_view path);
// "a" + "b" -> "a/b"; "a/" + "b" -> "a/b"; an empty side gives the other; an
// absolute right side wins.
std::string joinPath(std::string_view base, std::string_view name);
std::string ensureTrailingSlash(std::string_view path);
// "dir/sub/file.png" -> "dir/sub/"; "file.png" -> "".
std::string directoryOf(std::string_view path);
// "dir/sub/file.png" -> "file.png".
std::string fileNameOf(std::string_view path);
// "dir/file.tar.gz" -> ".gz" (with the dot, as written); no dot in the file
// name -> "". A leading dot ("dir/.hidden") is not an extension.
std::string extensionOf(std::string_view path);
// "dir/file.png" -> "dir/file".
std::string withoutExtension(std::string_view path);

}  // namespace eng::StringUtils
