#pragma once
// The make-up every hospital dialog shares: a touch shield (VXUI::VXPopLayer
// with self-dismiss off) anchored to the top middle of the window, a black
// layer that fades in to dim the screen, and a board picture that pops in
// and carries the dialog's pictures, number labels and buttons. Also the
// rule that fits a number label into a width budget.
//
// A dialog builds its frame from its own set-up (after the layer set-up has
// succeeded), adds its content to `board` and its buttons in menus that are
// children of the board, and closes with `closeDialog`. Menus inside the
// board register for touches after the shield at the same priority, so they
// are asked first; every other touch is swallowed by the shield.
#include <cstddef>
#include <string>

#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/Selectors.h"
#include "eng/Sprite.h"
#include "kit/base/VXPopLayer.h"

class TZImageLabelSprite;
class TZImageLabelSpriteFormated;

namespace hospitaldialog {

struct FrameOptions {
    // Anchor the shield to the top middle of the window (fit scale). The
    // level tip leaves it where it is.
    bool anchorShield = true;
    // The level-up variant: the shield joins the dialog before its
    // self-dismiss is switched off, and the dim layer covers the window from
    // the dialog layer itself at z -1 instead of lying in the shield.
    bool dimOnDialogLayer = false;
    // How long the board takes to scale from 0.3 to 1.
    float popDuration = 0.2f;
};

struct Frame {
    VXUI::VXPopLayer* popLayer = nullptr;  // a child of the dialog
    eng::ColorLayer* dimLayer = nullptr;   // in the shield (or on the dialog)
    eng::Sprite* board = nullptr;          // in the shield
    bool valid() const { return popLayer && board; }
};

// Dim layer: final opacity and fade time.
inline constexpr uint8_t kDimOpacity = 150;
inline constexpr float kDimFadeDuration = 0.3f;
inline constexpr float kBoardStartScale = 0.3f;

// 1.0 on high-resolution screens, else 0.5: the factor of the width budgets.
float imageScale();

// Builds the frame around `dialog` with `boardPicture` (a missing picture is
// logged and an empty board sprite stands in so content still has a home).
// Answers an invalid frame, with nothing added, when `dialog` is null or the
// shield can't be made.
Frame buildFrame(eng::Layer* dialog, const char* boardPicture, const FrameOptions& options = {});

// The balloons' variant: a shield with self-dismiss off and nothing else,
// added to `dialog`. Null when `dialog` is null or the shield can't be made.
VXUI::VXPopLayer* addTouchShield(eng::Layer* dialog);

// An engine menu at the board's origin (so item positions are board
// coordinates), added to the board at `z`. Null when the board is null.
eng::Menu* addBoardMenu(eng::Sprite* board, int z = 0);

// A two-picture button in `menu` at `position`. Null (logged) when the menu
// is null or the normal picture is missing.
eng::MenuItem* addButton(eng::Menu* menu, const char* normal, const char* pressed, eng::Ref* target,
                         eng::SEL_MenuHandler selector, const eng::Vec2& position);

// The close button "ui_x1.png" / "ui_x2.png" at (bw - k * cw, bh - k * ch)
// of the board, cw x ch being the button's own size and k the inset.
eng::MenuItem* addCloseButton(eng::Menu* menu, eng::Sprite* board, float inset, eng::Ref* target,
                              eng::SEL_MenuHandler selector);

// Plays "sub_button.wav" and removes the dialog from its parent with
// clean-up (its actions and timers stop; the shield goes with it).
void closeDialog(eng::Node* dialog);

// --- fitting number labels -------------------------------------------------------

enum class LabelCap {
    AtMostOne,       // min(1, s)
    Reward,          // s >= 1.5 gives 1.5 (congratulations reward)
    UnlockPrice,     // s > 1.0 gives 1.3 (unlock-dialog price)
    ToolbarCounter,  // s >= 1.0 gives 0.95; the result is that minus 0.05
};

// s = int(budget) / (characters x int(digitWidth)), then the cap. A budget,
// digit width or character count that leaves nothing to divide by gives
// s = 1 before the cap (a missing digit picture must not blow the label up).
float fitScale(float budget, size_t characters, float digitWidth, LabelCap cap);

// A board number label: digits "0.png".."9.png", left-aligned, character
// anchor (0, 0.5). Null when the label can't be made.
TZImageLabelSpriteFormated* makeNumberLabel();

// The width of a digit picture in points (0 when it can't be loaded).
float pictureWidth(const std::string& picture);

// Fits `label` (the characters of its text) into `budget` using the width
// of `digitPicture`, sets its scale and answers it. Null labels answer 1.
float fitNumberLabel(TZImageLabelSprite* label, float budget, LabelCap cap, const std::string& digitPicture = "0.png");

// The number of decimal digits of `value`, at least 1 (a minus sign counts).
size_t digitCount(long long value);

}  // namespace hospitaldialog
