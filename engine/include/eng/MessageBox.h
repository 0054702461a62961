#pragma once
// A message for the person at the screen ("could not read file ..."). It
// never blocks: the text is logged, kept for tests and echoed to stderr. A
// window build can add a handler that shows it without waiting.
#include <functional>
#include <string>
#include <vector>

namespace eng {

void messageBox(const std::string& text, const std::string& title);

// The message of a failed check in a loader: title "Assert error", text
// "<file> function:<function> line:<line>".
void assertMessageBox(const std::string& file, const std::string& function, int line);

struct MessageBoxCall {
    std::string text;
    std::string title;
};

class MessageBoxRecorder {
public:
    static const std::vector<MessageBoxCall>& calls();
    static size_t count() { return calls().size(); }
    static void clear();
    // stderr echo, on by default.
    static void setEcho(bool echo);
    static bool isEcho();
    // Called after each message is recorded; must not block.
    static void setHandler(std::function<void(const MessageBoxCall&)> handler);
    // No calls, echo on, no handler.
    static void resetForTests();
};

}  // namespace eng
