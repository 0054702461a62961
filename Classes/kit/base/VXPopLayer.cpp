/*
 * Implements a transparent, window-sized layer that takes touches ahead of what lies behind it and
 * can carry a background, a title bar, buttons and an icon. By default a touch anywhere closes it;
 * once a title button exists, only the button or an outside call does. Every way of closing goes
 * through removeFromParent, and the enter and exit hooks report to the target as the layer comes
 * and goes.
 */
#include "kit/base/VXPopLayer.h"

#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "kit/base/VXUtilities.h"
#include "shell/Globals.h"

namespace VXUI {

VXPopLayer* VXPopLayer::create() { return eng::createAutoreleased<VXPopLayer>(); }

VXPopLayer* VXPopLayer::create(eng::Node* firstChild) {
    VXPopLayer* layer = create();
    if (layer && firstChild) layer->addChild(firstChild);
    return layer;
}

bool VXPopLayer::init() {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    if (!eng::ColorLayer::initWithColor(eng::Color4B(0, 0, 0, 0), win.width, win.height)) return false;
    isSelfDismiss_ = true;
    touchEnabled_ = true;  // registers on entering the stage
    icon_ = nullptr;
    titleBackground_ = nullptr;
    backgroundSprite_ = nullptr;
    target_ = nullptr;
    onExitSelector_ = nullptr;
    onEnterSelector_ = nullptr;
    const float W = kSizeDevice.width, H = kSizeDevice.height;
    touchFrame_ = eng::Rect(0, H, W, H);
    unTouchFrame_ = eng::Rect(-W, -H, 0, 0);
    return true;
}

VXPopLayer* VXPopLayer::create(const char* backgroundImage, eng::Node* scene, const char* titleBackgroundImage,
                               const char* leftNormal, const char* leftSelected, const char* rightNormal,
                               const char* rightSelected, const char* iconImage) {
    VXPopLayer* layer = create();
    if (!layer) return nullptr;
    const float W = kSizeDevice.width, H = kSizeDevice.height;
    if (backgroundImage) {
        if (eng::Sprite* bg = eng::Sprite::create(backgroundImage)) {
            layer->backgroundSprite_ = bg;
            // With a scene given, the background becomes the scene's child, centred in the window
            // and scaled to fill it. Otherwise it belongs to this layer, is centred in the design
            // area and keeps its own scale.
            if (scene) {
                const eng::Size win = eng::Director::getInstance()->getWinSize();
                bg->setPosition(eng::Vec2(win.width * 0.5f, win.height * 0.5f));
                bg->setScale(VXUtilities::calculateFillScaleTimes(kSizeDevice));
                scene->addChild(bg);
            } else {
                bg->setPosition(eng::Vec2(0.5f * W, 0.5f * H));
                layer->addChild(bg);
            }
        } else {
            ENG_WARN("pop layer: background %s is missing", backgroundImage);
        }
    }
    if (titleBackgroundImage) {
        // Buttons and icon are children of the title bar, so without its picture none are made and
        // the layer still closes on a touch.
        eng::Sprite* title = layer->setTitleBackground(titleBackgroundImage);
        if (title) {
            const float th = title->getContentSize().height;
            auto addButton = [&](const char* normal, const char* selected, bool left) {
                auto* item = eng::ImageMenuItem::create(normal, selected, layer, ENG_MENU(VXPopLayer::goBackCallBack));
                if (!item) return;
                eng::Menu* menu = eng::Menu::createWithItem(item);
                const float w = item->getContentSize().width;
                // The position is the button's centre, measured inside the title bar. With W = 320
                // and a button 60 wide, the left one is at x = 30 and the right one at x = 290,
                // each flush with its edge.
                menu->setPosition(eng::Vec2(left ? 0.5f * w : W - 0.5f * w, 0.5f * th));
                title->addChild(menu);
                // Reached only when the item was really made, so a missing button picture cannot
                // leave a layer that neither a touch nor a button closes.
                layer->isSelfDismiss_ = false;
            };
            if (leftNormal) addButton(leftNormal, leftSelected, true);
            if (rightNormal) addButton(rightNormal, rightSelected, false);
            if (iconImage) layer->setIcon(iconImage);
        }
    }
    return layer;
}

eng::Sprite* VXPopLayer::setTitleBackground(const char* image) {
    if (titleBackground_) {
        titleBackground_->removeFromParentAndCleanup(true);
        titleBackground_ = nullptr;
        icon_ = nullptr;  // it lived on the old title bar
    }
    eng::Sprite* title = image ? eng::Sprite::create(image) : nullptr;
    if (!title) {
        ENG_WARN("pop layer: title bar %s is missing", image ? image : "(null)");
        return nullptr;
    }
    // Anchored at its top left corner, the bar hangs down from the top of the design area whatever
    // its height.
    title->setAnchorPoint(eng::Vec2(0, 1));
    title->setPosition(eng::Vec2(0, kSizeDevice.height));
    addChild(title);
    titleBackground_ = title;
    return title;
}

void VXPopLayer::setIcon(const char* image) {
    // The icon is centred on the title bar and owned by it, so a title bar must be set first;
    // without one the call does nothing.
    if (!titleBackground_) return;
    if (icon_) {
        icon_->removeFromParentAndCleanup(true);
        icon_ = nullptr;
    }
    eng::Sprite* icon = image ? eng::Sprite::create(image) : nullptr;
    if (!icon) return;
    const eng::Size s = titleBackground_->getContentSize();
    icon->setPosition(eng::Vec2(s.width / 2, s.height / 2));
    titleBackground_->addChild(icon);
    icon_ = icon;
}

void VXPopLayer::goBackCallBack(eng::Ref*) { removeFromParent(); }

void VXPopLayer::closeView(eng::Node*) { removeFromParent(); }

void VXPopLayer::removeFromParent() {
    // Removing the layer could otherwise destroy it here, while the background step below still
    // reads its members.
    eng::RefPtr<VXPopLayer> keep(this);  // the parent may hold the last reference
    if (getParent()) removeFromParentAndCleanup(true);
    // A background placed in the scene is not below this layer in the tree, so removing the layer
    // does not take it along and it has to be removed separately.
    if (backgroundSprite_ && backgroundSprite_->getParent()) {
        eng::Sprite* bg = backgroundSprite_;
        if (bg->getParent() != this) backgroundSprite_ = nullptr;  // it leaves the scene for good
        bg->removeFromParentAndCleanup(true);
    }
}

void VXPopLayer::onEnter() {
    eng::ColorLayer::onEnter();
    if (target_ && onEnterSelector_) (target_->*onEnterSelector_)(this);
}

void VXPopLayer::onExit() {
    eng::ColorLayer::onExit();
    // The hook runs after the base class has finished leaving the stage, and it runs for any
    // removal from a running scene, not just for a button press.
    if (target_ && onExitSelector_) (target_->*onExitSelector_)(this);
}

void VXPopLayer::registerWithTouchDispatcher() {
    eng::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kPriority, true);
}

bool VXPopLayer::onTouchBegan(eng::Touch*) {
    if (!isVisible()) return false;
    // Visibility is a flag on each node, so a layer under a hidden ancestor still reports itself
    // visible. Checking the whole chain keeps an unseen layer from taking touches or closing
    // itself.
    for (eng::Node* p = getParent(); p; p = p->getParent())
        if (!p->isVisible()) return false;
    // The layer may be gone once this returns, so nothing after it may use a member. Returning
    // true still claims the touch, and the tap that closes the layer does not also act on what
    // lies behind.
    if (isSelfDismiss_) removeFromParent();
    return true;
}

}  // namespace VXUI
