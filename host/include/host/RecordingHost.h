#pragma once
// The recording host for tests: every call is recorded with its class,
// method name, signature and arguments, in order. Any method (or a whole
// class) can be made missing; bool, int and string methods answer canned
// results (false, 0, "" unless set). It can also play the host's side of
// the callbacks, from the calling thread or from a thread of its own; either
// way they reach the game on the frame loop.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host/HostBackend.h"

namespace host {

struct HostCall {
    std::string className;
    std::string method;
    std::string signature;
    HostArgs args;
    bool found = true;  // false: the call hit a missing method (answered neutrally)

    std::string toString() const;  // method(signature) "a", 1, true
};

class RecordingHost : public HostBackend {
public:
    HostResult call(const std::string& className, const std::string& method, const std::string& signature,
                    const HostArgs& args) override;
    bool hasMethod(const std::string& className, const std::string& method, const std::string& signature) override;

    // --- what the host offers ------------------------------------------------------
    // A missing method answers neutrally (missing calls are still recorded,
    // with found = false). Matches by name for any signature.
    void setMissing(const std::string& method, bool missing = true);
    void setClassMissing(const std::string& className, bool missing = true);
    // Every method missing except those named with setPresent.
    void setAllMissing(bool allMissing);
    void setPresent(const std::string& method);

    void setBoolResult(const std::string& method, bool value);
    void setIntResult(const std::string& method, int value);
    void setStringResult(const std::string& method, const std::string& value);

    // --- what was called -----------------------------------------------------------
    std::vector<HostCall> calls() const;
    std::vector<HostCall> callsTo(const std::string& method) const;
    int countOf(const std::string& method) const;
    // Method names in call order (missing ones included).
    std::vector<std::string> methodNames() const;
    void clear();

    // --- callbacks ---------------------------------------------------------------------
    // Hands the callback to the frame loop, as the host's thread would.
    void fireCallback(const std::string& name, const HostArgs& args = {});
    // The same from a new thread, joined before returning.
    void fireCallbackFromThread(const std::string& name, const HostArgs& args = {});

private:
    bool isMissing(const std::string& className, const std::string& method) const;

    mutable std::mutex mutex_;
    std::vector<HostCall> calls_;
    std::set<std::string> missing_;
    std::set<std::string> present_;
    std::set<std::string> missingClasses_;
    bool allMissing_ = false;
    std::map<std::string, bool> bools_;
    std::map<std::string, int> ints_;
    std::map<std::string, std::string> strings_;
};

// Installs a fresh recording host as the backend and answers it (owned by
// the bridge; valid until the next setBackend).
RecordingHost& installRecordingHost();

}  // namespace host
