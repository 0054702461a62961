/*
 * Shows the end-of-visit board and settles the visit in the stored settings. Set-up works out the
 * reward from the current room and leaves it in the settings; entering the stage reads it back,
 * adds it to the coins, uses up the room's tools, flushes once and then announces the new coin
 * total. Two marks keep this from repeating: one lets a single entrance pay, the other lets a
 * single button act. The buttons report to a listener that is not retained, so it must outlive the
 * dialog or be cleared first.
 */
#include "dialogs/UI_Congratulations.h"

#include <algorithm>
#include <string>

#include "dialogs/HospitalDialogFrame.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/NotificationCenter.h"
#include "eng/Settings.h"
#include "eng/Sound.h"
#include "state/EconomyKeys.h"
#include "state/GameSharedService.h"
#include "state/KR_LevelNeedToolsClass.h"
#include "state/KR_ToolInfoClass.h"
#include "kit/base/VXUtilities.h"
#include "shell/Globals.h"
#include "shell/QNServices.h"
#include "widgets/TZImageLabelSprite.h"

namespace {

constexpr float kCountUpSeconds = 1.0f;
constexpr float kChartBoostDelay = 0.7f;
constexpr float kCloseInset = 0.48f;

void addBoardPicture(eng::Sprite* board, const char* picture, const eng::Vec2& anchor, const eng::Vec2& position) {
    eng::Sprite* sprite = eng::Sprite::create(picture);
    if (!sprite) {
        ENG_WARN("congratulations: picture %s is missing; left out", picture);
        return;
    }
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(position);
    board->addChild(sprite);
}

}  // namespace

// The reward grows by 120 a room: 180 + 120 x (door - 1), so room 3 pays 180 + 240 = 420. A higher
// entry here also needs a higher kLargestReward, because onEnter cuts the reward to that limit.
int UI_Congratulations::rewardForDoor(int door) {
    switch (door) {
        case 1: return 180;
        case 2: return 300;
        case 3: return 420;
        case 4: return 540;
        default: return 0;
    }
}

UI_Congratulations* UI_Congratulations::create(bool flag) {
    return eng::createAutoreleased<UI_Congratulations>(flag);
}

bool UI_Congratulations::init(bool variant) {
    if (!eng::Layer::init()) return false;
    imageScale = hospitaldialog::imageScale();
    delegate = nullptr;
    flag = variant;
    rewardLabel = nullptr;

    hospitaldialog::Frame frame = hospitaldialog::buildFrame(this, "banzi4.png");
    if (!frame.valid()) return false;
    popLayer = frame.popLayer;
    board_ = frame.board;

    // Stored now, flushed with the payment when the dialog enters the stage.
    const int reward = rewardForDoor(GameSharedService::getGameInstance()->currentDoor);
    // This key is the hand-over to onEnter, which pays what it finds here and not a member of the
    // dialog.
    eng::Settings::getInstance().setInteger(keys::kWinCoins, reward);

    const float s = sizeScale;
    const float bw = board_->getContentSize().width;
    addBoardPicture(board_, "cong.png", eng::Vec2(0.5f, 0.5f), eng::Vec2(0.5f * bw, 446 * s));
    // Anchored at its right edge, so the picture grows to the left and keeps clear of the number
    // whatever its width.
    addBoardPicture(board_, "gold2.png", eng::Vec2(1.0f, 0.5f), eng::Vec2(0.5f * bw - 50 * s, 258 * s));
    addBoardPicture(board_, "zix.png", eng::Vec2(0.5f, 0.5f), eng::Vec2(0.5f * bw, 332 * s));

    rewardLabel = hospitaldialog::makeNumberLabel();
    if (rewardLabel) {
        rewardLabel->setText("0");
        rewardLabel->setPosition(eng::Vec2(0.5f * bw - 40 * s, 258 * s));
        // Fitted once for the one character shown; kept while counting.
        hospitaldialog::fitNumberLabel(rewardLabel, static_cast<float>(static_cast<int>(250 * imageScale)),
                                       hospitaldialog::LabelCap::Reward);
        board_->addChild(rewardLabel);
    } else {
        ENG_WARN("congratulations: the reward label could not be made; the reward is paid without it");
    }

    eng::Menu* menu = hospitaldialog::addBoardMenu(board_);
    okItem_ = hospitaldialog::addButton(menu, "anniu5.png", "anniu5_1.png", this,
                                        ENG_MENU(UI_Congratulations::clickOK), eng::Vec2(0.5f * bw, 114 * s));
    closeItem_ = hospitaldialog::addCloseButton(menu, board_, kCloseInset, this,
                                                ENG_MENU(UI_Congratulations::clickClose));
    if (closeItem_) closeItem_->setVisible(false);  // neither drawn nor tappable

    // Counts from the moment the dialog enters the stage.
    scheduleOnce(ENG_SCHEDULE(UI_Congratulations::loadCB), kChartBoostDelay);
    return true;
}

void UI_Congratulations::onEnter() {
    eng::Layer::onEnter();
    if (paid_) return;
    paid_ = true;

    eng::Settings& settings = eng::Settings::getInstance();
    // A missing key pays 0, and a value outside 0 to 540 is pulled to the nearer end.
    const int reward = std::clamp(settings.getInteger(keys::kWinCoins, 0), 0, kLargestReward);
    // The count-up is display only: the full amount is stored below while the digits are still
    // running.
    if (rewardLabel) rewardLabel->setText(std::to_string(reward), kCountUpSeconds);

    const int coins = std::clamp(settings.getInteger(keys::kCoins, 0), 0, kCoinsCeiling);
    // The sum cannot overflow an int, since both parts are already limited: at most 999999999 +
    // 540. With 999999900 coins and a reward of 420 the result is cut to 999999999.
    settings.setInteger(keys::kCoins, std::min(coins + reward, kCoinsCeiling));
    settings.setBool(keys::kTipLevel1, true);
    useUpTools();
    // One flush for the reward and the used-up tools: a stop of the app can
    // neither keep the tools while losing the coins nor the other way round.
    settings.flush();

    // Posted after the coins are written, so an observer that reads the settings finds the new
    // total.
    eng::NotificationCenter::getInstance().post(notes::kCoinsChanged);
}

void UI_Congratulations::useUpTools() {
    const int door = GameSharedService::getGameInstance()->currentDoor;
    // Rooms count from 1, the list index from 0: room 1 reads entry 0.
    KR_LevelNeedToolsClass* record = VXUtilities::getLevelInfoBylevelIndex(door - 1);
    if (!record) return;  // a room without a list needs no tools

    eng::Settings& settings = eng::Settings::getInstance();
    if (record->materials) {
        for (size_t i = 0; i < record->materials->count(); ++i) {
            auto* tool = record->materials->objectAtAs<KR_ToolInfoClass>(i);
            if (!tool || tool->keyName.empty()) {
                ENG_WARN("congratulations: room %d lists a tool without a count key; skipped", door);
                continue;
            }
            // Read back from memory, so a tool needed twice is counted down twice.
            const int stored = settings.getInteger(tool->keyName, 0);
            // The clamp repairs a bad count on the way. A stored 3 becomes 2; a stored 0 stays and
            // is not written; a stored -2 counts as 0 and is written back as 0; a stored 2000000
            // counts as 999999 and leaves 999998.
            const int owned = std::clamp(stored, 0, kOwnedCeiling);
            const int left = owned > 0 ? owned - 1 : 0;
            if (left != stored) settings.setInteger(tool->keyName, left);
        }
    }
    if (record->makeKeyName.empty()) {
        ENG_WARN("congratulations: room %d has no make key", door);
        return;
    }
    // Reached even when the room has no materials, so such a room is still marked as made.
    settings.setBool(record->makeKeyName, true);
}

// Not guarded by paid_: each call takes another set of pieces, on top of what onEnter has already
// used up.
void UI_Congratulations::deduceTheToolsNum() {
    useUpTools();
    eng::Settings::getInstance().flush();
}

void UI_Congratulations::loadCB(float) { QNSpread::loadChartBoost(true); }

void UI_Congratulations::clickOK(eng::Ref*) {
    if (closed_) return;
    closed_ = true;
    eng::RefPtr<UI_Congratulations> keep(this);  // the listener may replace the scene that holds us
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    // Told while the dialog is still in place. The listener may remove it during this call, hence
    // the parent test on the next line.
    if (delegate) delegate->okCongratulationsAlert();
    if (getParent()) removeFromParentAndCleanup(true);
}

void UI_Congratulations::clickClose(eng::Ref*) {
    if (closed_) return;
    closed_ = true;
    eng::RefPtr<UI_Congratulations> keep(this);
    // The reverse order of clickOK: the dialog is closed first, and keep holds it alive so that
    // delegate can still be read afterwards.
    hospitaldialog::closeDialog(this);
    if (delegate) delegate->closeCongratulationsAlert();
}
