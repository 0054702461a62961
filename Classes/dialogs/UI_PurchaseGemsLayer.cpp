/*
 * Builds a board with two pictures, a close button and a button that leads to the mini-games. The
 * two buttons leave in different ways: goBack reports to the opener and then removes the dialog,
 * while clickGetCallback drops the opener untold, removes the dialog and pushes the hub scene.
 * Both clear the delegate before the removal. Missing board pictures are logged and skipped, but
 * init fails without a valid frame.
 */
#include "dialogs/UI_PurchaseGemsLayer.h"

#include "dialogs/HospitalDialogFrame.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/Sound.h"
#include "kit/base/VXIAPScene.h"
#include "shell/Globals.h"

namespace {

// Places a picture at a position in board coordinates and returns it, or null when it could not be
// loaded; init ignores the result, so the offer opens without it.
eng::Sprite* addBoardPicture(eng::Sprite* board, const char* picture, const eng::Vec2& position) {
    eng::Sprite* sprite = eng::Sprite::create(picture);
    if (!sprite) {
        ENG_WARN("free-gems offer: picture %s is missing; left out", picture);
        return nullptr;
    }
    sprite->setPosition(position);
    board->addChild(sprite);
    return sprite;
}

}  // namespace

UI_PurchaseGemsLayer* UI_PurchaseGemsLayer::create(UI_PurchaseGemsDelegate* delegate) {
    return eng::createAutoreleased<UI_PurchaseGemsLayer>(delegate);
}

UI_PurchaseGemsLayer::~UI_PurchaseGemsLayer() {
    if (menuItems) menuItems->release();
    menuItems = nullptr;
}

bool UI_PurchaseGemsLayer::init(UI_PurchaseGemsDelegate* openerDelegate) {
    // The plain layer set-up only: no texture purge, no keypad.
    if (!eng::Layer::init()) return false;
    selectedRow = -1;
    delegate = openerDelegate;
    scheduleOnce(ENG_SCHEDULE(UI_PurchaseGemsLayer::loadCB), 0.6f);
    imageScale = hospitaldialog::imageScale();
    menuItems = eng::RefArray::create();
    // This reference is released in the destructor, which also covers an init that fails at the
    // frame below.
    menuItems->retain();

    hospitaldialog::Frame frame = hospitaldialog::buildFrame(this, "banzi4.png");
    if (!frame.valid()) return false;
    popLayer = frame.popLayer;
    board_ = frame.board;
    const float s = sizeScale;
    const float bw = board_->getContentSize().width;

    closeItem_ = hospitaldialog::addCloseButton(hospitaldialog::addBoardMenu(board_), board_, kCloseInset, this,
                                                ENG_MENU(UI_PurchaseGemsLayer::goBack));
    addBoardPicture(board_, "free gems.png", eng::Vec2(0.5f * bw, 444 * s));
    addBoardPicture(board_, "bc_zi0.png", eng::Vec2(0.5f * bw, 306 * s));

    // The get button sits at the origin of a menu placed on the board.
    if (eng::Menu* menu = hospitaldialog::addBoardMenu(board_)) {
        // The menu carries the placement here, so the button's own offset stays (0, 0); moving the
        // button means moving this menu.
        menu->setPosition(eng::Vec2(0.5f * bw, 125 * s));
        getItem_ = hospitaldialog::addButton(menu, "anniu8.png", "anniu8_1.png", this,
                                             ENG_MENU(UI_PurchaseGemsLayer::clickGetCallback), eng::Vec2(0, 0));
    }
    return true;
}

void UI_PurchaseGemsLayer::clickGetCallback(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    // The dialog goes first, so the opener shows without it on return.
    retain();
    // The removal takes the board and its buttons along, so the pointers to them are cleared first
    // and the getters cannot hand out stale items. The extra reference taken above keeps the
    // dialog alive until release; what follows uses no member.
    delegate = nullptr;
    closeItem_ = nullptr;
    getItem_ = nullptr;
    removeFromParentAndCleanup(true);
    release();
    if (eng::Scene* hub = makeMiniGameHubScene(4, true))
        eng::Director::getInstance()->pushScene(hub);
    else
        ENG_WARN("free-gems offer: the mini-game hub could not be made");
}

void UI_PurchaseGemsLayer::goBack(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    // The local copy lets both calls reach the opener although the member is already null. Success
    // is reported first, then the close, and the dialog leaves its parent last.
    UI_PurchaseGemsDelegate* opener = delegate;
    delegate = nullptr;  // a second tap in the same frame tells nobody again
    if (opener) {
        opener->onPurchaseGemsSucceeded();
        opener->onClosePurchaseGems();
    }
    removeFromParentAndCleanup(true);
}

void UI_PurchaseGemsLayer::loadCB(float) {}

void UI_PurchaseGemsLayer::setAllMenuItemEnable(bool enabled) {
    if (!menuItems) return;
    for (size_t index = 0; index < menuItems->count(); ++index)
        if (auto* item = menuItems->objectAtAs<eng::MenuItem>(index)) item->setEnabled(enabled);
}
