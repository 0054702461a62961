#pragma once
// Timers and per-frame updates. Targets are any Ref; the scheduler retains
// the target of every timer and update while it is scheduled.
#include <climits>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>

#include "eng/Ref.h"

namespace eng {

using SEL_Schedule = void (Ref::*)(float);
#define ENG_SCHEDULE(method) static_cast<::eng::SEL_Schedule>(&method)

constexpr unsigned kRepeatForever = UINT_MAX - 1;

class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Member-function timer. `repeat` = n gives n + 1 firings; kRepeatForever
    // fires until unscheduled. Scheduling an already scheduled
    // (target, selector) only updates its interval.
    void schedule(Ref* target, SEL_Schedule selector, float interval, unsigned repeat, float delay, bool paused);
    void schedule(Ref* target, SEL_Schedule selector, float interval, bool paused) {
        schedule(target, selector, interval, kRepeatForever, 0.f, paused);
    }
    // Function timer, keyed by (target, key); same rules as above.
    void schedule(std::function<void(float)> callback, Ref* target, const std::string& key, float interval,
                  unsigned repeat, float delay, bool paused);
    void unschedule(Ref* target, SEL_Schedule selector);
    void unschedule(Ref* target, const std::string& key);
    bool isScheduled(Ref* target, SEL_Schedule selector) const;
    bool isScheduled(Ref* target, const std::string& key) const;

    // Per-frame update: lower priority first; equal priorities in the order
    // scheduled. Scheduling again for the same target is a no-op.
    void scheduleUpdate(Ref* target, std::function<void(float)> update, int priority, bool paused);
    void unscheduleUpdate(Ref* target);

    // Timers and update of one target.
    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(Ref* target) const;

    // One scheduler tick: per-frame updates, then timers. Anything scheduled
    // during the tick starts in the next one.
    void update(float dt);

    // The director stamps every frame before input dispatch. Anything added
    // while the stamp is N is first stepped in the update of frame N + 1.
    void setFrameStamp(uint64_t frame);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
