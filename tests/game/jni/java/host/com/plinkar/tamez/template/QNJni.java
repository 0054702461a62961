package com.plinkar.tamez.template;

import gamejni.CallLog;

// A stand-in for the phone host's bridge class with every static method the
// game calls, each with the phone's signature. Each records its name and
// arguments; the answering ones give values a neutral answer could not be
// mistaken for.
public class QNJni {
    public static void showExitConfirmDlg() { CallLog.record("showExitConfirmDlg"); }
    public static void showADInterstritial() { CallLog.record("showADInterstritial"); }
    public static void showMCAdStickee(boolean show, int kind) { CallLog.record("showMCAdStickee", show, kind); }
    public static void loadRewardedVideo() { CallLog.record("loadRewardedVideo"); }
    public static void logFlurryEvent(String name) { CallLog.record("logFlurryEvent", name); }
    public static void logFlurryTimedEvent(String name) { CallLog.record("logFlurryTimedEvent", name); }
    public static void endFlurryTimedEvent(String name) { CallLog.record("endFlurryTimedEvent", name); }
    public static void setLocalNotification(int id, String title, String message, int delaySeconds) {
        CallLog.record("setLocalNotification", id, title, message, delaySeconds);
    }
    public static void cancelLocalNotification(int id) { CallLog.record("cancelLocalNotification", id); }
    public static void addToScreen() { CallLog.record("addToScreen"); }
    public static void openzintuUrl() { CallLog.record("openzintuUrl"); }
    public static void showMoreApp() { CallLog.record("showMoreApp"); }
    public static void loadChartBoost() { CallLog.record("loadChartBoost"); }
    public static String getAlbumPath() {
        CallLog.record("getAlbumPath");
        return "/album/";
    }
    public static void showNativeShareUI(String text, String filePath) {
        CallLog.record("showNativeShareUI", text, filePath);
    }
    public static void saveToAlbumWithFile(String path) { CallLog.record("saveToAlbumWithFile", path); }
    public static void shareByEmailWithFile(String path) { CallLog.record("shareByEmailWithFile", path); }
    public static void showLoadingIndicator() { CallLog.record("showLoadingIndicator"); }
    public static void hideLoadingIndicator() { CallLog.record("hideLoadingIndicator"); }
    public static void loadRewardRequest(String key) { CallLog.record("loadRewardRequest", key); }
    public static void cancleRewardRequest() { CallLog.record("cancleRewardRequest"); }
    public static boolean shouldShowReward() {
        CallLog.record("shouldShowReward");
        return true;
    }
    public static void moveAdDown() { CallLog.record("moveAdDown"); }
    public static void moveAdTop() { CallLog.record("moveAdTop"); }
    public static void showPickPhotoWindow() { CallLog.record("showPickPhotoWindow"); }
    public static void showUnityAds() { CallLog.record("showUnityAds"); }
    public static void showTJ() { CallLog.record("showTJ"); }
    public static void loadInmobi() { CallLog.record("loadInmobi"); }
    public static boolean canShare() {
        CallLog.record("canShare");
        return true;
    }
    public static void cancelIssuedNotification(int id) { CallLog.record("cancelIssuedNotification", id); }
}
