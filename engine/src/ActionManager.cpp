#include "eng/ActionManager.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "eng/Action.h"
#include "eng/Log.h"
#include "eng/Node.h"

namespace eng {

namespace {

struct Entry {
    Action* action = nullptr;  // retained
    uint64_t stamp = 0;        // frame stamp when added; first stepped in the next frame
    bool removed = false;
};

// The running actions of one node. The record holds the manager's reference
// to the node and exists while the node has actions.
struct TargetRecord {
    Node* target = nullptr;  // retained
    bool paused = false;
    bool removed = false;
    bool dirty = false;  // has removed entries waiting for the end of the tick
    std::vector<Entry> entries;
};

}  // namespace

struct ActionManager::Impl {
    std::vector<std::unique_ptr<TargetRecord>> records;  // in order of first action
    std::unordered_map<const Node*, TargetRecord*> byTarget;  // live records only
    uint64_t stamp = 0;
    bool stampedByDirector = false;  // otherwise every update() counts as a new frame
    // While a tick runs, removals only mark entries and records; they are
    // erased (and their references released) when the tick ends, so the tick
    // can go on by index whatever the callbacks do.
    bool ticking = false;
    bool recordsDirty = false;

    // References dropped by an operation are released once the containers
    // are consistent again: a release can destroy a node or an action whose
    // destructor calls back in here.
    struct PendingReleases {
        std::vector<Ref*> refs;
        ~PendingReleases() {
            for (Ref* r : refs) r->release();
        }
    };

    TargetRecord* find(const Node* target) const {
        auto it = byTarget.find(target);
        return it == byTarget.end() ? nullptr : it->second;
    }

    // Stops and removes one entry. The action is stopped after it is marked,
    // so a stop() that reaches back in (a Blink restoring visibility, a
    // container stopping its children) sees a consistent manager.
    void removeEntry(TargetRecord& rec, size_t index, PendingReleases& pending) {
        Entry& e = rec.entries[index];
        if (e.removed) return;
        e.removed = true;
        Action* action = e.action;
        if (ticking) {
            rec.dirty = true;
        } else {
            rec.entries.erase(rec.entries.begin() + static_cast<std::ptrdiff_t>(index));
            pending.refs.push_back(action);
        }
        action->retain();
        pending.refs.push_back(action);
        action->stop();
        dropRecordIfEmpty(rec, pending);
    }

    void dropRecordIfEmpty(TargetRecord& rec, PendingReleases& pending) {
        if (rec.removed) return;
        for (const Entry& e : rec.entries)
            if (!e.removed) return;
        rec.removed = true;
        byTarget.erase(rec.target);
        if (ticking) {
            recordsDirty = true;
            return;
        }
        Node* target = rec.target;
        auto it = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.get() == &rec; });
        if (it != records.end()) records.erase(it);
        pending.refs.push_back(target);
    }

    // Erases what the tick marked as removed.
    void compact(PendingReleases& pending) {
        for (auto& rec : records) {
            if (!rec->dirty && !rec->removed) continue;
            rec->dirty = false;
            auto& entries = rec->entries;
            for (const Entry& e : entries)
                if (e.removed) pending.refs.push_back(e.action);
            entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return e.removed; }),
                          entries.end());
        }
        if (recordsDirty) {
            recordsDirty = false;
            for (auto& rec : records) {
                if (!rec->removed) continue;
                for (const Entry& e : rec->entries) pending.refs.push_back(e.action);
                rec->entries.clear();
                pending.refs.push_back(rec->target);
            }
            records.erase(std::remove_if(records.begin(), records.end(), [](const auto& r) { return r->removed; }),
                          records.end());
        }
    }

    bool isRunning(const Action* action) const {
        const TargetRecord* rec = find(action->getOriginalTarget());
        if (!rec) return false;
        for (const Entry& e : rec->entries)
            if (!e.removed && e.action == action) return true;
        return false;
    }
};

ActionManager::ActionManager() : impl_(std::make_unique<Impl>()) {}

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        ENG_WARN("ActionManager::addAction: null action or target ignored");
        return;
    }
    Impl& m = *impl_;
    if (action->getTarget() && m.isRunning(action)) {
        ENG_ERROR("ActionManager::addAction: the action is already running; run a clone instead");
        return;
    }
    TargetRecord* rec = m.find(target);
    if (!rec) {
        // A new record takes the caller's paused state; an existing one keeps
        // the node's (a paused node stays paused).
        auto created = std::make_unique<TargetRecord>();
        created->target = target;
        created->paused = paused;
        target->retain();
        rec = created.get();
        m.records.push_back(std::move(created));
        m.byTarget[target] = rec;
    }
    action->retain();
    rec->entries.push_back(Entry{action, m.stamp, false});
    // Start values are captured now; nothing moves before the next tick.
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Impl& m = *impl_;
    Impl::PendingReleases pending;
    auto removeFrom = [&](TargetRecord* rec) {
        for (size_t i = 0; i < rec->entries.size(); ++i) {
            if (!rec->entries[i].removed && rec->entries[i].action == action) {
                m.removeEntry(*rec, i, pending);
                return true;
            }
        }
        return false;
    };
    if (TargetRecord* rec = m.find(action->getOriginalTarget()); rec && removeFrom(rec)) return;
    // An action whose original target changed (started again elsewhere by
    // hand): look everywhere.
    for (size_t r = 0; r < m.records.size(); ++r) {
        TargetRecord* rec = m.records[r].get();
        if (!rec->removed && removeFrom(rec)) return;
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (!target) return;
    if (tag == kActionTagInvalid) {
        ENG_WARN("ActionManager::removeActionByTag: invalid tag");
        return;
    }
    Impl& m = *impl_;
    TargetRecord* rec = m.find(target);
    if (!rec) return;
    Impl::PendingReleases pending;
    for (size_t i = 0; i < rec->entries.size(); ++i) {
        if (!rec->entries[i].removed && rec->entries[i].action->getTag() == tag) {
            m.removeEntry(*rec, i, pending);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target) return;
    Impl& m = *impl_;
    TargetRecord* rec = m.find(target);
    if (!rec) return;
    Impl::PendingReleases pending;
    // Keep the node alive while its actions stop, then let the record go.
    target->retain();
    pending.refs.push_back(target);
    // Stopping one action can stop or start others on the same node; go
    // round until nothing is left. New actions started by a stop() are
    // removed too: the caller asked for none.
    while (TargetRecord* live = m.find(target)) {
        size_t i = 0;
        while (i < live->entries.size() && live->entries[i].removed) ++i;
        if (i == live->entries.size()) break;
        size_t before = live->entries.size();
        m.removeEntry(*live, i, pending);
        if (!m.ticking && live == m.find(target) && live->entries.size() == before) break;  // defensive
    }
}

void ActionManager::removeAllActions() {
    Impl& m = *impl_;
    std::vector<Node*> targets;
    for (const auto& rec : m.records)
        if (!rec->removed) targets.push_back(rec->target);
    for (Node* t : targets) t->retain();
    for (Node* t : targets) removeAllActionsFromTarget(t);
    for (Node* t : targets) t->release();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (!target || tag == kActionTagInvalid) return nullptr;
    const TargetRecord* rec = impl_->find(target);
    if (!rec) return nullptr;
    for (const Entry& e : rec->entries)
        if (!e.removed && e.action->getTag() == tag) return e.action;
    return nullptr;
}

size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    const TargetRecord* rec = impl_->find(target);
    if (!rec) return 0;
    size_t n = 0;
    for (const Entry& e : rec->entries)
        if (!e.removed) ++n;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (TargetRecord* rec = impl_->find(target)) rec->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (TargetRecord* rec = impl_->find(target)) rec->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    const TargetRecord* rec = impl_->find(target);
    return rec && rec->paused;
}

void ActionManager::setFrameStamp(uint64_t frame) {
    impl_->stamp = frame;
    impl_->stampedByDirector = true;
}

void ActionManager::update(float dt) {
    Impl& m = *impl_;
    if (m.ticking) return;  // never re-entered from a callback
    m.ticking = true;
    // A manager driven without frame stamps treats each tick as a frame.
    if (!m.stampedByDirector) ++m.stamp;
    const uint64_t now = m.stamp;
    // Records and entries added during the tick are appended (so indices
    // stay valid) and carry this frame's stamp: they wait for the next frame.
    for (size_t r = 0; r < m.records.size(); ++r) {
        TargetRecord* rec = m.records[r].get();
        if (rec->removed || rec->paused) continue;
        RefPtr<Node> holdTarget(rec->target);
        for (size_t i = 0; i < rec->entries.size(); ++i) {
            // Pausing from a callback (the node left the stage) takes effect
            // at once for the node's remaining actions.
            if (rec->removed || rec->paused) break;
            Entry& e = rec->entries[i];
            if (e.removed || e.stamp >= now) continue;
            RefPtr<Action> action(e.action);
            action->step(dt);
            // The step may have run callbacks that removed this action (or
            // all of them) and appended others: look the entry up again.
            Entry& after = rec->entries[i];
            if (!after.removed && action->isDone()) {
                Impl::PendingReleases pending;
                m.removeEntry(*rec, i, pending);
            }
        }
    }
    m.ticking = false;
    Impl::PendingReleases pending;
    m.compact(pending);
}

}  // namespace eng
