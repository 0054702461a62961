#pragma once
// Every action kind: movement, scale, rotation, fades, jumps, curves,
// blinking, frame animation, delays, containers (sequence, spawn, repeat),
// callbacks, progress, easing and camera-style following.
//
// All interpolating actions are absolute from the start values captured in
// startWithTarget: value = start + delta * t, and update(1) writes the exact
// end value.
#include <functional>
#include <initializer_list>
#include <vector>

#include "eng/Action.h"
#include "eng/Ref.h"
#include "eng/Selectors.h"
#include "eng/Types.h"

namespace eng {

class Animation;
class SpriteFrame;

// ---------------------------------------------------------------------------
// Position, scale, rotation

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    bool init(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveTo* clone() const override;

protected:
    Vec2 end_;
    Vec2 start_;
    Vec2 delta_;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    bool init(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;
    MoveBy* reverse() const override;

protected:
    Vec2 delta_;
    Vec2 start_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;

protected:
    float endX_ = 1, endY_ = 1;
    float startX_ = 1, startY_ = 1;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaDegrees);
    bool init(float duration, float deltaDegrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;

protected:
    float delta_ = 0;
    float start_ = 0;
};

// Turns the shortest way to `degrees` and ends on exactly that value.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override;

protected:
    float end_ = 0;
    float start_ = 0;
    float diff_ = 0;
};

// ---------------------------------------------------------------------------
// Opacity (through the node's virtual setOpacity; a plain node ignores it).
// Values between the ends are truncated to an integer.

// 0 -> 255, whatever the opacity at the start.
class FadeIn : public ActionInterval {
public:
    static FadeIn* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
    void update(float t) override;
    FadeIn* clone() const override;
    ActionInterval* reverse() const override;
};

// 255 -> 0, whatever the opacity at the start.
class FadeOut : public ActionInterval {
public:
    static FadeOut* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
    void update(float t) override;
    FadeOut* clone() const override;
    ActionInterval* reverse() const override;
};

// From the current opacity to `opacity`.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;

protected:
    uint8_t to_ = 255;
    uint8_t from_ = 255;
};

// ---------------------------------------------------------------------------
// Jumps and curves

// `jumps` parabolic hops of `height` (negative hops downwards) while moving
// by `delta`.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    bool init(float duration, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpBy* clone() const override;
    JumpBy* reverse() const override;

protected:
    Vec2 delta_;
    float height_ = 0;
    int jumps_ = 1;
    Vec2 start_;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    bool init(float duration, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpTo* clone() const override;
    JumpBy* reverse() const override;

protected:
    Vec2 end_;
};

struct BezierConfig {
    Vec2 controlPoint1;
    Vec2 controlPoint2;
    Vec2 endPosition;
};

// The cubic curve from the start position through two control points
// (absolute positions) to `endPosition`.
class BezierTo : public ActionInterval {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    static BezierTo* create(float duration, const Vec2& control1, const Vec2& control2, const Vec2& end);
    bool init(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    BezierTo* clone() const override;

protected:
    BezierConfig config_;
    Vec2 start_;
};

// ---------------------------------------------------------------------------
// Visibility and frames

// Toggles visibility `blinks` times; on completion or stop the visibility
// the node had at the start comes back.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, unsigned blinks);
    bool init(float duration, unsigned blinks);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Blink* clone() const override;
    Blink* reverse() const override;

protected:
    unsigned blinks_ = 1;
    bool originalVisible_ = true;
};

// Shows an animation's frames on a sprite. Duration = frames * delay *
// loops; within a loop the frame index is min(n - 1, floor(t * n)). With
// `restoreOriginalFrame`, stopping or completing puts back the frame the
// sprite showed at the start; without it the last frame stays. The restore
// is also on when the animation itself asks for it. On a node that is not a
// sprite it only takes its time (logged once when started).
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation, bool restoreOriginalFrame = false);
    bool init(Animation* animation, bool restoreOriginalFrame);
    ~Animate() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Animate* clone() const override;

    Animation* getAnimation() const { return animation_; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }

protected:
    Animation* animation_ = nullptr;      // retained
    SpriteFrame* originalFrame_ = nullptr;  // retained while running with restore on
    bool restoreOriginalFrame_ = false;
    int shownIndex_ = -1;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration);
    void update(float t) override {}
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
};

// ---------------------------------------------------------------------------
// Containers

// Runs its actions one after another; the duration is the sum. Time that
// overshoots one action goes on into the next in the same step, and instant
// actions reached in a step run in that step, in order. Each action's start
// values are captured when the sequence reaches it.
class Sequence : public ActionInterval {
public:
    // Null entries are skipped (an entry that failed to build is logged).
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest... rest) {
        return create(std::vector<FiniteTimeAction*>{first, static_cast<FiniteTimeAction*>(rest)...});
    }
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
        return create(std::vector<FiniteTimeAction*>{first, second});
    }
    bool init(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void advanceTo(double seconds) override;
    void stop() override;
    Sequence* clone() const override;
    Sequence* reverse() const override;

    size_t getActionCount() const { return actions_.size(); }

protected:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<double> starts_;  // start time of each action
    size_t current_ = 0;
    bool currentStarted_ = false;
};

// Runs its actions together; the duration is the longest. A shorter action
// finishes at its own time and keeps its end values.
class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest... rest) {
        return create(std::vector<FiniteTimeAction*>{first, static_cast<FiniteTimeAction*>(rest)...});
    }
    static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
        return create(std::vector<FiniteTimeAction*>{first, second});
    }
    bool init(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void advanceTo(double seconds) override;
    void stop() override;
    Spawn* clone() const override;
    Spawn* reverse() const override;

protected:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<bool> finished_;
};

// Runs `action` `times` times. Each cycle restarts it (capturing its start
// values again) and time carries over between cycles.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool init(FiniteTimeAction* action, unsigned times);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void advanceTo(double seconds) override;
    void stop() override;
    Repeat* clone() const override;
    Repeat* reverse() const override;

    FiniteTimeAction* getInnerAction() const { return inner_.get(); }
    unsigned getTimes() const { return times_; }

protected:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_ = 1;
    unsigned cycle_ = 0;
    bool innerStarted_ = false;
};

// Repeats `action` until stopped, keeping its phase: the time past the end
// of one cycle goes into the next. Never done.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    bool init(FiniteTimeAction* action);

    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;

    FiniteTimeAction* getInnerAction() const { return inner_.get(); }

protected:
    RefPtr<FiniteTimeAction> inner_;
    double cycleTime_ = 0;
    bool innerStarted_ = false;
};

// ---------------------------------------------------------------------------
// Callbacks. The selector target is retained for the life of the action;
// during the call the target and the node are held, so the callback may
// remove its node, an ancestor, or stop the action that runs it.

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(Ref* target, SEL_CallFunc selector);
    static CallFunc* create(std::function<void()> function);
    bool init(Ref* target, SEL_CallFunc selector);
    bool init(std::function<void()> function);

    void update(float t) override;
    CallFunc* clone() const override;

    Ref* getTargetCallback() const { return callbackTarget_.get(); }

protected:
    virtual void execute();
    RefPtr<Ref> callbackTarget_;

private:
    SEL_CallFunc selector_ = nullptr;
    std::function<void()> function_;
};

class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(Ref* target, SEL_CallFuncN selector);
    static CallFuncN* create(std::function<void(Node*)> function);
    bool init(Ref* target, SEL_CallFuncN selector);
    bool init(std::function<void(Node*)> function);
    CallFuncN* clone() const override;

protected:
    void execute() override;

private:
    SEL_CallFuncN selectorN_ = nullptr;
    std::function<void(Node*)> functionN_;
};

class CallFuncND : public CallFunc {
public:
    static CallFuncND* create(Ref* target, SEL_CallFuncND selector, void* data);
    static CallFuncND* create(std::function<void(Node*, void*)> function, void* data);
    bool init(Ref* target, SEL_CallFuncND selector, void* data);
    bool init(std::function<void(Node*, void*)> function, void* data);
    CallFuncND* clone() const override;

    void* getData() const { return data_; }

protected:
    void execute() override;

private:
    SEL_CallFuncND selectorND_ = nullptr;
    std::function<void(Node*, void*)> functionND_;
    void* data_ = nullptr;
};

// ---------------------------------------------------------------------------
// Progress (percentage 0-100) of nodes that have one, such as progress bars.

class ProgressTarget {
public:
    virtual ~ProgressTarget() = default;
    virtual float getPercentage() const = 0;
    virtual void setPercentage(float percentage) = 0;
};

// From the current percentage to `percentage`.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percentage);
    bool init(float duration, float percentage);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ProgressTo* clone() const override;

protected:
    float to_ = 100;
    float from_ = 0;
    ProgressTarget* progress_ = nullptr;
};

class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    bool init(float duration, float fromPercentage, float toPercentage);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ProgressFromTo* clone() const override;
    ProgressFromTo* reverse() const override;

protected:
    float from_ = 0;
    float to_ = 100;
    ProgressTarget* progress_ = nullptr;
};

// ---------------------------------------------------------------------------
// Easing: reshape the progress of an inner interval action.

class ActionEase : public ActionInterval {
public:
    bool init(ActionInterval* inner, float rate);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

    ActionInterval* getInnerAction() const { return inner_.get(); }
    float getRate() const { return rate_; }
    // The eased progress for t in [0, 1]; 1 maps to exactly 1.
    virtual float ease(float t) const = 0;

protected:
    RefPtr<ActionInterval> inner_;
    float rate_ = 1;
};

// u = t^rate
class EaseIn : public ActionEase {
public:
    static EaseIn* create(ActionInterval* inner, float rate);
    float ease(float t) const override;
    EaseIn* clone() const override;
    ActionInterval* reverse() const override;
};

// u = t^(1/rate)
class EaseOut : public ActionEase {
public:
    static EaseOut* create(ActionInterval* inner, float rate);
    float ease(float t) const override;
    EaseOut* clone() const override;
    ActionInterval* reverse() const override;
};

// u = (2t)^rate / 2 below one half, 1 - (2 - 2t)^rate / 2 above.
class EaseInOut : public ActionEase {
public:
    static EaseInOut* create(ActionInterval* inner, float rate);
    float ease(float t) const override;
    EaseInOut* clone() const override;
    ActionInterval* reverse() const override;
};

// ---------------------------------------------------------------------------
// Follow: keeps a followed node at the half-screen point by moving the
// target (usually a layer), clamped to a world rectangle when one is given.
// The followed node and the rectangle are in the target's own units; a
// scaled target is placed so the node's point on the screen is the
// half-screen point (the rectangle scaled alike). It positions the target
// as soon as it is run and is never done. step() is virtual so games can
// move parallax layers along.

class Follow : public Action {
public:
    static Follow* create(Node* followed);
    static Follow* create(Node* followed, const Rect& worldRect);
    bool init(Node* followed, const Rect& worldRect, bool bounded);
    ~Follow() override;

    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    Follow* clone() const override;

    Node* getFollowedNode() const { return followed_.get(); }
    bool isBounded() const { return bounded_; }
    const Rect& getWorldRect() const { return worldRect_; }
    // The window centre unless set.
    void setHalfScreenSize(const Vec2& halfScreen) { halfScreen_ = halfScreen; }
    const Vec2& getHalfScreenSize() const { return halfScreen_; }
    float getLeftBoundary() const { return left_; }
    float getRightBoundary() const { return right_; }
    float getBottomBoundary() const { return bottom_; }
    float getTopBoundary() const { return top_; }

    // halfScreen - followed position x the target's scale, clamped to the
    // bounds (for that scale) when bounded.
    Vec2 followPosition() const;

protected:
    // Moves the target to followPosition().
    void applyFollowPosition();

    RefPtr<Node> followed_;
    Rect worldRect_;
    bool bounded_ = false;
    Vec2 halfScreen_;
    float left_ = 0, right_ = 0, bottom_ = 0, top_ = 0;

private:
    void computeBounds(float scaleX, float scaleY);
    mutable float boundsScaleX_ = 1, boundsScaleY_ = 1;
};

}  // namespace eng
