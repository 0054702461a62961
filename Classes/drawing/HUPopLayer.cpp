/*
 * Lays a modal layer over the scene that dims what is behind it and holds one content node, which
 * the drop-down form also slides in and out at the top. The base class handles the mask's fade,
 * the touch claim and the removal; the drop-down form calls it and then moves the node. An
 * animated hide with removal takes the layer away at the end of the mask's fade, so the mask's
 * actions decide how long the layer stays.
 */
#include "drawing/HUPopLayer.h"

#include <new>

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/TextureCache.h"
#include "eng/Touch.h"

namespace BriselDraw {

namespace {
constexpr float kThird = 0.13333f;
constexpr float kEaseRate = 1.5f;
constexpr float kSlideRate = 1.8f;
}  // namespace

HUPopLayer::~HUPopLayer() { eng::TextureCache::getInstance()->removeUnusedTextures(); }

bool HUPopLayer::initWithWidthAndHeight(float width, float height) {
    if (!eng::Layer::init()) return false;
    setTouchMode(eng::TouchMode::Targeted);
    setTouchEnabled(true);
    setContentSize(eng::Size(width, height));
    mask_ = eng::ColorLayer::create(eng::Color4B(0, 0, 0, 255), width, height);
    if (!mask_) return false;
    mask_->setPosition(eng::Vec2(0, 0));
    mask_->setOpacity(0);
    addChild(mask_, kMaskZ);
    return true;
}

void HUPopLayer::registerWithTouchDispatcher() {
    // The last argument asks for swallowing; as onTouchBegan claims a touch without looking at its
    // position, handlers asked after this layer get none.
    eng::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

bool HUPopLayer::onTouchBegan(eng::Touch*) { return true; }

void HUPopLayer::show(bool animated) {
    if (!mask_) return;
    if (animated) {
        if (animating_) return;
        // Also stops a hide still under way, together with the callback at its end that would have
        // removed the layer.
        mask_->stopAllActions();
        mask_->runAction(eng::FadeTo::create(kDuration, kShownOpacity));
    } else {
        mask_->setOpacity(kShownOpacity);
    }
}

void HUPopLayer::hide(bool animated, bool removeAfter) {
    if (animated) {
        if (animating_ || !mask_) return;
        mask_->stopAllActions();
        eng::FiniteTimeAction* fade = eng::FadeTo::create(kDuration, 0);
        if (removeAfter)
            mask_->runAction(eng::Sequence::create(fade, eng::CallFunc::create([this] { hiddenAnimationDone(); })));
        else
            mask_->runAction(fade);
    } else {
        if (mask_) mask_->setOpacity(0);
        // This may destroy the layer, so no member is touched after it.
        if (removeAfter) removeFromParentAndCleanup(true);
    }
}

void HUPopLayer::hiddenAnimationDone() { removeFromParentAndCleanup(true); }

void HUPopLayer::setSubNode(eng::Node* node) {
    if (!node || node == subNode_) return;
    if (subNode_) subNode_->removeFromParentAndCleanup(true);
    subNode_ = node;
    const eng::Size own = getContentSize();
    const eng::Size size = node->getContentSize();
    node->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    node->setPosition(eng::Vec2((own.width - size.width) * 0.5f, (own.height - size.height) * 0.5f));
    addChild(node, 0);
}

// ---------------------------------------------------------------- drop-down form

HUDropDownPopLayer* HUDropDownPopLayer::create(float width, float height) {
    auto* layer = new (std::nothrow) HUDropDownPopLayer();
    if (layer && layer->initWithWidthAndHeight(width, height))
        return static_cast<HUDropDownPopLayer*>(layer->autorelease());
    delete layer;
    return nullptr;
}

void HUDropDownPopLayer::setWillHideTarget(eng::Ref* target, eng::SEL_CallFuncO selector) {
    willHideTarget_ = target;
    willHideSelector_ = selector;
}

void HUDropDownPopLayer::setSubNode(eng::Node* node) {
    HUPopLayer::setSubNode(node);
    // A null node leaves the earlier one in place, so the member is checked and not the argument.
    // Giving the same node again parks it again.
    if (!subNode_) return;
    // Parked just above the top edge until shown.
    subNode_->setPosition(eng::Vec2(subNode_->getPosition().x, getContentSize().height));
}

void HUDropDownPopLayer::show(bool animated) {
    HUPopLayer::show(animated);
    if (!subNode_) return;
    const eng::Size own = getContentSize();
    const eng::Vec2 target(subNode_->getPosition().x, (own.height - subNode_->getContentSize().height) * 0.5f);
    if (!animated) {
        subNode_->setPosition(target);
        return;
    }
    subNode_->setScaleY(0.8f);
    // Runs side by side with the move below in steps of the same length, so stretch and overshoot
    // coincide: for a target y of 100 the node reaches 40 at height 1.1, rises to 140 at 0.9 and
    // settles at 100 at scale 1.
    subNode_->runAction(eng::Sequence::create(eng::EaseIn::create(eng::ScaleTo::create(kThird, 1, 1.1f), kEaseRate),
                                              eng::ScaleTo::create(kThird, 1, 0.9f),
                                              eng::EaseOut::create(eng::ScaleTo::create(kThird, 1, 1), kEaseRate)));
    subNode_->runAction(eng::Sequence::create(
        eng::EaseIn::create(eng::MoveTo::create(kThird, target - eng::Vec2(0, 60)), kEaseRate),
        eng::MoveTo::create(kThird, target + eng::Vec2(0, 40)),
        eng::EaseOut::create(eng::MoveTo::create(kThird, target), kEaseRate)));
}

void HUDropDownPopLayer::hide(bool animated, bool removeAfter) {
    // The target hears of the hide before the fade or the removal begins, with this layer as the
    // sender.
    if (willHideTarget_ && willHideSelector_) (willHideTarget_->*willHideSelector_)(this);
    // Kept alive through the hide: a non-animated hide may remove the layer.
    retain();
    HUPopLayer::hide(animated, removeAfter);
    if (subNode_) {
        // The same height as in setSubNode, so a layer hidden but not removed can drop in again.
        const eng::Vec2 parked(subNode_->getPosition().x, getContentSize().height);
        if (animated)
            subNode_->runAction(eng::EaseInOut::create(eng::MoveTo::create(kDuration, parked), kSlideRate));
        else
            subNode_->setPosition(parked);
    }
    release();
}

}  // namespace BriselDraw
