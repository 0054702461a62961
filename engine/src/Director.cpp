/*
 * Runs the engine from one lazily created object that owns the renderer, scheduler, action
 * manager, input dispatchers and scene stack. Calls such as pushScene() or popScene() only edit
 * the stack and raise a pending flag; frame() makes the real switch in applySceneChange(), after
 * input, actions and scheduled callbacks have run. References follow the scenes: one for a stack
 * slot, one for running_, and a slot's reference moves to staleScenes_ when the scene leaves the
 * stack. Input and tasks are queued too, and a frame takes only what was queued before it began
 * draining them.
 */
#include "eng/Director.h"

#include <algorithm>
#include <cmath>

#include "eng/ActionManager.h"
#include "eng/Image.h"
#include "eng/Log.h"
#include "eng/Scheduler.h"
#include "eng/Transition.h"

namespace eng {

namespace {
Director* g_director = nullptr;

// The list lives inside the function, so a hook can be added during static initialisation of
// another source file. destroyInstance() runs the hooks without clearing them, so they run again
// at the next teardown.
std::vector<std::function<void()>>& teardownHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

bool onStack(const std::vector<Scene*>& stack, const Scene* s) {
    return std::find(stack.begin(), stack.end(), s) != stack.end();
}
}  // namespace

Director* Director::getInstance() {
    if (!g_director) g_director = new Director();
    return g_director;
}

void Director::addTeardownHook(std::function<void()> hook) { teardownHooks().push_back(std::move(hook)); }

Director::Director()
    : renderer_(createNullRenderer()),
      scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      touchDispatcher_(std::make_unique<TouchDispatcher>()),
      keypadDispatcher_(std::make_unique<KeypadDispatcher>()),
      accelerometer_(std::make_unique<Accelerometer>()) {
    Image::setMaxPictureSide(renderer_->maxTextureSize());
}

Director::~Director() = default;

// Does nothing without a director, and a later getInstance() builds a fresh one. g_director stays
// set until the end, so exit hooks, cleanup hooks and teardown hooks that call getInstance() reach
// this director instead of creating another.
void Director::destroyInstance() {
    Director* d = g_director;
    if (!d) return;
    // Take the scenes down the way a scene switch would, so every exit and
    // cleanup hook runs while the director still exists.
    if (d->running_) {
        Scene* running = d->running_;
        d->running_ = nullptr;
        if (running->isRunning()) running->onExit();
        running->cleanup();
        running->release();
    }
    for (Scene* s : d->staleScenes_) {
        s->cleanup();
        s->release();
    }
    d->staleScenes_.clear();
    // The stack's references are separate from the running one, so a running scene that is also on
    // the stack still has this one to release.
    for (Scene* s : d->stack_) {
        s->cleanup();
        s->release();
    }
    d->stack_.clear();
    d->setNotificationNode(nullptr);
    d->tasks_.clear();
    d->input_.clear();
    // The pool is drained after the scenes, after the managers and after the hooks, so what each
    // stage autoreleased is let go while the director still exists.
    AutoreleasePool::instance().drain();
    d->touchDispatcher_->removeAllDelegates();
    d->actionManager_->removeAllActions();
    d->scheduler_->unscheduleAll();
    AutoreleasePool::instance().drain();
    for (auto& hook : teardownHooks()) hook();
    AutoreleasePool::instance().drain();
    delete d;
    g_director = nullptr;
}

// --- renderer and window ----------------------------------------------------

void Director::setRenderer(std::unique_ptr<Renderer> renderer) {
    // Refusing null matters because getRenderer() and drawScene() dereference renderer_ unchecked.
    if (!renderer) {
        ENG_WARN("setRenderer: null renderer; keeping the current one");
        return;
    }
    renderer_ = std::move(renderer);
    Image::setMaxPictureSide(renderer_->maxTextureSize());
}

Renderer& Director::getRenderer() { return *renderer_; }

// Fixes the design width at 320 and derives the height from the frame's shape: 640x960 pixels
// gives 320x480. It turns letterboxing off, because design and frame then have the same
// proportions.
void Director::setFrameSize(float widthPixels, float heightPixels) {
    frameSize_ = Size(widthPixels, heightPixels);
    letterbox_ = false;
    if (widthPixels <= 0 || heightPixels <= 0)
        setDesignResolutionSize(320, 480);
    else
        setDesignResolutionSize(320, 320 * heightPixels / widthPixels);
}

void Director::setDesignResolutionSize(float width, float height) {
    if (width <= 0 || height <= 0) {
        ENG_WARN("setDesignResolutionSize: %gx%g is not a size; using 320x480", width, height);
        width = 320;
        height = 480;
    }
    winSize_ = Size(width, height);
}

void Director::resizeFrame(float widthPixels, float heightPixels) {
    // Written as !(x > 0) so that NaN is refused too; isfinite() then stops infinity.
    if (!(widthPixels > 0) || !(heightPixels > 0) || !std::isfinite(widthPixels) || !std::isfinite(heightPixels)) {
        ENG_WARN("resizeFrame: %gx%g is not a size; ignored", widthPixels, heightPixels);
        return;
    }
    // The design size is left alone here, so the scene keeps its layout and is fitted into the new
    // frame with bars.
    frameSize_ = Size(widthPixels, heightPixels);
    letterbox_ = true;
}

// Fits the design size into the frame at the smaller of the two scales and centres it. A 320x480
// design in an 800x960 frame has scales 2.5 and 2, so it gets 640x960 at x = 80, y = 0.
Rect Director::getViewportInPixels() const {
    const Rect whole(0, 0, frameSize_.width, frameSize_.height);
    if (!letterbox_ || winSize_.width <= 0 || winSize_.height <= 0) return whole;
    const float scale = std::min(frameSize_.width / winSize_.width, frameSize_.height / winSize_.height);
    // Whole pixels, so the bars are crisp and input matches the drawing.
    const float width = std::max(1.f, std::round(winSize_.width * scale));
    const float height = std::max(1.f, std::round(winSize_.height * scale));
    return Rect(std::floor((frameSize_.width - width) / 2), std::floor((frameSize_.height - height) / 2), width, height);
}

float Director::getFrameScale() const {
    // Taken from the rounded viewport width, so it matches what is drawn and can differ slightly
    // from the exact ratio.
    if (winSize_.width <= 0) return 1.f;
    const Rect viewport = getViewportInPixels();
    if (viewport.size.width <= 0) return 1.f;
    return viewport.size.width / winSize_.width;
}

// Both the pixel and the result count y downwards from the top. With a 320x480 design in an
// 800x960 frame, pixel (400, 480) gives ((400 - 80) / 2, 480 / 2) = (160, 240). Points on the bars
// are not clamped: x = 40 gives -20.
Vec2 Director::convertFrameToView(const Vec2& framePixel) const {
    const Rect viewport = getViewportInPixels();
    const float scale = std::max(1e-6f, getFrameScale());
    // The viewport's top edge, counted from the frame's top.
    const float top = frameSize_.height - viewport.getMaxY();
    return Vec2((framePixel.x - viewport.getMinX()) / scale, (framePixel.y - top) / scale);
}

// --- frame loop control ---------------------------------------------------------

void Director::stopAnimation() { animating_ = false; }

void Director::startAnimation() {
    // Makes the first frame after a stop last 0, so the paused time is not played back as one
    // jump. mainLoop() reads one flag and stepFrame() the other, and whichever runs first clears
    // both. Starting while already animating changes nothing.
    if (!animating_) nextDtZero_ = steppedDtZero_ = true;
    animating_ = true;
}

// --- scene stack ------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        ENG_ERROR("runWithScene: null scene");
        return;
    }
    if (!stack_.empty()) {
        ENG_ERROR("runWithScene: a scene is already running; use replaceScene");
        return;
    }
    pushScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        ENG_ERROR("replaceScene: null scene");
        return;
    }
    if (stack_.empty()) {
        pushScene(scene);
        return;
    }
    scene->retain();
    // The old top may still be running, so it is parked until the switch. Replacing A by B and
    // then by C in one frame parks A and B: A exits and is cleaned up, B, never entered, is only
    // cleaned up.
    staleScenes_.push_back(stack_.back());  // the stack's reference moves there
    stack_.back() = scene;
    sceneChangePending_ = true;
}

// The covered scene keeps its stack slot, so at the switch it exits without cleanup and can be
// entered again after a pop.
void Director::pushScene(Scene* scene) {
    if (!scene) {
        ENG_ERROR("pushScene: null scene");
        return;
    }
    scene->retain();
    stack_.push_back(scene);
    sceneChangePending_ = true;
}

void Director::popScene() {
    if (stack_.empty()) {
        ENG_WARN("popScene: the scene stack is empty");
        return;
    }
    staleScenes_.push_back(stack_.back());
    stack_.pop_back();
    sceneChangePending_ = true;
    // frame() stops early only when no scene runs and no change is pending, so the last scene
    // still gets its exit and cleanup.
    if (stack_.empty()) ended_ = true;  // the loop stops at the switch
}

void Director::popToRootScene() {
    while (stack_.size() > 1) {
        staleScenes_.push_back(stack_.back());
        stack_.pop_back();
    }
    sceneChangePending_ = true;
}

void Director::end() {
    while (!stack_.empty()) {
        staleScenes_.push_back(stack_.back());
        stack_.pop_back();
    }
    ended_ = true;
    sceneChangePending_ = true;
}

// True between the call that took the running scene off the stack and the switch itself; a scene
// merely covered by a push gives false.
bool Director::isSendCleanupToScene() const { return running_ && !onStack(stack_, running_); }

bool Director::isInTransition() const { return dynamic_cast<TransitionCrossFade*>(running_) != nullptr; }

void Director::setNotificationNode(Node* node) {
    if (node == notificationNode_) return;
    // Retained before the old node is released, since that release may destroy objects the new
    // node depends on.
    if (node) node->retain();
    if (notificationNode_) notificationNode_->release();
    notificationNode_ = node;
}

void Director::applySceneChange() {
    // A finished transition is resolved first, while it is still the top of the stack. If another
    // scene has replaced it meanwhile, finishTransition() returns at once and the ordinary switch
    // below takes it down.
    if (finishingTransition_) {
        TransitionCrossFade* t = finishingTransition_;
        finishingTransition_ = nullptr;
        finishTransition(t);
    }
    if (!sceneChangePending_) return;
    // Cleared before any hook runs, so a change requested from onEnter() sets it again and is
    // applied in the next frame.
    sceneChangePending_ = false;

    Scene* next = stack_.empty() ? nullptr : stack_.back();
    Scene* old = nullptr;
    // A push undone by a pop in the same frame leaves next equal to running_: the running scene
    // sees no exit or enter.
    if (next != running_ && running_) {
        old = running_;
        running_ = nullptr;
        auto* transition = dynamic_cast<TransitionCrossFade*>(next);
        bool staysOnStack = onStack(stack_, old);
        // A transition that was pushed, not swapped in, does not take over the old scene: that
        // scene is still on the stack, so it exits at once by the other branch.
        if (transition && !staysOnStack && !transition->getOutScene()) {
            // The outgoing scene keeps running under the transition, which
            // now owns it; it exits when the transition ends.
            transition->setOutScene(old);
            old->release();
        } else {
            if (old->isRunning()) {
                old->onExitTransitionDidStart();
                old->onExit();
            }
            if (!staysOnStack) old->cleanup();
            old->release();
        }
    }

    // Scenes taken off the stack before they ran (or while covered) are
    // cleaned up without enter or exit.
    std::vector<Scene*> stale;
    // Swapped out first, so a cleanup hook that changes scenes adds to a fresh list and does not
    // disturb this loop.
    stale.swap(staleScenes_);
    for (Scene* s : stale) {
        // Cleanup is skipped for a scene handled above or still in use, for example one popped and
        // pushed again before the switch. Its parked reference is released either way.
        if (s != old && s != running_ && s != next && !onStack(stack_, s)) {
            bool owned = false;
            if (auto* tr = dynamic_cast<TransitionCrossFade*>(next)) owned = (tr->getOutScene() == s);
            if (!owned) s->cleanup();
        }
        s->release();
    }

    if (next && next != running_) {
        next->retain();
        // Set before onEnter(), so the hook already finds its scene as the running one.
        running_ = next;
        next->onEnter();
        // For a transition this call waits for finishTransition(), which makes it on the incoming
        // scene.
        if (!dynamic_cast<TransitionCrossFade*>(next)) next->onEnterTransitionDidFinish();
    }
    if (!next && ended_) ENG_LOG("director: the last scene was popped; the loop ends");
}

void Director::finishTransition(TransitionCrossFade* transition) {
    if (running_ != transition || stack_.empty() || stack_.back() != transition) return;
    Scene* in = transition->getInScene();
    Scene* out = transition->getOutScene();
    transition->retain();  // local guard
    // The incoming scene, already entered, replaces the transition on the
    // stack and as the running scene.
    in->retain();
    // Two references, one for the stack slot and one for running_; they replace the two the
    // transition gives up below. onEnter() is not called again.
    in->retain();
    stack_.back() = in;
    running_ = in;
    if (out) {
        out->retain();  // local guard: the transition drops its reference
        transition->setOutScene(nullptr);
        if (out->isRunning()) {
            out->onExitTransitionDidStart();
            out->onExit();
        }
        out->cleanup();
        out->release();
    }
    transition->onExit();
    transition->cleanup();
    transition->release();  // the stack's reference
    transition->release();  // the running reference
    // Told last, when the outgoing scene is gone and the stack is settled. A scene change
    // requested here is applied in this same frame, since applySceneChange() tests the pending
    // flag after this returns.
    in->onEnterTransitionDidFinish();
    transition->release();  // local guard
}

// --- frames -------------------------------------------------------------------------

void Director::runOnFrameLoop(std::function<void()> task) {
    // Dropped here because calling an empty std::function throws.
    if (!task) return;
    std::lock_guard<std::mutex> lock(tasksMutex_);
    tasks_.push_back(std::move(task));
}

void Director::stepFrame(double dt) {
    // The harness clock is fixed: every stepped frame lasts dt, the first
    // one included. Only a restart after stopAnimation gives a frame of 0.
    if (steppedDtZero_) dt = 0;
    nextDtZero_ = steppedDtZero_ = false;
    frame(dt);
}

void Director::runFrames(int frames, double dt) {
    for (int i = 0; i < frames; ++i) stepFrame(dt);
}

void Director::runSeconds(double seconds, double dt) {
    if (dt <= 0) return;
    // Rounds to the nearest whole frame: with dt 0.1, 0.24 s runs 2 frames and 0.26 s runs 3.
    int n = static_cast<int>(seconds / dt + 0.5);
    runFrames(n, dt);
}

// A gap above 0.25 s counts as one normal interval, so a stall does not make actions leap ahead;
// 0.2 s is passed on unchanged.
void Director::mainLoop(double measuredDt) {
    double dt = measuredDt;
    if (nextDtZero_) {
        dt = 0;
        nextDtZero_ = steppedDtZero_ = false;
    } else if (dt > 0.25) {
        dt = animationInterval_;
    } else if (dt < 0) {
        dt = 0;
    }
    frame(dt);
}

void Director::drainPool() { AutoreleasePool::instance().drain(); }

void Director::frame(double dt) {
    if (ended_ && !sceneChangePending_ && !running_) {
        AutoreleasePool::instance().drain();
        return;
    }
    ++frames_;
    lastDt_ = dt;
    // Stamped before tasks and input run, so an action they start carries this frame's number and
    // first moves in the next frame.
    scheduler_->setFrameStamp(frames_);
    actionManager_->setFrameStamp(frames_);

    // Run-on-frame tasks queued so far; tasks queued while draining wait.
    std::vector<std::function<void()>> tasks;
    {
        // The lock covers only the swap. Tasks run unlocked, so one may call runOnFrameLoop()
        // without deadlock.
        std::lock_guard<std::mutex> lock(tasksMutex_);
        tasks.swap(tasks_);
    }
    for (auto& task : tasks) task();

    dispatchInput();

    if (animating_) {
        actionManager_->update(static_cast<float>(dt));
        scheduler_->update(static_cast<float>(dt));
    }

    // Switching after the updates keeps exit and cleanup out of a running tick, and the new scene
    // is drawn in this same frame. It also happens while animation is stopped.
    applySceneChange();

    if (animating_) drawScene();

    AutoreleasePool::instance().drain();
}

// Draws the current state again without advancing time or delivering input, even when animation is
// stopped.
void Director::redraw() {
    if (!renderer_ || (ended_ && !running_)) return;
    drawScene();
    AutoreleasePool::instance().drain();
}

void Director::drawScene() {
    Renderer& r = *renderer_;
    r.setScreenViewport(letterbox_ ? getViewportInPixels() : Rect());
    r.beginFrame(frameSize_, winSize_);
    if (running_) running_->visit(r, AffineTransform::identity());
    if (notificationNode_) notificationNode_->visit(r, AffineTransform::identity());
    r.endFrame();
}

void Director::dispatchInput() {
    std::vector<InputEvent> events;
    // Events queued by a handler land in the emptied list and wait for the next frame.
    events.swap(input_);
    for (auto& e : events) {
        switch (e.kind) {
            case InputEvent::Kind::Touch:
                // No new touches start while a transition runs.
                if (isInTransition() && e.phase == TouchPhase::Began) break;
                // Later phases still pass during a transition, so a touch that began before it can
                // move and end.
                touchDispatcher_->handleTouches(e.phase, e.points, winSize_.height);
                break;
            case InputEvent::Kind::Back: keypadDispatcher_->dispatchBack(); break;
            case InputEvent::Kind::Menu: keypadDispatcher_->dispatchMenu(); break;
            case InputEvent::Kind::Acceleration: accelerometer_->dispatch(e.acceleration); break;
        }
    }
}

// --- input ----------------------------------------------------------------------------

void Director::queueTouches(TouchPhase phase, const std::vector<TouchPoint>& points) {
    InputEvent e;
    e.kind = InputEvent::Kind::Touch;
    e.phase = phase;
    e.points = points;
    input_.push_back(std::move(e));
}

// Steps a frame after each half, so press and release arrive in different frames with updates and
// any scene switch between them.
void Director::tap(const Vec2& glPoint, int pointer) {
    touchDown(pointer, glPoint);
    stepFrame();
    touchUp(pointer, glPoint);
    stepFrame();
}

void Director::queueBackKey() {
    InputEvent e;
    e.kind = InputEvent::Kind::Back;
    input_.push_back(std::move(e));
}

void Director::queueMenuKey() {
    InputEvent e;
    e.kind = InputEvent::Kind::Menu;
    input_.push_back(std::move(e));
}

void Director::queueAcceleration(const Acceleration& sample) {
    InputEvent e;
    e.kind = InputEvent::Kind::Acceleration;
    e.acceleration = sample;
    input_.push_back(std::move(e));
}

// --- application hooks ------------------------------------------------------------------

bool Director::didFinishLaunching() { return application_ ? application_->applicationDidFinishLaunching() : false; }

void Director::didEnterBackground() {
    // Touches are cancelled before the application hook, so it runs after their handlers have been
    // told.
    touchDispatcher_->cancelAllTouches();
    if (application_) application_->applicationDidEnterBackground();
}

void Director::willEnterForeground() {
    if (application_) application_->applicationWillEnterForeground();
}

}  // namespace eng
