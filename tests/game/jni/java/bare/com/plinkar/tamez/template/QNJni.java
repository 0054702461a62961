package com.plinkar.tamez.template;

import java.util.ArrayList;
import java.util.List;

// A host class of an older or trimmed host shell: none of the game's methods
// is there as the game calls it. Some names exist with another signature or
// as instance methods; a static lookup by name and signature must not land
// on them. Whatever is reached anyway is recorded.
public class QNJni {
    private static final List<String> calls = new ArrayList<>();

    private static synchronized void record(String call) { calls.add(call); }

    public static synchronized String[] takeCalls() {
        String[] out = calls.toArray(new String[0]);
        calls.clear();
        return out;
    }

    public static void showMCAdStickee(int kind, boolean show) { record("showMCAdStickee(IZ)V"); }
    public static void logFlurryEvent(String name, int extra) { record("logFlurryEvent(Ljava/lang/String;I)V"); }
    public static void setLocalNotification(int id, String title, String message, double delay) {
        record("setLocalNotification(ILjava/lang/String;Ljava/lang/String;D)V");
    }
    public static void cancelLocalNotification(long id) { record("cancelLocalNotification(J)V"); }
    public static int getAlbumPath() {
        record("getAlbumPath()I");
        return 7;
    }
    public static void showNativeShareUI(String text) { record("showNativeShareUI(Ljava/lang/String;)V"); }
    public static Boolean canShare() {
        record("canShare()Ljava/lang/Boolean;");
        return Boolean.TRUE;
    }
    public boolean shouldShowReward() {
        record("shouldShowReward()Z instance");
        return true;
    }
    public void showExitConfirmDlg() { record("showExitConfirmDlg()V instance"); }
}
