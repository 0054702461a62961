/*
 * Records where a touch started, was and is, in view and GL coordinates, and provides a set of
 * touches that retains its members. The set has no duplicates and is ordered by ascending id.
 */
#include "eng/Touch.h"

#include <algorithm>

namespace eng {

void Touch::begin(int id, Vec2 view, Vec2 gl) {
    id_ = id;
    // With all three positions equal, a new touch shows no movement until moveTo runs.
    location_ = previous_ = start_ = gl;
    locationInView_ = previousInView_ = startInView_ = view;
}

void Touch::moveTo(Vec2 view, Vec2 gl) {
    previous_ = location_;
    previousInView_ = locationInView_;
    location_ = gl;
    locationInView_ = view;
}

// --- TouchSet -----------------------------------------------------------------

TouchSet::TouchSet(const TouchSet& other) : touches_(other.touches_) {
    for (Touch* t : touches_) t->retain();
}

TouchSet& TouchSet::operator=(const TouchSet& other) {
    if (this == &other) return *this;
    // Retained before the old ones are released, so a touch in both sets can't be destroyed in
    // between.
    for (Touch* t : other.touches_) t->retain();
    std::vector<Touch*> old;
    old.swap(touches_);
    touches_ = other.touches_;
    for (Touch* t : old) t->release();
    return *this;
}

TouchSet::~TouchSet() {
    for (Touch* t : touches_) t->release();
}

void TouchSet::add(Touch* t) {
    if (!t || contains(t)) return;
    // Inserting after the last smaller or equal id keeps the order without sorting.
    auto pos = std::upper_bound(touches_.begin(), touches_.end(), t,
                                [](const Touch* a, const Touch* b) { return a->getID() < b->getID(); });
    t->retain();
    touches_.insert(pos, t);
}

void TouchSet::remove(Touch* t) {
    auto it = std::find(touches_.begin(), touches_.end(), t);
    if (it == touches_.end()) return;
    touches_.erase(it);
    // Last, since it may destroy the touch.
    t->release();
}

bool TouchSet::contains(const Touch* t) const {
    return std::find(touches_.begin(), touches_.end(), t) != touches_.end();
}

}  // namespace eng
