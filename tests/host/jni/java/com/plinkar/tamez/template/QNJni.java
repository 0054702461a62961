package com.plinkar.tamez.template;

import java.util.ArrayList;
import java.util.List;

// A stand-in for the phone host's bridge class: every static method records
// how it was reached ("name(signature) arguments") so the native side can
// check what arrived.
public class QNJni {
    private static final List<String> calls = new ArrayList<>();
    private static String albumPath = "/sdcard/Pictures/hospital/";
    private static boolean rewardAnswer = true;

    private static synchronized void rec(String call) { calls.add(call); }

    private static String q(String s) { return s == null ? "null" : "\"" + s + "\""; }

    public static synchronized String[] takeCalls() {
        String[] out = calls.toArray(new String[0]);
        calls.clear();
        return out;
    }

    public static void setAlbumPath(String path) { albumPath = path; }
    public static void setRewardAnswer(boolean answer) { rewardAnswer = answer; }

    // --- methods of the phone host ---------------------------------------------
    public static void showExitConfirmDlg() { rec("showExitConfirmDlg()V"); }
    public static void showMCAdStickee(boolean show, int kind) { rec("showMCAdStickee(ZI)V " + show + " " + kind); }
    public static void logFlurryEvent(String name) { rec("logFlurryEvent(Ljava/lang/String;)V " + q(name)); }
    public static void setLocalNotification(int id, String title, String message, int delay) {
        rec("setLocalNotification(ILjava/lang/String;Ljava/lang/String;I)V " + id + " " + q(title) + " " + q(message)
            + " " + delay);
    }
    public static void showNativeShareUI(String text, String file) {
        rec("showNativeShareUI(Ljava/lang/String;Ljava/lang/String;)V " + q(text) + " " + q(file));
    }
    public static String getAlbumPath() {
        rec("getAlbumPath()Ljava/lang/String;");
        return albumPath;
    }
    public static boolean shouldShowReward() {
        rec("shouldShowReward()Z");
        return rewardAnswer;
    }

    // --- helpers for the bridge's own checks --------------------------------------
    public static int sum(int a, int b) {
        rec("sum(II)I " + a + " " + b);
        return a + b;
    }
    public static void tune(float f, double d) { rec("tune(FD)V " + f + " " + d); }
    public static String echo(String s) {
        rec("echo(Ljava/lang/String;)Ljava/lang/String; " + q(s));
        return s;
    }
    // UTF-16 units and code points as Java counts them.
    public static int units(String s) { return s.length(); }
    public static int codePoints(String s) { return s.codePointCount(0, s.length()); }
    public static String nullString() {
        rec("nullString()Ljava/lang/String;");
        return null;
    }
    public static String unpairedSurrogate() { return "a\uD800b"; }
    public static void pick(int i) { rec("pick(I)V " + i); }
    public static void pick(String s) { rec("pick(Ljava/lang/String;)V " + q(s)); }
    public static void boom() {
        rec("boom()V");
        throw new IllegalStateException("boom");
    }
    public static boolean boomBool() { throw new IllegalStateException("boom"); }
    public static String boomString() { throw new IllegalStateException("boom"); }
    public static String threadName() { return Thread.currentThread().getName(); }

    // Not static: a static lookup must not find it.
    public void instanceOnly() { rec("instanceOnly()V"); }
}
