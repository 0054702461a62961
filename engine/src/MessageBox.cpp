/*
 * Reports message boxes without opening a window: a call is logged as a warning, recorded in a
 * list, echoed to stderr if wanted and then passed to an optional handler. The recorder's methods
 * read and change the same single state that the reporting functions use.
 */
#include "eng/MessageBox.h"

#include <cstdio>

#include "eng/Log.h"

namespace eng {

namespace {
struct MessageBoxState {
    std::vector<MessageBoxCall> calls;
    bool echo = true;
    std::function<void(const MessageBoxCall&)> handler;
};
MessageBoxState& state() {
    static MessageBoxState s;
    return s;
}
}  // namespace

void messageBox(const std::string& text, const std::string& title) {
    MessageBoxState& s = state();
    ENG_WARN("message box: %s: %s", title.c_str(), text.c_str());
    // Recorded before the handler runs, so a handler that looks at calls() already finds this
    // entry there.
    s.calls.push_back({text, title});
    if (s.echo) fprintf(stderr, "*** %s: %s\n", title.c_str(), text.c_str());
    if (s.handler) {
        // Copy: the handler may replace itself.
        auto handler = s.handler;
        handler(s.calls.back());
    }
}

void assertMessageBox(const std::string& file, const std::string& function, int line) {
    messageBox(file + " function:" + function + " line:" + std::to_string(line), "Assert error");
}

const std::vector<MessageBoxCall>& MessageBoxRecorder::calls() { return state().calls; }
void MessageBoxRecorder::clear() { state().calls.clear(); }
void MessageBoxRecorder::setEcho(bool echo) { state().echo = echo; }
bool MessageBoxRecorder::isEcho() { return state().echo; }
void MessageBoxRecorder::setHandler(std::function<void(const MessageBoxCall&)> handler) {
    state().handler = std::move(handler);
}
// Puts back the starting state: no calls, echo on and no handler.
void MessageBoxRecorder::resetForTests() {
    MessageBoxState& s = state();
    s.calls.clear();
    s.echo = true;
    s.handler = nullptr;
}

}  // namespace eng
