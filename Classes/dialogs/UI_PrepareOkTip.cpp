/*
 * Builds a modal tip from one of two fixed layouts and reports its single button to a listener.
 * The flag given to create picks the layout in init and is handed back unchanged by clickOK, so
 * the listener can tell which variant was answered. Only the frame with its board is required;
 * other pictures that are missing are logged and left out.
 */
#include "dialogs/UI_PrepareOkTip.h"

#include "dialogs/HospitalDialogFrame.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/Sound.h"
#include "shell/Globals.h"

namespace {

// One layout of the tip; okY, like titleY, is multiplied by sizeScale when the piece is placed.
struct TipVariant {
    const char* board;
    const char* title;
    float titleY;  // in units of sizeScale
    const char* okNormal;
    const char* okPressed;
    float okY;
};

constexpr TipVariant kReady{"banzi5.png", "zix_1.png", 350, "anniu5.png", "anniu5_1.png", 150};
constexpr TipVariant kWithTips{"banzi4.png", "zix_2.png", 302, "anniu4.png", "anniu4_1.png", 124};

}  // namespace

UI_PrepareOkTip* UI_PrepareOkTip::create(UI_PrepareOkTipDelegate* delegate, bool flag) {
    return eng::createAutoreleased<UI_PrepareOkTip>(delegate, flag);
}

bool UI_PrepareOkTip::init(UI_PrepareOkTipDelegate* listener, bool variant) {
    if (!eng::Layer::init()) return false;
    imageScale = hospitaldialog::imageScale();
    flag = variant;
    delegate = listener;

    // With flag true and sizeScale 0.5, the title lands at 302 * 0.5 = 151 and the button at 124 *
    // 0.5 = 62.
    const TipVariant& v = flag ? kWithTips : kReady;
    hospitaldialog::Frame frame = hospitaldialog::buildFrame(this, v.board);
    if (!frame.valid()) return false;
    popLayer = frame.popLayer;
    board_ = frame.board;
    const float s = sizeScale;
    const float bw = board_->getContentSize().width;

    if (flag) {
        tipsPicture_ = eng::Sprite::create("tips.png");
        if (tipsPicture_) {
            tipsPicture_->setPosition(eng::Vec2(0.5f * bw, 446 * s));
            board_->addChild(tipsPicture_);
        } else {
            ENG_WARN("ready tip: picture tips.png is missing; left out");
        }
    }

    eng::Sprite* normal = eng::Sprite::create(v.okNormal);
    if (normal) {
        eng::Sprite* pressed = eng::Sprite::create(v.okPressed);
        okItem_ = eng::ImageMenuItem::create(normal, pressed, this, ENG_MENU(UI_PrepareOkTip::clickOK));
        if (okItem_) okItem_->setPosition(eng::Vec2(0.5f * bw, v.okY * s));
    } else {
        ENG_WARN("ready tip: button picture %s is missing; the tip has no button", v.okNormal);
    }

    title_ = eng::Sprite::create(v.title);
    if (title_) {
        title_->setPosition(eng::Vec2(0.5f * bw, v.titleY * s));
        board_->addChild(title_);
    } else {
        ENG_WARN("ready tip: title %s is missing; left out", v.title);
    }

    if (okItem_) {
        eng::Menu* menu = eng::Menu::createWithItem(okItem_);
        if (menu) {
            // With the menu at the board's origin, the item's own position reads directly as board
            // coordinates.
            menu->setPosition(eng::Vec2(0, 0));
            board_->addChild(menu);
        }
    }
    return true;
}

void UI_PrepareOkTip::clickOK(eng::Ref*) {
    eng::RefPtr<UI_PrepareOkTip> keep(this);  // the listener may replace the scene that holds the tip
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    if (delegate) delegate->prepareOkTipAlert(flag);
    // The listener may already have taken the tip out of its parent, so this is checked after the
    // call.
    if (getParent()) removeFromParentAndCleanup(true);
}
