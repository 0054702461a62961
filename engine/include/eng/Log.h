#pragma once
// One-line logging to a sink that tests can read, plus the strict switch for
// missing resources.
#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

namespace eng {

enum class LogLevel { Debug, Info, Warn, Error };

void logMessage(LogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void logMessageV(LogLevel level, const char* fmt, va_list args);

#define ENG_LOG(...) ::eng::logMessage(::eng::LogLevel::Info, __VA_ARGS__)
#define ENG_DEBUG(...) ::eng::logMessage(::eng::LogLevel::Debug, __VA_ARGS__)
#define ENG_WARN(...) ::eng::logMessage(::eng::LogLevel::Warn, __VA_ARGS__)
#define ENG_ERROR(...) ::eng::logMessage(::eng::LogLevel::Error, __VA_ARGS__)

// Log capture for tests: every line logged while a capture is active is kept.
class LogCapture {
public:
    LogCapture();   // starts capturing (captures nest; the innermost receives lines)
    ~LogCapture();  // stops
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& fragment) const;
    int count(const std::string& fragment) const;
    void clear() { lines_.clear(); }

private:
    friend void logMessageV(LogLevel, const char*, va_list);
    std::vector<std::string> lines_;
    LogCapture* previous_ = nullptr;
};

// Quiet mode: lines still reach captures but are not echoed to stderr.
void setLogEcho(bool echo);
void setLogMinimumLevel(LogLevel level);

// A resource (picture, frame, sheet, plist, font, sound) could not be found or
// decoded. Always logs one line. In strict mode it also calls the handler
// (tests install one that fails the test); without a handler strict mode
// aborts.
void reportMissingResource(const std::string& what);
void setStrictResources(bool strict);
bool strictResources();
void setMissingResourceHandler(std::function<void(const std::string&)> handler);
int missingResourceCount();  // since the last reset
void resetMissingResourceCount();

}  // namespace eng
