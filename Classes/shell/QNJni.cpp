/*
 * Turns plain C++ calls into calls of static Java methods on the phone host. A wrapper hands the
 * bridge a method name, a JNI signature and, where needed, a braced argument list, through
 * callVoid, callBool or callString according to the return type that ends the signature. The three
 * parts have to agree, because JNI finds a static method by its name and signature together. No
 * state is kept here.
 */
#include "shell/QNJni.h"

#include "host/HostBackend.h"

// Each wrapper names the host method and its JNI signature; the bridge looks
// the method up at every call and answers neutrally when it is missing.
using host::HostArgs;

namespace {
// Replaces a null text by "", so the pointers placed in the argument lists below are never null
// and a caller may leave out a title or a path.
const char* s(const char* text) { return text ? text : ""; }
}  // namespace

void showExitConfirmDlgJNI() { host::callVoid("showExitConfirmDlg", "()V"); }
void showADInterstritialJNI() { host::callVoid("showADInterstritial", "()V"); }
void showMCAdStickeeJNI(bool show, int kind) { host::callVoid("showMCAdStickee", "(ZI)V", {show, kind}); }
void loadRewardVideoJNI() { host::callVoid("loadRewardedVideo", "()V"); }
void logFlurryEventJNI(const char* name) { host::callVoid("logFlurryEvent", "(Ljava/lang/String;)V", {s(name)}); }
void logFlurryTimedEventJNI(const char* name) {
    host::callVoid("logFlurryTimedEvent", "(Ljava/lang/String;)V", {s(name)});
}
void endFlurryTimedEventJNI(const char* name) {
    host::callVoid("endFlurryTimedEvent", "(Ljava/lang/String;)V", {s(name)});
}
void setLocalNotificationJNI(int id, const char* title, const char* message, int delaySeconds) {
    // The arguments follow the signature: int, String, String, int. Title and message share a
    // type, so swapping them would still match the signature and go unnoticed.
    host::callVoid("setLocalNotification", "(ILjava/lang/String;Ljava/lang/String;I)V",
                   {id, s(title), s(message), delaySeconds});
}
void cancelLocalNotificationJNI(int id) { host::callVoid("cancelLocalNotification", "(I)V", {id}); }
void addToScreenJNI() { host::callVoid("addToScreen", "()V"); }
void openzintuUrlJNI() { host::callVoid("openzintuUrl", "()V"); }
void showMoreAppJNI() { host::callVoid("showMoreApp", "()V"); }
void loadChartBoostJNI() { host::callVoid("loadChartBoost", "()V"); }
std::string getAlbumPathJNI() { return host::callString("getAlbumPath", "()Ljava/lang/String;"); }
void showNativeShareUIJNI(const char* text, const char* filePath) {
    host::callVoid("showNativeShareUI", "(Ljava/lang/String;Ljava/lang/String;)V", {s(text), s(filePath)});
}
void saveToAlbumWithFileJNI(const char* path) {
    host::callVoid("saveToAlbumWithFile", "(Ljava/lang/String;)V", {s(path)});
}
void shareByEmailWithFileJNI(const char* path) {
    host::callVoid("shareByEmailWithFile", "(Ljava/lang/String;)V", {s(path)});
}
void showLoadingIndicatorJNI() { host::callVoid("showLoadingIndicator", "()V"); }
void hideLoadingIndicatorJNI() { host::callVoid("hideLoadingIndicator", "()V"); }
void loadRewardRequestJNI(const char* key) {
    host::callVoid("loadRewardRequest", "(Ljava/lang/String;)V", {s(key)});
}
// The spelling is part of the lookup: the string has to equal the host's method name letter for
// letter, so correcting it on this side alone would make the call do nothing.
void cancleRewardRequestJNI() { host::callVoid("cancleRewardRequest", "()V"); }
bool shouldShowRewardJNI() { return host::callBool("shouldShowReward", "()Z"); }
void moveAdDownJNI() { host::callVoid("moveAdDown", "()V"); }
void moveAdTopJNI() { host::callVoid("moveAdTop", "()V"); }
void showPickPhotoWindowJNI() { host::callVoid("showPickPhotoWindow", "()V"); }
void showUnityAdsJNI() { host::callVoid("showUnityAds", "()V"); }
void showTJJNI() { host::callVoid("showTJ", "()V"); }
void loadInmobiJNI() { host::callVoid("loadInmobi", "()V"); }
bool canShareJNI() { return host::callBool("canShare", "()Z"); }
void cancelIssuedNotificationJNI(int id) { host::callVoid("cancelIssuedNotification", "(I)V", {id}); }
void openRewardUrlJNI(const char*, const char*, const char*, const char*, const char*) {}
