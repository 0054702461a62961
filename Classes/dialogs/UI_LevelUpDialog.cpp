/*
 * Offers the next level for coins and gems, and on a purchase stores it and plays a short
 * animation. Set-up reads the level and both counts, fixes the prices and builds the board. The
 * done button removes the board, reads everything again and then either gives up, opens the
 * not-enough dialog or writes the new level and counts. After a purchase the animation's last step
 * removes the dialog and tells the listener. The done mark is shared by both buttons, and the
 * shield and dim layer must outlive the board because the animation uses them.
 */
#include "dialogs/UI_LevelUpDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "dialogs/HospitalDialogFrame.h"
#include "dialogs/UI_CoinsNotEnoughDialog.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/Settings.h"
#include "eng/Sound.h"
#include "state/EconomyKeys.h"
#include "shell/Globals.h"
#include "widgets/TZImageLabelSprite.h"

namespace {

// The pattern must hold exactly one %d, as in "z%d.png" with 3, which gives "z3.png". Results
// longer than 63 characters are cut off.
std::string numbered(const char* pattern, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

// Accepts a null parent, and the null it returns for a missing picture is stored as it is, so the
// members filled from here may be null.
eng::Sprite* addPicture(eng::Node* parent, const std::string& picture, const eng::Vec2& position, int z = 0) {
    if (!parent) return nullptr;
    eng::Sprite* sprite = eng::Sprite::create(picture);
    if (!sprite) {
        ENG_WARN("level-up dialog: picture %s is missing; left out", picture.c_str());
        return nullptr;
    }
    sprite->setPosition(position);
    parent->addChild(sprite, z);
    return sprite;
}

// A plain picture label with the digits from..9 drawn by "shuzi<d>.png".
TZImageLabelSprite* makeShuziLabel(int firstDigit, int lastDigit) {
    TZImageLabelSprite* label = TZImageLabelSprite::node();
    if (!label) return nullptr;
    // Only digits in the given range get a picture, so the range must cover every digit of the
    // texts set later.
    for (int d = firstDigit; d <= lastDigit; ++d) label->mapTextWithImageName(std::to_string(d), numbered("shuzi%d.png", d));
    label->setAnchorPoint(eng::Vec2(0, 0.5f));
    return label;
}

// budget / (digit width x digits), all whole points. A budget or digit that
// leaves nothing sensible to divide by keeps the label at its own size.
float priceScale(float budget, float digitWidth, size_t digits) {
    const float wholeBudget = std::floor(budget);
    // Both sizes are rounded down before dividing: a budget of 60.9, a digit width of 40.5 and 3
    // digits give 60 / (3 x 40) = 0.5. The result is not capped at 1, so a short price with plenty
    // of room is enlarged.
    const float wholeDigit = std::floor(digitWidth);
    if (wholeBudget <= 0 || wholeDigit <= 0 || digits == 0) {
        ENG_WARN("level-up dialog: no room for the price (budget %.1f, digit %.1f); drawn unscaled", budget, digitWidth);
        return 1.0f;
    }
    return wholeBudget / (static_cast<float>(digits) * wholeDigit);
}

// Keeps a damaged or out-of-range setting from reaching the price and picture choice. The fallback
// for a missing key passes through the same limits, and lo must not exceed hi.
int readClamped(const char* key, int fallback, int lo, int hi) {
    return std::clamp(eng::Settings::getInstance().getInteger(key, fallback), lo, hi);
}

}  // namespace

// Keyed by the level the player has now, not the one being bought: going from 2 to 3 costs 300
// coins and, from the table below, 100 gems. A level outside both tables costs 0.
int UI_LevelUpDialog::getUpLevelCoinsNum(int level) {
    switch (level) {
        case 1: return 30;
        case 2: return 300;
        case 3: return 980;
        default: return 0;
    }
}

int UI_LevelUpDialog::getUpLevelGemsNum(int level) {
    switch (level) {
        case 1: return 10;
        case 2: return 100;
        case 3: return 200;
        default: return 0;
    }
}

UI_LevelUpDialog* UI_LevelUpDialog::create() { return eng::createAutoreleased<UI_LevelUpDialog>(); }

bool UI_LevelUpDialog::init() {
    if (!eng::Layer::init()) return false;
    size_ = kSizeDevice;
    setTouchEnabled(true);
    levelRaised_ = false;

    coins_ = readClamped(keys::kCoins, 0, 0, kCountCeiling);
    gems_ = readClamped(keys::kGems, 0, 0, kCountCeiling);
    level_ = readClamped(keys::kLevel, 1, 1, kMaxLevel);
    // The prices stay tied to the level shown; doneAlert refuses to buy if the stored level has
    // changed by then.
    coinPrice_ = getUpLevelCoinsNum(level_);
    gemPrice_ = getUpLevelGemsNum(level_);

    hospitaldialog::FrameOptions options;
    options.dimOnDialogLayer = true;
    hospitaldialog::Frame frame = hospitaldialog::buildFrame(this, "banzi3.png", options);
    if (!frame.valid()) return false;
    popLayer_ = frame.popLayer;
    dimLayer_ = frame.dimLayer;
    board_ = frame.board;
    buildBoard();
    return true;
}

void UI_LevelUpDialog::onEnter() { eng::Layer::onEnter(); }

void UI_LevelUpDialog::buildBoard() {
    const float s = sizeScale;
    const float bw = board_->getContentSize().width;
    const int next = level_ + 1;

    eng::Menu* closeMenu = hospitaldialog::addBoardMenu(board_, 2);
    closeItem_ = hospitaldialog::addCloseButton(closeMenu, board_, kCloseInset, this,
                                                ENG_MENU(UI_LevelUpDialog::closeAlert));

    // Current level -> next level.
    const float lineY = 572 * s;
    addPicture(board_, "lv.png", eng::Vec2(144 * s, lineY));
    addPicture(board_, "lv.png", eng::Vec2(392 * s, lineY));
    currentDigit_ = addPicture(board_, numbered("shuzi%d.png", level_), eng::Vec2(216 * s, lineY));
    addPicture(board_, "jiantou.png", eng::Vec2(bw / 2, lineY));
    // At the top level there is no next room, so these three pointers stay null and no picture is
    // asked for.
    if (level_ < kMaxLevel) {
        nextDigit_ = addPicture(board_, numbered("shuzi%d.png", next), eng::Vec2(466 * s, lineY));
        // The room that will open.
        roomSign_ = addPicture(board_, numbered("z%d.png", next), eng::Vec2(bw / 2, 360 * s));
        roomName_ = addPicture(board_, numbered("zi%d.png", next), eng::Vec2(bw / 2, 285 * s));
    }
    addPicture(board_, "UNLOCK.png", eng::Vec2(bw / 2, 440 * s));

    eng::Menu* doneMenu = hospitaldialog::addBoardMenu(board_);
    doneItem_ = hospitaldialog::addButton(doneMenu, "anniu3.png", "anniu3_1.png", this,
                                          ENG_MENU(UI_LevelUpDialog::doneAlert), eng::Vec2());
    // The button was placed at the menu's own origin, so moving the menu is what puts it on the
    // board.
    if (doneMenu) doneMenu->setPosition(eng::Vec2(bw / 2, 146 * s));
    buildPrice();
}

void UI_LevelUpDialog::buildPrice() {
    // The price is drawn on the done button itself, so it moves and disappears with it; without
    // the button there is nothing to draw on.
    if (!doneItem_) return;
    const float s = sizeScale;
    const float ib = doneItem_->getContentSize().width;
    // The width of the zero stands for every digit in the size estimates below.
    const float digit = hospitaldialog::pictureWidth("shuzi0.png");
    const float y = 113 * s;

    coinLabel_ = makeShuziLabel(0, 9);
    eng::Sprite* gold = nullptr;
    // A gem price of 0 switches to the layout with a coin price alone.
    if (gemPrice_ != 0) {
        gold = addPicture(doneItem_, "gold2.png", eng::Vec2(186 * s, y), 3);
        const float goldWidth = gold ? gold->getContentSize().width : 0;
        const float coinX = 186 * s + 0.6f * goldWidth;

        eng::Sprite* gem = addPicture(doneItem_, "gem.png", eng::Vec2(40 * s, y), 3);
        // Anchored at the left edge, so the picture spans from 40 * s to 40 * s + gemWidth and the
        // gem number can start right at its end.
        if (gem) gem->setAnchorPoint(eng::Vec2(0, 0.5f));
        const float gemWidth = gem ? gem->getContentSize().width : 0;
        const float gemX = 40 * s + gemWidth;
        gemLabel_ = makeShuziLabel(0, 9);

        float coinScale = 1, gemScale = 1;
        if (coinLabel_) {
            coinLabel_->setTextWithSpace(std::to_string(coinPrice_), -2 * s, 0, 0);
            coinLabel_->setPosition(eng::Vec2(coinX, y));
            doneItem_->addChild(coinLabel_, 3);
            // The budget is what remains of the button after a margin of 60 * s. With s = 1, a
            // button 500 wide and a gold picture 50 wide, coinX is 186 + 30 = 216 and the budget
            // 224; for 300 coins and digits 40 wide the scale is 224 / 120, about 1.87.
            coinScale = priceScale(ib - 60 * s - coinX, digit, hospitaldialog::digitCount(coinPrice_));
        }
        if (gemLabel_) {
            gemLabel_->setTextWithSpace(std::to_string(gemPrice_), -2 * s, 0, 0);
            gemLabel_->setPosition(eng::Vec2(gemX, y));
            doneItem_->addChild(gemLabel_, 3);
            // The gem number has to end before 150 * s, ahead of the gold picture. With s = 1 and
            // a gem 50 wide, gemX is 90 and the budget 60, so 100 gems at 40 a digit give 60 / 120
            // = 0.5.
            gemScale = priceScale(150 * s - gemX, digit, hospitaldialog::digitCount(gemPrice_));
        }
        // The tighter of the two wins so that both numbers have the same height; in the example
        // above both are drawn at 0.5.
        const float both = std::min(coinScale, gemScale);
        if (coinLabel_) coinLabel_->setScale(both);
        if (gemLabel_) gemLabel_->setScale(both);
    } else {
        gold = addPicture(doneItem_, "gold2.png", eng::Vec2(125 * s, y), 3);
        const float goldWidth = gold ? gold->getContentSize().width : 0;
        const float coinX = 125 * s + 0.7f * goldWidth;
        if (coinLabel_) {
            coinLabel_->setTextWithSpace(std::to_string(coinPrice_), -2 * s, 0, 0);
            coinLabel_->setPosition(eng::Vec2(coinX, y));
            doneItem_->addChild(coinLabel_, 3);
            coinLabel_->setScale(priceScale(ib - 100 * s - coinX, digit, hospitaldialog::digitCount(coinPrice_)));
        }
    }
}

void UI_LevelUpDialog::closeAlert(eng::Ref*) {
    done_ = true;
    hospitaldialog::closeDialog(this);
}

void UI_LevelUpDialog::doneAlert(eng::Ref*) {
    if (done_) return;  // a second tap never buys a second level
    done_ = true;
    eng::RefPtr<UI_LevelUpDialog> keep(this);
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    // The board goes first in every outcome. Its children go with it, so every pointer into it is
    // cleared here, while popLayer_ and dimLayer_ are kept for the animation.
    if (board_) {
        board_->removeFromParentAndCleanup(true);
        board_ = nullptr;
        doneItem_ = closeItem_ = nullptr;
        currentDigit_ = nextDigit_ = roomSign_ = roomName_ = nullptr;
        coinLabel_ = gemLabel_ = nullptr;
    }

    // The counts are read again: a rewarded video may have paid coins while
    // the dialog was open, and they must not be lost by writing old counts.
    eng::Settings& settings = eng::Settings::getInstance();
    const int coins = readClamped(keys::kCoins, 0, 0, kCountCeiling);
    const int gems = readClamped(keys::kGems, 0, 0, kCountCeiling);
    const int level = readClamped(keys::kLevel, 1, 1, kMaxLevel);
    if (level >= kMaxLevel || level != level_) {
        // Nothing left to buy, or the level moved under the dialog: the
        // price shown is not the price of the next level any more.
        ENG_WARN("level-up dialog: level %d (shown %d); nothing bought", level, level_);
        if (getParent()) removeFromParentAndCleanup(true);
        return;
    }
    coins_ = coins;
    gems_ = gems;

    // Both prices must be covered. At level 2 (300 coins, 100 gems) a player with 350 coins and 40
    // gems gets the gems variant, as does one short of both; 250 coins and 120 gems give the coins
    // variant.
    if (coins_ < coinPrice_ || gems_ < gemPrice_) {
        const bool gemsShort = gems_ < gemPrice_;
        if (getParent()) removeFromParentAndCleanup(true);
        openNotEnoughDialog(gemsShort);
        return;
    }

    // Level and both counts reach the disk together or not at all.
    settings.setInteger(keys::kLevel, level_ + 1);
    // Neither count can go below 0, because the test above has just compared these same values
    // with the prices.
    settings.setInteger(keys::kCoins, coins_ - coinPrice_);
    settings.setInteger(keys::kGems, gems_ - gemPrice_);
    settings.flush();
    // Set before the animation starts: if its layer cannot be made, removeAlert runs at once and
    // must already report a success.
    levelRaised_ = true;
    playLevelUpAnimation();
}

void UI_LevelUpDialog::playLevelUpAnimation() {
    if (!popLayer_) {
        removeAlert();
        return;
    }
    const float W = size_.width, H = size_.height;
    eng::Layer* layer = eng::Layer::create();
    if (!layer) {
        ENG_WARN("level-up dialog: the animation layer could not be made");
        removeAlert();
        return;
    }
    layer->setAnchorPoint(eng::Vec2(0, 0));
    // Starts one and a half screen heights below its resting place, so the first move brings it up
    // into view.
    layer->setPosition(eng::Vec2(0, -1.5f * H));
    popLayer_->addChild(layer, 10);
    animationLayer_ = layer;

    addPicture(layer, "level.png", eng::Vec2(0.5f * W, 0.7f * H), 10);
    if (eng::Sprite* glow = addPicture(layer, "guang.png", eng::Vec2(0.5f * W, 0.5f * H), 9))
        glow->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.0f, 360)));
    // The digits 1 to 6 are mapped here, so a new level that needs another digit also needs a
    // wider range.
    newLevelLabel_ = makeShuziLabel(1, 6);
    if (newLevelLabel_) {
        newLevelLabel_->setTextWithSpace(std::to_string(level_ + 1), 0, 0, 1);
        newLevelLabel_->setPosition(eng::Vec2(0.5f * W, 0.5f * H));
        newLevelLabel_->setScale(2.0f);
        layer->addChild(newLevelLabel_, 10);
    }

    if (dimLayer_) dimLayer_->runAction(eng::Sequence::create(eng::DelayTime::create(2.3f), eng::FadeOut::create(0.2f)));
    // Up into view in 0.4 s, a stay of 1.5 s, out over the top in 0.4 s, then removeAlert, 2.3 s
    // in all. That final call is what takes the dialog away after a purchase, so it has to stay
    // last in the sequence.
    layer->runAction(eng::Sequence::create(
        {eng::MoveTo::create(0.4f, eng::Vec2(0, 0)), eng::DelayTime::create(1.5f),
         eng::MoveTo::create(0.4f, eng::Vec2(0, 1.5f * H)),
         eng::CallFunc::create(this, ENG_CALLFUNC(UI_LevelUpDialog::removeAlert))}));
}

void UI_LevelUpDialog::removeAlert() {
    eng::RefPtr<UI_LevelUpDialog> keep(this);  // the listener is told after the removal
    animationLayer_ = nullptr;
    newLevelLabel_ = nullptr;
    dimLayer_ = nullptr;
    popLayer_ = nullptr;
    if (getParent()) removeFromParentAndCleanup(true);
    // Copied to a local and cleared before the call, so a listener that leads back into
    // removeAlert is not told a second time.
    TZLevelUpDialogDelegate* listener = delegate_;
    delegate_ = nullptr;  // told once
    if (!listener) return;
    if (levelRaised_)
        listener->upLevelSuccess();
    else
        listener->closeUpLevelDialog();
}

void UI_LevelUpDialog::openNotEnoughDialog(bool gemsShort) {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    // The caller has already removed this dialog, so the new one goes on the running scene and not
    // on a parent of this one.
    if (!running) return;
    if (UI_CoinsNotEnoughDialog* dialog = UI_CoinsNotEnoughDialog::create(gemsShort))
        running->addChild(dialog, kNotEnoughZ);
    else
        ENG_WARN("level-up dialog: the not-enough dialog could not be made");
}
