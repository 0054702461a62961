/*
 * Keeps one ordered list of named observers and delivers each post to the matching ones
 * synchronously, in the order they were added. Both addObserver overloads build an entry holding
 * either a selector or a callback and hand it to add, which decides whether it joins the list.
 * Removal marks an entry before dropping it from the list, and post reads that mark, so callbacks
 * may add or remove observers while a post is running.
 */
#include "eng/NotificationCenter.h"

#include <algorithm>

#include "eng/Log.h"

namespace eng {

NotificationCenter& NotificationCenter::getInstance() {
    static NotificationCenter instance;
    return instance;
}

bool NotificationCenter::add(std::shared_ptr<Observer> observer) {
    if (!observer->target) {
        ENG_WARN("notification observer for \"%s\" without a target ignored", observer->name.c_str());
        return false;
    }
    // The object filter and the handler play no part in this test. If a target listens to "x" for
    // object A and then asks for "x" for object B, the second request is dropped and it still
    // hears only A.
    if (hasObserver(observer->target, observer->name)) return false;
    observers_.push_back(std::move(observer));
    return true;
}

void NotificationCenter::addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* object) {
    if (!selector) {
        ENG_WARN("notification observer for \"%s\" without a selector ignored", name.c_str());
        return;
    }
    auto observer = std::make_shared<Observer>();
    observer->target = target;
    observer->name = name;
    observer->object = object;
    observer->selector = selector;
    add(std::move(observer));
}

void NotificationCenter::addObserver(Ref* target, const std::string& name, Callback callback, Ref* object) {
    if (!callback) {
        ENG_WARN("notification observer for \"%s\" without a callback ignored", name.c_str());
        return;
    }
    auto observer = std::make_shared<Observer>();
    observer->target = target;
    observer->name = name;
    observer->object = object;
    observer->callback = std::move(callback);
    add(std::move(observer));
}

bool NotificationCenter::hasObserver(Ref* target, const std::string& name) const {
    return std::any_of(observers_.begin(), observers_.end(),
                       [&](const auto& o) { return o->target == target && o->name == name; });
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    for (auto it = observers_.begin(); it != observers_.end(); ++it) {
        if ((*it)->target == target && (*it)->name == name) {
            // A post in progress may still hold the entry in its snapshot;
            // the flag tells it to skip.
            (*it)->removed = true;
            // The erase invalidates the iterator, so the loop must end here; add admits one entry
            // per target and name, so there is no second match to find.
            observers_.erase(it);
            return;
        }
    }
}

void NotificationCenter::removeAllObservers(Ref* target) {
    // A partition keeps the removed entries intact at the tail, where they can still be flagged
    // before the erase; being stable, it also preserves the calling order of the others.
    auto gone = std::stable_partition(observers_.begin(), observers_.end(),
                                      [&](const auto& o) { return o->target != target; });
    for (auto it = gone; it != observers_.end(); ++it) (*it)->removed = true;
    observers_.erase(gone, observers_.end());
}

void NotificationCenter::post(const std::string& name, Ref* object) {
    // The snapshot fixes who hears this post: later additions are not in it,
    // removals are seen through the flag.
    std::vector<std::shared_ptr<Observer>> snapshot;
    // An entry without an object hears every post of its name; a post with a null object reaches
    // only such entries.
    for (const auto& o : observers_)
        if (o->name == name && (!o->object || o->object == object)) snapshot.push_back(o);
    if (snapshot.empty()) return;

    // Held across the whole loop, since one callback may drop the last other reference while later
    // ones still receive the object.
    RefPtr<Ref> keepObject(object);
    for (const auto& o : snapshot) {
        if (o->removed) continue;
        RefPtr<Ref> keepTarget(o->target);
        // The snapshot keeps the entry (and its function object) alive even
        // if the callback removes it.
        if (o->callback) {
            o->callback(object);
        } else {
            (o->target->*(o->selector))(object);
        }
    }
}

void NotificationCenter::resetForTests() {
    // Flagged before the clear so that a post in progress skips the entries left in its snapshot.
    for (auto& o : observers_) o->removed = true;
    observers_.clear();
}

}  // namespace eng
