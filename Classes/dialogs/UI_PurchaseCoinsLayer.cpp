/*
 * Shows the exchange rows on a board and turns a tap into new stored counts. A tapped item's tag
 * gives the row, the row gives a price and a gain from kExchangeTable, and both counts are read
 * afresh from the settings at every tap, so no balance is cached in the dialog. A successful
 * exchange stores the counts, then posts the notification, then tells the delegate. The buttons
 * are also kept in a retained list with fixed slots, which the getters and setAllMenuItemEnable go
 * through.
 */
#include "dialogs/UI_PurchaseCoinsLayer.h"

#include <algorithm>
#include <string>

#include "dialogs/HospitalDialogFrame.h"
#include "dialogs/UI_PurchaseGemsLayer.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/NotificationCenter.h"
#include "eng/Settings.h"
#include "eng/Sound.h"
#include "state/EconomyKeys.h"
#include "shell/Globals.h"
#include "shell/QNServices.h"
#include "widgets/TZImageLabelSprite.h"

namespace {

// Counts are held to 0..kCountCeiling whatever the store holds.
constexpr int kCountCeiling = 999999999;

// Reads a count for arithmetic that must not overflow. A missing key gives 0, a stored -5 gives 0
// and 2000000000 gives 999999999; the corrected value is returned but not written back here.
int storedCount(const char* key) {
    const int value = eng::Settings::getInstance().getInteger(key, 0);
    if (value < 0 || value > kCountCeiling) {
        ENG_WARN("exchange: stored %s = %d is out of range; taken as %d", key, value,
                 std::clamp(value, 0, kCountCeiling));
    }
    return std::clamp(value, 0, kCountCeiling);
}

// A picture on `item` at (x, y); null (logged) when the picture is missing.
eng::Sprite* addItemPicture(eng::Node* item, const char* picture, float x, float y) {
    eng::Sprite* sprite = eng::Sprite::create(picture);
    if (!sprite) {
        ENG_WARN("exchange: picture %s is missing; left out", picture);
        return nullptr;
    }
    sprite->setPosition(eng::Vec2(x, y));
    item->addChild(sprite);
    return sprite;
}

// A digit label drawing `value`, its left edge at (x, y) of `item`.
void addItemNumber(eng::Node* item, int value, float x, float y) {
    auto* label = TZImageLabelSprite::node();
    if (!label) {
        ENG_WARN("exchange: a number label could not be made");
        return;
    }
    // Each digit is tied to its picture, "0.png" to "9.png", before the text is set, so every
    // character of a non-negative number has an image.
    for (int digit = 0; digit <= 9; ++digit)
        label->mapTextWithImageName(std::to_string(digit), std::to_string(digit) + ".png");
    label->setAnchorPoint(eng::Vec2(0, 0.5f));
    label->setTextWithSpace(std::to_string(value), -3 * sizeScale, 0, 0);
    label->setPosition(eng::Vec2(x, y));
    item->addChild(label);
}

}  // namespace

UI_PurchaseCoinsLayer* UI_PurchaseCoinsLayer::create(UI_PurchaseCoinsDelegate* delegate) {
    return eng::createAutoreleased<UI_PurchaseCoinsLayer>(delegate);
}

// Balances the retain in init. The list is still null when init stopped before making it, hence
// the check.
UI_PurchaseCoinsLayer::~UI_PurchaseCoinsLayer() {
    if (menuItems) menuItems->release();
    menuItems = nullptr;
}

bool UI_PurchaseCoinsLayer::init(UI_PurchaseCoinsDelegate* openerDelegate) {
    // The plain layer set-up only: no texture purge, no keypad.
    if (!eng::Layer::init()) return false;
    selectedRow = -1;
    delegate = openerDelegate;
    scheduleOnce(ENG_SCHEDULE(UI_PurchaseCoinsLayer::loadCB), 0.6f);
    imageScale = hospitaldialog::imageScale();
    menuItems = eng::RefArray::create();
    // The list is a plain pointer member, so it needs its own reference to outlive init; the
    // destructor gives it back, also when the frame below fails.
    menuItems->retain();

    hospitaldialog::Frame frame = hospitaldialog::buildFrame(this, "banzi2.png");
    if (!frame.valid()) return false;
    popLayer = frame.popLayer;
    board_ = frame.board;
    const float s = sizeScale;
    const float bw = board_->getContentSize().width;

    eng::MenuItem* closeItem = hospitaldialog::addCloseButton(hospitaldialog::addBoardMenu(board_), board_, kCloseInset,
                                                              this, ENG_MENU(UI_PurchaseCoinsLayer::goBack));
    eng::MenuItem* freeItem =
        hospitaldialog::addButton(hospitaldialog::addBoardMenu(board_), "anniu2_3.png", "anniu2_4.png", this,
                                  ENG_MENU(UI_PurchaseCoinsLayer::clickGetCallback), eng::Vec2(0.5f * bw, 510 * s));
    // A missing button leaves a hole in the list rather than shifting the
    // rows: the slots stay close, free coins, row 0, row 1.
    menuItems->add(closeItem ? static_cast<eng::Ref*>(closeItem) : eng::RefArray::create());
    menuItems->add(freeItem ? static_cast<eng::Ref*>(freeItem) : eng::RefArray::create());

    // Row 0 sits at 340 * s and row 1 at 190 * s. A row whose button is missing gets only its
    // placeholder, and the other row is still built.
    for (int row = 0; row < kRowCount; ++row) {
        eng::MenuItem* item = hospitaldialog::addButton(
            hospitaldialog::addBoardMenu(board_), "anniu1.png", "anniu1_1.png", this,
            ENG_MENU(UI_PurchaseCoinsLayer::clickBuyCallback), eng::Vec2(0.5f * bw, 340 * s - 150 * row * s));
        if (!item) {
            menuItems->add(eng::RefArray::create());
            continue;
        }
        // clickBuyCallback recovers the row from this tag, so both must use kFirstRowTag.
        item->setTag(kFirstRowTag + row);
        menuItems->add(item);
        const float middleY = 0.5f * item->getContentSize().height;
        // The coins gained stand two places after the price in the table: row 1 shows entry 3, 300
        // coins, beside entry 1, 80 gems. Each number starts at its picture's right edge, so
        // without the picture the number is left out too.
        if (eng::Sprite* coin = addItemPicture(item, "gold2.png", 78 * s, middleY))
            addItemNumber(item, kExchangeTable[row + 2], coin->getPositionX() + 0.5f * coin->getContentSize().width,
                          middleY);
        if (eng::Sprite* gem = addItemPicture(item, "gem.png", 300 * s, middleY))
            addItemNumber(item, kExchangeTable[row], gem->getPositionX() + 0.5f * gem->getContentSize().width,
                          middleY);
    }
    return true;
}

// Placeholder slots hold an empty RefArray instead of a menu item, so callers must be ready for
// null here as well as for an index past the end.
eng::MenuItem* UI_PurchaseCoinsLayer::itemAt(size_t index) const {
    if (!menuItems || index >= menuItems->count()) return nullptr;
    return menuItems->objectAtAs<eng::MenuItem>(index);
}

eng::MenuItem* UI_PurchaseCoinsLayer::getCloseItem() const { return itemAt(0); }
eng::MenuItem* UI_PurchaseCoinsLayer::getFreeCoinsItem() const { return itemAt(1); }
eng::MenuItem* UI_PurchaseCoinsLayer::getExchangeItem(int row) const {
    // The row is checked before the offset is added: row -1 would otherwise land on slot 1, the
    // free-coins item.
    return row < 0 || row >= kRowCount ? nullptr : itemAt(static_cast<size_t>(2 + row));
}

void UI_PurchaseCoinsLayer::clickBuyCallback(eng::Ref* sender) {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    auto* item = dynamic_cast<eng::MenuItem*>(sender);
    // Tag 100 gives row 0 and tag 101 row 1. A sender that is not a menu item gives -1 and is
    // turned away below, before the table is indexed.
    const int row = item ? item->getTag() - kFirstRowTag : -1;
    if (row < 0 || row >= kRowCount) {
        ENG_WARN("exchange: no row for the tapped item; ignored");
        return;
    }
    selectedRow = row;
    const int gemPrice = kExchangeTable[row];
    const int coinsGained = kExchangeTable[row + 2];

    const int coins = storedCount(keys::kCoins);
    const int gems = storedCount(keys::kGems);

    if (gems < gemPrice) {
        // Too few gems: the free-gems offer takes the exchange's place.
        eng::Scene* running = eng::Director::getInstance()->getRunningScene();
        // The parent may hold the last reference, so this one keeps the dialog alive through its
        // own removal. The running scene is fetched beforehand, and no member is touched after the
        // release.
        retain();
        removeFromParentAndCleanup(true);
        if (running) {
            if (UI_PurchaseGemsLayer* offer = UI_PurchaseGemsLayer::create(nullptr))
                running->addChild(offer, kGemsOfferZ);
            else
                ENG_WARN("exchange: the free-gems offer could not be made");
        }
        release();
        return;
    }
    // Subtracting from the ceiling keeps the test itself from overflowing. For the 30-coin row,
    // 999999969 coins still pass and end exactly at 999999999; one more coin refuses the exchange
    // before anything is written.
    if (coins > kCountCeiling - coinsGained) {
        ENG_WARN("exchange: coins %d are at the ceiling; the gems are kept", coins);
        return;
    }

    // Both counts go to disk together: a stop can't leave gems spent
    // without the coins.
    eng::Settings& settings = eng::Settings::getInstance();
    settings.setInteger(keys::kCoins, coins + coinsGained);
    settings.setInteger(keys::kGems, gems - gemPrice);
    if (!settings.flush()) ENG_WARN("exchange: the settings could not be written");
    // Posted after both counts are set, so an observer that reads the settings sees the new
    // values. A failed flush is only logged and does not stop this or the delegate call.
    eng::NotificationCenter::getInstance().post(notes::kCoinsChanged);
    if (delegate) delegate->onPurchaseCoinsSucceeded();
}

void UI_PurchaseCoinsLayer::clickGetCallback(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    QNAD::showRewardedVideo();
}

void UI_PurchaseCoinsLayer::goBack(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    // The opener is copied out before the member is cleared, and is told while the dialog is still
    // in its parent.
    UI_PurchaseCoinsDelegate* opener = delegate;
    delegate = nullptr;  // a second tap in the same frame tells nobody again
    if (opener) {
        opener->onPurchaseCoinsSucceeded();
        opener->onClosePurchaseCoins();
    }
    removeFromParentAndCleanup(true);
}

void UI_PurchaseCoinsLayer::loadCB(float) {}

void UI_PurchaseCoinsLayer::setAllMenuItemEnable(bool enabled) {
    if (!menuItems) return;
    for (size_t index = 0; index < menuItems->count(); ++index)
        if (auto* item = menuItems->objectAtAs<eng::MenuItem>(index)) item->setEnabled(enabled);
}
