/*
 * Keeps a stack of listeners for the back and menu keys and gives a key press to the most recently
 * added one. Delegates that are also Ref objects are retained while registered; others are stored
 * as bare pointers, so they must be removed before they die.
 */
#include <algorithm>

#include "eng/Log.h"
#include "eng/Touch.h"

namespace eng {

KeypadDispatcher::~KeypadDispatcher() { removeAllDelegates(); }

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) {
    if (!delegate) {
        ENG_WARN("KeypadDispatcher: cannot register a null delegate");
        return;
    }
    // A second registration changes nothing: the delegate keeps its old place and does not move to
    // the top.
    if (isRegistered(delegate)) return;
    Entry e;
    e.delegate = delegate;
    e.ref = dynamic_cast<Ref*>(delegate);
    if (e.ref)
        e.ref->retain();
    else
        ENG_WARN("KeypadDispatcher: delegate %p is not a Ref; it is not kept alive", static_cast<void*>(delegate));
    delegates_.push_back(e);
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    auto it = std::find_if(delegates_.begin(), delegates_.end(),
                           [delegate](const Entry& e) { return e.delegate == delegate; });
    if (it == delegates_.end()) return;
    Ref* ref = it->ref;
    delegates_.erase(it);
    if (ref) ref->release();  // last: the delegate's destructor may call back in
}

void KeypadDispatcher::removeAllDelegates() {
    while (!delegates_.empty()) removeDelegate(delegates_.back().delegate);
}

bool KeypadDispatcher::isRegistered(const KeypadDelegate* delegate) const {
    return delegate && std::any_of(delegates_.begin(), delegates_.end(),
                                   [delegate](const Entry& e) { return e.delegate == delegate; });
}

void KeypadDispatcher::dispatch(bool back) {
    if (delegates_.empty()) return;
    // Only the latest handler hears the key, so a picker open over a scene
    // closes without the scene also reacting.
    Entry e = delegates_.back();
    // The handler may remove its own delegate, which erases the list entry and drops its
    // reference. The copied entry and this hold keep the call valid until it returns.
    RefPtr<Ref> hold(e.ref);
    if (back)
        e.delegate->keyBackClicked();
    else
        e.delegate->keyMenuClicked();
}

void KeypadDispatcher::dispatchBack() { dispatch(true); }
void KeypadDispatcher::dispatchMenu() { dispatch(false); }

}  // namespace eng
