/*
 * Turns accelerometer samples and taps into the behaviour of two sprites. The tilting sprite
 * derives a target angle from a sample and steps its rotation towards it; close to minAngle it
 * shuts off both inputs and tells its delegate, and a tap leads to the same delegate call by way
 * of a rotation action. The shaking sprite only stores samples as they come and judges them once
 * per frame in update. Enabling an input off the stage just sets a flag, which onEnter later turns
 * into a registration. Hints are separate sprites in the parent, moved by a scheduled counter.
 */
#include "widgets/TZAccelerateSprite.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "widgets/TZFileSprite.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Scheduler.h"

namespace {
eng::TouchDispatcher* dispatcher() { return eng::Director::getInstance()->getTouchDispatcher(); }
eng::Accelerometer* accelerometer() { return eng::Director::getInstance()->getAccelerometer(); }

// Converts a touch to the node's own space, or to GL screen space without a node. A null touch
// gives (0, 0), which can't be told from a real point, so both onTouchBegan methods test for null
// first.
eng::Vec2 touchInNode(eng::Touch* touch, eng::Node* node) {
    if (!touch) return eng::Vec2();
    const eng::Vec2 gl = eng::Director::getInstance()->convertToGL(touch->getLocationInView());
    return node ? node->convertToNodeSpace(gl) : gl;
}

// One step of a hint's to-and-fro counter between 0 and `limit`.
void swing(int& counter, bool& rising, int limit) {
    // With a limit of 40 the counter climbs from 0 to 40 in 40 calls and falls back in another 40.
    // Clamping at the ends and turning there keeps it within 0 to limit.
    counter += rising ? 1 : -1;
    if (counter >= limit) {
        counter = limit;
        rising = false;
    } else if (counter <= 0) {
        counter = 0;
        rising = true;
    }
}

// Copes with an empty pointer and with a hint the parent has already dropped. The reference is
// given up last, so the sprite is still alive while it leaves its parent.
void dropFromParent(eng::RefPtr<eng::Sprite>& sprite) {
    if (sprite && sprite->getParent()) sprite->removeFromParentAndCleanup(true);
    sprite.reset();
}

constexpr float kHintInterval = 0.01f;
}  // namespace

// --- tilt sprite ---------------------------------------------------------------

TZPourOutAccelerateSprite* TZPourOutAccelerateSprite::spriteWithFileName(const char* file) {
    return createFileSprite<TZPourOutAccelerateSprite>(file, "TZPourOutAccelerateSprite");
}

TZPourOutAccelerateSprite::~TZPourOutAccelerateSprite() = default;

// Until setPourOutAngleRange is called the range is just 0 to 0. The target is then clamped to 0
// and samples can't turn the sprite, though they are still reported to the delegate.
bool TZPourOutAccelerateSprite::initSprite() {
    delegate = nullptr;
    touchEnabled = true;
    accelerometerStatu = true;
    orientation = kPourOutOrientationDefault;
    mode = kPourOutModeTilting;
    minAngle = maxAngle = targetAngle = 0;
    step = 2.0f;
    threshold = 20.0f;
    swingLimit = 40;
    swingCounter = 0;
    swingRising = true;
    pouring = false;
    return true;
}

void TZPourOutAccelerateSprite::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled) return;
    touchEnabled = enabled;
    if (enabled) {
        // Off the stage only the flag changes, and onEnter registers later. The isRegistered test
        // prevents a second registration.
        if (isRunning() && !dispatcher()->isRegistered(this))
            dispatcher()->addTargetedDelegate(this, kTouchPriority, false);
    } else if (dispatcher()->isRegistered(this)) {
        dispatcher()->removeDelegate(this);
    }
}

void TZPourOutAccelerateSprite::setAccelerometerEnabled(bool enabled) {
    if (enabled == accelerometerStatu) return;
    accelerometerStatu = enabled;
    if (!isRunning()) return;
    if (enabled)
        accelerometer()->setDelegate(this);
    else
        accelerometer()->removeDelegate(this);
}

void TZPourOutAccelerateSprite::onEnter() {
    if (touchEnabled && !dispatcher()->isRegistered(this)) dispatcher()->addTargetedDelegate(this, kTouchPriority, false);
    eng::Sprite::onEnter();
    if (accelerometerStatu) accelerometer()->setDelegate(this);
}

void TZPourOutAccelerateSprite::onExit() {
    // Both cleared whatever the flags say: the dispatcher and the
    // accelerometer retain their handlers, and a sprite off the stage must
    // neither be kept alive nor keep tilting.
    dispatcher()->removeDelegate(this);
    accelerometer()->removeDelegate(this);
    eng::Sprite::onExit();
}

// The rectangle starts at (0, 0), so it fits only points in the sprite's own space. That is why
// the touch handlers convert with `this` as the node.
eng::Rect TZPourOutAccelerateSprite::getRect() const {
    const eng::Size size = getContentSize();
    return eng::Rect(0, 0, size.width, size.height);
}

eng::Vec2 TZPourOutAccelerateSprite::getPointInParentNode(eng::Touch* touch, eng::Node* node) const {
    return touchInNode(touch, node);
}

// lowestAngle is the pouring side and must not exceed highestAngle, because didAccelerate passes
// both to std::clamp. startAngle has to lie within the range too, as a sprite outside it is never
// stepped. targetAngle is left alone: after initSprite it is 0, so the sprite heads for 0 until a
// sample sets another target.
void TZPourOutAccelerateSprite::setPourOutAngleRange(float startAngle, float lowestAngle, float highestAngle) {
    if (orientation != kPourOutOrientationDefault) return;
    setRotation(startAngle);
    minAngle = lowestAngle;
    maxAngle = highestAngle;
}

void TZPourOutAccelerateSprite::setSpritePourOutMode(PourOutModeEnum newMode) {
    mode = newMode;
    if (newMode == kPourOutModeTilting) {
        // Plain values; the registrations follow at the next stage entry.
        accelerometerStatu = true;
        touchEnabled = false;
    } else if (newMode == kPourOutModePouring) {
        // Unlike the plain writes above, the setters also drop the registrations at once when the
        // sprite is on the stage.
        setTouchEnabled(false);
        setAccelerometerEnabled(false);
    }
}

void TZPourOutAccelerateSprite::startSpritePourOutInTouchCallFunc() {
    // The delegate may remove the sprite from the stage; this reference keeps it alive until the
    // call returns.
    eng::RefPtr<eng::Ref> hold(this);
    if (delegate) delegate->didStartPourOut(this);
}

void TZPourOutAccelerateSprite::tipSpriteRemoveCallFunc(eng::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

void TZPourOutAccelerateSprite::didAccelerate(const eng::Acceleration& acceleration) {
    if (!accelerometerStatu || mode != kPourOutModeTilting || orientation != kPourOutOrientationDefault || pouring)
        return;
    eng::RefPtr<eng::Ref> hold(this);
    // Only negative x picks a new target, and only if it differs from the old one by more than the
    // threshold, which filters out small hand movements. With a range of -60 to 0 and target 0, x
    // = -0.05 asks for -15 and is ignored, while x = -0.1 asks for -30 and is taken. A following
    // -0.15 asks for -45, just 15 away, and is ignored again.
    if (acceleration.x < 0) {
        const float wanted = static_cast<float>(acceleration.x * kTiltDegreesPerG);
        if (std::fabs(targetAngle - wanted) > threshold) targetAngle = std::clamp(wanted, minAngle, maxAngle);
    }
    const float rotation = getRotation();
    if (rotation >= minAngle && rotation <= maxAngle) {
        // A gap of one step or less counts as arrived, so the sprite doesn't jitter around its
        // target. With target -30 it rests at -28. With target -60 and minAngle -60 it goes on
        // down to -56, where the next step gives -58 and starts pouring.
        const float gap = std::fabs(rotation - targetAngle);
        if (rotation <= targetAngle && gap > step) {
            setRotation(std::min(rotation + step, maxAngle));
        } else if (rotation > targetAngle && gap > step) {
            const float lowered = rotation - step;
            // Within one step of the pouring side: pour. On the usual 2-degree
            // grid this is exactly minAngle + step; off the grid the sprite
            // still pours instead of resting at minAngle for ever.
            if (lowered <= minAngle + step) {
                setRotation(std::max(lowered, minAngle));
                // All state is settled before the delegate is called, so it sees a sprite that has
                // finished tilting. The flag also blocks later samples if the accelerometer is
                // switched on again; only initSprite clears it here. This last turn is reported as
                // a pour, not as a rotation change.
                pouring = true;
                setTouchEnabled(false);
                setAccelerometerEnabled(false);
                if (delegate) delegate->didStartPourOut(this);
                return;
            }
            setRotation(std::max(lowered, minAngle));
        }
    }
    // Sent for every sample that gets this far, even when the rotation did not change.
    if (delegate) delegate->didChangePourOutRotation(getRotation());
}

bool TZPourOutAccelerateSprite::onTouchBegan(eng::Touch* touch) {
    if (!touch) return true;
    // Switching touch off below makes the dispatcher let go of its handler, so the sprite is held
    // until this call ends.
    eng::RefPtr<eng::Ref> hold(this);
    if (!getRect().containsPoint(getPointInParentNode(touch, this))) return true;
    // The time follows the distance, which keeps the speed constant: from -10 to a minAngle of -60
    // is 50 degrees, or 0.5 s. The delegate hears of the pour only when the turn is complete.
    // Pouring mode, set right after, stops samples from working against the action and a second
    // tap from starting another.
    const float seconds = std::fabs(getRotation() - minAngle) / kTapDegreesPerSecond;
    runAction(eng::Sequence::create(
        eng::RotateTo::create(seconds, minAngle),
        eng::CallFunc::create(this, ENG_CALLFUNC(TZPourOutAccelerateSprite::startSpritePourOutInTouchCallFunc))));
    setSpritePourOutMode(kPourOutModePouring);  // removes this handler from inside its own call
    return true;
}

// Stopping first means there is at most one hint and one timer, however often this is called.
void TZPourOutAccelerateSprite::startAccelerateTipAction() {
    stopAccelerateTipAction();
    eng::Node* parent = getParent();
    if (!parent) {
        ENG_WARN("TZPourOutAccelerateSprite: no parent for the hint; not shown");
        return;
    }
    eng::Sprite* hint = eng::Sprite::create("zzgc_gj_zsjt.png");
    if (!hint) {
        ENG_WARN("TZPourOutAccelerateSprite: hint picture \"zzgc_gj_zsjt.png\" missing; not shown");
        return;
    }
    tipSprite = hint;
    // The hint is a sibling of the sprite, so both positions are in the parent's space. It is
    // placed once and doesn't follow a sprite that moves later.
    hint->setPosition(getPosition());
    parent->addChild(hint, 15);
    swingLimit = 40;
    swingCounter = 0;
    swingRising = true;
    schedule(ENG_SCHEDULE(TZPourOutAccelerateSprite::tipSwingStep), kHintInterval);
}

void TZPourOutAccelerateSprite::tipSwingStep(float) {
    swing(swingCounter, swingRising, swingLimit);
    if (tipSprite) tipSprite->setRotation(static_cast<float>(-swingCounter));
}

void TZPourOutAccelerateSprite::stopAccelerateTipAction() {
    unschedule(ENG_SCHEDULE(TZPourOutAccelerateSprite::tipSwingStep));
    dropFromParent(tipSprite);
}

// --- shake sprite --------------------------------------------------------------

TZShakeAccelerateSprite* TZShakeAccelerateSprite::spriteWithFileName(const char* file) {
    return createFileSprite<TZShakeAccelerateSprite>(file, "TZShakeAccelerateSprite");
}

TZShakeAccelerateSprite::~TZShakeAccelerateSprite() = default;

// Touch starts switched off here, unlike in the tilting sprite. scheduleUpdate is essential:
// without the frame updates stored samples would never be judged.
bool TZShakeAccelerateSprite::initSprite() {
    delegate = nullptr;
    touchEnabled = false;
    accelerometerStatu = true;
    accelerationX = accelerationY = accelerationZ = 0;
    thresholdX = thresholdY = thresholdZ = 150;
    leftTipPoint = rightTipPoint = eng::Vec2(0, 0);
    swingLimit = 30;
    swingCounter = 0;
    swingRising = true;
    scheduleUpdate();
    return true;
}

void TZShakeAccelerateSprite::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled) return;
    touchEnabled = enabled;
    if (enabled) {
        if (isRunning() && !dispatcher()->isRegistered(this))
            dispatcher()->addTargetedDelegate(this, kTouchPriority, false);
    } else {
        dispatcher()->removeDelegate(this);
    }
}

void TZShakeAccelerateSprite::setAccelerometerEnabled(bool enabled) {
    if (enabled == accelerometerStatu) return;
    accelerometerStatu = enabled;
    if (!isRunning()) return;
    if (enabled)
        accelerometer()->setDelegate(this);
    else
        accelerometer()->removeDelegate(this);
}

void TZShakeAccelerateSprite::onEnter() {
    eng::Sprite::onEnter();
    if (touchEnabled && !dispatcher()->isRegistered(this)) dispatcher()->addTargetedDelegate(this, kTouchPriority, false);
    if (accelerometerStatu) accelerometer()->setDelegate(this);
}

void TZShakeAccelerateSprite::onExit() {
    // Cleared even after a tap (the listener stays registered then), so a
    // sprite off the stage is never kept alive by the accelerometer.
    accelerometer()->removeDelegate(this);
    eng::Sprite::onExit();
    dispatcher()->removeDelegate(this);
}

eng::Rect TZShakeAccelerateSprite::getRect() const {
    const eng::Size size = getContentSize();
    return eng::Rect(0, 0, size.width, size.height);
}

eng::Vec2 TZShakeAccelerateSprite::getPointInParentNode(eng::Touch* touch, eng::Node* node) const {
    return touchInNode(touch, node);
}

void TZShakeAccelerateSprite::didAccelerate(const eng::Acceleration& acceleration) {
    if (!accelerometerStatu) return;
    // Scaled by 100 to match the limits: 1.6 g becomes 160, over the limit of 150. The values
    // stand until the next accepted sample.
    accelerationX = static_cast<float>(acceleration.x * 100);
    accelerationY = static_cast<float>(acceleration.y * 100);
    accelerationZ = static_cast<float>(acceleration.z * 100);
}

void TZShakeAccelerateSprite::update(float) {
    if (!accelerometerStatu) return;
    // Each axis is judged by itself and a value equal to the limit counts. 1.2 g on two axes at
    // once (120 and 120) is no shake, although together they come to about 1.7 g.
    const bool overLimit = std::fabs(accelerationX) >= thresholdX || std::fabs(accelerationY) >= thresholdY ||
                           std::fabs(accelerationZ) >= thresholdZ;
    // Reported on every frame until a calm sample arrives; the listener
    // decides what a long shake means.
    if (!overLimit) return;
    eng::RefPtr<eng::Ref> hold(this);
    if (delegate) delegate->didShakeSprite(this);
}

bool TZShakeAccelerateSprite::onTouchBegan(eng::Touch* touch) {
    if (!touch) return true;
    eng::RefPtr<eng::Ref> hold(this);
    if (!getRect().containsPoint(getPointInParentNode(touch, this))) return true;
    accelerometerStatu = false;  // the listener stays; samples and frames are ignored
    stopAccelerateTipAction();
    // The four moves of +15, -15, -15 and +15 add up to 0, so the sprite ends where it began. Two
    // rounds of 4 x 0.2 s last 1.6 s; the delegate is told at the start, not after the bobbing.
    const eng::Vec2 up(0, kBobPoints), down(0, -kBobPoints);
    runAction(eng::Repeat::create(
        eng::Sequence::create(eng::MoveBy::create(kBobSeconds, up), eng::MoveBy::create(kBobSeconds, down),
                              eng::MoveBy::create(kBobSeconds, down), eng::MoveBy::create(kBobSeconds, up)),
        2));
    if (delegate) delegate->didShakeSprite(this);
    return true;
}

void TZShakeAccelerateSprite::startAccelerateTipAction() {
    stopAccelerateTipAction();
    // stopAccelerateTipAction only hides the arrows. The old pair has to be removed here, or
    // hidden sprites would pile up in the parent with each start.
    dropFromParent(leftTipSprite);
    dropFromParent(rightTipSprite);
    eng::Node* parent = getParent();
    if (!parent) {
        ENG_WARN("TZShakeAccelerateSprite: no parent for the hint; not shown");
        return;
    }
    eng::Sprite* left = eng::Sprite::create("zzgc_gj_jt_1.png");
    eng::Sprite* right = eng::Sprite::create("zzgc_gj_jt_2.png");
    if (!left || !right) {
        ENG_WARN("TZShakeAccelerateSprite: hint pictures missing; not shown");
        return;
    }
    const eng::Vec2 where = getPosition();
    const eng::Size size = getContentSize();
    // For a sprite of 100 x 50 at (200, 300) the arrows start at (140, 300) and (260, 310).
    leftTipPoint = eng::Vec2(where.x - 0.6f * size.width, where.y);
    rightTipPoint = eng::Vec2(where.x + 0.6f * size.width, where.y + 0.2f * size.height);
    leftTipSprite = left;
    rightTipSprite = right;
    left->setPosition(leftTipPoint);
    right->setPosition(rightTipPoint);
    parent->addChild(left, 2);
    parent->addChild(right, 2);
    swingLimit = 30;
    swingCounter = 0;
    swingRising = true;
    schedule(ENG_SCHEDULE(TZShakeAccelerateSprite::tipSwingStep), kHintInterval);
}

void TZShakeAccelerateSprite::tipSwingStep(float) {
    swing(swingCounter, swingRising, swingLimit);
    // Offsets are taken from the saved start points and not from the current positions, so
    // repeated swings can't drift. Both arrows move down by 0 to 30 points and back.
    const eng::Vec2 drop(0, static_cast<float>(swingCounter));
    if (leftTipSprite) leftTipSprite->setPosition(leftTipPoint - drop);
    if (rightTipSprite) rightTipSprite->setPosition(rightTipPoint - drop);
}

// The arrows stay in the parent, hidden and retained, until the next start replaces them.
void TZShakeAccelerateSprite::stopAccelerateTipAction() {
    unschedule(ENG_SCHEDULE(TZShakeAccelerateSprite::tipSwingStep));
    if (leftTipSprite) leftTipSprite->setVisible(false);
    if (rightTipSprite) rightTipSprite->setVisible(false);
}
