/*
 * Builds a dialog whose two buttons either dismiss it or lead to a source of the currency that ran
 * short. The flag given to create is stored first; it picks the title and button pictures during
 * set-up and the destination later. Both buttons end in the same closing step, which sets the
 * finished mark. The get button tests that mark before it acts and opens its destination after the
 * close, through the director and not through this dialog's parent.
 */
#include "dialogs/UI_CoinsNotEnoughDialog.h"

#include "dialogs/HospitalDialogFrame.h"
#include "dialogs/UI_PurchaseCoinsLayer.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "kit/base/VXIAPScene.h"
#include "shell/Globals.h"

namespace {

eng::Sprite* addBoardPicture(eng::Sprite* board, const char* picture, const eng::Vec2& position) {
    eng::Sprite* sprite = eng::Sprite::create(picture);
    if (!sprite) {
        ENG_WARN("not-enough dialog: picture %s is missing; left out", picture);
        return nullptr;
    }
    sprite->setPosition(position);
    board->addChild(sprite);
    return sprite;
}

}  // namespace

UI_CoinsNotEnoughDialog* UI_CoinsNotEnoughDialog::create(bool gemsShort) {
    return eng::createAutoreleased<UI_CoinsNotEnoughDialog>(gemsShort);
}

bool UI_CoinsNotEnoughDialog::init(bool gemsShort) {
    if (!eng::Layer::init()) return false;
    // Must be set before the build below, which reads it to choose between the coins and the gems
    // pictures.
    gems = gemsShort;
    showCoinsNotEnoughDialog();
    // A frame that could not be built leaves both pointers null, so set-up fails here.
    return popLayer != nullptr && board_ != nullptr;
}

void UI_CoinsNotEnoughDialog::showCoinsNotEnoughDialog() {
    if (board_) return;  // built once
    hospitaldialog::Frame frame = hospitaldialog::buildFrame(this, "banzi4.png");
    if (!frame.valid()) return;
    popLayer = frame.popLayer;
    board_ = frame.board;
    const float s = sizeScale;
    const eng::Size b = board_->getContentSize();

    // A missing picture leaves its own pointer null and the dialog still opens, so users of the
    // getters must allow for null.
    tipsPicture_ = addBoardPicture(board_, "tips.png", eng::Vec2(0.5f * b.width, 446 * s));
    title_ = addBoardPicture(board_, gems ? "jbbz_zi2.png" : "jbbz_zi1.png", eng::Vec2(0.5f * b.width, 304 * s));

    eng::Menu* menu = hospitaldialog::addBoardMenu(board_);
    getItem_ = hospitaldialog::addButton(menu, gems ? "anniu6.png" : "anniu4.png", gems ? "anniu6_1.png" : "anniu4_1.png",
                                         this, ENG_MENU(UI_CoinsNotEnoughDialog::clickGetCoins),
                                         eng::Vec2(0.5f * b.width, 123 * s));
    closeItem_ = hospitaldialog::addCloseButton(menu, board_, kCloseInset, this,
                                                ENG_MENU(UI_CoinsNotEnoughDialog::clickClose));
}

void UI_CoinsNotEnoughDialog::clickClose(eng::Ref*) {
    // Set on this path too, so a get tap that arrives after a close opens nothing.
    finished_ = true;
    hospitaldialog::closeDialog(this);
}

void UI_CoinsNotEnoughDialog::clickGetCoins(eng::Ref*) {
    // A second tap in the same touch sequence must not open a second
    // exchange or push a second hub.
    if (finished_) return;
    eng::RefPtr<UI_CoinsNotEnoughDialog> keep(this);  // removal drops the parent's reference
    // Also sets finished_, which is what makes the test above stop a repeated tap.
    clickClose();
    if (gems)
        openMiniGames();
    else
        openPurchaseCoins();
}

void UI_CoinsNotEnoughDialog::openMiniGames() {
    eng::Scene* hub = makeMiniGameHubScene(4, true);
    if (!hub) {
        ENG_WARN("not-enough dialog: the mini-game hub could not be made");
        return;
    }
    eng::Director::getInstance()->pushScene(hub);
}

void UI_CoinsNotEnoughDialog::openPurchaseCoins() {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) return;
    // No listener: an exchange made here reaches the screen beneath through
    // the coins notification.
    if (UI_PurchaseCoinsLayer* exchange = UI_PurchaseCoinsLayer::create(nullptr))
        running->addChild(exchange, kExchangeZ);
    else
        ENG_WARN("not-enough dialog: the gems-to-coins exchange could not be made");
}
