/*
 * A backend that keeps a list of the calls it gets and answers them with values set beforehand.
 * Each call is checked, tested against the missing and present sets, recorded, and then answered
 * by method name and result type. One mutex guards the list, the sets and the answers, so calls
 * may come from several threads. Callbacks can be fired as well, and go through HostCallbacks like
 * those of a real host.
 */
#include "host/RecordingHost.h"

#include <thread>

#include "host/HostCallbacks.h"

namespace host {

// Gives one line such as "cancelLocalNotification(I)V 7", with " (missing)" at the end when the
// call wasn't answered.
std::string HostCall::toString() const {
    std::string s = method + signature;
    for (size_t i = 0; i < args.size(); ++i) s += (i ? ", " : " ") + args[i].toString();
    if (!found) s += " (missing)";
    return s;
}

// The caller must hold mutex_. A missing class wins over the rest. Otherwise there are two modes:
// normally a method exists unless it is in missing_, but with allMissing_ set it exists only if it
// is in present_, and missing_ isn't looked at.
bool RecordingHost::isMissing(const std::string& className, const std::string& method) const {
    if (missingClasses_.count(className)) return true;
    if (allMissing_) return present_.count(method) == 0;
    return missing_.count(method) != 0;
}

HostResult RecordingHost::call(const std::string& className, const std::string& method,
                               const std::string& signature, const HostArgs& args) {
    Signature sig;
    const bool valid = prepareCall(method, signature, args, sig);
    std::lock_guard<std::mutex> lock(mutex_);
    HostResult r = HostResult::neutral(valid ? sig.result : HostResultType::Void);
    const bool missing = !valid || isMissing(className, method);
    // Invalid calls and calls to missing methods are recorded too, with found false, so a count
    // includes them.
    calls_.push_back(HostCall{className, method, signature, args, !missing});
    if (missing) return r;
    r.found = true;
    // The signature picks which map is read. An answer set with setIntResult isn't used when the
    // method is called with a Bool signature. Without an answer the result is false, 0 or the
    // neutral string.
    switch (r.type) {
        case HostResultType::Void: break;
        case HostResultType::Bool: {
            auto it = bools_.find(method);
            r.b = it != bools_.end() && it->second;
            break;
        }
        case HostResultType::Int: {
            auto it = ints_.find(method);
            r.i = it != ints_.end() ? it->second : 0;
            break;
        }
        case HostResultType::String: {
            auto it = strings_.find(method);
            if (it != strings_.end()) r.s = it->second;
            break;
        }
    }
    return r;
}

// The signature is ignored here, so a wrong one shows only in call().
bool RecordingHost::hasMethod(const std::string& className, const std::string& method, const std::string&) {
    std::lock_guard<std::mutex> lock(mutex_);
    return !isMissing(className, method);
}

// Passing false only lifts an earlier setting. While setAllMissing(true) holds, setPresent is what
// makes a method available.
void RecordingHost::setMissing(const std::string& method, bool missing) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (missing) {
        missing_.insert(method);
        present_.erase(method);
    } else {
        missing_.erase(method);
    }
}

void RecordingHost::setClassMissing(const std::string& className, bool missing) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (missing) missingClasses_.insert(className);
    else missingClasses_.erase(className);
}

// Empties present_ in both directions, so setPresent has to come after this call. Entries in
// missing_ stay and count again once allMissing is false.
void RecordingHost::setAllMissing(bool allMissing) {
    std::lock_guard<std::mutex> lock(mutex_);
    allMissing_ = allMissing;
    present_.clear();
}

void RecordingHost::setPresent(const std::string& method) {
    std::lock_guard<std::mutex> lock(mutex_);
    present_.insert(method);
    missing_.erase(method);
}

void RecordingHost::setBoolResult(const std::string& method, bool value) {
    std::lock_guard<std::mutex> lock(mutex_);
    bools_[method] = value;
}

void RecordingHost::setIntResult(const std::string& method, int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    ints_[method] = value;
}

void RecordingHost::setStringResult(const std::string& method, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    strings_[method] = value;
}

std::vector<HostCall> RecordingHost::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

std::vector<HostCall> RecordingHost::callsTo(const std::string& method) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<HostCall> out;
    for (const auto& c : calls_)
        if (c.method == method) out.push_back(c);
    return out;
}

// Takes no lock itself: callsTo does, and std::mutex can't be locked twice by one thread.
int RecordingHost::countOf(const std::string& method) const { return static_cast<int>(callsTo(method).size()); }

std::vector<std::string> RecordingHost::methodNames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const auto& c : calls_) out.push_back(c.method);
    return out;
}

// Forgets only the recorded calls; prepared answers and missing settings stay.
void RecordingHost::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

void RecordingHost::fireCallback(const std::string& name, const HostArgs& args) {
    HostCallbacks::instance().post(name, args);
}

// Posts from a second thread and waits for it, so the post is done on return. Whether the handler
// has run by then depends on the poster.
void RecordingHost::fireCallbackFromThread(const std::string& name, const HostArgs& args) {
    std::thread t([name, args] { HostCallbacks::instance().post(name, args); });
    t.join();
}

RecordingHost& installRecordingHost() {
    auto host = std::make_unique<RecordingHost>();
    // Taken before the move, which passes on ownership but leaves the object where it is. The
    // reference is good until the next setBackend.
    RecordingHost& ref = *host;
    setBackend(std::move(host));
    return ref;
}

}  // namespace host
