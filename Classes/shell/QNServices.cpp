/*
 * Carries the game's requests for ads, notifications, sharing and rewards to the host, largely by
 * plain forwarding to the JNI wrappers. Two places add logic: a rewarded-video request sets a flag
 * that one later take consumes, and the bonus reminder turns one delay into three notifications
 * with fixed ids. That flag is the only state kept here, and it lives in memory, so a restart
 * clears it.
 */
#include "shell/QNServices.h"

#include <atomic>

#include "eng/Log.h"
#include "shell/QNJni.h"

void QNAD::showInterstritial() { showADInterstritialJNI(); }
void QNAD::showStickee(bool show, int kind) { showMCAdStickeeJNI(show, kind); }
void QNAD::showRewardedVideo() {
    // The coins of a finished video are paid once per request.
    armVideoReward();
    // Comes after the arming, so that a report arriving while this call is still running already
    // finds the flag set.
    loadRewardVideoJNI();
}

namespace {
// Set by a video request and taken by the payment; both happen on the frame
// loop, the atomic only keeps a stray caller from tearing it.
std::atomic<bool> videoRewardArmed{false};
}  // namespace

void QNAD::armVideoReward() { videoRewardArmed = true; }
// Reads and clears in one step: after one arming the first call gets true and the next gets false.
// It is a flag, not a count, so two armings before a take still give a single true.
bool QNAD::takeVideoReward() { return videoRewardArmed.exchange(false); }
bool QNAD::isVideoRewardArmed() { return videoRewardArmed; }
void QNAD::disarmVideoReward() { videoRewardArmed = false; }
void QNAD::logFlurryEvent(const char* name) { logFlurryEventJNI(name); }
void QNAD::logFlurryTimedEvent(const char* name) { logFlurryTimedEventJNI(name); }
void QNAD::endFlurryTimedEvent(const char* name) { endFlurryTimedEventJNI(name); }
void QNAD::moveAdToBottom() { moveAdDownJNI(); }
void QNAD::moveAdToTop() { moveAdTopJNI(); }

void QNSpread::setLocalNotification(const char* message, int id, double delaySeconds, int) {
    setLocalNotificationJNI(id, "", message, static_cast<int>(delaySeconds));
}
void QNSpread::cancelLocalNotification(int id) { cancelLocalNotificationJNI(id); }

void QNSpread::cancelBonusNotification() {
    // Ids 1 to 3 are the ones scheduleBonusNotification uses; both loops must cover the same
    // range, or old reminders would stay pending.
    for (int id = 1; id <= 3; ++id) cancelLocalNotification(id);
}

void QNSpread::scheduleBonusNotification(int seconds) {
    cancelBonusNotification();
    double delay = seconds;
    for (int id = 1; id <= 3; ++id) {
        setLocalNotification(kBonusReminderText, id, delay, 1);
        // One day in seconds. With seconds = 3600 the three delays are 3600, 90000 and 176400.
        delay += 86400;
    }
}

void QNSpread::addToScreen() { addToScreenJNI(); }
void QNSpread::openzintuUrl() { openzintuUrlJNI(); }
void QNSpread::showMoreApp() { showMoreAppJNI(); }
void QNSpread::loadChartBoost(bool) { loadChartBoostJNI(); }
std::string QNSpread::getAlbumPath() { return getAlbumPathJNI(); }
void QNSpread::loadRewardRequest(const char* key) { loadRewardRequestJNI(key); }
void QNSpread::cancleRewardRequest() { cancleRewardRequestJNI(); }
bool QNSpread::shouldShowReward() { return shouldShowRewardJNI(); }

void QNSpread::openUrl(const char* a, const char* b, const char* c, const char* d, const char* e) {
    ENG_LOG(">>>>>>openRewardUrl1");
    openRewardUrlJNI(a, b, c, d, e);
    ENG_LOG(">>>>>>openRewardUrl2");
}

void QNSharers::showNativeShareUI(const char* text, const char* filePath) { showNativeShareUIJNI(text, filePath); }
void QNSharers::saveToAlbumWithFile(const char* path) { saveToAlbumWithFileJNI(path); }
void QNSharers::shareByEmailWithFile(const char* path) { shareByEmailWithFileJNI(path); }
void QNSharers::showLoadingIndicator() { showLoadingIndicatorJNI(); }
void QNSharers::hideLoadingIndicator() { hideLoadingIndicatorJNI(); }
void QNSharers::showPickPhotoWindow() { showPickPhotoWindowJNI(); }

// Reaches the same host methods as the QNSharers pair, so either class can hide an indicator the
// other has shown.
void QNLoadingIndicator::showLoadingIndicator() { showLoadingIndicatorJNI(); }
void QNLoadingIndicator::hideLoadingIndicator() { hideLoadingIndicatorJNI(); }
