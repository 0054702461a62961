/*
 * Common timing and lifetime rules for actions. A step adds the frame time to elapsed_, advanceTo
 * turns seconds into progress from 0 to 1, and update applies that progress to the target;
 * containers skip step and call advanceTo themselves. startWithTarget has to come first, as it
 * sets the target and resets the clock. Starting and stopping change runGeneration_, which lets a
 * caller see that a callback ended its run.
 */
#include "eng/Action.h"

#include <algorithm>

#include "eng/Log.h"

namespace eng {

Action::~Action() = default;

Action* Action::reverse() const {
    ENG_WARN("Action::reverse: this action kind has no reverse");
    return nullptr;
}

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
    ++runGeneration_;
}

void Action::stop() {
    if (target_) ++runGeneration_;
    target_ = nullptr;
}

// --- FiniteTimeAction -------------------------------------------------------

FiniteTimeAction* FiniteTimeAction::reverse() const {
    ENG_WARN("FiniteTimeAction::reverse: this action kind has no reverse");
    return nullptr;
}

void FiniteTimeAction::advanceTo(double seconds) {
    // A zero duration ends here too, before the division below. The epsilon lets summed frame
    // times that fall just short of the end still finish.
    if (duration_ <= 0 || seconds >= duration_ - kActionTimeEpsilon) {
        update(1.f);
        return;
    }
    update(static_cast<float>(std::clamp(seconds / duration_, 0.0, 1.0)));
}

// --- ActionInterval ----------------------------------------------------------

bool ActionInterval::initWithDuration(float seconds) {
    // Negated so that NaN also becomes 0.
    if (!(seconds >= 0)) {
        ENG_WARN("ActionInterval: negative or invalid duration %f, using 0", static_cast<double>(seconds));
        seconds = 0;
    }
    duration_ = seconds;
    elapsed_ = 0;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    advanceTo(elapsed_);
}

void ActionInterval::advanceTo(double seconds) {
    elapsed_ = seconds;
    FiniteTimeAction::advanceTo(seconds);
}

ActionInterval* ActionInterval::reverse() const {
    ENG_WARN("ActionInterval::reverse: this action kind has no reverse");
    return nullptr;
}

// --- ActionInstant -----------------------------------------------------------

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float dt) { advanceTo(0); }

// The time is ignored: an instant action completes on its first call.
void ActionInstant::advanceTo(double seconds) {
    done_ = true;
    update(1.f);
}

ActionInstant* ActionInstant::reverse() const { return clone(); }

}  // namespace eng
