// The entry points the phone's Java shell calls on libhospital.so, beside the
// host callbacks of the host bridge (PubShareService_*) and JNI_OnLoad.
//
// The shell owns the window and its GL thread; every call below arrives on
// that one thread, which is the game's frame loop:
//
//   nativeInit(width, height, resources, writable)   once, the surface's size in pixels
//   nativeRender()                                    once a frame
//   nativeTouchesBegin/End(id, x, y)                  one finger down or up
//   nativeTouchesMove/Cancel(ids[], xs[], ys[])       the moving or cancelled fingers
//   nativeKeyDown(keyCode) -> handled                 the phone's back (4) and menu (82) keys
//   nativeAccelerometer(x, y, z, timestamp)           a tilt sample in g
//   nativeOnPause() / nativeOnResume()                the activity goes to the back / comes back
//
// Touch points come in the view's pixels with y down, as the phone's views
// report them; they are turned into the engine's points here. A shell without
// a display (the project's own test shell) also has nativeSetFixedFrameTime,
// nativeSaveScreenshot and nativeRunningSceneName.
//
// There is no window system on the shell's side here, so the library draws
// into its own offscreen EGL surface of the given size; a phone build would
// use the shell's current context instead (see the README).
#include <jni.h>

#include <chrono>
#include <cxxabi.h>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/AppDelegate.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/GLRenderer.h"
#include "eng/Image.h"
#include "eng/Log.h"
#include "eng/Node.h"
#include "eng/Touch.h"
#include "eng/Transition.h"
#include "host/HostBackend.h"
#include "host/JniBackend.h"
#include "host/Utf.h"

namespace {

// Android's key codes for the two keys the game answers.
constexpr jint kKeyBack = 4;
constexpr jint kKeyMenu = 82;

struct Shell {
    std::unique_ptr<eng::Application> app;
    bool started = false;
    double fixedFrameTime = 0;  // 0: measured between frames
    std::chrono::steady_clock::time_point lastFrame{};
    bool haveLastFrame = false;
};

Shell& shell() {
    static Shell s;
    return s;
}

bool ready() {
    if (shell().started) return true;
    ENG_WARN("shell: called before nativeInit; ignored");
    return false;
}

// A point of the view (pixels, y down) in the engine's points (y up).
eng::Vec2 toPoints(float x, float y) {
    eng::Director* director = eng::Director::getInstance();
    const eng::Size frame = director->getWinSizeInPixels();
    const eng::Size win = director->getWinSize();
    if (frame.width <= 0 || frame.height <= 0) return eng::Vec2(x, y);
    return director->convertToGL(eng::Vec2(x * win.width / frame.width, y * win.height / frame.height));
}

void queueFingers(JNIEnv* env, eng::TouchPhase phase, jintArray ids, jfloatArray xs, jfloatArray ys) {
    if (!env || !ids || !xs || !ys) return;
    const jsize n = env->GetArrayLength(ids);
    if (env->GetArrayLength(xs) != n || env->GetArrayLength(ys) != n) {
        ENG_WARN("shell: touch arrays of different lengths; ignored");
        return;
    }
    std::vector<jint> id(static_cast<size_t>(n));
    std::vector<jfloat> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    env->GetIntArrayRegion(ids, 0, n, id.data());
    env->GetFloatArrayRegion(xs, 0, n, x.data());
    env->GetFloatArrayRegion(ys, 0, n, y.data());
    std::vector<eng::TouchPoint> points;
    for (jsize i = 0; i < n; ++i) points.push_back({static_cast<int>(id[i]), toPoints(x[i], y[i])});
    if (!points.empty()) eng::Director::getInstance()->queueTouches(phase, points);
}

std::string demangle(const char* name) {
    int status = 0;
    char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string s = (status == 0 && out) ? out : name;
    std::free(out);
    return s;
}

// The running screen's name: its keypad layer's class (the layer that takes
// the back key), or the scene's own class.
std::string screenName(eng::Scene* scene) {
    if (!scene) return "";
    if (auto* fade = dynamic_cast<eng::TransitionCrossFade*>(scene))
        if (fade->getInScene()) return screenName(fade->getInScene());
    for (eng::Node* child : scene->getChildren()) {
        auto* layer = dynamic_cast<eng::Layer*>(child);
        if (layer && layer->isKeypadEnabled()) return demangle(typeid(*layer).name());
    }
    return demangle(typeid(*scene).name());
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_plinkar_tamez_template_HospitalNative_nativeInit(JNIEnv* env, jclass,
                                                                                   jint width, jint height,
                                                                                   jstring resources,
                                                                                   jstring writable) {
    Shell& s = shell();
    if (s.started) {
        ENG_WARN("shell: started already; nativeInit ignored");
        return JNI_TRUE;
    }
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        ENG_ERROR("shell: surface %d x %d out of range", static_cast<int>(width), static_cast<int>(height));
        return JNI_FALSE;
    }
    const std::string resourceDir = host::fromJavaString(env, resources);
    const std::string writableDir = host::fromJavaString(env, writable);
    eng::FileUtils& files = eng::FileUtils::getInstance();
    if (!resourceDir.empty()) files.setResourceRoot(resourceDir);
    if (!writableDir.empty()) files.setWritablePath(writableDir);

    eng::Director* director = eng::Director::getInstance();
    auto renderer = eng::createEGLRenderer(width, height);
    if (!renderer) {
        ENG_ERROR("shell: no EGL context; cannot draw");
        return JNI_FALSE;
    }
    director->setRenderer(std::move(renderer));
    director->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    director->setAnimationInterval(1.0 / 60);

    // Calls to the host go to the shell's bridge class from now on.
    if (auto backend = host::createJniBackend(nullptr)) host::setBackend(std::move(backend));

    s.app = createHospitalApplication();
    director->setApplication(s.app.get());
    if (!s.app || !director->didFinishLaunching()) {
        ENG_ERROR("shell: the game did not start");
        director->setApplication(nullptr);
        s.app.reset();
        return JNI_FALSE;
    }
    s.started = true;
    return JNI_TRUE;
}

JNIEXPORT void JNICALL Java_com_plinkar_tamez_template_HospitalNative_nativeSetFixedFrameTime(JNIEnv*, jclass,
                                                                                            jdouble seconds) {
    // Only whole, sane frame times; anything else goes back to measuring.
    shell().fixedFrameTime = (seconds > 0 && seconds <= 1.0) ? seconds : 0;
}

JNIEXPORT void JNICALL Java_com_plinkar_tamez_template_HospitalNative_nativeRender(JNIEnv*, jclass) {
    if (!ready()) return;
    Shell& s = shell();
    eng::Director* director = eng::Director::getInstance();
    if (s.fixedFrameTime > 0) {
        director->stepFrame(s.fixedFrameTime);
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    const double dt = s.haveLastFrame ? std::chrono::duration<double>(now - s.lastFrame).count() : 0.0;
    s.lastFrame = now;
    s.haveLastFrame = true;
    director->mainLoop(dt);
}

JNIEXPORT void JNICALL Java_com_plinkar_tamez_template_HospitalNative_nativeTouchesBegin(JNIEnv*, jclass, jint id,
                                                                                       jfloat x, jfloat y) {
    if (!ready()) return;
    eng::Director::getInstance()->touchDown(static_cast<int>(id), toPoints(x, y));
}

JNIEXPORT void JNICALL Java_com_plinkar_tamez_template_HospitalNative_nativeTouchesEnd(JNIEnv*, jclass, jint id,
                                                                                     jfloat x, jfloat y) {
    if (!ready()) return;
    eng::Director::getInstance()->touchUp(static_cast<int>(id), toPoints(x, y));
}

JNIEXPORT void JNICALL Java_com_plinkar_tamez_template_HospitalNative_nativeTouchesMove(JNIEnv* env, jclass,
                                                                                      jintArray ids, jfloatArray xs,
                                                                                      jfloatArray ys) {
    if (!ready()) return;
    queueFingers(env, eng::TouchPhase::Moved, ids, xs, ys);
}

JNIEXPORT void JNICALL Java_com_plinkar_tamez_template_HospitalNative_nativeTouchesCancel(JNIEnv* env, jclass,
                                                                                        jintArray ids,
                                                                                        jfloatArray xs,
                                                                                        jfloatArray ys) {
    if (!ready()) return;
    queueFingers(env, eng::TouchPhase::Cancelled, ids, xs, ys);
}

JNIEXPORT jboolean JNICALL Java_com_plinkar_tamez_template_HospitalNative_nativeKeyDown(JNIEnv*, jclass,
                                                                                      jint keyCode) {
    if (!ready()) return JNI_FALSE;
    if (keyCode == kKeyBack) {
        eng::Director::getInstance()->queueBackKey();
        return JNI_TRUE;
    }
    if (keyCode == kKeyMenu) {
        eng::Director::getInstance()->queueMenuKey();
        return JNI_TRUE;
    }
    return JNI_FALSE;  // the shell handles every other key itself
}

JNIEXPORT void JNICALL Java_com_plinkar_tamez_template_HospitalNative_nativeAccelerometer(JNIEnv*, jclass, jfloat x,
                                                                                        jfloat y, jfloat z,
                                                                                        jlong timestamp) {
    if (!ready()) return;
    eng::Acceleration sample;
    sample.x = x;
    sample.y = y;
    sample.z = z;
    sample.timestamp = static_cast<double>(timestamp) / 1e9;  // the phone's sensor clock is in nanoseconds
    eng::Director::getInstance()->queueAcceleration(sample);
}

JNIEXPORT void JNICALL Java_com_plinkar_tamez_template_HospitalNative_nativeOnPause(JNIEnv*, jclass) {
    if (!ready()) return;
    eng::Director::getInstance()->didEnterBackground();
}

JNIEXPORT void JNICALL Java_com_plinkar_tamez_template_HospitalNative_nativeOnResume(JNIEnv*, jclass) {
    if (!ready()) return;
    shell().haveLastFrame = false;  // the time in the background is no frame
    eng::Director::getInstance()->willEnterForeground();
}

JNIEXPORT jboolean JNICALL Java_com_plinkar_tamez_template_HospitalNative_nativeSaveScreenshot(JNIEnv* env, jclass,
                                                                                             jstring path) {
    if (!ready()) return JNI_FALSE;
    const std::string file = host::fromJavaString(env, path);
    if (file.empty()) return JNI_FALSE;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    if (!eng::Director::getInstance()->getRenderer().readPixels(rgba, width, height)) return JNI_FALSE;
    eng::Image* image = eng::Image::createWithRGBA(width, height, std::move(rgba), true);
    return image && image->saveToFile(file, false) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_com_plinkar_tamez_template_HospitalNative_nativeRunningSceneName(JNIEnv* env,
                                                                                              jclass) {
    const std::string name = shell().started ? screenName(eng::Director::getInstance()->getRunningScene()) : "";
    return env->NewStringUTF(name.c_str());
}

}  // extern "C"
