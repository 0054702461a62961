#pragma once
// The static service classes through which the game reaches the host.
#include <string>

class VXRewardDownloadView;

class QNAD {
public:
    static void cacheInterstritial() {}
    static void showInterstritial();
    static void showStickee(bool show, int kind);
    static void showRewardedVideo();
    static void logFlurryEvent(const char* name);
    static void logFlurryTimedEvent(const char* name);
    static void endFlurryTimedEvent(const char* name);
    static void moveAdToBottom();
    static void moveAdToTop();

    // Each rewarded-video request arms one payment; the host callbacks take
    // it when the host reports a finished video, so a repeated or late
    // report pays nothing.
    static void armVideoReward();
    static bool takeVideoReward();
    static bool isVideoRewardArmed();
    static void disarmVideoReward();
};

class QNSpread {
public:
    static void saveStartGameFlurryEvent() {}
    static void saveDrawEvent() {}
    // The delay is truncated to whole seconds; the last argument is not used.
    static void setLocalNotification(const char* message, int id, double delaySeconds, int unused);
    static void cancelLocalNotification(int id);
    // Cancels reminders 1, 2 and 3.
    static void cancelBonusNotification();
    // Replaces reminders 1, 2, 3 with delays t, t + 1 day, t + 2 days.
    static void scheduleBonusNotification(int seconds);
    static void addToScreen();
    static void openzintuUrl();
    static void showMoreApp();
    static void loadChartBoost(bool flag);
    static std::string getAlbumPath();
    static void loadRewardRequest(const char* key);
    static void cancleRewardRequest();
    static bool shouldShowReward();
    static void openUrl(const char* a, const char* b, const char* c, const char* d, const char* e);
    // The reward-offer panel over the running scene, and its 0.08 s poll of
    // the host's answer (both in kit/VXRewardDownloadView.cpp).
    static void showRewardDownloadViewWithKeyAndName(const char* key, const char* name, const char* dollar);
    static void checkRewardResult(VXRewardDownloadView* view);
    static void showRewardDownloadView1() {}
    static void showRewardDownloadView2() {}
    static void showRewardDownloadView3() {}
    static void showRewardDownloadView4() {}
    static void showRewardDownloadView5() {}
    static void showRewardDownloadView6() {}
    static void showRewardDownloadView7() {}
    static void showRewardDownloadView8() {}

    static constexpr const char* kBonusReminderText = "Your Daily Bonus is ready! Get it Now!";
};

class QNSharers {
public:
    static void showNativeShareUI(const char* text, const char* filePath);
    static void saveToAlbumWithFile(const char* path);
    static void shareByEmailWithFile(const char* path);
    static void showLoadingIndicator();
    static void hideLoadingIndicator();
    static void showPickPhotoWindow();
    static void pictureDidSave(int) {}
    static void hideActivity() {}
    static void showActivity(const char*) {}
    static void shareToTwitterWithFile(const char*) {}
    static void shareToFaceBookWithFile(const char*) {}
    static void photoIsPickedWithPath(const char*) {}
    static void photoIsPickedWithData(const void*, unsigned int) {}
    static bool isSupportNativeShare() { return true; }
};

class QNLoadingIndicator {
public:
    static void showLoadingIndicator();
    static void hideLoadingIndicator();
};
