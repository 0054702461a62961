#pragma once
// Base classes of actions: something that changes a node over time (or at
// once), stepped by the action manager once per frame.
//
// Timing rules every action follows:
//  - start values are captured in startWithTarget (when the action is run,
//    or when a container reaches it); the node does not change until the
//    first step, which comes in the next frame with that frame's full dt;
//  - an interval action is complete when its elapsed time reaches
//    duration - kActionTimeEpsilon; its last update is update(1), exactly
//    once, and writes the exact end value;
//  - stopping early leaves the node as it is.
#include <cstdint>

#include "eng/Ref.h"

namespace eng {

class Node;

constexpr int kActionTagInvalid = -1;
// Slack on completion, so that 18 frames of 1/60 s finish a 0.3 s action.
constexpr double kActionTimeEpsilon = 1e-6;

class Action : public Ref {
public:
    ~Action() override;

    // A fresh, unstarted copy with the same parameters (autoreleased). One
    // action instance runs on one target at a time; copy it to reuse it.
    virtual Action* clone() const = 0;
    // The reversed copy (autoreleased), or nullptr (logged) for kinds that
    // have none.
    virtual Action* reverse() const;

    virtual bool isDone() const { return true; }
    // Binds the action to `target` and captures the start values.
    virtual void startWithTarget(Node* target);
    // Called when the action completes or is removed; unbinds the target.
    // Safe to call twice.
    virtual void stop();
    // One frame of `dt` seconds.
    virtual void step(float dt) {}
    // Progress t in [0, 1].
    virtual void update(float t) {}

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;          // not retained; the manager retains it
    Node* originalTarget_ = nullptr;  // the last target it was started on
    int tag_ = kActionTagInvalid;
    // Bumped by every start and stop. Containers compare it around calls
    // into their children: a callback may stop (or restart) the container,
    // and then nothing further of it may run.
    unsigned runGeneration_ = 0;
};

// An action with a known duration (instant actions have duration 0).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return static_cast<float>(duration_); }
    double getDurationSeconds() const { return duration_; }
    virtual void setDuration(float seconds) { duration_ = seconds < 0 ? 0 : seconds; }

    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override;

    // Brings the action to `seconds` of its own time. Containers drive their
    // children through this, keeping the time in double; the default maps it
    // to update(t), with t = 1 once the time reaches the end.
    virtual void advanceTo(double seconds);

protected:
    double duration_ = 0;
};

// Base of every action that runs over time. Subclasses usually override
// startWithTarget (calling the base first), update(t) and clone; step(dt)
// adds dt to the elapsed time and derives t from it.
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float seconds);

    bool isDone() const override { return elapsed_ >= duration_ - kActionTimeEpsilon; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void advanceTo(double seconds) override;

    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override;

    double getElapsed() const { return elapsed_; }

protected:
    double elapsed_ = 0;
};
using IntervalAction = ActionInterval;

// An action that happens at once: its first step runs update(1) and it is
// done.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void advanceTo(double seconds) override;

    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override;

protected:
    bool done_ = false;
};

}  // namespace eng
