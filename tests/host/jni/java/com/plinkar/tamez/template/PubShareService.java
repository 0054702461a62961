package com.plinkar.tamez.template;

// A stand-in for the host's service class: its native methods are the
// library's callbacks. The fire* helpers call them from a Java thread of
// their own, the way the host does.
public class PubShareService {
    public static native void showWarnVideo();
    public static native void removeWarnVideo();
    public static native void didCompleteVideo();
    public static native void didReceiveRewardResponse(String key, String icon, String text, String link1,
                                                       String link2, String link3);
    public static native void didFailToReceiveRewardResponse();
    public static native void pictureDidSave(int result);
    public static native void changeTotalMoney(int amount);

    public static void fireFromThread() throws InterruptedException {
        Thread t = new Thread(() -> {
            showWarnVideo();
            pictureDidSave(7);
            didReceiveRewardResponse("key", "icon.png", "Get the app \u00e9\uD83D\uDE00", "l1", null, "l3");
            didFailToReceiveRewardResponse();
            changeTotalMoney(5);
            didCompleteVideo();
            removeWarnVideo();
        }, "host-thread");
        t.start();
        t.join();
    }
}
