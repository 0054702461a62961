// The interpolating action kinds: position, scale, rotation, opacity, jumps,
// curves, blinking, delays and progress.
#include <cmath>

#include "eng/Actions.h"
#include "eng/Log.h"
#include "eng/Node.h"

namespace eng {

namespace {

// Opacity between the ends is truncated, not rounded.
uint8_t truncatedOpacity(double value) {
    // Clamping first keeps the integer conversion in range: 127.5 gives 127, -3 gives 0 and 300
    // gives 255.
    if (value <= 0) return 0;
    if (value >= 255) return 255;
    return static_cast<uint8_t>(static_cast<int>(value));
}

}  // namespace

// --- MoveTo / MoveBy -----------------------------------------------------------

MoveTo* MoveTo::create(float duration, const Vec2& position) { return createAutoreleased<MoveTo>(duration, position); }

bool MoveTo::init(float duration, const Vec2& position) {
    end_ = position;
    return initWithDuration(duration);
}

// The start position is read here and not in init, so a move inside a sequence begins from
// wherever the earlier actions left the node. delta_ is worked out again on each start, which lets
// the same action run again from another place.
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    delta_ = end_ - start_;
}

void MoveTo::update(float t) {
    if (!target_) return;
    // The last update sets the stored end itself, because start_ + delta_ can miss it by a float
    // rounding error.
    target_->setPosition(t >= 1.f ? end_ : start_ + delta_ * t);
}

// Copies the settings but not the captured start; the clone reads its own when it is started.
MoveTo* MoveTo::clone() const { return MoveTo::create(getDuration(), end_); }

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return createAutoreleased<MoveBy>(duration, delta); }

bool MoveBy::init(float duration, const Vec2& delta) {
    delta_ = delta;
    return initWithDuration(duration);
}

// The move is relative to this position, so running a delta of (10, 0) twice from x = 5 ends at 15
// and then at 25.
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

// Computed from start_ every time instead of adding to the current position, so the result does
// not depend on the frame rate. The other side of this is that a position set by other code during
// the move is overwritten by the next update.
void MoveBy::update(float t) {
    if (!target_) return;
    target_->setPosition(t >= 1.f ? start_ + delta_ : start_ + delta_ * t);
}

MoveBy* MoveBy::clone() const { return MoveBy::create(getDuration(), delta_); }
// Brings the node back only if it starts where the forward move ended, since this too is relative.
MoveBy* MoveBy::reverse() const { return MoveBy::create(getDuration(), -delta_); }

// --- ScaleTo ---------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) { return createAutoreleased<ScaleTo>(duration, scale, scale); }
ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createAutoreleased<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    endX_ = scaleX;
    endY_ = scaleY;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

// The two axes are interpolated separately: scaleX going from 1 to 3 is 2 at t = 0.5 whatever
// scaleY does.
void ScaleTo::update(float t) {
    if (!target_) return;
    if (t >= 1.f) {
        target_->setScaleX(endX_);
        target_->setScaleY(endY_);
        return;
    }
    target_->setScaleX(startX_ + (endX_ - startX_) * t);
    target_->setScaleY(startY_ + (endY_ - startY_) * t);
}

ScaleTo* ScaleTo::clone() const { return ScaleTo::create(getDuration(), endX_, endY_); }

// --- RotateBy / RotateTo -----------------------------------------------------------

RotateBy* RotateBy::create(float duration, float deltaDegrees) {
    return createAutoreleased<RotateBy>(duration, deltaDegrees);
}

bool RotateBy::init(float duration, float deltaDegrees) {
    delta_ = deltaDegrees;
    return initWithDuration(duration);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

// The delta is not folded into one turn, unlike in RotateTo, so 720 degrees makes two full turns
// and leaves the rotation at start_ + 720.
void RotateBy::update(float t) {
    if (!target_) return;
    target_->setRotation(t >= 1.f ? start_ + delta_ : start_ + delta_ * t);
}

RotateBy* RotateBy::clone() const { return RotateBy::create(getDuration(), delta_); }
RotateBy* RotateBy::reverse() const { return RotateBy::create(getDuration(), -delta_); }

RotateTo* RotateTo::create(float duration, float degrees) { return createAutoreleased<RotateTo>(duration, degrees); }

bool RotateTo::init(float duration, float degrees) {
    end_ = degrees;
    return initWithDuration(duration);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Turn the shortest way: fold the start into one turn and the difference
    // into [-180, 180].
    start_ = std::fmod(target->getRotation(), 360.f);
    // From 350 to 10 the raw difference is -340, which the loops below turn into +20. The node
    // then passes 365 at t = 0.75 instead of turning back almost a full circle, and the last
    // update sets 10, not 370.
    diff_ = end_ - start_;
    while (diff_ > 180.f) diff_ -= 360.f;
    while (diff_ < -180.f) diff_ += 360.f;
}

void RotateTo::update(float t) {
    if (!target_) return;
    // The end is the literal target angle (the same orientation as
    // start + diff, but the value callers compare against).
    target_->setRotation(t >= 1.f ? end_ : start_ + diff_ * t);
}

RotateTo* RotateTo::clone() const { return RotateTo::create(getDuration(), end_); }

// --- Fades -------------------------------------------------------------------------

FadeIn* FadeIn::create(float duration) { return createAutoreleased<FadeIn>(duration); }

// Counts up from 0 whatever opacity the node had before, so a half transparent node drops to 0
// first. At t = 0.5 the opacity is 127.
void FadeIn::update(float t) {
    if (!target_) return;
    target_->setOpacity(t >= 1.f ? 255 : truncatedOpacity(255.0 * t));
}

FadeIn* FadeIn::clone() const { return FadeIn::create(getDuration()); }
// FadeOut counts down from 255, the value a finished FadeIn leaves, so the two join without a
// jump.
ActionInterval* FadeIn::reverse() const { return FadeOut::create(getDuration()); }

FadeOut* FadeOut::create(float duration) { return createAutoreleased<FadeOut>(duration); }

// Counts down from 255, not from the node's current opacity: t = 0.25 gives 191.25, stored as 191.
void FadeOut::update(float t) {
    if (!target_) return;
    target_->setOpacity(t >= 1.f ? 0 : truncatedOpacity(255.0 * (1.0 - t)));
}

FadeOut* FadeOut::clone() const { return FadeOut::create(getDuration()); }
ActionInterval* FadeOut::reverse() const { return FadeIn::create(getDuration()); }

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return createAutoreleased<FadeTo>(duration, opacity); }

bool FadeTo::init(float duration, uint8_t opacity) {
    to_ = opacity;
    return initWithDuration(duration);
}

// Unlike FadeIn and FadeOut, this one begins at the opacity the node has now, so it can follow any
// other change without a jump.
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    // The difference may be negative: from 200 to 100 it is -100, which gives 150 at t = 0.5.
    target_->setOpacity(t >= 1.f ? to_ : truncatedOpacity(from_ + (static_cast<double>(to_) - from_) * t));
}

FadeTo* FadeTo::clone() const { return FadeTo::create(getDuration(), to_); }

// --- Jumps -------------------------------------------------------------------------

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return createAutoreleased<JumpBy>(duration, delta, height, jumps);
}

bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps) {
    delta_ = delta;
    height_ = height;
    // Zero jumps is a valid count. The phase in hopOffset then stays at 0, and the node slides
    // along the straight line without leaving it.
    if (jumps < 0) {
        ENG_WARN("JumpBy: negative jump count %d, using 0", jumps);
        jumps = 0;
    }
    jumps_ = jumps;
    return initWithDuration(duration);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

namespace {
// Height above the straight line at progress t: h * 4f(1 - f) with f the
// fraction of the current hop. A negative height hops downwards.
float hopOffset(float t, float height, int jumps) {
    // With 2 jumps and height 40, t = 0.25 gives phase 0.5, the top of the first hop: 40 * 4 * 0.5
    // * 0.5 = 40. At t = 0.5 the phase is 1, its fraction falls to 0 and the node touches the line
    // again before the second hop.
    double phase = static_cast<double>(t) * jumps;
    double f = phase - std::floor(phase);
    return static_cast<float>(height * 4.0 * f * (1.0 - f));
}
}  // namespace

void JumpBy::update(float t) {
    if (!target_) return;
    // Handled apart so that the node lands exactly on start_ + delta_, with no hop height left
    // over from rounding in the phase.
    if (t >= 1.f) {
        target_->setPosition(start_ + delta_);
        return;
    }
    // The hop is added to y alone; x moves evenly from start to end.
    target_->setPosition(Vec2(start_.x + delta_.x * t, start_.y + hopOffset(t, height_, jumps_) + delta_.y * t));
}

JumpBy* JumpBy::clone() const { return JumpBy::create(getDuration(), delta_, height_, jumps_); }
// Only the travel is negated. The height keeps its sign, so the way back hops in the same
// direction.
JumpBy* JumpBy::reverse() const { return JumpBy::create(getDuration(), -delta_, height_, jumps_); }

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return createAutoreleased<JumpTo>(duration, position, height, jumps);
}

// The travel depends on where the node is, so an empty delta is passed on here and startWithTarget
// fills in the real one.
bool JumpTo::init(float duration, const Vec2& position, float height, int jumps) {
    end_ = position;
    return JumpBy::init(duration, Vec2(), height, jumps);
}

// JumpBy's start must run first, since it sets start_, which the delta is computed from.
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = end_ - start_;
}

// Ends on the literal target, where JumpBy would use start_ + delta_ and could be off by rounding.
void JumpTo::update(float t) {
    if (!target_) return;
    if (t >= 1.f) {
        target_->setPosition(end_);
        return;
    }
    JumpBy::update(t);
}

JumpTo* JumpTo::clone() const { return JumpTo::create(getDuration(), end_, height_, jumps_); }
// Returns null, so a Sequence or Spawn that holds this action cannot be reversed either.
JumpBy* JumpTo::reverse() const {
    ENG_WARN("JumpTo::reverse: an absolute jump has no reverse");
    return nullptr;
}

// --- BezierTo -------------------------------------------------------------------------

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    return createAutoreleased<BezierTo>(duration, config);
}

BezierTo* BezierTo::create(float duration, const Vec2& control1, const Vec2& control2, const Vec2& end) {
    return create(duration, BezierConfig{control1, control2, end});
}

bool BezierTo::init(float duration, const BezierConfig& config) {
    config_ = config;
    return initWithDuration(duration);
}

// Only the start comes from the node. The control points and the end are used as positions, not as
// offsets from it, so starting elsewhere changes the shape of the curve but not where it ends.
void BezierTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void BezierTo::update(float t) {
    if (!target_) return;
    if (t >= 1.f) {
        target_->setPosition(config_.endPosition);
        return;
    }
    const double u = 1.0 - t;
    // The cubic Bezier weights, which add up to 1. At t = 0.5 they are 0.125, 0.375, 0.375 and
    // 0.125, so x values of 0, 0, 100 and 100 give 37.5 + 12.5 = 50. The control points pull on
    // the path, but it does not normally pass through them.
    const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = static_cast<double>(t) * t * t;
    auto axis = [&](float p0, float p1, float p2, float p3) {
        return static_cast<float>(b0 * p0 + b1 * p1 + b2 * p2 + b3 * p3);
    };
    target_->setPosition(Vec2(axis(start_.x, config_.controlPoint1.x, config_.controlPoint2.x, config_.endPosition.x),
                              axis(start_.y, config_.controlPoint1.y, config_.controlPoint2.y, config_.endPosition.y)));
}

BezierTo* BezierTo::clone() const { return BezierTo::create(getDuration(), config_); }

// --- Blink ---------------------------------------------------------------------------------

Blink* Blink::create(float duration, unsigned blinks) { return createAutoreleased<Blink>(duration, blinks); }

bool Blink::init(float duration, unsigned blinks) {
    blinks_ = blinks;
    return initWithDuration(duration);
}

// Saved for stop, as update overwrites the visibility from its first call on.
void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::update(float t) {
    // With no blinks the visibility is left alone, and the division below is not reached.
    if (!target_ || blinks_ == 0) return;
    const double slice = 1.0 / blinks_;
    // Each slice is one blink, hidden in its first half and shown in its second. With 2 blinks a
    // slice is 0.5 long: t = 0.2 is hidden, 0.3 shown, 0.6 hidden and 0.8 shown. At t = 1 the
    // remainder is 0, which means hidden, so the final visibility has to come from stop.
    target_->setVisible(std::fmod(static_cast<double>(t), slice) > slice / 2);
}

void Blink::stop() {
    // Whether finished or cut short, the node ends as it started.
    if (target_) target_->setVisible(originalVisible_);
    // Comes last because it clears target_, which the restore above needs.
    ActionInterval::stop();
}

Blink* Blink::clone() const { return Blink::create(getDuration(), blinks_); }
// Played backwards it is still the same number of blinks that end in the original visibility, so a
// copy will do.
Blink* Blink::reverse() const { return clone(); }

// --- DelayTime ------------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) { return createAutoreleased<DelayTime>(duration); }
bool DelayTime::init(float duration) { return initWithDuration(duration); }
DelayTime* DelayTime::clone() const { return DelayTime::create(getDuration()); }
DelayTime* DelayTime::reverse() const { return clone(); }

// --- Progress --------------------------------------------------------------------------------

namespace {
// Finds the percentage interface by a cast, so any node class that implements it can be a target.
// On null the action still runs for its whole duration, which keeps the timing of a sequence
// around it intact.
ProgressTarget* progressOf(Node* node, const char* who) {
    auto* progress = dynamic_cast<ProgressTarget*>(node);
    if (!progress) ENG_WARN("%s: the target has no percentage; nothing will change", who);
    return progress;
}
}  // namespace

ProgressTo* ProgressTo::create(float duration, float percentage) {
    return createAutoreleased<ProgressTo>(duration, percentage);
}

bool ProgressTo::init(float duration, float percentage) {
    to_ = percentage;
    return initWithDuration(duration);
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    progress_ = progressOf(target, "ProgressTo");
    // The 0 is just a defined value for a target without a percentage; update returns before using
    // it.
    from_ = progress_ ? progress_->getPercentage() : 0.f;
}

void ProgressTo::update(float t) {
    // progress_ is a second view of the target node, so checking target_ covers both: once the
    // action is stopped, neither is touched.
    if (!target_ || !progress_) return;
    progress_->setPercentage(t >= 1.f ? to_ : from_ + (to_ - from_) * t);
}

ProgressTo* ProgressTo::clone() const { return ProgressTo::create(getDuration(), to_); }

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
    return createAutoreleased<ProgressFromTo>(duration, fromPercentage, toPercentage);
}

bool ProgressFromTo::init(float duration, float fromPercentage, float toPercentage) {
    from_ = fromPercentage;
    to_ = toPercentage;
    return initWithDuration(duration);
}

// from_ was given to init, so nothing is read from the node here. Its current percentage is
// replaced by a value near from_ at the first update.
void ProgressFromTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    progress_ = progressOf(target, "ProgressFromTo");
}

void ProgressFromTo::update(float t) {
    if (!target_ || !progress_) return;
    progress_->setPercentage(t >= 1.f ? to_ : from_ + (to_ - from_) * t);
}

ProgressFromTo* ProgressFromTo::clone() const { return ProgressFromTo::create(getDuration(), from_, to_); }
// Can be built because both ends are known beforehand, while ProgressTo learns its start only when
// it runs.
ProgressFromTo* ProgressFromTo::reverse() const { return ProgressFromTo::create(getDuration(), to_, from_); }

}  // namespace eng
