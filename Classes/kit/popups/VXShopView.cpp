/*
 * Loads the board picture first and adds the buttons on the first entering, placed as fractions of
 * the picture's size. Each entering also plays a 0.3 second pop-in. The way out runs from the back
 * button through closeMenu, whose shrink ends in a callback to removeMenu, so the board stays on
 * the stage until the animation is done.
 */
#include "kit/popups/VXShopView.h"

#include "eng/Actions.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/TextLabel.h"

VXShopView* VXShopView::spriteWithFileName(const char* boardImage) {
    auto* view = new (std::nothrow) VXShopView();
    if (view && boardImage && view->initWithFile(boardImage)) {
        view->initSprite();
        // The view joins the autorelease pool only after its picture has loaded, so the failure
        // path below can delete it directly.
        view->autorelease();
        return view;
    }
    ENG_WARN("shop panel: board %s cannot be loaded", boardImage ? boardImage : "(null)");
    delete view;
    return nullptr;
}

void VXShopView::onEnter() {
    eng::Sprite::onEnter();
    const eng::Size size = getContentSize();
    if (!built_) {
        built_ = true;
        eng::Menu* offerMenu = nullptr;
        if (auto* offer = eng::ImageMenuItem::create("ui_jq_btn.png", "ui_jq_btn1.png", this,
                                                     ENG_MENU(VXShopView::clickMenuButton))) {
            offer->setTag(kOfferTag);
            const eng::Size itemSize = offer->getContentSize();
            if (auto* caption = eng::TextLabel::create("Get Free Coins", "MarkerFelt-Thin", 18, eng::Size(100, 20),
                                                       eng::TextHAlign::Left)) {
                caption->setColor(eng::Color3B(255, 255, 162));
                caption->setAnchorPoint(eng::Vec2(0, 0.5f));
                caption->setPosition(eng::Vec2(0.25f * itemSize.width, 0.5f * itemSize.height));
                offer->addChild(caption);
            }
            offerMenu = eng::Menu::createWithItem(offer);
            offerMenu->alignItemsVerticallyWithPadding(-5);
            offerMenu->setPosition(eng::Vec2(0.5f * size.width, 3.f / 5.f * size.height));
        }
        if (auto* back = eng::ImageMenuItem::create("ui_fh_btn.png", "ui_fh_btn1.png", this,
                                                    ENG_MENU(VXShopView::clickBack))) {
            eng::Menu* backMenu = eng::Menu::createWithItem(back);
            backMenu->setPosition(eng::Vec2(0.5f * size.width, size.height / 9.f));
            addChild(backMenu);
        }
        if (offerMenu) addChild(offerMenu);
    }
    // Set at once, so that no frame shows the board at full size before the first ScaleTo starts.
    setScale(0.1f);
    runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, 1.1f), eng::ScaleTo::create(0.1f, 1.0f)));
}

void VXShopView::clickMenuButton(eng::Ref*) {}

void VXShopView::clickBack(eng::Ref*) { closeMenu(); }

void VXShopView::closeMenu() {
    stopActionByTag(kShrinkActionTag);  // a second press starts the shrink again
    eng::Action* shrink = eng::Sequence::create(eng::ScaleTo::create(0.1f, 1.1f), eng::ScaleTo::create(0.2f, 0.1f),
                                                eng::CallFunc::create(this, ENG_CALLFUNC(VXShopView::removeMenu)));
    shrink->setTag(kShrinkActionTag);
    runAction(shrink);
}

void VXShopView::removeMenu() {
    eng::Node* holder = getParent();
    if (!holder) return;
    // A holder without a parent, such as a scene, cannot be taken off anything, so the board
    // removes just itself.
    if (!holder->getParent()) {
        ENG_WARN("shop panel: no holder to remove");
        removeFromParentAndCleanup(true);
        return;
    }
    // This may free the board along with its holder, so no member may be used afterwards.
    holder->removeFromParentAndCleanup(true);
}
