// Callback actions and Follow.
#include <algorithm>

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Node.h"

namespace eng {

// --- CallFunc -------------------------------------------------------------------

CallFunc* CallFunc::create(Ref* target, SEL_CallFunc selector) {
    // Without either of them execute would have nothing to call. The null result can still go into
    // a Sequence or Spawn, which leaves it out.
    if (!target || !selector) {
        ENG_WARN("CallFunc::create: null target or selector");
        return nullptr;
    }
    return createAutoreleased<CallFunc>(target, selector);
}

CallFunc* CallFunc::create(std::function<void()> function) {
    if (!function) {
        ENG_WARN("CallFunc::create: empty function");
        return nullptr;
    }
    return createAutoreleased<CallFunc>(std::move(function));
}

bool CallFunc::init(Ref* target, SEL_CallFunc selector) {
    callbackTarget_ = target;
    selector_ = selector;
    return true;
}

bool CallFunc::init(std::function<void()> function) {
    function_ = std::move(function);
    return true;
}

// Runs the callback when the action is reached. An action that was stopped has no target_ and
// calls nothing.
void CallFunc::update(float t) {
    if (!target_) return;
    // The callback may remove the node (or an ancestor), drop the last
    // outside reference to its own target, or stop the action running it:
    // everything it touches stays alive until it returns.
    RefPtr<CallFunc> self(this);
    RefPtr<Ref> callbackTarget(callbackTarget_.get());
    RefPtr<Node> node(target_);
    execute();
}

// The function form is tried before the selector form; each create overload fills in one of the
// two. update calls this while it holds references to the action, the node and the callback
// target.
void CallFunc::execute() {
    if (function_) {
        auto function = function_;  // the callback may replace or drop this action
        function();
    } else if (callbackTarget_ && selector_) {
        (callbackTarget_.get()->*selector_)();
    }
}

// A copied std::function has its own copy of the captured values, so a lambda that changes
// captured state does not share it with the clone. In the selector form both actions call the same
// object.
CallFunc* CallFunc::clone() const {
    if (function_) return CallFunc::create(function_);
    return CallFunc::create(callbackTarget_.get(), selector_);
}

// --- CallFuncN -------------------------------------------------------------------

CallFuncN* CallFuncN::create(Ref* target, SEL_CallFuncN selector) {
    if (!target || !selector) {
        ENG_WARN("CallFuncN::create: null target or selector");
        return nullptr;
    }
    return createAutoreleased<CallFuncN>(target, selector);
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    if (!function) {
        ENG_WARN("CallFuncN::create: empty function");
        return nullptr;
    }
    return createAutoreleased<CallFuncN>(std::move(function));
}

bool CallFuncN::init(Ref* target, SEL_CallFuncN selector) {
    callbackTarget_ = target;
    selectorN_ = selector;
    return true;
}

bool CallFuncN::init(std::function<void(Node*)> function) {
    functionN_ = std::move(function);
    return true;
}

// Same choice as in CallFunc::execute, with the node the action runs on passed along. The callable
// is copied first, as the callback may drop the action that owns it.
void CallFuncN::execute() {
    Node* node = target_;
    if (functionN_) {
        auto function = functionN_;
        function(node);
    } else if (callbackTarget_ && selectorN_) {
        (callbackTarget_.get()->*selectorN_)(node);
    }
}

// Has to be built from the node-taking members, or the clone would have no callback.
CallFuncN* CallFuncN::clone() const {
    if (functionN_) return CallFuncN::create(functionN_);
    return CallFuncN::create(callbackTarget_.get(), selectorN_);
}

// --- CallFuncND -------------------------------------------------------------------

CallFuncND* CallFuncND::create(Ref* target, SEL_CallFuncND selector, void* data) {
    if (!target || !selector) {
        ENG_WARN("CallFuncND::create: null target or selector");
        return nullptr;
    }
    return createAutoreleased<CallFuncND>(target, selector, data);
}

CallFuncND* CallFuncND::create(std::function<void(Node*, void*)> function, void* data) {
    if (!function) {
        ENG_WARN("CallFuncND::create: empty function");
        return nullptr;
    }
    return createAutoreleased<CallFuncND>(std::move(function), data);
}

// The data pointer is stored as it is and handed to the callback later, so what it points to must
// still exist when the action runs.
bool CallFuncND::init(Ref* target, SEL_CallFuncND selector, void* data) {
    callbackTarget_ = target;
    selectorND_ = selector;
    data_ = data;
    return true;
}

bool CallFuncND::init(std::function<void(Node*, void*)> function, void* data) {
    functionND_ = std::move(function);
    data_ = data;
    return true;
}

void CallFuncND::execute() {
    Node* node = target_;
    if (functionND_) {
        auto function = functionND_;
        function(node, data_);
    } else if (callbackTarget_ && selectorND_) {
        (callbackTarget_.get()->*selectorND_)(node, data_);
    }
}

// The clone gets the same data pointer, not a copy of what it points to. That data must outlast
// both actions for as long as either may run.
CallFuncND* CallFuncND::clone() const {
    if (functionND_) return CallFuncND::create(functionND_, data_);
    return CallFuncND::create(callbackTarget_.get(), selectorND_, data_);
}

// --- Follow -----------------------------------------------------------------------

Follow* Follow::create(Node* followed) {
    if (!followed) {
        ENG_WARN("Follow::create: null node to follow");
        return nullptr;
    }
    return createAutoreleased<Follow>(followed, Rect(), false);
}

Follow* Follow::create(Node* followed, const Rect& worldRect) {
    if (!followed) {
        ENG_WARN("Follow::create: null node to follow");
        return nullptr;
    }
    return createAutoreleased<Follow>(followed, worldRect, true);
}

Follow::~Follow() = default;

bool Follow::init(Node* followed, const Rect& worldRect, bool bounded) {
    if (!followed) return false;
    followed_ = followed;
    worldRect_ = worldRect;
    bounded_ = bounded;
    // The centre is taken from the window size at creation and is not read again on later steps.
    // It is the screen point where the followed node is held while no bound gets in the way.
    const Size win = Director::getInstance()->getWinSize();
    halfScreen_ = Vec2(win.width * 0.5f, win.height * 0.5f);
    // Limits for a target at scale 1, as no target is known yet. followPosition computes them
    // again once it sees a different scale.
    computeBounds(1, 1);
    return true;
}

// Computes the range for the target's own position, not for the followed node. At left_ the right
// edge of the world meets the right edge of the window, and at right_ the two left edges meet. A
// world from x = 0 to 1000 in a window 320 wide gives -680 to 0 at scale 1, and -1680 to 0 at
// scale 2.
void Follow::computeBounds(float scaleX, float scaleY) {
    if (!bounded_) return;
    const Size win = Director::getInstance()->getWinSize();
    left_ = -(worldRect_.getMaxX() * scaleX - win.width);
    right_ = -worldRect_.getMinX() * scaleX;
    bottom_ = -(worldRect_.getMaxY() * scaleY - win.height);
    top_ = -worldRect_.getMinY() * scaleY;
    // A world smaller than the window: stay centred on that axis.
    if (left_ > right_) left_ = right_ = (left_ + right_) * 0.5f;
    // A world from 0 to 200 in a window 480 high gives a bottom of 280 and a top of 0; both become
    // 140, which leaves equal space above and below. It also keeps the limits in order, which
    // std::clamp requires.
    if (bottom_ > top_) bottom_ = top_ = (bottom_ + top_) * 0.5f;
}

Vec2 Follow::followPosition() const {
    // The followed node lives in the target's own units; on the screen they
    // count times the target's scale, and so does the world rectangle.
    const float sx = target_ ? target_->getScaleX() : 1.f;
    const float sy = target_ ? target_->getScaleY() : 1.f;
    // The limits depend on the scale, so they are computed again when it has changed since the
    // last call, for example while the target is being zoomed.
    if (sx != boundsScaleX_ || sy != boundsScaleY_) {
        const_cast<Follow*>(this)->computeBounds(sx, sy);
        boundsScaleX_ = sx;
        boundsScaleY_ = sy;
    }
    const Vec2 at = followed_->getPosition();
    // The target moves opposite to the followed node. With a half width of 160 and scale 1, a node
    // at x = 500 puts the target at -340. A node at x = 50 would put it at 110, which a right
    // limit of 0 cuts to 0, so nothing left of the world is shown.
    Vec2 p(halfScreen_.x - at.x * sx, halfScreen_.y - at.y * sy);
    if (bounded_) {
        p.x = std::clamp(p.x, left_, right_);
        p.y = std::clamp(p.y, bottom_, top_);
    }
    return p;
}

void Follow::applyFollowPosition() {
    if (target_) target_->setPosition(followPosition());
}

void Follow::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Placed at once by the plain rule, before any (overridden) step.
    applyFollowPosition();
}

// The elapsed time plays no part: the target takes the new position at once, with no smoothing.
void Follow::step(float dt) { applyFollowPosition(); }

Follow* Follow::clone() const {
    Follow* copy = bounded_ ? Follow::create(followed_.get(), worldRect_) : Follow::create(followed_.get());
    // create takes the centre from the current window, so one that was set by hand, or that dates
    // from another window size, has to be carried over.
    if (copy) copy->setHalfScreenSize(halfScreen_);
    return copy;
}

}  // namespace eng
