#pragma once
// One wrapper per static method of the phone host's bridge class
// "com/plinkar/tamez/template/QNJni". A method the host lacks makes the call
// do nothing and answer false, 0 or "".
#include <string>

inline constexpr const char* kQNJniClassPath = "com/plinkar/tamez/template/QNJni";

void showExitConfirmDlgJNI();
void showADInterstritialJNI();
void showMCAdStickeeJNI(bool show, int kind);
void loadRewardVideoJNI();
void logFlurryEventJNI(const char* name);
void logFlurryTimedEventJNI(const char* name);
void endFlurryTimedEventJNI(const char* name);
void setLocalNotificationJNI(int id, const char* title, const char* message, int delaySeconds);
void cancelLocalNotificationJNI(int id);
void addToScreenJNI();
void openzintuUrlJNI();
void showMoreAppJNI();
void loadChartBoostJNI();
// The host's album folder (ending with a separator); "" when missing.
std::string getAlbumPathJNI();
void showNativeShareUIJNI(const char* text, const char* filePath);
void saveToAlbumWithFileJNI(const char* path);
void shareByEmailWithFileJNI(const char* path);
void showLoadingIndicatorJNI();
void hideLoadingIndicatorJNI();
void loadRewardRequestJNI(const char* key);
void cancleRewardRequestJNI();
bool shouldShowRewardJNI();
void moveAdDownJNI();
void moveAdTopJNI();
void showPickPhotoWindowJNI();
void showUnityAdsJNI();
void showTJJNI();
void loadInmobiJNI();
bool canShareJNI();
void cancelIssuedNotificationJNI(int id);
// Never reaches the host.
void openRewardUrlJNI(const char* a, const char* b, const char* c, const char* d, const char* e);
