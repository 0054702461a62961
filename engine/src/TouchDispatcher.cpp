/*
 * Delivers touches to registered delegates. Targeted handlers are asked about each new touch and
 * follow those they claim, while standard handlers get sets of the touches that nobody swallowed.
 * The began phase records who follows a touch, and later phases go only to those recorded. A scope
 * object counts running dispatches; registrations, removals and priority changes made meanwhile
 * are held back and applied when the outermost one ends. Handlers may therefore change
 * registrations, or start another dispatch, from inside a callback.
 */
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "eng/Log.h"
#include "eng/Touch.h"

namespace eng {

namespace {

// One registration. Entries are shared so that the lists a dispatch walks and
// the per-touch claim lists stay valid while handlers change registrations.
struct Handler {
    // A plain pointer: only ref keeps the delegate alive, so a delegate that is not a Ref must be
    // removed before it is destroyed.
    TouchDelegate* delegate = nullptr;
    Ref* ref = nullptr;  // retained while registered; nullptr when the delegate is not a Ref
    bool targeted = false;
    bool swallows = false;
    int priority = 0;
    uint64_t seq = 0;  // registration stamp; the latest is asked first among equals
    bool removed = false;
    bool pending = false;  // made during a dispatch; joins the list afterwards
    bool reorderPending = false;
    int pendingPriority = 0;
    uint64_t pendingSeq = 0;
};
using HandlerPtr = std::shared_ptr<Handler>;

// Targeted before standard, ascending priority, latest registration first.
bool comesBefore(const HandlerPtr& a, const HandlerPtr& b) {
    // The dispatch loops rely on this, as they stop looking for targeted handlers at the first
    // standard one. Targeted handlers with priorities 5 and -1 and a standard one with -10 are
    // ordered -1, 5, -10.
    if (a->targeted != b->targeted) return a->targeted;
    if (a->priority != b->priority) return a->priority < b->priority;
    return a->seq > b->seq;
}

// Compares entries, not delegates: a delegate removed and registered again has a new entry and
// doesn't follow touches its old one claimed.
bool holds(const std::vector<HandlerPtr>& list, const Handler* h) {
    for (const HandlerPtr& p : list)
        if (p.get() == h) return true;
    return false;
}

// A touch in progress and who is following it.
struct ActiveTouch {
    int pointer = 0;
    RefPtr<Touch> touch;
    std::vector<HandlerPtr> claimers;   // targeted handlers that claimed it at began
    std::vector<HandlerPtr> receivers;  // standard handlers that got it at began
    bool swallowed = false;             // a swallowing handler claimed it
    bool finished = false;              // ended or cancelled
};
using ActivePtr = std::shared_ptr<ActiveTouch>;

// Keeps a delegate alive for the length of one call into it.
struct CallHold {
    Ref* ref;
    // Takes its own hold because a handler may remove itself in the call, which gives up the
    // registration's hold. A null ref makes this do nothing.
    explicit CallHold(Ref* r) : ref(r) {
        if (ref) ref->retain();
    }
    ~CallHold() {
        if (ref) ref->release();
    }
    CallHold(const CallHold&) = delete;
    CallHold& operator=(const CallHold&) = delete;
};

}  // namespace

struct TouchDispatcher::Impl {
    std::vector<HandlerPtr> handlers;  // sorted, see comesBefore
    std::vector<HandlerPtr> pending;   // registrations made during a dispatch
    std::vector<ActivePtr> active;     // in touch-down order (ascending id)
    uint64_t nextSeq = 0;
    int nextTouchId = 0;
    int depth = 0;  // > 0 while a dispatch runs (dispatches can nest)
    bool dirty = false;
    bool dispatchEvents = true;

    // Skips removed entries, so a delegate removed during a dispatch can register again at once.
    // Pending entries count too, which stops a double registration within one dispatch.
    HandlerPtr find(const TouchDelegate* d) const {
        for (const HandlerPtr& h : handlers)
            if (!h->removed && h->delegate == d) return h;
        for (const HandlerPtr& h : pending)
            if (!h->removed && h->delegate == d) return h;
        return nullptr;
    }

    ActivePtr findActive(int pointer) const {
        for (const ActivePtr& a : active)
            if (a->pointer == pointer) return a;
        return nullptr;
    }

    void sort() { std::stable_sort(handlers.begin(), handlers.end(), comesBefore); }

    void add(TouchDelegate* d, bool targeted, int priority, bool swallows) {
        if (!d) {
            ENG_WARN("TouchDispatcher: cannot register a null delegate");
            return;
        }
        if (find(d)) return;  // a second registration is a no-op
        auto h = std::make_shared<Handler>();
        h->delegate = d;
        // Finds the Ref part of the object through its real type, or null when it has none.
        h->ref = dynamic_cast<Ref*>(d);
        if (h->ref)
            h->ref->retain();
        else
            ENG_WARN("TouchDispatcher: delegate %p is not a Ref; it is not kept alive", static_cast<void*>(d));
        h->targeted = targeted;
        h->priority = priority;
        h->swallows = swallows;
        h->seq = ++nextSeq;
        // The new handler waits in pending, so it takes no part in the running dispatch, not even
        // in nested ones.
        if (depth > 0) {
            h->pending = true;
            pending.push_back(std::move(h));
        } else {
            handlers.push_back(std::move(h));
            sort();
        }
    }

    // Drops the entries of removed handlers from every list.
    void purge() {
        auto gone = [](const HandlerPtr& h) { return h->removed; };
        handlers.erase(std::remove_if(handlers.begin(), handlers.end(), gone), handlers.end());
        pending.erase(std::remove_if(pending.begin(), pending.end(), gone), pending.end());
        // The follower lists are cleaned as well, since they share the entries and would otherwise
        // keep them for as long as a touch lasts.
        for (const ActivePtr& a : active) {
            a->claimers.erase(std::remove_if(a->claimers.begin(), a->claimers.end(), gone), a->claimers.end());
            a->receivers.erase(std::remove_if(a->receivers.begin(), a->receivers.end(), gone), a->receivers.end());
        }
    }

    void remove(const HandlerPtr& h) {
        // Set before anything else, so find and the running loops pass over the entry even while
        // it is still in the lists.
        h->removed = true;
        Ref* ref = h->ref;
        // Taken out of the entry, so the registration's hold is given back once.
        h->ref = nullptr;
        if (depth > 0)
            dirty = true;  // the lists change after the dispatch; the flag hides it at once
        else
            purge();
        // Last: releasing may destroy the delegate, whose destructor may call
        // back into the dispatcher.
        if (ref) ref->release();
    }

    // Applies what changed during the dispatch that just finished.
    void flush() {
        bool resort = false;
        for (const HandlerPtr& h : handlers) {
            if (h->reorderPending && !h->removed) {
                // The new priority was held back until now, so the order stayed the same
                // throughout the dispatch.
                h->priority = h->pendingPriority;
                h->seq = h->pendingSeq;
                resort = true;
            }
            h->reorderPending = false;
        }
        // Done before pending handlers join, so one registered and removed in the same dispatch
        // doesn't reach the main list.
        if (dirty) {
            purge();
            dirty = false;
        }
        if (!pending.empty()) {
            for (HandlerPtr& h : pending) {
                h->pending = false;
                handlers.push_back(std::move(h));
            }
            pending.clear();
            resort = true;
        }
        if (resort) sort();
    }

    struct DispatchScope {
        Impl& impl;
        explicit DispatchScope(Impl& i) : impl(i) { ++impl.depth; }
        ~DispatchScope() {
            // If a callback calls cancelAllTouches, depth goes from 1 to 2 and back without a
            // flush; only the outer scope's end brings it to 0 and applies the changes.
            if (--impl.depth == 0) impl.flush();
        }
    };

    // Creates all the new touches first, then asks targeted handlers touch by touch, and last
    // gives standard handlers what is left as a set. The order matters because a swallowed touch
    // must be known before the sets are built.
    void began(const std::vector<TouchPoint>& points, float viewHeight) {
        std::vector<ActivePtr> started;
        for (const TouchPoint& p : points) {
            bool repeated = false;
            for (const ActivePtr& s : started) repeated = repeated || s->pointer == p.pointerId;
            // A pointer listed twice in one call starts one touch, from its first point.
            if (repeated) continue;
            if (ActivePtr stale = findActive(p.pointerId)) {
                ENG_WARN("TouchDispatcher: pointer %d went down again without going up; cancelling its touch",
                         p.pointerId);
                // The old touch is cancelled before the new one is added, so its followers get a
                // closing phase and findActive has one touch per pointer.
                later(TouchPhase::Cancelled, {stale});
            }
            auto a = std::make_shared<ActiveTouch>();
            a->pointer = p.pointerId;
            Touch* t = new Touch();
            // The view position has y flipped: with a viewHeight of 320, a y of 100 becomes 220.
            // The location is kept unchanged as the GL position.
            t->begin(nextTouchId++, Vec2(p.location.x, viewHeight - p.location.y), p.location);
            a->touch = t;
            t->release();  // the RefPtr keeps it
            active.push_back(a);
            started.push_back(std::move(a));
        }
        if (started.empty()) return;

        const std::vector<HandlerPtr> order = handlers;
        for (const ActivePtr& a : started) {
            for (const HandlerPtr& h : order) {
                // A nested dispatch can end or cancel the touch while handlers are still being
                // asked; the rest are then skipped.
                if (!h->targeted || a->finished) break;
                if (h->removed) continue;
                bool claimed;
                {
                    CallHold hold(h->ref);
                    claimed = h->delegate->onTouchBegan(a->touch.get());
                }
                if (!claimed) continue;
                // The answer counts even if the handler removed itself in
                // the call; it just gets no later phase.
                if (!h->removed) a->claimers.push_back(h);
                // A claim alone doesn't stop the search. If A claims without swallowing and B
                // after it claims and swallows, both follow the touch, but later targeted handlers
                // and all standard ones don't see it.
                if (h->swallows) {
                    a->swallowed = true;
                    break;
                }
            }
        }

        for (const HandlerPtr& h : order) {
            if (h->targeted || h->removed) continue;
            // Built afresh for each handler, because the previous one may have finished a touch
            // through a nested dispatch.
            TouchSet set;
            for (const ActivePtr& a : started)
                if (!a->swallowed && !a->finished) set.add(a->touch.get());
            // Swallowed and finished flags are not taken back, so an empty set stays empty for the
            // remaining handlers.
            if (set.empty()) break;
            {
                CallHold hold(h->ref);
                h->delegate->onTouchesBegan(set);
            }
            // A handler removed during its own call is not recorded, so it gets no later phase.
            if (h->removed) continue;
            for (const ActivePtr& a : started)
                if (set.contains(a->touch.get())) a->receivers.push_back(h);
        }
    }

    // Sends a move, end or cancel to the handlers recorded at began, targeted ones first.
    // Positions must already be updated, since handlers read them from the touch.
    void later(TouchPhase phase, const std::vector<ActivePtr>& touches) {
        const std::vector<HandlerPtr> order = handlers;
        std::vector<const ActiveTouch*> hidden;  // a swallowing claimer had this phase
        for (const ActivePtr& a : touches) {
            for (const HandlerPtr& h : order) {
                if (!h->targeted) break;
                if (a->finished) break;  // cancelled by a nested dispatch
                // Walks the sorted handlers and checks for a claim, instead of walking the claim
                // list, so a priority changed since began decides the order now.
                if (h->removed || !holds(a->claimers, h.get())) continue;
                {
                    CallHold hold(h->ref);
                    Touch* t = a->touch.get();
                    switch (phase) {
                        case TouchPhase::Moved: h->delegate->onTouchMoved(t); break;
                        case TouchPhase::Ended: h->delegate->onTouchEnded(t); break;
                        case TouchPhase::Cancelled: h->delegate->onTouchCancelled(t); break;
                        case TouchPhase::Began: break;
                    }
                }
                if (h->swallows) hidden.push_back(a.get());
            }
        }

        for (const HandlerPtr& h : order) {
            if (h->targeted || h->removed) continue;
            TouchSet set;
            for (const ActivePtr& a : touches) {
                // Each standard handler gets only touches it saw begin, so one that registered
                // halfway through a touch hears nothing of it.
                if (a->finished || !holds(a->receivers, h.get())) continue;
                if (std::find(hidden.begin(), hidden.end(), a.get()) != hidden.end()) continue;
                set.add(a->touch.get());
            }
            // Moves on where began stops, because the next handler may follow other touches.
            if (set.empty()) continue;
            CallHold hold(h->ref);
            switch (phase) {
                case TouchPhase::Moved: h->delegate->onTouchesMoved(set); break;
                case TouchPhase::Ended: h->delegate->onTouchesEnded(set); break;
                case TouchPhase::Cancelled: h->delegate->onTouchesCancelled(set); break;
                case TouchPhase::Began: break;
            }
        }

        // Comes after the callbacks, so findTouch and activeTouchCount still include a touch while
        // its end is being delivered.
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) finish(touches);
    }

    // The list must not be active itself, which is erased from in the loop. The flag tells outer
    // dispatches, which may hold the same touch in their own lists, to leave it out. Finishing a
    // touch twice changes nothing.
    void finish(const std::vector<ActivePtr>& touches) {
        for (const ActivePtr& a : touches) {
            a->finished = true;
            active.erase(std::remove(active.begin(), active.end(), a), active.end());
        }
    }
};

TouchDispatcher::TouchDispatcher() : impl_(std::make_unique<Impl>()) {}

// Releases the delegates while impl_ still exists, so a delegate whose destructor calls
// removeDelegate finds it intact.
TouchDispatcher::~TouchDispatcher() { removeAllDelegates(); }

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches) {
    impl_->add(delegate, true, priority, swallowsTouches);
}

void TouchDispatcher::addStandardDelegate(TouchDelegate* delegate, int priority) {
    impl_->add(delegate, false, priority, false);
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
    if (!delegate) return;
    if (HandlerPtr h = impl_->find(delegate)) impl_->remove(h);
}

void TouchDispatcher::removeAllDelegates() {
    // Works on a copy, because remove can erase from the lists. The removed flag is tested again
    // in the loop since releasing one delegate may remove another.
    std::vector<HandlerPtr> all = impl_->handlers;
    all.insert(all.end(), impl_->pending.begin(), impl_->pending.end());
    for (const HandlerPtr& h : all)
        if (!h->removed) impl_->remove(h);
}

bool TouchDispatcher::isRegistered(const TouchDelegate* delegate) const {
    return delegate && impl_->find(delegate) != nullptr;
}

void TouchDispatcher::setPriority(TouchDelegate* delegate, int priority) {
    HandlerPtr h = delegate ? impl_->find(delegate) : nullptr;
    if (!h) {
        ENG_WARN("TouchDispatcher::setPriority: delegate %p is not registered", static_cast<void*>(delegate));
        return;
    }
    // A fresh stamp puts the delegate first among those of equal priority, as if it had just
    // registered.
    uint64_t seq = ++impl_->nextSeq;
    if (impl_->depth > 0 && !h->pending) {
        // Like a registration, the new place takes effect after the dispatch.
        h->reorderPending = true;
        h->pendingPriority = priority;
        h->pendingSeq = seq;
        return;
    }
    // A pending entry is not in the sorted list yet, so it can change at once and is sorted when
    // it joins.
    h->priority = priority;
    h->seq = seq;
    if (!h->pending) impl_->sort();
}

int TouchDispatcher::getPriority(const TouchDelegate* delegate) const {
    HandlerPtr h = delegate ? impl_->find(delegate) : nullptr;
    if (!h) return 0;
    // Reports the priority asked for, even while it waits for the dispatch to end.
    return h->reorderPending ? h->pendingPriority : h->priority;
}

void TouchDispatcher::setDispatchEvents(bool enabled) { impl_->dispatchEvents = enabled; }

bool TouchDispatcher::isDispatchEvents() const { return impl_->dispatchEvents; }

void TouchDispatcher::handleTouches(TouchPhase phase, const std::vector<TouchPoint>& points, float viewHeight) {
    if (points.empty()) return;
    Impl::DispatchScope scope(*impl_);
    if (phase == TouchPhase::Began) {
        // Switching events off blocks only new touches; those in progress still get their moves
        // and ends, so no handler is left waiting.
        if (impl_->dispatchEvents) impl_->began(points, viewHeight);
        return;
    }
    std::vector<ActivePtr> touches;
    for (const TouchPoint& p : points) {
        ActivePtr a = impl_->findActive(p.pointerId);
        // Skips pointers without a touch, such as one that went down while events were off, and
        // uses only the first point of a repeated pointer.
        if (!a || std::find(touches.begin(), touches.end(), a) != touches.end()) continue;
        // Also done for ends and cancels, and for all points before any handler is called, so
        // handlers see every touch of the batch at its final position.
        a->touch->moveTo(Vec2(p.location.x, viewHeight - p.location.y), p.location);
        touches.push_back(std::move(a));
    }
    if (!touches.empty()) impl_->later(phase, touches);
}

void TouchDispatcher::cancelAllTouches() {
    if (impl_->active.empty()) return;
    Impl::DispatchScope scope(*impl_);
    // A copy, since finishing the touches erases them from active.
    std::vector<ActivePtr> touches = impl_->active;
    impl_->later(TouchPhase::Cancelled, touches);
}

size_t TouchDispatcher::activeTouchCount() const { return impl_->active.size(); }

// The pointer is not retained for the caller, who must retain it to keep it beyond the touch's
// end.
Touch* TouchDispatcher::findTouch(int pointerId) const {
    ActivePtr a = impl_->findActive(pointerId);
    return a ? a->touch.get() : nullptr;
}

size_t TouchDispatcher::delegateCount() const {
    size_t n = 0;
    // Removed entries stay in the lists until the dispatch ends, so they are left out of the
    // count.
    for (const HandlerPtr& h : impl_->handlers) n += h->removed ? 0 : 1;
    for (const HandlerPtr& h : impl_->pending) n += h->removed ? 0 : 1;
    return n;
}

}  // namespace eng
