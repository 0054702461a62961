/*
 * Runs the purchase of one tool style, from building the picture, price and two buttons to taking
 * the gems. init sets the board up once; after that the buttons drive everything. clickUnlock
 * reads the gem count from the settings, asks the listener whether the style can be sold, compares
 * count and price, then stores the new count, posts the change, tells the listener and flushes, in
 * that order. finished_ is shared by both buttons, so no purchase can start once either has been
 * pressed.
 */
#include "dialogs/UI_UnlockToolDialog.h"

#include <algorithm>
#include <utility>

#include "dialogs/HospitalDialogFrame.h"
#include "dialogs/UI_CoinsNotEnoughDialog.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/NotificationCenter.h"
#include "eng/Settings.h"
#include "state/EconomyKeys.h"
#include "shell/Globals.h"
#include "widgets/TZImageLabelSprite.h"

namespace {

constexpr const char* kDefaultTitle = "TOOL.png";

// Returns null, after a warning, for an empty name or a picture that cannot be loaded, so one
// missing file costs a picture and not the dialog. Callers that scale or move the result have to
// test it first.
eng::Sprite* addBoardPicture(eng::Sprite* board, const std::string& picture, const eng::Vec2& position) {
    if (picture.empty()) {
        ENG_WARN("unlock dialog: no picture named; left out");
        return nullptr;
    }
    eng::Sprite* sprite = eng::Sprite::create(picture);
    if (!sprite) {
        ENG_WARN("unlock dialog: picture %s is missing; left out", picture.c_str());
        return nullptr;
    }
    sprite->setPosition(position);
    board->addChild(sprite);
    return sprite;
}

}  // namespace

UI_UnlockToolDialog* UI_UnlockToolDialog::create(int gemPrice, std::string toolImage, int toolIndex,
                                                 std::string titleImage) {
    return eng::createAutoreleased<UI_UnlockToolDialog>(gemPrice, std::move(toolImage), toolIndex,
                                                        std::move(titleImage));
}

bool UI_UnlockToolDialog::init(int price, std::string toolImage, int index, std::string titleImage) {
    if (!eng::Layer::init()) return false;
    imageScale = hospitaldialog::imageScale();
    // Set-up clears the listener, so it has to be set after create has returned; without one
    // nothing can be bought.
    delegate = nullptr;
    toolIndex = index;
    if (price < 0) ENG_WARN("unlock dialog: price %d taken as 0", price);
    gemPrice = std::max(0, price);

    hospitaldialog::Frame frame = hospitaldialog::buildFrame(this, "banzi4.png");
    if (!frame.valid()) return false;
    popLayer = frame.popLayer;
    board_ = frame.board;
    const float s = sizeScale;
    const float bw = board_->getContentSize().width;

    title_ = addBoardPicture(board_, titleImage.empty() ? kDefaultTitle : titleImage, eng::Vec2(0.5f * bw, 439 * s));

    eng::Menu* menu = hospitaldialog::addBoardMenu(board_);
    closeItem_ = hospitaldialog::addCloseButton(menu, board_, kCloseInset, this,
                                                ENG_MENU(UI_UnlockToolDialog::clickClose));
    unlockItem_ = hospitaldialog::addButton(menu, "anniu7.png", "anniu7_1.png", this,
                                            ENG_MENU(UI_UnlockToolDialog::clickUnlock), eng::Vec2(0.5f * bw, 120 * s));

    toolPicture_ = addBoardPicture(board_, toolImage, eng::Vec2(0.5f * bw, 304 * s));
    if (toolPicture_) toolPicture_->setScale(0.9f);

    // The price starts just right of the gem.
    gemPicture_ = addBoardPicture(board_, "gem.png", eng::Vec2(0.5f * bw, 220 * s));
    const float gemWidth = gemPicture_ ? gemPicture_->getContentSize().width : 0;
    // On a board 600 wide with a gem 50 wide the gem's centre goes to 300 - 30 = 270 and its right
    // edge to 295, which leaves a gap of 5 before the label's place at 300.
    if (gemPicture_) gemPicture_->setPositionX(0.5f * bw - 0.6f * gemWidth);

    priceLabel_ = hospitaldialog::makeNumberLabel();
    if (priceLabel_) {
        priceLabel_->setText(std::to_string(gemPrice));
        priceLabel_->setPosition(eng::Vec2(0.5f * bw, 220 * s));
        hospitaldialog::fitNumberLabel(priceLabel_, 2 * gemWidth, hospitaldialog::LabelCap::UnlockPrice);
        board_->addChild(priceLabel_);
    } else {
        ENG_WARN("unlock dialog: the price label could not be made");
    }
    return true;
}

void UI_UnlockToolDialog::clickUnlock(eng::Ref*) {
    if (finished_) return;
    // Set before the listener or an observer runs, so a press that arrives during their work
    // cannot charge a second time.
    finished_ = true;
    eng::RefPtr<UI_UnlockToolDialog> keep(this);  // the listener or the notice may drop the dialog's parent
    eng::Settings& settings = eng::Settings::getInstance();
    // A stored count below 0 counts as 0 and one above kGemsCeiling as the ceiling, so the
    // subtraction below can neither overflow nor, after the price check, go negative.
    const int gems = std::clamp(settings.getInteger(keys::kGems, 0), 0, kGemsCeiling);

    // A style the listener cannot unlock is not for sale: no gems are
    // taken, and no offer of more gems is made for it.
    if (delegate && !delegate->acceptsToolPurchase(toolIndex)) {
        ENG_WARN("unlock dialog: style %d cannot be unlocked here; no gems taken", toolIndex);
        clickClose();
        return;
    }
    // A count equal to the price is enough. The missing listener is tested only after this, so
    // with too few gems the offer appears even when nobody is listening.
    if (gems < gemPrice) {
        clickClose();
        openGemsNotEnoughDialog();
        return;
    }
    if (!delegate) {
        // Nobody could unlock the style: the gems are not taken.
        ENG_WARN("unlock dialog: no listener; style %d not bought", toolIndex);
        clickClose();
        return;
    }

    // The new count is set now (the notice's observers read it at once) and
    // flushed after the listener has written its unlock, so both reach the
    // disk together or neither does.
    settings.setInteger(keys::kGems, gems - gemPrice);
    eng::NotificationCenter::getInstance().post(notes::kCoinsChanged);
    delegate->onToolPurchaseSucceeded(toolIndex);
    settings.flush();
    clickClose();
}

void UI_UnlockToolDialog::clickClose(eng::Ref*) {
    finished_ = true;
    hospitaldialog::closeDialog(this);
}

void UI_UnlockToolDialog::openGemsNotEnoughDialog() {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    UI_CoinsNotEnoughDialog* dialog = UI_CoinsNotEnoughDialog::create(true);
    if (!running || !dialog) {
        ENG_WARN("unlock dialog: too few gems, and the not-enough-gems dialog could not be shown");
        return;
    }
    running->addChild(dialog, 140);
}
