/*
 * Carries callbacks from any thread to handlers registered by name. post() packs the name and
 * arguments into a task for the installed poster or, without one, for the Director's frame loop;
 * the task then calls dispatch(), which finds the handler. One mutex guards the handler map and
 * the poster.
 */
#include "host/HostCallbacks.h"

#include "eng/Director.h"
#include "eng/Log.h"

namespace host {

HostCallbacks& HostCallbacks::instance() {
    static HostCallbacks callbacks;
    return callbacks;
}

// An empty handler removes the entry, so hasHandler() is true only for names with something to
// call.
void HostCallbacks::setHandler(const std::string& name, CallbackHandler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (handler) handlers_[name] = std::move(handler);
    else handlers_.erase(name);
}

void HostCallbacks::clearAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    handlers_.clear();
}

bool HostCallbacks::hasHandler(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return handlers_.count(name) != 0;
}

void HostCallbacks::setPoster(std::function<void(std::function<void()>)> poster) {
    std::lock_guard<std::mutex> lock(mutex_);
    poster_ = std::move(poster);
}

void HostCallbacks::post(const std::string& name, HostArgs args) {
    std::function<void(std::function<void()>)> poster;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The poster is copied and called after the lock is released. One that runs the task at
        // once would otherwise block in dispatch(), which takes the same mutex.
        poster = poster_;
    }
    std::function<void()> task = [name, args = std::move(args)] { HostCallbacks::instance().dispatch(name, args); };
    if (poster) poster(std::move(task));
    else eng::Director::getInstance()->runOnFrameLoop(std::move(task));
}

void HostCallbacks::dispatch(const std::string& name, const HostArgs& args) {
    CallbackHandler handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The lookup happens when the task runs, so a handler set or removed after post() still
        // counts.
        auto it = handlers_.find(name);
        if (it != handlers_.end()) handler = it->second;
    }
    if (!handler) {
        ENG_DEBUG("host: callback %s has no handler; dropped", name.c_str());
        return;
    }
    // The handler runs on a copy: it may replace or remove itself.
    handler(args);
}

}  // namespace host
