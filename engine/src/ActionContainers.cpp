// Containers (Sequence, Spawn, Repeat, RepeatForever) and easing.
//
// Containers drive their children by time (advanceTo) rather than by steps,
// so that time overshooting one child goes into the next within the same
// frame. Every call into a child may run game callbacks that stop the
// container itself; the run generation tells when that happened, and then
// the container returns at once without touching anything else.
#include <algorithm>
#include <cmath>

#include "eng/Actions.h"
#include "eng/Log.h"
#include "eng/Node.h"

namespace eng {

namespace {

// Leaves out nulls and holds a reference to each action that remains. Nulls after the last real
// action go without a word, earlier ones with a warning: for {a, null, b, null} only position 1 is
// reported.
std::vector<RefPtr<FiniteTimeAction>> collect(const std::vector<FiniteTimeAction*>& actions, const char* who) {
    std::vector<RefPtr<FiniteTimeAction>> out;
    size_t lastNonNull = 0;
    for (size_t i = 0; i < actions.size(); ++i)
        if (actions[i]) lastNonNull = i + 1;
    for (size_t i = 0; i < actions.size(); ++i) {
        if (actions[i])
            out.emplace_back(actions[i]);
        else if (i < lastNonNull)
            ENG_WARN("%s: null action at position %zu skipped", who, i);
    }
    return out;
}

// The raw pointers returned carry no ownership. The container created from them takes its own
// references in collect, so the list should be passed straight on.
template <class T>
std::vector<FiniteTimeAction*> clones(const std::vector<RefPtr<T>>& actions) {
    std::vector<FiniteTimeAction*> out;
    out.reserve(actions.size());
    for (const auto& a : actions) out.push_back(a->clone());
    return out;
}

}  // namespace

// --- Sequence -------------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Sequence>(actions);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    actions_ = collect(actions, "Sequence");
    starts_.clear();
    double total = 0;
    for (const auto& a : actions_) {
        // Start times are running sums: durations of 1, 2 and 0.5 give starts of 0, 1 and 3 and a
        // total of 3.5. They are fixed here, so a child whose duration changed later would no
        // longer fit.
        starts_.push_back(total);
        total += a->getDurationSeconds();
    }
    duration_ = total;
    elapsed_ = 0;
    return true;
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
    // The first action captures its start values now, like a lone action
    // would; later ones when the sequence reaches them.
    if (!actions_.empty()) {
        const unsigned gen = runGeneration_;
        actions_[0]->startWithTarget(target);
        // A changed generation means that starting the child stopped or restarted this sequence.
        // The flag then belongs to the other run and must be left as that run set it.
        if (runGeneration_ == gen) currentStarted_ = true;
    }
}

// Used when progress comes as a fraction, for instance from an easing action. Passing duration_
// itself at the end makes sure that the last child finishes.
void Sequence::update(float t) { advanceTo(t >= 1.f ? duration_ : t * duration_); }

// Works through the children from current_ onwards. With durations 1 and 2, a call with 1.25 gives
// the first child its full 1, stops it, starts the second and advances that to 0.25. current_ does
// not move back, so a smaller time in a later call cannot reopen a finished child.
void Sequence::advanceTo(double seconds) {
    elapsed_ = seconds;
    if (!target_) return;
    const unsigned gen = runGeneration_;
    // At the end the remaining children are completed whatever their local time says, so neither
    // rounding in the sums nor a trailing instant action can be left over.
    const bool finishAll = seconds >= duration_ - kActionTimeEpsilon;
    while (current_ < actions_.size()) {
        // Keep the child alive even if a callback drops the sequence.
        RefPtr<FiniteTimeAction> child(actions_[current_].get());
        if (!currentStarted_) {
            child->startWithTarget(target_);
            if (runGeneration_ != gen) return;
            currentStarted_ = true;
        }
        const double local = seconds - starts_[current_];
        const double length = child->getDurationSeconds();
        if (!finishAll && local < length - kActionTimeEpsilon) {
            child->advanceTo(local);
            return;
        }
        child->advanceTo(length);  // its final update(1)
        if (runGeneration_ != gen) return;
        // The sequence moves on before the child is stopped. If that stop calls back into
        // Sequence::stop, the child no longer counts as running and is not stopped twice.
        currentStarted_ = false;
        ++current_;
        child->stop();
        if (runGeneration_ != gen) return;
    }
}

void Sequence::stop() {
    // One child at most is running: those before current_ were stopped when they finished, and
    // later ones have not been started.
    if (target_ && currentStarted_ && current_ < actions_.size()) {
        currentStarted_ = false;
        RefPtr<FiniteTimeAction> child(actions_[current_].get());
        child->stop();
    }
    ActionInterval::stop();
}

Sequence* Sequence::clone() const { return Sequence::create(clones(actions_)); }

// Reverses each action as well as their order, so {a, b} becomes the reverse of b followed by the
// reverse of a. A single action without a reverse makes the whole result null, as leaving it out
// would not lead back to the start.
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        if (!r) {
            ENG_WARN("Sequence::reverse: an action in the sequence has no reverse");
            return nullptr;
        }
        reversed.push_back(r);
    }
    return Sequence::create(reversed);
}

// --- Spawn ------------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) { return createAutoreleased<Spawn>(actions); }

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    actions_ = collect(actions, "Spawn");
    double longest = 0;
    // The spawn lasts as long as its longest child.
    for (const auto& a : actions_) longest = std::max(longest, a->getDurationSeconds());
    duration_ = longest;
    elapsed_ = 0;
    finished_.assign(actions_.size(), false);
    return true;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    const unsigned gen = runGeneration_;
    // Cleared before the children start, since flags left from an earlier run would make advanceTo
    // skip them.
    finished_.assign(actions_.size(), false);
    for (auto& a : actions_) {
        a->startWithTarget(target);
        if (runGeneration_ != gen) return;
    }
}

void Spawn::update(float t) { advanceTo(t >= 1.f ? duration_ : t * duration_); }

// Gives the same time to all children that are still running. With durations 1 and 3, a call with
// 1.5 completes and stops the first and advances the second to 1.5; later calls skip the first.
void Spawn::advanceTo(double seconds) {
    elapsed_ = seconds;
    if (!target_) return;
    const unsigned gen = runGeneration_;
    const bool finishAll = seconds >= duration_ - kActionTimeEpsilon;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        RefPtr<FiniteTimeAction> child(actions_[i].get());
        const double length = child->getDurationSeconds();
        if (!finishAll && seconds < length - kActionTimeEpsilon) {
            child->advanceTo(seconds);
            if (runGeneration_ != gen) return;
            continue;
        }
        // A shorter action ends at its own time and keeps its end values.
        finished_[i] = true;
        child->advanceTo(length);
        if (runGeneration_ != gen) return;
        child->stop();
        if (runGeneration_ != gen) return;
    }
}

void Spawn::stop() {
    if (target_) {
        for (size_t i = 0; i < actions_.size(); ++i) {
            if (finished_[i]) continue;
            // Marked before the call, so that a callback which stops the spawn again does not
            // reach this child a second time.
            finished_[i] = true;
            RefPtr<FiniteTimeAction> child(actions_[i].get());
            child->stop();
        }
    }
    ActionInterval::stop();
}

Spawn* Spawn::clone() const { return Spawn::create(clones(actions_)); }

// The reversed children also start together, so a shorter one again runs at the beginning, not at
// the end.
Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (const auto& a : actions_) {
        FiniteTimeAction* r = a->reverse();
        if (!r) {
            ENG_WARN("Spawn::reverse: an action in the spawn has no reverse");
            return nullptr;
        }
        reversed.push_back(r);
    }
    return Spawn::create(reversed);
}

// --- Repeat ---------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        ENG_WARN("Repeat::create: null action");
        return nullptr;
    }
    return createAutoreleased<Repeat>(action, times);
}

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action) return false;
    inner_ = action;
    times_ = times;
    // Repeating 0 times gives a duration of 0, and the inner action is not started at all.
    duration_ = action->getDurationSeconds() * times;
    elapsed_ = 0;
    return true;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    cycle_ = 0;
    innerStarted_ = false;
    if (times_ > 0) {
        const unsigned gen = runGeneration_;
        inner_->startWithTarget(target);
        if (runGeneration_ == gen) innerStarted_ = true;
    }
}

void Repeat::update(float t) { advanceTo(t >= 1.f ? duration_ : t * duration_); }

// The same scheme as Sequence::advanceTo, with one child used over and over. An inner length of
// 0.5 repeated 4 times and a call with 1.2 completes the cycles up to 1.0 and advances the next
// one to 0.2.
void Repeat::advanceTo(double seconds) {
    elapsed_ = seconds;
    if (!target_) return;
    const unsigned gen = runGeneration_;
    const bool finishAll = seconds >= duration_ - kActionTimeEpsilon;
    const double length = inner_->getDurationSeconds();
    // Held for the whole loop, as a callback may drop the repeat and with it the inner action.
    RefPtr<FiniteTimeAction> inner(inner_.get());
    while (cycle_ < times_) {
        if (!innerStarted_) {
            // Each cycle starts afresh from the values the last one left.
            inner->startWithTarget(target_);
            if (runGeneration_ != gen) return;
            innerStarted_ = true;
        }
        // Multiplying by the cycle number avoids the rounding error that repeated subtraction
        // would build up over many cycles.
        const double local = seconds - length * cycle_;
        if (!finishAll && local < length - kActionTimeEpsilon) {
            inner->advanceTo(local);
            return;
        }
        inner->advanceTo(length);
        if (runGeneration_ != gen) return;
        // The cycle is counted as done before the stop call, so that a nested Repeat::stop finds
        // nothing running.
        innerStarted_ = false;
        ++cycle_;
        inner->stop();
        if (runGeneration_ != gen) return;
    }
}

void Repeat::stop() {
    if (target_ && innerStarted_) {
        innerStarted_ = false;
        RefPtr<FiniteTimeAction> inner(inner_.get());
        inner->stop();
    }
    ActionInterval::stop();
}

Repeat* Repeat::clone() const { return Repeat::create(inner_->clone(), times_); }

// A null from the inner action is passed on as it is; create would only add a second, misleading
// warning.
Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? Repeat::create(r, times_) : nullptr;
}

// --- RepeatForever -----------------------------------------------------------------------

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!action) {
        ENG_WARN("RepeatForever::create: null action");
        return nullptr;
    }
    return createAutoreleased<RepeatForever>(action);
}

bool RepeatForever::init(FiniteTimeAction* action) {
    if (!action) return false;
    inner_ = action;
    return true;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    cycleTime_ = 0;
    innerStarted_ = false;
    // Starting the inner action may run code that stops this one, so the flag is set only if the
    // run is still the same.
    const unsigned gen = runGeneration_;
    inner_->startWithTarget(target);
    if (runGeneration_ == gen) innerStarted_ = true;
}

void RepeatForever::step(float dt) {
    if (!target_) return;
    const unsigned gen = runGeneration_;
    const double length = inner_->getDurationSeconds();
    RefPtr<FiniteTimeAction> inner(inner_.get());
    if (!innerStarted_) {
        inner->startWithTarget(target_);
        if (runGeneration_ != gen) return;
        innerStarted_ = true;
    }
    if (length <= kActionTimeEpsilon) {
        // A cycle without length runs once per frame rather than endlessly.
        inner->advanceTo(length);
        if (runGeneration_ != gen) return;
        innerStarted_ = false;
        inner->stop();
        if (runGeneration_ != gen) return;
        inner->startWithTarget(target_);
        if (runGeneration_ == gen) innerStarted_ = true;
        return;
    }
    // The time past the end of a cycle goes into the next one, so repeated
    // motions stay in phase with each other.
    cycleTime_ += dt;
    // With a length of 0.5, a cycleTime_ of 0.4 and a frame of 0.7 the sum is 1.1: two cycles
    // complete within this frame and the third begins at 0.1. A long frame thus runs the callbacks
    // of each cycle it covers.
    while (cycleTime_ >= length - kActionTimeEpsilon) {
        inner->advanceTo(length);
        if (runGeneration_ != gen) return;
        innerStarted_ = false;
        inner->stop();
        if (runGeneration_ != gen) return;
        // This may leave a value slightly below 0 when the cycle ended within the epsilon.
        // FiniteTimeAction::advanceTo clamps it to progress 0, and the small debt keeps the cycles
        // from drifting.
        cycleTime_ -= length;
        inner->startWithTarget(target_);
        if (runGeneration_ != gen) return;
        innerStarted_ = true;
    }
    inner->advanceTo(cycleTime_);
}

void RepeatForever::stop() {
    // Skips an inner action that is between cycles, as it has been stopped already.
    if (target_ && innerStarted_) {
        innerStarted_ = false;
        RefPtr<FiniteTimeAction> inner(inner_.get());
        inner->stop();
    }
    Action::stop();
}

RepeatForever* RepeatForever::clone() const { return RepeatForever::create(inner_->clone()); }

RepeatForever* RepeatForever::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? RepeatForever::create(r) : nullptr;
}

// --- Easing -------------------------------------------------------------------------------

bool ActionEase::init(ActionInterval* inner, float rate) {
    if (!inner) return false;
    inner_ = inner;
    rate_ = rate;
    // Easing bends the progress but not the length, so an eased action takes as long as the one it
    // wraps.
    duration_ = inner->getDurationSeconds();
    elapsed_ = 0;
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::update(float t) {
    if (!target_) return;
    RefPtr<ActionInterval> inner(inner_.get());
    // The inner action gets a fraction, not seconds; an inner Sequence or Repeat turns it back
    // into time by itself. The end bypasses the curve so that the inner action receives exactly 1
    // and sets its final values.
    inner->update(t >= 1.f ? 1.f : ease(t));
}

void ActionEase::stop() {
    if (target_) {
        RefPtr<ActionInterval> inner(inner_.get());
        // The inner action was started along with this one and has to be stopped with it, or a
        // wrapped Blink would not restore the visibility.
        inner->stop();
    }
    ActionInterval::stop();
}

namespace {
// The null check also serves the reverse methods below: an inner action without a reverse yields
// null, which ends here with a warning and a null result.
template <class T>
T* createEase(ActionInterval* inner, float rate, const char* who) {
    if (!inner) {
        ENG_WARN("%s::create: null action", who);
        return nullptr;
    }
    return createAutoreleased<T>(inner, rate);
}
}  // namespace

EaseIn* EaseIn::create(ActionInterval* inner, float rate) { return createEase<EaseIn>(inner, rate, "EaseIn"); }
// A rate above 1 starts slowly: with rate 2, half the time gives 0.25 of the way. A rate of 1
// changes nothing.
float EaseIn::ease(float t) const { return std::pow(t, rate_); }
EaseIn* EaseIn::clone() const { return EaseIn::create(inner_->clone(), rate_); }
// A slow start turned around is a slow end, hence the other class with the same rate.
ActionInterval* EaseIn::reverse() const { return EaseOut::create(inner_->reverse(), rate_); }

EaseOut* EaseOut::create(ActionInterval* inner, float rate) { return createEase<EaseOut>(inner, rate, "EaseOut"); }
// The counterpart of EaseIn, fast at first: with rate 2, a quarter of the time gives half the way.
// Rate 0 would divide by zero, so it goes straight to the end.
float EaseOut::ease(float t) const { return rate_ == 0 ? 1.f : std::pow(t, 1.f / rate_); }
EaseOut* EaseOut::clone() const { return EaseOut::create(inner_->clone(), rate_); }
ActionInterval* EaseOut::reverse() const { return EaseIn::create(inner_->reverse(), rate_); }

EaseInOut* EaseInOut::create(ActionInterval* inner, float rate) {
    return createEase<EaseInOut>(inner, rate, "EaseInOut");
}
float EaseInOut::ease(float t) const {
    // Each half of the time covers half the way, and the two pieces meet at 0.5. With rate 2, t =
    // 0.25 gives 0.125 and t = 0.75 gives 0.875.
    if (t < 0.5f) return 0.5f * std::pow(2.f * t, rate_);
    return 1.f - 0.5f * std::pow(2.f - 2.f * t, rate_);
}
EaseInOut* EaseInOut::clone() const { return EaseInOut::create(inner_->clone(), rate_); }
// The curve is symmetric about its middle, so turning it around gives the same kind of easing.
ActionInterval* EaseInOut::reverse() const { return EaseInOut::create(inner_->reverse(), rate_); }

}  // namespace eng
