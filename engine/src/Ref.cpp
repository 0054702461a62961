#include "eng/Ref.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

namespace eng {

Ref::~Ref() = default;

void Ref::retain() { refs_.fetch_add(1, std::memory_order_relaxed); }

void Ref::release() {
    unsigned before = refs_.fetch_sub(1, std::memory_order_acq_rel);
    if (before == 0) {
        fprintf(stderr, "Ref::release on a dead object\n");
        std::abort();
    }
    if (before == 1) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(Ref* object) {
    // Only the frame loop may hand objects to the pool; a worker must retain
    // and release instead.
    assert(onOwnerThread() && "autorelease off the frame loop");
    if (object) objects_.push_back(object);
}

void AutoreleasePool::drain() {
    // Releasing can autorelease more objects (destructors rarely do); those
    // wait for the next drain.
    assert(onOwnerThread() && "autorelease pool drained off the frame loop");
    std::vector<Ref*> batch;
    batch.swap(objects_);
    draining_ = true;
    for (Ref* object : batch) object->release();
    draining_ = false;
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace eng
