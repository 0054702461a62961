package com.plinkar.tamez.template;

import hospitalshell.Shell;

// The shell's bridge class: every static method the game calls, with the
// phone's signatures. Here each one is written to the shell's log; the ones
// that answer give the answers a phone without those services would, and a
// requested rewarded video "plays" and is reported finished a little later.
public class QNJni {
    public static void showExitConfirmDlg() { Shell.hostCall("showExitConfirmDlg"); }
    public static void showADInterstritial() { Shell.hostCall("showADInterstritial"); }
    public static void showMCAdStickee(boolean show, int kind) { Shell.hostCall("showMCAdStickee", show, kind); }
    public static void loadRewardedVideo() {
        Shell.hostCall("loadRewardedVideo");
        Shell.afterFrames(30, () -> new PubShareService().didCompleteVideo(), "didCompleteVideo");
    }
    public static void logFlurryEvent(String name) { Shell.hostCall("logFlurryEvent", name); }
    public static void logFlurryTimedEvent(String name) { Shell.hostCall("logFlurryTimedEvent", name); }
    public static void endFlurryTimedEvent(String name) { Shell.hostCall("endFlurryTimedEvent", name); }
    public static void setLocalNotification(int id, String title, String message, int delaySeconds) {
        Shell.hostCall("setLocalNotification", id, title, message, delaySeconds);
    }
    public static void cancelLocalNotification(int id) { Shell.hostCall("cancelLocalNotification", id); }
    public static void addToScreen() { Shell.hostCall("addToScreen"); }
    public static void openzintuUrl() { Shell.hostCall("openzintuUrl"); }
    public static void showMoreApp() { Shell.hostCall("showMoreApp"); }
    public static void loadChartBoost() { Shell.hostCall("loadChartBoost"); }
    public static String getAlbumPath() {
        Shell.hostCall("getAlbumPath");
        return Shell.albumPath();
    }
    public static void showNativeShareUI(String text, String filePath) {
        Shell.hostCall("showNativeShareUI", text, filePath);
    }
    public static void saveToAlbumWithFile(String path) { Shell.hostCall("saveToAlbumWithFile", path); }
    public static void shareByEmailWithFile(String path) { Shell.hostCall("shareByEmailWithFile", path); }
    public static void showLoadingIndicator() { Shell.hostCall("showLoadingIndicator"); }
    public static void hideLoadingIndicator() { Shell.hostCall("hideLoadingIndicator"); }
    public static void loadRewardRequest(String key) { Shell.hostCall("loadRewardRequest", key); }
    public static void cancleRewardRequest() { Shell.hostCall("cancleRewardRequest"); }
    public static boolean shouldShowReward() {
        Shell.hostCall("shouldShowReward");
        return false;
    }
    public static void moveAdDown() { Shell.hostCall("moveAdDown"); }
    public static void moveAdTop() { Shell.hostCall("moveAdTop"); }
    public static void showPickPhotoWindow() { Shell.hostCall("showPickPhotoWindow"); }
    public static void showUnityAds() { Shell.hostCall("showUnityAds"); }
    public static void showTJ() { Shell.hostCall("showTJ"); }
    public static void loadInmobi() { Shell.hostCall("loadInmobi"); }
    public static boolean canShare() {
        Shell.hostCall("canShare");
        return true;
    }
    public static void cancelIssuedNotification(int id) { Shell.hostCall("cancelIssuedNotification", id); }
}
