/*
 * Formats log messages, hands them to the active capture and echoes them to stderr, and keeps
 * track of resources that could not be found. Captures form a chain in which the newest receives
 * the lines. Missing resources are logged and counted in either mode; in strict mode they also go
 * to a handler or stop the program.
 */
#include "eng/Log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace eng {

namespace {
// Built on first use, so code that logs during static initialisation finds a ready mutex.
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
LogCapture* g_capture = nullptr;
bool g_echo = true;
LogLevel g_minLevel = LogLevel::Info;
bool g_strict = false;
int g_missing = 0;
std::function<void(const std::string&)>& missingHandler() {
    static std::function<void(const std::string&)> h;
    return h;
}
const char* levelName(LogLevel l) {
    switch (l) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warn: return "warn";
        case LogLevel::Error: return "error";
    }
    return "?";
}
}  // namespace

void logMessageV(LogLevel level, const char* fmt, va_list args) {
    char buffer[2048];
    // Longer messages are cut to 2047 characters plus the terminator.
    vsnprintf(buffer, sizeof buffer, fmt, args);
    std::lock_guard<std::mutex> lock(logMutex());
    // The minimum level filters the echo, not the capture: with the default Info, a Debug line is
    // captured but not printed.
    if (g_capture) g_capture->lines_.emplace_back(buffer);
    if (g_echo && level >= g_minLevel) fprintf(stderr, "[%s] %s\n", levelName(level), buffer);
}

void logMessage(LogLevel level, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    logMessageV(level, fmt, args);
    va_end(args);
}

LogCapture::LogCapture() {
    std::lock_guard<std::mutex> lock(logMutex());
    previous_ = g_capture;
    g_capture = this;
}

LogCapture::~LogCapture() {
    std::lock_guard<std::mutex> lock(logMutex());
    // Captures should end in reverse order of creation, so that the outer one takes over again.
    if (g_capture == this) g_capture = previous_;
}

bool LogCapture::contains(const std::string& fragment) const { return count(fragment) > 0; }

// Counts matching lines, not matches: a line holding the fragment twice adds one. An empty
// fragment matches every line.
int LogCapture::count(const std::string& fragment) const {
    int n = 0;
    for (const auto& line : lines_)
        if (line.find(fragment) != std::string::npos) ++n;
    return n;
}

void setLogEcho(bool echo) { g_echo = echo; }
void setLogMinimumLevel(LogLevel level) { g_minLevel = level; }

void reportMissingResource(const std::string& what) {
    logMessage(LogLevel::Warn, "missing resource: %s", what.c_str());
    ++g_missing;
    if (!g_strict) return;
    // The log lock is already released here, so a handler may log without deadlocking.
    if (missingHandler()) {
        missingHandler()(what);
    } else {
        fprintf(stderr, "strict resources: missing %s\n", what.c_str());
        std::abort();
    }
}

void setStrictResources(bool strict) { g_strict = strict; }
bool strictResources() { return g_strict; }
void setMissingResourceHandler(std::function<void(const std::string&)> handler) { missingHandler() = std::move(handler); }
int missingResourceCount() { return g_missing; }
void resetMissingResourceCount() { g_missing = 0; }

}  // namespace eng
