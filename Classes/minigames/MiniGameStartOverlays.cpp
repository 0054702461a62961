/*
 * Runs the two overlays that hold a game back: a timed count-down and a hint that waits for a
 * touch. Both put their pictures inside a shield made by addShield. The count-down is a chain in
 * which the end of one picture's action calls the method that shows the next; the hint polls its
 * shield's touched flag every frame. Both end the same way: take the delegate out of the member,
 * close the overlay, then call goStart(), so the game starts with the overlay already gone.
 */
#include "minigames/MiniGameStartOverlays.h"

#include "eng/Actions.h"
#include "eng/Animation.h"
#include "eng/Log.h"
#include "eng/Sound.h"
#include "eng/SpriteFrame.h"
#include "eng/TextureCache.h"
#include "minigames/MiniGameFrame.h"

namespace {

MINIGAMEUI::MiniGamePopLayer* addShield(eng::Node* overlay) {
    MINIGAMEUI::MiniGamePopLayer* pop = MINIGAMEUI::MiniGamePopLayer::create();
    if (!pop) return nullptr;
    // A touch must not remove the shield: the count-down's digit lives inside it, and the tap hint
    // reads its touched flag a frame later.
    pop->setIsSelfDismiss(false);
    MiniGameUtil::scaleLayerToLeftbottom(pop, kMiniGameSizeDevice);
    overlay->addChild(pop);
    return pop;
}

// Both actions run side by side, so the pair lasts one second, not two. Callers set scale 0.5 and
// full opacity beforehand, as the actions start from the node's current values.
eng::FiniteTimeAction* growAndFade() {
    return eng::Spawn::create(eng::ScaleTo::create(1.f, 1.5f), eng::FadeOut::create(1.f));
}

}  // namespace

// --- count-down ---------------------------------------------------------------

eng::Node* MiniGameCountDownLayer::scene(MiniGameCountDownFinishedDelegate* delegate) {
    eng::Scene* node = eng::Scene::create();
    if (MiniGameCountDownLayer* layer = create()) {
        // The delegate can be set after init has queued the first action because it is not used
        // until the last callback. It is a plain pointer, so it must outlive the overlay or be
        // cleared with setDelegate.
        layer->delegate_ = delegate;
        node->addChild(layer, 1);
    }
    return node;
}

MiniGameCountDownLayer* MiniGameCountDownLayer::create() { return eng::createAutoreleased<MiniGameCountDownLayer>(); }

bool MiniGameCountDownLayer::init() {
    if (!eng::Layer::init()) return false;
    popLayer_ = addShield(this);
    if (!popLayer_) return false;
    const float w = kMiniGameSizeDevice.width, h = kMiniGameSizeDevice.height;
    digit_ = eng::Sprite::create(MiniGameUtil::getUICommonPath("daojishi_3.png"));
    if (!digit_) {
        // Without its pictures the count-down still runs on an empty sprite.
        ENG_WARN("count-down: daojishi_3.png is missing");
        digit_ = eng::Sprite::create();
    }
    digit_->setPosition(eng::Vec2(w / 2, h / 2));
    digit_->setScale(0.5f);
    popLayer_->addChild(digit_);
    // The callbacks are named after the picture that has just ended: action3Callback runs when 3
    // has faded and shows 2.
    digit_->runAction(eng::Sequence::create(
        growAndFade(), eng::CallFuncN::create(this, ENG_CALLFUNCN(MiniGameCountDownLayer::action3Callback))));
    eng::SoundEngine::getInstance().playEffect("Common_countdown.mp3");
    return true;
}

// One link of the chain. A node that is not a sprite ends it, while a missing picture does not:
// the old picture is animated again with the new sound, so the timing holds.
void MiniGameCountDownLayer::step(eng::Node* node, const char* picture, const char* sound, eng::SEL_CallFuncN next) {
    auto* sprite = dynamic_cast<eng::Sprite*>(node);
    if (!sprite) return;
    const eng::Size size = sprite->getContentSize();
    if (eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(MiniGameUtil::getUICommonPath(picture)))
        sprite->setDisplayFrame(eng::SpriteFrame::create(texture, eng::Rect(0, 0, size.width, size.height)));
    else
        ENG_WARN("count-down: %s is missing", picture);
    // The previous action left the sprite at scale 1.5 and opacity 0; without this reset the next
    // picture would stay invisible.
    sprite->setScale(0.5f);
    sprite->setOpacity(255);
    eng::SoundEngine::getInstance().playEffect(sound);
    sprite->runAction(eng::Sequence::create(growAndFade(), eng::CallFuncN::create(this, next)));
}

void MiniGameCountDownLayer::action3Callback(eng::Node* node) {
    step(node, "daojishi_2.png", "Common_countdown.mp3", ENG_CALLFUNCN(MiniGameCountDownLayer::action2Callback));
}

void MiniGameCountDownLayer::action2Callback(eng::Node* node) {
    step(node, "daojishi_1.png", "Common_countdown.mp3", ENG_CALLFUNCN(MiniGameCountDownLayer::action1Callback));
}

void MiniGameCountDownLayer::action1Callback(eng::Node* node) {
    step(node, "GO.png", "Common_countdown_go.mp3", ENG_CALLFUNCN(MiniGameCountDownLayer::actionEndCallback));
}

void MiniGameCountDownLayer::actionEndCallback(eng::Node*) {
    eng::RefPtr<MiniGameCountDownLayer> keep(this);  // alive until this callback returns
    MiniGameCountDownFinishedDelegate* delegate = delegate_;
    // Cleared before close() and goStart(), so a repeated call finds no delegate to notify.
    delegate_ = nullptr;  // once
    close();
    if (delegate) delegate->goStart();
}

void MiniGameCountDownLayer::close() {
    // Both point into the tree that is about to be removed, so the getters answer null from here
    // on.
    popLayer_ = nullptr;
    digit_ = nullptr;
    removeFromParentAndCleanup(true);
}

// --- tap hint ------------------------------------------------------------------

eng::Node* MiniGameTapLayer::scene(MiniGameTapLayerFinishedDelegate* delegate) {
    eng::Scene* node = eng::Scene::create();
    if (MiniGameTapLayer* layer = create()) {
        layer->delegate_ = delegate;
        node->addChild(layer, 1);
    }
    return node;
}

MiniGameTapLayer* MiniGameTapLayer::create() { return eng::createAutoreleased<MiniGameTapLayer>(); }

bool MiniGameTapLayer::init() {
    if (!eng::Layer::init()) return false;
    popLayer_ = addShield(this);
    if (!popLayer_) return false;
    // 128 of 255 is about half opacity, which dims the game behind the hint.
    popLayer_->setOpacity(128);
    const float w = kMiniGameSizeDevice.width, h = kMiniGameSizeDevice.height;
    if (eng::Sprite* finger = eng::Sprite::create(MiniGameUtil::getUICommonPath("shouzhi1.png"))) {
        finger->setPosition(eng::Vec2(w / 2, h / 2));
        popLayer_->addChild(finger);
        // Two frames of 0.1 s give a tap cycle of 0.2 s. An empty animation is not run, and the
        // finger then stays still.
        eng::Animation* tapping = eng::Animation::fromFiles(
            {MiniGameUtil::getUICommonPath("shouzhi1.png"), MiniGameUtil::getUICommonPath("shouzhi2.png")}, 0.1f);
        if (tapping && !tapping->getFrames().empty())
            finger->runAction(eng::RepeatForever::create(eng::Animate::create(tapping)));
    } else {
        ENG_WARN("tap hint: shouzhi1.png is missing");
    }
    // Also reached without the finger picture, so a touch still ends the hint.
    scheduleUpdate();
    return true;
}

void MiniGameTapLayer::update(float) {
    // Polling here means the shield is removed from the frame update and not from inside its own
    // touch handler. Several touches before this frame set the same flag and count as one.
    if (done_ || !popLayer_ || !popLayer_->isTouched()) return;
    done_ = true;
    // close() may drop the last reference to the layer while this method is still running.
    eng::RefPtr<MiniGameTapLayer> keep(this);
    MiniGameTapLayerFinishedDelegate* delegate = delegate_;
    delegate_ = nullptr;
    close();
    if (delegate) delegate->goStart();
}

void MiniGameTapLayer::close() {
    // Stops the polling before the layer leaves the tree, including when close() is called from
    // outside without a touch; goStart() is not sent in that case.
    unscheduleUpdate();
    popLayer_ = nullptr;
    removeFromParentAndCleanup(true);
}
