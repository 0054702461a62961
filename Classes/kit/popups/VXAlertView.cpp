/*
 * Shows a message board that pops in, passes button presses to its listener and then shrinks away.
 * The message is set from outside, while onEnter() adds the two buttons and starts the opening
 * animation. Both buttons lead to clickMenuButton(), which tells the listener first and, if the
 * board is still on stage, runs a shrink that ends in closeMenu(). The listener pointer is shared
 * by all of this and is read at the time of the press.
 */
#include "kit/popups/VXAlertView.h"

#include "eng/Actions.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/MenuItem.h"

VXAlertView* VXAlertView::spriteWithFileName(const char* boardImage) {
    auto* view = new (std::nothrow) VXAlertView();
    if (view && boardImage && view->initWithFile(boardImage)) {
        // Clears listener, so an owner must set its listener on the returned view, not earlier.
        view->initSprite();
        view->autorelease();
        return view;
    }
    ENG_WARN("alert view: board %s cannot be loaded", boardImage ? boardImage : "(null)");
    delete view;
    return nullptr;
}

// A second call is ignored while a label is held. Null text gives an empty label, which counts as
// held too.
void VXAlertView::setTextMessage(const char* text) {
    if (messageLabel) return;
    const eng::Size size = getContentSize();
    messageLabel = eng::TextLabel::create(text ? text : "", "MarkerFelt-Thin", 18, eng::Size(240, 60),
                                          eng::TextHAlign::Left);
    if (!messageLabel) {
        ENG_WARN("alert view: message label could not be made");
        return;
    }
    messageLabel->setColor(eng::Color3B(80, 80, 80));
    messageLabel->setPosition(eng::Vec2(0.5f * size.width, 0.5f * size.height + 10));
    addChild(messageLabel);
}

void VXAlertView::onEnter() {
    eng::Sprite::onEnter();
    const eng::Size size = getContentSize();
    if (!built_) {
        built_ = true;
        if (auto* close = eng::ImageMenuItem::create("ui_gb.png", "ui_gb1.png", this,
                                                     ENG_MENU(VXAlertView::clickMenuButton))) {
            close->setTag(kCloseTag);
            const eng::Size itemSize = close->getContentSize();
            eng::Menu* menu = eng::Menu::createWithItem(close);
            menu->setPosition(
                eng::Vec2(size.width - 0.5f * itemSize.width, size.height - 0.5f * itemSize.height));
            addChild(menu);
        }
        if (auto* offer = eng::ImageMenuItem::create("ui_sth_btn.png", "ui_sth_btn1.png", this,
                                                     ENG_MENU(VXAlertView::clickMenuButton))) {
            offer->setTag(kFreeCoinsTag);
            const eng::Size itemSize = offer->getContentSize();
            if (auto* caption = eng::TextLabel::create("Free Coins", "Georgia-Bold", 14,
                                                       eng::Size(itemSize.width, 18), eng::TextHAlign::Center,
                                                       eng::TextVAlign::Center)) {
                caption->setColor(eng::Color3B(230, 230, 230));
                caption->setPosition(eng::Vec2(0.5f * itemSize.width, 0.5f * itemSize.height));
                offer->addChild(caption);
            }
            eng::Menu* menu = eng::Menu::createWithItem(offer);
            // Menu and item offsets add up: on a board 280 wide with a button 100 wide, the menu
            // sits at x = 120 and the item 35 further on, at 155.
            menu->setPosition(eng::Vec2(3.f / 7.f * size.width, 0.5f * itemSize.height + 15));
            offer->setPosition(eng::Vec2(0.5f * itemSize.width - 15, 0));
            addChild(menu);
        }
    }
    messageLabel = nullptr;  // the label stays on the board

    // Set on each entry, so the pop-in also plays again for a board that was left at the small
    // scale by its closing shrink.
    setScale(0.1f);
    runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, 1.1f), eng::ScaleTo::create(0.1f, 1.0f)));
}

void VXAlertView::clickMenuButton(eng::Ref* sender) {
    auto* item = dynamic_cast<eng::Node*>(sender);
    // Turns the tag into the listener's index: 1000 becomes 0 and 1002 becomes 2. A sender that is
    // not a node also counts as 0, the same as close.
    const int index = item ? item->getTag() - 1000 : 0;
    // The listener may remove the alert during the call, and isRunning() is still asked
    // afterwards.
    eng::RefPtr<VXAlertView> keepAlive(this);
    if (VXAlertViewDelegate* told = listener) told->alertViewDidClickButtonAtIndex(this, index);
    // The listener may have taken the alert off the stage itself.
    if (!isRunning()) return;
    stopActionByTag(kShrinkActionTag);  // a second press starts the shrink again
    eng::Action* shrink = eng::Sequence::create(eng::ScaleTo::create(0.1f, 1.1f), eng::ScaleTo::create(0.2f, 0.1f),
                                                eng::CallFunc::create(this, ENG_CALLFUNC(VXAlertView::closeMenu)));
    // The tag lets the next press find and stop this sequence alone, so closeMenu() is not left
    // pending twice.
    shrink->setTag(kShrinkActionTag);
    runAction(shrink);
}

// Called when the shrink ends. It removes the holder and the board with it, but takes only the
// board off a holder that has no parent.
void VXAlertView::closeMenu() {
    eng::Node* holder = getParent();
    if (!holder || !holder->getParent()) {
        ENG_WARN("alert view: no holder to remove");
        if (holder) removeFromParentAndCleanup(true);
        return;
    }
    holder->removeFromParentAndCleanup(true);
}
