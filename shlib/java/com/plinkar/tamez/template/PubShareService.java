package com.plinkar.tamez.template;

// The host's services tell the game their answers through these natives
// (bound by name in libhospital.so).
public class PubShareService {
    public native void showWarnVideo();
    public native void removeWarnVideo();
    public native void didCompleteVideo();
    public native void didReceiveRewardResponse(Object unused, String icon, String text, String link1, String link2,
                                                String link3);
    public native void didFailToReceiveRewardResponse();
    public native void pictureDidSave(int value);
    public native void changeTotalMoney();
}
