/*
 * Builds a modal dialog from a dimming layer, a touch-blocking layer and a board that carries both
 * buttons. init decides which parts are essential: without the modal layer, the board or the close
 * button it fails, while a missing OK picture just costs that button. Both callbacks end in close,
 * which forgets the child pointers and takes the dialog off its parent.
 */
#include "kit/offers/VXAddShortcutLayer.h"

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "kit/base/VXUtilities.h"
#include "shell/Globals.h"
#include "shell/QNServices.h"

VXAddShortcutLayer* VXAddShortcutLayer::create() { return eng::createAutoreleased<VXAddShortcutLayer>(); }

// The dialog is made first, so a failed set-up returns null before any scene exists.
eng::Scene* VXAddShortcutLayer::scene() {
    VXAddShortcutLayer* dialog = create();
    if (!dialog) return nullptr;
    eng::Scene* scene = eng::Scene::create();
    if (scene) scene->addChild(dialog, 0);
    return scene;
}

bool VXAddShortcutLayer::init() {
    if (!eng::Layer::init()) return false;
    winSize_ = eng::Director::getInstance()->getWinSize();

    if (eng::ColorLayer* dim = eng::ColorLayer::create(eng::Color4B(0, 0, 0, 0), winSize_.width, winSize_.height)) {
        dim->setOpacity(0);
        dim->setPosition(eng::Vec2(0, 0));
        addChild(dim);
        dim->runAction(eng::FadeTo::create(0.2f, 150));
    }

    modalLayer_ = VXUI::VXPopLayer::create();
    if (!modalLayer_) {
        ENG_ERROR("shortcut dialog: modal layer could not be made");
        return false;
    }
    // A touch on the modal layer must not dismiss the dialog by itself; it goes through close.
    modalLayer_->setIsSelfDismiss(false);
    VXUtilities::scaleLayerToMiddleTop(modalLayer_, kSizeDevice);
    addChild(modalLayer_);

    board_ = eng::Sprite::create("shortcut/ui_tkt.png");
    if (!board_) {
        ENG_ERROR("shortcut dialog: board picture is missing");
        return false;
    }
    board_->setPosition(eng::Vec2(winSize_.width * 0.5f, winSize_.height * 0.5f));
    addChild(board_);
    // Grows from nothing in 0.2 seconds. The buttons are children of the board and grow along with
    // it.
    board_->setScale(0);
    board_->runAction(eng::ScaleTo::create(0.2f, 1.0f));

    const eng::Size boardSize = board_->getContentSize();
    // Children of the board are placed from its lower left corner, so the button offsets are added
    // to its middle. On a board of 600 by 700 the centre is (300, 350).
    const eng::Vec2 centre(boardSize.width * 0.5f, boardSize.height * 0.5f);

    eng::Sprite* closeNormal = eng::Sprite::create("shortcut/ui_gb.png");
    eng::Sprite* closeSelected = eng::Sprite::create("shortcut/ui_gb.png");
    if (!closeNormal || !closeSelected) {
        ENG_ERROR("shortcut dialog: close button picture is missing");
        return false;
    }
    closeItem_ = eng::ImageMenuItem::create(closeNormal, closeSelected, this,
                                            ENG_MENU(VXAddShortcutLayer::menuCloseCallback));
    // The conditional keeps a null item out of createWithItem, so a failed item and a failed menu
    // end in the same error branch.
    if (eng::Menu* closeMenu = closeItem_ ? eng::Menu::createWithItem(closeItem_) : nullptr) {
        closeMenu->setPosition(centre + eng::Vec2(236 * sizeScale, 268 * sizeScale));
        board_->addChild(closeMenu);
    } else {
        ENG_ERROR("shortcut dialog: close button could not be made");
        return false;
    }

    eng::Sprite* okNormal = eng::Sprite::create("shortcut/ui_btn_1.png");
    eng::Sprite* okSelected = eng::Sprite::create("shortcut/ui_btn_2.png");
    if (okNormal) {
        okItem_ = eng::ImageMenuItem::create(okNormal, okSelected, this, ENG_MENU(VXAddShortcutLayer::menuDoneCallback));
        if (eng::Menu* okMenu = okItem_ ? eng::Menu::createWithItem(okItem_) : nullptr) {
            okMenu->setPosition(centre + eng::Vec2(0, -165 * sizeScale));
            board_->addChild(okMenu);
        }
    } else {
        ENG_WARN("shortcut dialog: OK button picture is missing; only the close button is offered");
    }
    return true;
}

void VXAddShortcutLayer::onEnter() { eng::Layer::onEnter(); }

// Logging and the shortcut request come before close, which may drop the dialog from its parent.
void VXAddShortcutLayer::menuDoneCallback(eng::Ref*) {
    QNAD::logFlurryEvent("ClickzintuOK");
    QNSpread::addToScreen();
    close();
}

void VXAddShortcutLayer::menuCloseCallback(eng::Ref*) {
    close();
}

// The pointers are cleared before the removal, so the getters return null instead of nodes that
// may be gone, even while someone else still holds the dialog.
void VXAddShortcutLayer::close() {
    eng::RefPtr<VXAddShortcutLayer> keep(this);  // the parent may hold the last reference
    board_ = nullptr;
    closeItem_ = nullptr;
    okItem_ = nullptr;
    modalLayer_ = nullptr;
    removeFromParentAndCleanup(true);
}
