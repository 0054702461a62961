/*
 * Implements a menu that takes touches without swallowing them, and an image item that carries a
 * lock flag. Both builders hand back autoreleased objects, or null after deleting a half-made one.
 */
#include "kit/base/VXMenu.h"

#include "eng/Director.h"

VXMenu* VXMenu::createWithArray(const std::vector<eng::MenuItem*>& items) {
    auto* menu = new (std::nothrow) VXMenu();
    if (menu && menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

void VXMenu::onEnter() { eng::Menu::onEnter(); }

void VXMenu::onExit() {
    // Leaving the stage mid-touch means no end event can be relied on, so the menu returns to
    // Waiting here. The reference held on the selected item is released before the pointer is
    // cleared; otherwise the item would leak.
    if (state_ == State::Tracking) {
        state_ = State::Waiting;
        if (selectedItem_) selectedItem_->release();  // forgotten, not told
        selectedItem_ = nullptr;
    }
    eng::Layer::onExit();
}

void VXMenu::registerWithTouchDispatcher() {
    eng::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, eng::kMenuHandlerPriority, false);
}

VXMenuLockItemImage* VXMenuLockItemImage::createLockItem(const char* normalImage, const char* selectedImage,
                                                         const char* disabledImage, eng::Ref* target,
                                                         eng::SEL_MenuHandler selector) {
    auto* item = new (std::nothrow) VXMenuLockItemImage();
    if (item && item->initWithFiles(normalImage, selectedImage, disabledImage, target, selector)) {
        item->initSprite();
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}
