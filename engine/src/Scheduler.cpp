#include "eng/Scheduler.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "eng/Log.h"

namespace eng {

namespace {

// Timers compare elapsed time against their deadline with this slack, so that
// a multiple of the frame time reaches a deadline that is the same multiple.
constexpr double kDeadlineSlack = 1e-6;

struct Timer {
    Ref* target = nullptr;  // kept alive by the target's record
    SEL_Schedule selector = nullptr;
    std::string key;  // function timers only
    std::function<void(float)> callback;
    double interval = 0;
    double delay = 0;
    bool inDelay = false;
    unsigned repeat = kRepeatForever;
    unsigned fired = 0;
    double elapsed = 0;
    double sinceLastFiring = 0;
    uint64_t stamp = 0;  // frame stamp when scheduled; first counted in the next frame
    bool dead = false;
};

struct UpdateEntry {
    Ref* target = nullptr;
    std::function<void(float)> callback;
    int priority = 0;
    uint64_t order = 0;
    uint64_t stamp = 0;
    bool dead = false;
};

// Everything scheduled for one target. The record holds the scheduler's
// reference to the target and exists only while something is scheduled.
struct TargetRecord {
    bool paused = false;
    int entries = 0;
};

}  // namespace

struct Scheduler::Impl {
    std::vector<std::shared_ptr<Timer>> timers;          // in scheduling order
    std::vector<std::shared_ptr<UpdateEntry>> updates;   // by (priority, order)
    std::unordered_map<Ref*, TargetRecord> targets;
    uint64_t stamp = 0;
    bool stampedByDirector = false;  // otherwise every update() counts as a new frame
    uint64_t nextOrder = 0;

    // Releasing a target can run its destructor, which may come back into
    // the scheduler; releases are therefore collected and done once the
    // containers are consistent again.
    struct PendingReleases {
        std::vector<Ref*> refs;
        ~PendingReleases() {
            for (Ref* r : refs) r->release();
        }
    };

    TargetRecord& recordFor(Ref* target, bool paused) {
        auto it = targets.find(target);
        if (it != targets.end()) return it->second;
        // A new record takes the caller's paused state; an existing one keeps
        // the target's state (a paused target stays paused).
        target->retain();
        TargetRecord& rec = targets[target];
        rec.paused = paused;
        return rec;
    }

    void addEntry(Ref* target, bool paused) { ++recordFor(target, paused).entries; }

    void dropEntry(Ref* target, PendingReleases& pending) {
        auto it = targets.find(target);
        if (it == targets.end()) return;
        if (--it->second.entries <= 0) {
            targets.erase(it);
            pending.refs.push_back(target);
        }
    }

    bool isPaused(Ref* target) const {
        auto it = targets.find(target);
        return it != targets.end() && it->second.paused;
    }

    Timer* findTimer(Ref* target, SEL_Schedule selector, const std::string* key) const {
        for (const auto& t : timers) {
            if (t->dead || t->target != target) continue;
            if (key ? (!t->callback || t->key != *key) : (t->callback || t->selector != selector)) continue;
            return t.get();
        }
        return nullptr;
    }

    void removeTimer(Timer* timer, PendingReleases& pending) {
        if (timer->dead) return;
        timer->dead = true;
        Ref* target = timer->target;
        // The shared pointer may still be held by a tick in progress; that
        // keeps the callback alive until the call returns.
        auto it = std::find_if(timers.begin(), timers.end(), [&](const auto& p) { return p.get() == timer; });
        if (it != timers.end()) timers.erase(it);  // may free `timer`
        dropEntry(target, pending);
    }

    void removeUpdate(UpdateEntry* entry, PendingReleases& pending) {
        if (entry->dead) return;
        entry->dead = true;
        Ref* target = entry->target;
        auto it = std::find_if(updates.begin(), updates.end(), [&](const auto& p) { return p.get() == entry; });
        if (it != updates.end()) updates.erase(it);  // may free `entry`
        dropEntry(target, pending);
    }

    void addTimer(Ref* target, SEL_Schedule selector, const std::string* key, std::function<void(float)> callback,
                  float interval, unsigned repeat, float delay, bool paused) {
        if (interval < 0) interval = 0;
        if (delay < 0) delay = 0;
        if (Timer* existing = findTimer(target, selector, key)) {
            // Only the interval changes; the elapsed time, the firings left
            // and the delay carry on.
            existing->interval = interval;
            return;
        }
        auto t = std::make_shared<Timer>();
        t->target = target;
        t->selector = selector;
        if (key) t->key = *key;
        t->callback = std::move(callback);
        t->interval = interval;
        t->delay = delay;
        t->inDelay = delay > 0;
        t->repeat = repeat;
        t->stamp = stamp;
        timers.push_back(t);
        addEntry(target, paused);
    }
};

Scheduler::Scheduler() : impl_(std::make_unique<Impl>()) {}

Scheduler::~Scheduler() {
    // Drop everything first, then release the targets, whose destructors may
    // still call in here.
    Impl::PendingReleases pending;
    impl_->timers.clear();
    impl_->updates.clear();
    for (auto& [target, rec] : impl_->targets) pending.refs.push_back(target);
    impl_->targets.clear();
}

void Scheduler::schedule(Ref* target, SEL_Schedule selector, float interval, unsigned repeat, float delay,
                         bool paused) {
    if (!target || !selector) {
        ENG_WARN("Scheduler::schedule: null target or selector ignored");
        return;
    }
    impl_->addTimer(target, selector, nullptr, nullptr, interval, repeat, delay, paused);
}

void Scheduler::schedule(std::function<void(float)> callback, Ref* target, const std::string& key, float interval,
                         unsigned repeat, float delay, bool paused) {
    if (!target || !callback) {
        ENG_WARN("Scheduler::schedule: null target or callback ignored (key '%s')", key.c_str());
        return;
    }
    impl_->addTimer(target, nullptr, &key, std::move(callback), interval, repeat, delay, paused);
}

void Scheduler::unschedule(Ref* target, SEL_Schedule selector) {
    if (!target || !selector) return;
    Impl::PendingReleases pending;
    if (Timer* t = impl_->findTimer(target, selector, nullptr)) impl_->removeTimer(t, pending);
}

void Scheduler::unschedule(Ref* target, const std::string& key) {
    if (!target) return;
    Impl::PendingReleases pending;
    if (Timer* t = impl_->findTimer(target, nullptr, &key)) impl_->removeTimer(t, pending);
}

bool Scheduler::isScheduled(Ref* target, SEL_Schedule selector) const {
    return target && selector && impl_->findTimer(target, selector, nullptr) != nullptr;
}

bool Scheduler::isScheduled(Ref* target, const std::string& key) const {
    return target && impl_->findTimer(target, nullptr, &key) != nullptr;
}

void Scheduler::scheduleUpdate(Ref* target, std::function<void(float)> update, int priority, bool paused) {
    if (!target || !update) {
        ENG_WARN("Scheduler::scheduleUpdate: null target or callback ignored");
        return;
    }
    for (const auto& u : impl_->updates)
        if (u->target == target && !u->dead) return;
    auto entry = std::make_shared<UpdateEntry>();
    entry->target = target;
    entry->callback = std::move(update);
    entry->priority = priority;
    entry->order = impl_->nextOrder++;
    entry->stamp = impl_->stamp;
    // After every entry of the same or lower priority: equal priorities run
    // in the order they were scheduled.
    auto pos = std::upper_bound(impl_->updates.begin(), impl_->updates.end(), priority,
                                [](int p, const std::shared_ptr<UpdateEntry>& e) { return p < e->priority; });
    impl_->updates.insert(pos, std::move(entry));
    impl_->addEntry(target, paused);
}

void Scheduler::unscheduleUpdate(Ref* target) {
    if (!target) return;
    Impl::PendingReleases pending;
    for (const auto& u : impl_->updates) {
        if (u->target == target && !u->dead) {
            impl_->removeUpdate(u.get(), pending);
            break;
        }
    }
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    if (!target || impl_->targets.find(target) == impl_->targets.end()) return;
    Impl::PendingReleases pending;
    std::vector<std::shared_ptr<Timer>> timers;
    std::vector<std::shared_ptr<UpdateEntry>> updates;
    for (const auto& t : impl_->timers)
        if (t->target == target) timers.push_back(t);
    for (const auto& u : impl_->updates)
        if (u->target == target) updates.push_back(u);
    for (auto& t : timers) impl_->removeTimer(t.get(), pending);
    for (auto& u : updates) impl_->removeUpdate(u.get(), pending);
}

void Scheduler::unscheduleAll() {
    Impl::PendingReleases pending;
    for (auto& t : impl_->timers) t->dead = true;
    for (auto& u : impl_->updates) u->dead = true;
    impl_->timers.clear();
    impl_->updates.clear();
    for (auto& [target, rec] : impl_->targets) pending.refs.push_back(target);
    impl_->targets.clear();
}

void Scheduler::pauseTarget(Ref* target) {
    auto it = impl_->targets.find(target);
    if (it != impl_->targets.end()) it->second.paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    auto it = impl_->targets.find(target);
    if (it != impl_->targets.end()) it->second.paused = false;
}

bool Scheduler::isTargetPaused(Ref* target) const { return impl_->isPaused(target); }

void Scheduler::setFrameStamp(uint64_t frame) {
    impl_->stamp = frame;
    impl_->stampedByDirector = true;
}

void Scheduler::update(float dt) {
    Impl& s = *impl_;
    // A scheduler driven without frame stamps treats each tick as a frame.
    if (!s.stampedByDirector) ++s.stamp;
    const uint64_t now = s.stamp;

    // Per-frame updates. The copy keeps each entry (and its callback) alive
    // even if the callback unschedules it; entries added during the tick
    // carry this frame's stamp and wait for the next frame.
    {
        std::vector<std::shared_ptr<UpdateEntry>> snapshot = s.updates;
        for (const auto& u : snapshot) {
            if (u->dead || u->stamp >= now || s.isPaused(u->target)) continue;
            RefPtr<Ref> hold(u->target);
            u->callback(dt);
        }
    }

    // Interval and one-shot timers: at most one firing per frame, no
    // catch-up after a long frame.
    std::vector<std::shared_ptr<Timer>> snapshot = s.timers;
    for (const auto& t : snapshot) {
        if (t->dead || t->stamp >= now || s.isPaused(t->target)) continue;
        t->elapsed += dt;
        t->sinceLastFiring += dt;
        const double deadline = t->inDelay ? t->delay : t->interval;
        if (t->elapsed < deadline - kDeadlineSlack) continue;

        t->elapsed -= deadline;
        t->inDelay = false;
        if (t->elapsed >= t->interval) t->elapsed = 0;
        const float sinceLast = static_cast<float>(t->sinceLastFiring);
        t->sinceLastFiring = 0;
        ++t->fired;

        RefPtr<Ref> hold(t->target);
        // The last firing removes the timer before the call, so a callback
        // that schedules the same selector again gets a fresh timer.
        if (t->repeat != kRepeatForever && t->fired > t->repeat) {
            Impl::PendingReleases pending;
            s.removeTimer(t.get(), pending);
        }
        if (t->callback)
            t->callback(sinceLast);
        else
            (t->target->*(t->selector))(sinceLast);
    }
}

}  // namespace eng
