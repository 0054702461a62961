/*
 * Keeps one accelerometer listener at a time and passes samples on to it. A listener that is also
 * a Ref is retained while it is set, and the destructor and removeDelegate both go through
 * setDelegate so that the reference is given back in one place.
 */
#include "eng/Log.h"
#include "eng/Touch.h"

namespace eng {

Accelerometer::~Accelerometer() { setDelegate(nullptr); }

void Accelerometer::setDelegate(AccelerometerDelegate* delegate) {
    if (delegate == delegate_) return;
    Ref* ref = delegate ? dynamic_cast<Ref*>(delegate) : nullptr;
    if (delegate && !ref)
        ENG_WARN("Accelerometer: delegate %p is not a Ref; it is not kept alive", static_cast<void*>(delegate));
    if (ref) ref->retain();
    Ref* old = delegateRef_;
    delegate_ = delegate;
    delegateRef_ = ref;
    if (old) old->release();  // last: the old listener's destructor may call back in
}

void Accelerometer::removeDelegate(AccelerometerDelegate* delegate) {
    // A listener that was already replaced must not clear its successor.
    if (delegate && delegate == delegate_) setDelegate(nullptr);
}

void Accelerometer::setInterval(double seconds) {
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(seconds > 0)) {
        ENG_WARN("Accelerometer::setInterval: %g is not a positive interval; keeping %g", seconds, interval_);
        return;
    }
    interval_ = seconds;
}

void Accelerometer::dispatch(const Acceleration& sample) {
    if (!delegate_) return;
    AccelerometerDelegate* d = delegate_;
    // didAccelerate may remove or replace the listener, which drops our reference in the middle of
    // the call.
    RefPtr<Ref> hold(delegateRef_);
    d->didAccelerate(sample);
}

}  // namespace eng
