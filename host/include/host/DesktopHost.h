#pragma once
// The desktop stand-in for the phone host, used by the window build and the
// headless runner. It offers the host class's methods with their phone
// signatures (a method asked for with another signature is missing, as it
// would be over JNI):
// - analytics events go to "analytics.log" in the writable folder, one line
//   each ("event NAME", "timed-start NAME", "timed-end NAME");
// - the album is the folder "album/" in the writable folder: getAlbumPath
//   answers it (with the trailing "/"), and saving to the album copies the
//   picture there; sharing (native share sheet, e-mail) copies the picture
//   into "shared/" and logs the text;
// - the exit confirmation is answered "yes" at once: the exit handler runs
//   (by default it ends the director, which quits the runner);
// - ads, videos, promotion pages, shortcuts, notifications and the loading
//   indicator do nothing beyond a log line; shouldShowReward answers false,
//   canShare true.
#include <functional>
#include <string>

#include "host/HostBackend.h"

namespace host {

class DesktopHost : public HostBackend {
public:
    // "" uses the engine's writable folder at each call.
    explicit DesktopHost(std::string writablePath = "");

    HostResult call(const std::string& className, const std::string& method, const std::string& signature,
                    const HostArgs& args) override;
    bool hasMethod(const std::string& className, const std::string& method, const std::string& signature) override;

    void setExitHandler(std::function<void()> handler) { exitHandler_ = std::move(handler); }

    std::string writablePath() const;
    std::string analyticsLogPath() const { return writablePath() + "analytics.log"; }
    std::string albumPath() const { return writablePath() + "album/"; }
    std::string sharedPath() const { return writablePath() + "shared/"; }

    static constexpr const char* kAnalyticsFile = "analytics.log";

private:
    void logAnalytics(const std::string& kind, const std::string& name);
    // Copies `file` into `folder` (created when missing); the copy's path, or "".
    std::string copyInto(const std::string& file, const std::string& folder);

    std::string writable_;
    std::function<void()> exitHandler_;
};

}  // namespace host
