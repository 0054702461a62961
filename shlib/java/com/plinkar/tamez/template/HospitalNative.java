package com.plinkar.tamez.template;

// The native side of the game: libhospital.so's entry points. Every call is
// made on the shell's one GL thread (here: the main thread).
public final class HospitalNative {
    private HospitalNative() {}

    static { System.loadLibrary("hospital"); }

    // The surface's size in pixels, the folder of the game's resources and a
    // folder the game may write to. False when the game could not start.
    public static native boolean nativeInit(int width, int height, String resources, String writable);
    // 0 measures the time between frames, as a phone does; a headless shell
    // steps each frame by a fixed time.
    public static native void nativeSetFixedFrameTime(double seconds);
    public static native void nativeRender();
    // View pixels, y down.
    public static native void nativeTouchesBegin(int id, float x, float y);
    public static native void nativeTouchesEnd(int id, float x, float y);
    public static native void nativeTouchesMove(int[] ids, float[] xs, float[] ys);
    public static native void nativeTouchesCancel(int[] ids, float[] xs, float[] ys);
    // Android key codes; true when the game took the key (back 4, menu 82).
    public static native boolean nativeKeyDown(int keyCode);
    public static native void nativeAccelerometer(float x, float y, float z, long timestampNanos);
    public static native void nativeOnPause();
    public static native void nativeOnResume();
    public static native boolean nativeSaveScreenshot(String path);
    public static native String nativeRunningSceneName();
}
