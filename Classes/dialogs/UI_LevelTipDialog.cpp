/*
 * Builds a small tip board with a title, a text picture and two buttons, and takes it down again.
 * Either button runs the same private close, which removes the dialog and then clears the pointers
 * to its parts, so the getters for those parts give null to anyone who still holds the dialog. The
 * listener can be set and read but plays no part in this flow.
 */
#include "dialogs/UI_LevelTipDialog.h"

#include "dialogs/HospitalDialogFrame.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "shell/Globals.h"

UI_LevelTipDialog* UI_LevelTipDialog::create() { return eng::createAutoreleased<UI_LevelTipDialog>(); }

namespace {

// Only a failed picture is reported; the board is used as it is, so it must not be null.
eng::Sprite* addBoardPicture(eng::Sprite* board, const char* picture, const eng::Vec2& position) {
    eng::Sprite* sprite = eng::Sprite::create(picture);
    if (!sprite) {
        ENG_WARN("level tip: picture %s is missing; left out", picture);
        return nullptr;
    }
    sprite->setPosition(position);
    board->addChild(sprite);
    return sprite;
}

}  // namespace

bool UI_LevelTipDialog::init() {
    if (!eng::Layer::init()) return false;
    imageScale = hospitaldialog::imageScale();
    delegate = nullptr;

    hospitaldialog::FrameOptions options;
    options.anchorShield = false;
    options.popDuration = kPopDuration;
    hospitaldialog::Frame frame = hospitaldialog::buildFrame(this, "ui_tck_3t.png", options);
    if (!frame.valid()) return false;
    popLayer = frame.popLayer;
    board_ = frame.board;

    const float s = sizeScale;
    const eng::Size board = board_->getContentSize();
    addBoardPicture(board_, "ui_jbuz_3.png", eng::Vec2(0.5f * board.width, 260 * s));

    eng::Menu* menu = eng::Menu::create();
    if (menu) {
        // With the menu at the board's origin, the button places below are plain board
        // coordinates. On a board of 600 x 400 the close button lands at (582, 388), close to the
        // top right corner.
        menu->setPosition(eng::Vec2(0, 0));
        // OK first, then the close button.
        okItem_ = hospitaldialog::addButton(menu, "ui_un_3 2.png", "ui_un_4 2.png", this,
                                            ENG_MENU(UI_LevelTipDialog::clickOK),
                                            eng::Vec2(0.5f * board.width, 124 * s));
        closeItem_ = hospitaldialog::addButton(menu, "ui_gban_1.png", "ui_gban_2.png", this,
                                               ENG_MENU(UI_LevelTipDialog::clickClose),
                                               eng::Vec2(0.97f * board.width, 0.97f * board.height));
        board_->addChild(menu);
    } else {
        ENG_WARN("level tip: the button menu could not be made; the tip has no buttons");
    }

    addBoardPicture(board_, "ui_tips_t.png", eng::Vec2(0.5f * board.width, 404 * s));
    return true;
}

void UI_LevelTipDialog::clickOK(eng::Ref*) { close(); }
void UI_LevelTipDialog::clickClose(eng::Ref*) { close(); }

void UI_LevelTipDialog::close() {
    // The node pointers die with the dialog's children.
    eng::RefPtr<UI_LevelTipDialog> keep(this);
    // Removal may drop the last outside reference, so without keep the four assignments below
    // could write into a destroyed dialog.
    hospitaldialog::closeDialog(this);
    popLayer = nullptr;
    board_ = nullptr;
    okItem_ = nullptr;
    closeItem_ = nullptr;
}
