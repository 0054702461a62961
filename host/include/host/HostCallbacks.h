#pragma once
// The host's callbacks into the library. The host calls them on a thread of
// its own; each callback only hands its work to the frame loop, which runs
// the registered handler at the start of the next frame, in arrival order.
// The game registers one handler per callback name; a callback without a
// handler is logged and dropped.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "host/HostBackend.h"

namespace host {

// The callback names (the suffixes of the exported native functions).
namespace callbacks {
inline constexpr const char* kShowWarnVideo = "showWarnVideo";
inline constexpr const char* kRemoveWarnVideo = "removeWarnVideo";
inline constexpr const char* kDidCompleteVideo = "didCompleteVideo";
// Five strings: the answer's texts in the order the host passes them.
inline constexpr const char* kDidReceiveRewardResponse = "didReceiveRewardResponse";
inline constexpr const char* kDidFailToReceiveRewardResponse = "didFailToReceiveRewardResponse";
// One int.
inline constexpr const char* kPictureDidSave = "pictureDidSave";
inline constexpr const char* kChangeTotalMoney = "changeTotalMoney";
}  // namespace callbacks

using CallbackHandler = std::function<void(const HostArgs& args)>;

class HostCallbacks {
public:
    static HostCallbacks& instance();

    // Replaces the handler of `name`; an empty function removes it.
    void setHandler(const std::string& name, CallbackHandler handler);
    void clearHandler(const std::string& name) { setHandler(name, nullptr); }
    void clearAll();
    bool hasHandler(const std::string& name) const;

    // Any thread: queues the callback for the next frame (through the
    // director's run-on-frame queue).
    void post(const std::string& name, HostArgs args);
    // Frame loop: runs the handler now.
    void dispatch(const std::string& name, const HostArgs& args);

    // How posted work reaches the frame loop; the default is the director's
    // run-on-frame queue. Tests may replace it; nullptr restores the default.
    void setPoster(std::function<void(std::function<void()>)> poster);

private:
    HostCallbacks() = default;
    mutable std::mutex mutex_;
    std::map<std::string, CallbackHandler> handlers_;
    std::function<void(std::function<void()>)> poster_;
};

}  // namespace host
