/*
 * Makes the node tree a hospital dialog sits in and works out the scale that fits a number into a
 * given width. buildFrame comes first and hands back the board; addBoardMenu, addButton and
 * addCloseButton then hang controls on it, and each answers null for a null parent, so one failed
 * step passes down the chain without a crash. For labels, fitNumberLabel gathers the character
 * count and digit width and leaves the arithmetic to fitScale. Nothing is remembered between
 * calls, and the layout follows kSizeDevice and the window size.
 */
#include "dialogs/HospitalDialogFrame.h"

#include <cmath>

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Sound.h"
#include "eng/Texture2D.h"
#include "eng/TextureCache.h"
#include "kit/base/VXUtilities.h"
#include "shell/Globals.h"
#include "widgets/TZImageLabelSprite.h"

namespace hospitaldialog {

float imageScale() { return VXUtilities::shouldShowHighRetinaImages() ? 1.0f : 0.5f; }

namespace {

eng::ColorLayer* makeDimLayer(float width, float height, const eng::Vec2& position) {
    eng::ColorLayer* dim = eng::ColorLayer::create(eng::Color4B(0, 0, 0, 0), width, height);
    if (!dim) return nullptr;
    dim->setColor(eng::Color3B(0, 0, 0));
    // Starting at 0 lets the fade climb from clear to kDimOpacity; a higher start would show as a
    // sudden dark flash.
    dim->setOpacity(0);
    dim->setPosition(position);
    dim->runAction(eng::FadeTo::create(kDimFadeDuration, kDimOpacity));
    return dim;
}

}  // namespace

Frame buildFrame(eng::Layer* dialog, const char* boardPicture, const FrameOptions& options) {
    Frame frame;
    if (!dialog) {
        ENG_WARN("dialog frame: no dialog layer");
        return frame;
    }
    VXUI::VXPopLayer* pop = VXUI::VXPopLayer::create();
    if (!pop) {
        ENG_WARN("dialog frame: the touch shield could not be made");
        return frame;
    }
    // The shield joins the dialog exactly once: here for the level-up variant, or at the end of
    // the function when its contents are complete.
    if (options.dimOnDialogLayer) dialog->addChild(pop);
    pop->setIsSelfDismiss(false);
    if (options.anchorShield) VXUtilities::scaleLayerToMiddleTop(pop, kSizeDevice);

    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const float W = kSizeDevice.width, H = kSizeDevice.height;
    if (options.dimOnDialogLayer) {
        frame.dimLayer = makeDimLayer(win.width, win.height, eng::Vec2(0, 0));
        // At z -1 the dim layer is drawn behind the shield, so the board stays bright above it.
        if (frame.dimLayer) {
            frame.dimLayer->setAnchorPoint(eng::Vec2(0, 0));
            dialog->addChild(frame.dimLayer, -1);
        }
    } else {
        // Covers the whole window from the top edge of the design area down.
        const float dimHeight = win.width > 0 ? W * win.height / win.width : H;
        // For a 320 x 568 window and a 320 x 480 design area the layer is 568 high and starts at y
        // = 480 - 568 = -88, so its top edge meets the top of the design area and the rest reaches
        // below it.
        frame.dimLayer = makeDimLayer(W, dimHeight, eng::Vec2(0, H - dimHeight));
        if (frame.dimLayer) pop->addChild(frame.dimLayer);
    }

    eng::Sprite* board = boardPicture ? eng::Sprite::create(boardPicture) : nullptr;
    if (!board) {
        ENG_WARN("dialog frame: board picture '%s' is missing; an empty board stands in",
                 boardPicture ? boardPicture : "(none)");
        board = eng::Sprite::create();
    }
    board->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // On a 320 x 480 design area this is (160, 216), a little below the middle.
    board->setPosition(eng::Vec2(0.5f * W, 0.45f * H));
    // The small scale is set before the action starts, so the board grows from 0.3 to 1. Whatever
    // is added to the board later grows with it.
    board->setScale(kBoardStartScale);
    board->runAction(eng::ScaleTo::create(options.popDuration, 1.0f));
    pop->addChild(board);
    if (!options.dimOnDialogLayer) dialog->addChild(pop);

    // These are plain pointers into the dialog's tree; they must not be used once the dialog has
    // been removed and released.
    frame.popLayer = pop;
    frame.board = board;
    return frame;
}

VXUI::VXPopLayer* addTouchShield(eng::Layer* dialog) {
    if (!dialog) return nullptr;
    VXUI::VXPopLayer* pop = VXUI::VXPopLayer::create();
    if (!pop) {
        ENG_WARN("dialog frame: the touch shield could not be made");
        return nullptr;
    }
    pop->setIsSelfDismiss(false);
    dialog->addChild(pop);
    return pop;
}

eng::Menu* addBoardMenu(eng::Sprite* board, int z) {
    if (!board) return nullptr;
    eng::Menu* menu = eng::Menu::create();
    if (!menu) return nullptr;
    menu->setPosition(eng::Vec2(0, 0));
    board->addChild(menu, z);
    return menu;
}

eng::MenuItem* addButton(eng::Menu* menu, const char* normal, const char* pressed, eng::Ref* target,
                         eng::SEL_MenuHandler selector, const eng::Vec2& position) {
    if (!menu) return nullptr;
    eng::Sprite* normalSprite = normal ? eng::Sprite::create(normal) : nullptr;
    if (!normalSprite) {
        ENG_WARN("dialog button picture '%s' is missing; button left out", normal ? normal : "(none)");
        return nullptr;
    }
    // Only the normal picture is required. A missing pressed picture is handed on as null and the
    // button is still made.
    eng::Sprite* pressedSprite = pressed ? eng::Sprite::create(pressed) : nullptr;
    eng::ImageMenuItem* item = eng::ImageMenuItem::create(normalSprite, pressedSprite, target, selector);
    if (!item) return nullptr;
    item->setPosition(position);
    menu->addChild(item);
    return item;
}

eng::MenuItem* addCloseButton(eng::Menu* menu, eng::Sprite* board, float inset, eng::Ref* target,
                              eng::SEL_MenuHandler selector) {
    if (!menu || !board) return nullptr;
    // Created at the origin first, because the corner position depends on the button's own size,
    // which is known only after its picture has loaded.
    eng::MenuItem* item = addButton(menu, "ui_x1.png", "ui_x2.png", target, selector, eng::Vec2());
    if (!item) return nullptr;
    const eng::Size b = board->getContentSize();
    const eng::Size c = item->getContentSize();
    // On a 300 x 400 board, a 40 x 40 button with inset 0.5 goes to (280, 380); a larger inset
    // moves it further in from the top right corner.
    item->setPosition(eng::Vec2(b.width - inset * c.width, b.height - inset * c.height));
    return item;
}

void closeDialog(eng::Node* dialog) {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    // The parent check lets a second close of a detached dialog pass without effect. Removal may
    // drop the last hold on the dialog, so a caller should not touch it afterwards.
    if (dialog && dialog->getParent()) dialog->removeFromParentAndCleanup(true);
}

float fitScale(float budget, size_t characters, float digitWidth, LabelCap cap) {
    // Both widths are cut to whole points before dividing: a budget of 100.7 with four characters
    // of 30.5 gives 100 / (4 * 30), about 0.83. A width below 1 is cut to 0 and so counts as
    // nothing to divide by, which keeps s at 1.
    const float wholeBudget = std::floor(budget);
    const float wholeDigit = std::floor(digitWidth);
    float s = 1.0f;
    if (wholeBudget > 0 && wholeDigit > 0 && characters > 0)
        s = wholeBudget / (static_cast<float>(characters) * wholeDigit);
    switch (cap) {
        case LabelCap::AtMostOne:
            return s > 1.0f ? 1.0f : s;
        case LabelCap::Reward:
            // A budget of 100 with two characters of 30 gives about 1.67, which is held at 1.5.
            return s >= 1.5f ? 1.5f : s;
        case LabelCap::UnlockPrice:
            // This is a jump and not a plain limit: 1.05 already gives 1.3, while exactly 1.0
            // stays 1.0.
            return s > 1.0f ? 1.3f : s;
        case LabelCap::ToolbarCounter:
            // The 0.05 comes off in both cases: 1.2 gives 0.90 and 0.5 gives 0.45.
            return (s >= 1.0f ? 0.95f : s) - 0.05f;
    }
    // Each listed cap returns above, so this is reached only with a value cast from outside the
    // enum.
    return s;
}

TZImageLabelSpriteFormated* makeNumberLabel() {
    TZImageLabelSpriteFormated* label = VXUtilities::font_gk_number(0, 0, 0, 0);
    if (!label) return nullptr;
    // Anchored at the left edge, so a longer number grows to the right and its start stays put.
    label->setAnchorPoint(eng::Vec2(0, 0.5f));
    return label;
}

float pictureWidth(const std::string& picture) {
    eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(picture);
    if (!texture) return 0;
    return texture->getContentSize().width;
}

float fitNumberLabel(TZImageLabelSprite* label, float budget, LabelCap cap, const std::string& digitPicture) {
    if (!label) return 1.0f;
    // The characters drawn now (a counting label shows its running value).
    const size_t characters = label->TZImageLabelSprite::getText().size();
    const float s = fitScale(budget, characters, pictureWidth(digitPicture), cap);
    // The scale is replaced, not multiplied, so calling again after the text changes gives a fresh
    // fit. An empty text counts as zero characters and takes s = 1 before the cap.
    label->setScale(s);
    return s;
}

size_t digitCount(long long value) {
    size_t n = value < 0 ? 1 : 0;
    // Subtracting in unsigned arithmetic gives the size of a negative number even for the lowest
    // long long, whose plain negation would overflow.
    unsigned long long v = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value;
    // The body runs once before the test, so 0 counts as one digit; -120 gives 4, three digits and
    // the sign.
    do {
        ++n;
        v /= 10;
    } while (v);
    return n;
}

}  // namespace hospitaldialog
