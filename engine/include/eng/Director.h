#pragma once
// The director: window and design size, the scene stack, the frame loop and
// the test harness hooks (stepped frames, injected input).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "eng/Node.h"
#include "eng/Platform.h"
#include "eng/Renderer.h"
#include "eng/Touch.h"
#include "eng/Types.h"

namespace eng {

class ActionManager;
class Scheduler;
class TransitionCrossFade;

// The application hooks the platform calls.
class Application {
public:
    virtual ~Application() = default;
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
};


class Director {
public:
    static Director* getInstance();
    // Tears everything down (scenes, services owned here, pool). Tests call
    // it between cases; the next getInstance() starts afresh.
    static void destroyInstance();

    // --- renderer and window ------------------------------------------------
    void setRenderer(std::unique_ptr<Renderer> renderer);
    Renderer& getRenderer();
    // Frame size in pixels. Also sets the default design size
    // 320 x 320*h/w (320 x 480 when w is 0), drawn over the whole frame.
    void setFrameSize(float widthPixels, float heightPixels);
    Size getFrameSize() const { return frameSize_; }
    // The window changed size while running. A phone's screen never does, so
    // the design size chosen at launch stays: it is fitted whole into the new
    // frame at the largest scale that fits, centred, with bars of the clear
    // colour on the two other sides (letterbox). Input maps through the same
    // fit (convertFrameToView). A size that is not positive is ignored.
    void resizeFrame(float widthPixels, float heightPixels);
    // No-border policy with the aspect kept: the scale is frame width / width
    // (the fitted scale after resizeFrame).
    void setDesignResolutionSize(float width, float height);
    // Where the design is drawn in the frame: pixels, origin bottom-left.
    // The whole frame until resizeFrame.
    Rect getViewportInPixels() const;
    // A frame pixel (origin top-left, as windows report the pointer) to view
    // points (origin top-left, as touches are given), through the viewport.
    Vec2 convertFrameToView(const Vec2& framePixel) const;
    Size getWinSize() const { return winSize_; }
    Size getWinSizeInPixels() const { return frameSize_; }
    Size getVisibleSize() const { return winSize_; }
    Vec2 getVisibleOrigin() const { return Vec2(); }
    float getContentScaleFactor() const { return 1.f; }
    float getFrameScale() const;  // pixels per point
    // View points (origin top-left) to GL points and back.
    Vec2 convertToGL(const Vec2& viewPoint) const { return {viewPoint.x, winSize_.height - viewPoint.y}; }
    Vec2 convertToUI(const Vec2& glPoint) const { return {glPoint.x, winSize_.height - glPoint.y}; }
    TargetPlatform getTargetPlatform() const { return eng::getTargetPlatform(); }

    // --- frame loop control ---------------------------------------------------
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    void setDisplayStats(bool) {}
    void stopAnimation();
    void startAnimation();  // the next dt is 0
    bool isAnimating() const { return animating_; }
    void setClearColor(const Color4F& c) { clearColor_ = c; }
    const Color4F& getClearColor() const { return clearColor_; }

    // --- scene stack ------------------------------------------------------------
    // Each call changes the stack at once; the running scene switches at the
    // scene-switch step of the current frame.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();  // popping the last scene ends the loop
    void popToRootScene();
    Scene* getRunningScene() const { return running_; }
    size_t getSceneCount() const { return stack_.size(); }
    void end();
    bool isEnded() const { return ended_; }
    bool isSendCleanupToScene() const;

    // Drawn after the running scene each frame; retained; never entered or
    // exited by the director.
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return notificationNode_; }

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    TouchDispatcher* getTouchDispatcher() const { return touchDispatcher_.get(); }
    KeypadDispatcher* getKeypadDispatcher() const { return keypadDispatcher_.get(); }
    Accelerometer* getAccelerometer() const { return accelerometer_.get(); }

    // Any thread. Runs on the frame loop at the start of the next frame, FIFO.
    void runOnFrameLoop(std::function<void()> task);

    // --- frames -------------------------------------------------------------------
    // One frame with a fixed dt (the harness).
    void stepFrame(double dt = 1.0 / 60);
    void runFrames(int frames, double dt = 1.0 / 60);
    void runSeconds(double seconds, double dt = 1.0 / 60);
    // One frame with a measured dt (play): 0 after startAnimation, a dt over
    // 0.25 s is clamped to the animation interval.
    void mainLoop(double measuredDt);
    // Draws the running scene again as it stands: no input, no time, no
    // scene change (benchmarks time the drawing of one screen this way).
    void redraw();
    uint64_t getFrameCount() const { return frames_; }
    double getLastDeltaTime() const { return lastDt_; }
    void drainPool();

    // --- input (queued; dispatched in the next frame, in arrival order) ----------
    void queueTouches(TouchPhase phase, const std::vector<TouchPoint>& points);
    void touchDown(int pointer, const Vec2& glPoint) { queueTouches(TouchPhase::Began, {{pointer, glPoint}}); }
    void touchMove(int pointer, const Vec2& glPoint) { queueTouches(TouchPhase::Moved, {{pointer, glPoint}}); }
    void touchUp(int pointer, const Vec2& glPoint) { queueTouches(TouchPhase::Ended, {{pointer, glPoint}}); }
    void touchCancel(int pointer, const Vec2& glPoint) { queueTouches(TouchPhase::Cancelled, {{pointer, glPoint}}); }
    // Down and up in one frame each, stepping the frames in between.
    void tap(const Vec2& glPoint, int pointer = 0);
    void queueBackKey();
    void queueMenuKey();
    void queueAcceleration(const Acceleration& sample);

    // --- application hooks ----------------------------------------------------------
    void setApplication(Application* app) { application_ = app; }
    Application* getApplication() const { return application_; }
    bool didFinishLaunching();
    void didEnterBackground();  // cancels every active touch, then the app hook
    void willEnterForeground();

    // While a transition runs, touch dispatch is off.
    bool isInTransition() const;

    // Engine-wide caches (textures, frames, ...) register a hook that drops
    // their contents when the director is destroyed, before the renderer goes.
    static void addTeardownHook(std::function<void()> hook);

private:
    friend class TransitionCrossFade;
    void finishTransition(TransitionCrossFade* transition);
    Director();
    ~Director();
    void frame(double dt);
    void applySceneChange();
    void drawScene();
    void dispatchInput();
    void setNextScene();

    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<TouchDispatcher> touchDispatcher_;
    std::unique_ptr<KeypadDispatcher> keypadDispatcher_;
    std::unique_ptr<Accelerometer> accelerometer_;

    Size frameSize_{320, 480};
    Size winSize_{320, 480};
    double animationInterval_ = 1.0 / 60;
    bool animating_ = true;
    bool nextDtZero_ = true;      // play: the first measured frame, and the one after startAnimation
    bool letterbox_ = false;  // resizeFrame keeps the design size and fits it
    bool steppedDtZero_ = false;  // harness: only the frame after startAnimation
    Color4F clearColor_{0, 0, 0, 1};

    std::vector<Scene*> stack_;  // retained
    Scene* running_ = nullptr;   // retained while running
    std::vector<Scene*> staleScenes_;  // taken off the stack before they ran; retained until the switch
    bool sceneChangePending_ = false;
    bool ended_ = false;
    Node* notificationNode_ = nullptr;

    std::mutex tasksMutex_;
    std::vector<std::function<void()>> tasks_;

    struct InputEvent {
        enum class Kind { Touch, Back, Menu, Acceleration } kind = Kind::Touch;
        TouchPhase phase = TouchPhase::Began;
        std::vector<TouchPoint> points;
        Acceleration acceleration;
    };
    std::vector<InputEvent> input_;
    TransitionCrossFade* finishingTransition_ = nullptr;

    uint64_t frames_ = 0;
    double lastDt_ = 0;
    Application* application_ = nullptr;
};

}  // namespace eng
