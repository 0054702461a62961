#include "host/DesktopHost.h"

#include <cstdio>
#include <ctime>
#include <map>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Image.h"
#include "eng/Log.h"
#include "eng/Scheduler.h"
#include "host/HostCallbacks.h"

namespace host {

namespace {

// Maps each method name to the one signature it is accepted with. hasMethod compares the whole
// text, so cancelLocalNotification with "()V" counts as missing although the name is known. A
// method added to call() needs an entry here too, or its branch is never reached.
const std::map<std::string, std::string>& methodTable() {
    static const std::map<std::string, std::string> table = {
        {"showExitConfirmDlg", "()V"},
        {"showADInterstritial", "()V"},
        {"showMCAdStickee", "(ZI)V"},
        {"loadRewardedVideo", "()V"},
        {"logFlurryEvent", "(Ljava/lang/String;)V"},
        {"logFlurryTimedEvent", "(Ljava/lang/String;)V"},
        {"endFlurryTimedEvent", "(Ljava/lang/String;)V"},
        {"setLocalNotification", "(ILjava/lang/String;Ljava/lang/String;I)V"},
        {"cancelLocalNotification", "(I)V"},
        {"cancelIssuedNotification", "(I)V"},
        {"addToScreen", "()V"},
        {"openzintuUrl", "()V"},
        {"showMoreApp", "()V"},
        {"loadChartBoost", "()V"},
        {"getAlbumPath", "()Ljava/lang/String;"},
        {"showNativeShareUI", "(Ljava/lang/String;Ljava/lang/String;)V"},
        {"saveToAlbumWithFile", "(Ljava/lang/String;)V"},
        {"shareByEmailWithFile", "(Ljava/lang/String;)V"},
        {"showLoadingIndicator", "()V"},
        {"hideLoadingIndicator", "()V"},
        {"loadRewardRequest", "(Ljava/lang/String;)V"},
        {"cancleRewardRequest", "()V"},
        {"shouldShowReward", "()Z"},
        {"canShare", "()Z"},
        {"moveAdDown", "()V"},
        {"moveAdTop", "()V"},
        {"showPickPhotoWindow", "()V"},
        {"showUnityAds", "()V"},
        {"showTJ", "()V"},
        {"loadInmobi", "()V"},
    };
    return table;
}

// "/a/b/c.png" gives "c.png"; a path without a slash is returned whole, and one that ends in a
// slash gives an empty name.
std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// File and folder names are appended straight to this path, so a non-empty one must end in a
// slash. An empty path stays empty, because writablePath() reads that as "use the engine's
// folder".
DesktopHost::DesktopHost(std::string writablePath) : writable_(std::move(writablePath)) {
    if (!writable_.empty() && writable_.back() != '/') writable_ += '/';
}

std::string DesktopHost::writablePath() const {
    return writable_.empty() ? eng::FileUtils::getInstance().getWritablePath() : writable_;
}

bool DesktopHost::hasMethod(const std::string& className, const std::string& method, const std::string& signature) {
    if (className != kHostClass) return false;
    auto it = methodTable().find(method);
    return it != methodTable().end() && it->second == signature;
}

// Appends one line of local time, kind and name. The file is opened and closed on each call, so a
// line is handed to the system before the method returns. A failure costs only that line and a
// warning; the caller isn't told.
void DesktopHost::logAnalytics(const std::string& kind, const std::string& name) {
    const std::string folder = writablePath();
    eng::FileUtils::createDirectories(folder);
    const std::string path = folder + kAnalyticsFile;
    FILE* f = fopen(path.c_str(), "a");
    if (!f) {
        ENG_WARN("host: cannot write %s", path.c_str());
        return;
    }
    // The format fills 19 characters and a terminator, which fits the 32 bytes.
    char stamp[32] = {0};
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    fprintf(f, "%s %s %s\n", stamp, kind.c_str(), name.c_str());
    fclose(f);
}

// Returns the path of the copy, or an empty string on failure, which callers use as their test for
// success. The source is read completely before the folder is created, so an unreadable picture
// leaves no new folder behind. The folder must end in a slash, since the base name is appended
// directly. A file of the same name from another folder goes to the same destination.
std::string DesktopHost::copyInto(const std::string& file, const std::string& folder) {
    std::vector<uint8_t> bytes;
    if (file.empty() || !eng::readWholeFile(file, bytes)) {
        ENG_WARN("host: picture \"%s\" cannot be read; nothing saved", file.c_str());
        return "";
    }
    if (!eng::FileUtils::createDirectories(folder)) {
        ENG_WARN("host: cannot create %s", folder.c_str());
        return "";
    }
    const std::string dest = folder + baseName(file);
    if (dest == file) return dest;  // already there
    if (!eng::FileUtils::writeFileAtomically(dest, bytes.data(), bytes.size())) return "";
    return dest;
}

// The result starts neutral, with the type the signature asks for, and found turns true only once
// the table knows the method. A bad signature or unfitting arguments give a neutral Void result
// instead.
HostResult DesktopHost::call(const std::string& className, const std::string& method, const std::string& signature,
                             const HostArgs& args) {
    Signature sig;
    if (!prepareCall(method, signature, args, sig)) return HostResult::neutral(HostResultType::Void);
    HostResult r = HostResult::neutral(sig.result);
    if (!hasMethod(className, method, signature)) {
        ENG_DEBUG("host: %s.%s%s missing", className.c_str(), method.c_str(), signature.c_str());
        return r;
    }
    r.found = true;

    // The branches index args without checking its size. That holds because prepareCall matched
    // the arguments to the signature and hasMethod matched the signature to the table. A changed
    // table entry therefore needs its branch checked as well.
    if (method == "logFlurryEvent") logAnalytics("event", args[0].str());
    else if (method == "logFlurryTimedEvent") logAnalytics("timed-start", args[0].str());
    else if (method == "endFlurryTimedEvent") logAnalytics("timed-end", args[0].str());
    else if (method == "getAlbumPath") {
        // The folder is created before its path is handed out, so the caller can try to write
        // there at once.
        r.s = albumPath();
        eng::FileUtils::createDirectories(r.s);
    } else if (method == "saveToAlbumWithFile") {
        const std::string saved = copyInto(args[0].str(), albumPath());
        if (!saved.empty()) ENG_LOG("host: picture saved to the album: %s", saved.c_str());
    } else if (method == "showNativeShareUI" || method == "shareByEmailWithFile") {
        // The picture is the second argument of showNativeShareUI, after the text, but the only
        // argument of shareByEmailWithFile.
        const std::string& file = method == "showNativeShareUI" ? args[1].str() : args[0].str();
        const std::string saved = copyInto(file, sharedPath());
        if (!saved.empty())
            ENG_LOG("host: shared picture saved to %s%s%s", saved.c_str(),
                    method == "showNativeShareUI" && !args[0].str().empty() ? " with the text " : "",
                    method == "showNativeShareUI" ? args[0].str().c_str() : "");
    } else if (method == "showExitConfirmDlg") {
        askToExit();
    } else if (method == "loadRewardedVideo") {
        playStandInVideo();
    } else if (method == "shouldShowReward") {
        r.b = false;
    } else if (method == "canShare") {
        r.b = true;
    } else if (method == "setLocalNotification") {
        // Nothing is scheduled here. The log takes the number from argument 0, the delay from
        // argument 3 and the text from argument 2.
        ENG_LOG("host: notification %d in %d s: %s", args[0].i(), args[3].i(), args[2].str().c_str());
    } else if (method == "cancelLocalNotification" || method == "cancelIssuedNotification") {
        ENG_DEBUG("host: notification %d cancelled", args[0].i());
    } else {
        // Table methods without a branch of their own, such as showTJ, end here. They still report
        // found, so callers see a host that has the method.
        ENG_DEBUG("host: %s (nothing to show on the desktop)", method.c_str());
    }
    return r;
}

// The question is recorded before it is asked, so questions_ also holds those that nobody could
// answer. Without an asker the answer counts as "stay". On "leave", an installed handler replaces
// the Director's end() and must do the leaving itself.
void DesktopHost::askToExit() {
    questions_.push_back(kExitQuestion);
    const bool leave = exitAsker_ && exitAsker_(kExitTitle, kExitQuestion);
    ENG_LOG("host: asked \"%s\": %s", kExitQuestion, leave ? "leave" : exitAsker_ ? "stay" : "nobody to answer; stay");
    if (!leave) return;
    if (exitHandler_) exitHandler_();
    else eng::Director::getInstance()->end();
}

void DesktopHost::playStandInVideo() {
    // The phone plays the video and then calls back on a thread of its own;
    // here the report follows after a pause of frame time, through the same
    // callback path. Asking again while one plays starts the pause anew.
    if (!videoTimer_) {
        // This object carries no data. It serves as the target under which the "video" timer is
        // scheduled and found again, so it's made once and kept for later requests.
        eng::Ref* timer = new eng::Ref();
        videoTimer_ = timer;
        timer->release();  // the RefPtr holds it
    }
    ENG_LOG("host: a stand-in rewarded video plays for %.1f s", static_cast<double>(kVideoSeconds));
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    // The old timer has to go first, so that a second request doesn't depend on how the scheduler
    // treats a key already in use.
    scheduler->unschedule(videoTimer_.get(), "video");
    scheduler->schedule([](float) { HostCallbacks::instance().post(callbacks::kDidCompleteVideo, {}); },
                        videoTimer_.get(), "video", kVideoSeconds, 0, 0.f, false);
}

}  // namespace host
