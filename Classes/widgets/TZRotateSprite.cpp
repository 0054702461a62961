/*
 * Turns finger movement into knob rotation, and builds a one-shot switch on such a knob. The knob
 * first adds the change in finger angle to its rotation and then reports it, so the switch, acting
 * as the knob's delegate, can correct the rotation within the same step. Passing the limit only
 * marks the switch as on; the end of a touch starts the working phase, and a delayed action on the
 * knob ends it. Delegates may drop these nodes during a notice, so the handlers that send one hold
 * a reference to themselves until they return.
 */
#include "widgets/TZRotateSprite.h"

#include <cmath>
#include <new>

#include "widgets/TZFileSprite.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Ref.h"

namespace {
eng::TouchDispatcher* dispatcher() { return eng::Director::getInstance()->getTouchDispatcher(); }
constexpr double kPi = 3.14159265358979323846;
}  // namespace

// --- knob ----------------------------------------------------------------------

TZRotateSprite* TZRotateSprite::spriteWithFileName(const char* file) {
    return createFileSprite<TZRotateSprite>(file, "TZRotateSprite");
}

bool TZRotateSprite::initSprite() {
    lastPoint = eng::Vec2(0, 0);
    touchEnabled = true;
    return true;
}

void TZRotateSprite::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled) return;
    touchEnabled = enabled;
    if (enabled) {
        // Off the stage the choice is only stored in touchEnabled, and onEnter registers the
        // handler later. The isRegistered test keeps the knob from being added twice.
        if (isRunning() && !dispatcher()->isRegistered(this))
            dispatcher()->addTargetedDelegate(this, kTouchPriority, false);
    } else {
        dispatcher()->removeDelegate(this);
    }
}

void TZRotateSprite::onEnter() {
    eng::Sprite::onEnter();
    if (touchEnabled && !dispatcher()->isRegistered(this)) dispatcher()->addTargetedDelegate(this, kTouchPriority, false);
}

void TZRotateSprite::onExit() {
    // Removed whatever touchEnabled says: a registered handler off the
    // stage would keep the knob alive and turning.
    dispatcher()->removeDelegate(this);
    eng::Sprite::onExit();
}

eng::Vec2 TZRotateSprite::getPointInParentNode(eng::Touch* touch, eng::Node* node) const {
    if (!touch) return eng::Vec2();
    const eng::Vec2 gl = eng::Director::getInstance()->convertToGL(touch->getLocationInView());
    return node ? node->convertToNodeSpace(gl) : gl;
}

float TZRotateSprite::fingerAngle(const eng::Vec2& point, const eng::Vec2& centre) {
    // With the centre at (0, 0), the point (10, 10) has slope 1 and gives about -45, while (10, 0)
    // gives 0. A finger going up on the right therefore turns the knob anticlockwise. Opposite
    // points such as (10, 10) and (-10, -10) share one slope and one angle, which is why
    // onTouchMoved compares only points on the same side of the centre.
    const float slope = (point.y - centre.y) / (point.x - centre.x);
    const float radians = std::atan(slope);
    return static_cast<float>(static_cast<double>(radians * -180.0f) / kPi);
}

bool TZRotateSprite::onTouchBegan(eng::Touch* touch) {
    if (!touch) return false;
    eng::RefPtr<eng::Ref> hold(this);  // a notice may take the knob off the stage
    // Measured in the parent's space, where the knob's position also lives. The knob's own space
    // turns with it, so points taken there would shift with every step.
    lastPoint = getPointInParentNode(touch, getParent());
    if (delegate) delegate->didStartRotateSprite(this);
    return true;
}

void TZRotateSprite::onTouchMoved(eng::Touch* touch) {
    if (!touch) return;
    eng::RefPtr<eng::Ref> hold(this);
    const eng::Vec2 point = getPointInParentNode(touch, getParent());
    const eng::Vec2 centre = getPosition();
    const float newDx = point.x - centre.x;
    const float oldDx = lastPoint.x - centre.x;
    const eng::Vec2 previous = lastPoint;
    // Stored before the early returns below, so a skipped step is dropped for good and the next
    // one is measured from the finger's new side.
    lastPoint = point;
    // Both points strictly on one side of the vertical line: neither dx is
    // zero and the arctangent is continuous between them.
    if (!(newDx * oldDx > 0)) return;
    const float turn = fingerAngle(point, centre) - fingerAngle(previous, centre);
    if (!std::isfinite(turn)) return;
    // The step is added to the current rotation, so a value the delegate sets in its notice
    // becomes the starting point of the next step.
    setRotation(getRotation() + turn);
    ENG_DEBUG("TZRotateSprite: rotation %f (step %f)", getRotation(), turn);
    if (delegate) delegate->didRotateSprite(this);
}

void TZRotateSprite::onTouchEnded(eng::Touch* touch) {
    eng::RefPtr<eng::Ref> hold(this);
    if (delegate) delegate->didEndRotateSprite(this);
}

void TZRotateSprite::onTouchCancelled(eng::Touch*) {}

// --- switch --------------------------------------------------------------------

MicroWaveSwitchSptrite* MicroWaveSwitchSptrite::spriteWithBomttomImageAndSwitchImage(const char* baseImage,
                                                                                     const char* knobImage,
                                                                                     const char* tipImage,
                                                                                     float maxAngle) {
    if (!baseImage || !*baseImage) {
        ENG_WARN("MicroWaveSwitchSptrite: no base picture name given");
        return nullptr;
    }
    auto* sprite = new (std::nothrow) MicroWaveSwitchSptrite();
    if (!sprite) return nullptr;
    if (!sprite->initWithFile(baseImage)) {
        ENG_WARN("MicroWaveSwitchSptrite: picture \"%s\" could not be loaded", baseImage);
        sprite->release();
        return nullptr;
    }
    // Has to be set before initSprite, which turns the hint to this angle.
    sprite->maxAngle = maxAngle;
    if (!sprite->initSprite(knobImage, tipImage)) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool MicroWaveSwitchSptrite::initSprite(const char* knobImage, const char* tipImage) {
    const eng::Size base = getContentSize();
    knob = TZRotateSprite::spriteWithFileName(knobImage);
    if (!knob) {
        ENG_WARN("MicroWaveSwitchSptrite: no knob; the switch is not built");
        return false;
    }
    knob->setPosition(eng::Vec2(base.width / 2, base.height / 2));
    knob->setDelegate(this);
    addChild(knob);

    tipSprite = (tipImage && *tipImage) ? eng::Sprite::create(tipImage) : nullptr;
    if (tipSprite) {
        const float tipHeight = tipSprite->getContentSize().height;
        // The hint's bottom edge lies half the base's height from its anchor.
        const float anchorY = tipHeight > 0 ? -base.height / (2 * tipHeight) : 0.f;
        // A base 200 high and a hint 50 high give -200 / 100 = -2, so the anchor lies 2 * 50 = 100
        // below the hint's bottom edge. Since the anchor is placed on the knob's centre, the
        // rotation swings the hint around the knob instead of spinning it in place.
        tipSprite->setAnchorPoint(eng::Vec2(0.5f, anchorY));
        tipSprite->setPosition(knob->getPosition());
        tipSprite->setRotation(maxAngle);
        tipSprite->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::FadeIn::create(1.0f), eng::FadeOut::create(1.0f))));
        addChild(tipSprite);
    } else {
        ENG_WARN("MicroWaveSwitchSptrite: hint picture \"%s\" could not be loaded", tipImage ? tipImage : "");
    }
    switchedOn = false;
    working = false;
    return true;
}

void MicroWaveSwitchSptrite::didStartRotateSprite(TZRotateSprite*) {}

void MicroWaveSwitchSptrite::didRotateSprite(TZRotateSprite* sprite) {
    if (!sprite) return;
    // Once on, each further move is undone by putting the knob back at maxAngle, so it cannot be
    // turned back off.
    if (switchedOn) {
        sprite->setRotation(maxAngle);
        return;
    }
    // With maxAngle 90, a step from 85 to 95 is set back to 90 and switches on, while stopping at
    // exactly 90 does not. A step from 5 to -3 ends at 0.
    if (sprite->getRotation() < 0) {
        sprite->setRotation(0);
    } else if (sprite->getRotation() > maxAngle) {
        sprite->setRotation(maxAngle);
        if (tipSprite) tipSprite->setVisible(false);
        switchedOn = true;
    }
}

void MicroWaveSwitchSptrite::didEndRotateSprite(TZRotateSprite*) {
    if (switchedOn) startMicroWave();
}

void MicroWaveSwitchSptrite::startMicroWave() {
    // One working phase per switch, even if a second finger lifts later.
    if (working || !knob) return;
    // Set before the delegate is told, so a call back into this method from that notice returns at
    // once.
    working = true;
    eng::RefPtr<eng::Ref> hold(this);  // the delegate may remove the switch
    if (delegate) delegate->didStartMicroWave(this);
    // Removes the touch handler but leaves the knob in place, since it still has to run the
    // delayed call below.
    knob->setTouchEnabled(false);
    knob->runAction(eng::Sequence::create(eng::DelayTime::create(kWorkingSeconds),
                                          eng::CallFunc::create(this, ENG_CALLFUNC(MicroWaveSwitchSptrite::stopMicroWave))));
}

void MicroWaveSwitchSptrite::stopMicroWave() {
    // Neither working nor switchedOn is cleared here and the knob's touch stays off, which is what
    // limits the switch to a single use.
    eng::RefPtr<eng::Ref> hold(this);
    if (delegate) delegate->didStopMicroWave(this);
}
