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
// - the exit confirmation asks the person first, as the phone's dialog does:
//   the question goes to the exit asker (the window build shows a message
//   box) and is kept in questionsAsked(); only a "yes" runs the exit handler
//   (by default it ends the director, which quits the runner). Without an
//   asker nobody can answer, so the game stays;
// - a rewarded video stands in for the phone's: kVideoSeconds of frame time
//   after loadRewardedVideo, a finished video is reported through the host
//   callbacks (didCompleteVideo), so the offer pays as on a phone;
// - ads, promotion pages, shortcuts, notifications and the loading
//   indicator do nothing beyond a log line; shouldShowReward answers false,
//   canShare true.
#include <functional>
#include <string>
#include <vector>

#include "eng/Ref.h"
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

    // Asks the person (title, text) and answers true for "leave". It may
    // block until the person answers.
    using ExitAsker = std::function<bool(const std::string& title, const std::string& text)>;
    void setExitAsker(ExitAsker asker) { exitAsker_ = std::move(asker); }
    // Every exit question asked so far, oldest first.
    const std::vector<std::string>& questionsAsked() const { return questions_; }

    static constexpr const char* kExitTitle = "Pretend Hospital";
    static constexpr const char* kExitQuestion = "Do you want to leave the game?";
    static constexpr float kVideoSeconds = 2.0f;

    std::string writablePath() const;
    std::string analyticsLogPath() const { return writablePath() + "analytics.log"; }
    std::string albumPath() const { return writablePath() + "album/"; }
    std::string sharedPath() const { return writablePath() + "shared/"; }

    static constexpr const char* kAnalyticsFile = "analytics.log";

private:
    void logAnalytics(const std::string& kind, const std::string& name);
    // Copies `file` into `folder` (created when missing); the copy's path, or "".
    std::string copyInto(const std::string& file, const std::string& folder);

    void askToExit();
    void playStandInVideo();

    std::string writable_;
    std::function<void()> exitHandler_;
    ExitAsker exitAsker_;
    std::vector<std::string> questions_;
    // The stand-in video's timer target on the director's scheduler.
    eng::RefPtr<eng::Ref> videoTimer_;
};

}  // namespace host
