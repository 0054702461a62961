#pragma once
// The hospital's waiting hall: four treatment doors (locked above the
// player's level), the top bar with the coin and gem counters, the level
// bar and the go and back buttons, the daily-bonus button and a patient who
// hops in, shows the room it needs in a speech bubble and, on go, jumps
// through that room's door to the room's instruction page.
//
// Every arrival builds a new hall with a freshly drawn door and patient.
#include <cstdint>
#include <string>

#include "dialogs/UI_LevelUpDialog.h"
#include "dialogs/UI_PurchaseCoinsLayer.h"
#include "dialogs/UI_PurchaseGemsLayer.h"
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/Ref.h"
#include "eng/Sprite.h"
#include "kit/base/VXIAPScene.h"

class TZImageLabelSprite;
class TZImageLabelSpriteFormated;

class KR_HallScene : public VXIAPScene,
                     public UI_PurchaseCoinsDelegate,
                     public UI_PurchaseGemsDelegate,
                     public TZLevelUpDialogDelegate {
public:
    static eng::Scene* scene();
    static KR_HallScene* create();
    ~KR_HallScene() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Listener operations of the level-up and purchase dialogs. The level-up
    // dialog calls upLevelSuccess once "My_Level" has been raised.
    void upLevelSuccess() override;
    void closeUpLevelDialog() override;
    void onPurchaseCoinsSucceeded() override;
    void onClosePurchaseCoins() override;
    void onPurchaseGemsSucceeded() override;
    void onClosePurchaseGems() override;

    // Reads the coins and gems and counts the counters to them over 0.4 s,
    // rescales them and applies the level-up arrow rule. Also the observer
    // of the coins notification (the sender is ignored).
    void updateMyCoinsLabel(eng::Ref* sender = nullptr);

    // Button actions (sound first, then the action).
    void topbarRightBottonClickCallback(eng::Ref* sender);  // go
    void topbarLeftBottonClickCallback(eng::Ref* sender);   // back
    void topbarUpLevelClickCallback(eng::Ref* sender);
    void topbarByCoinsClickCallback(eng::Ref* sender);
    void topbarByGemsClickCallback(eng::Ref* sender);
    void toMore(eng::Ref* sender);
    void showBonusLayer(eng::Ref* sender);
    // Takes the bonus button away once ten bonuses have been taken; else
    // puts it back to waiting and reschedules the reminders (an hour ahead
    // before the first bonus, a day after). Nothing calls it: the button
    // refreshes itself.
    void bonusButtonRefresh();
    // The patient's face talks: it loops through "rw%d_face_1.png",
    // "rw%d_face_5.png", "nan%d_face_1.png" and "nan%d_face_2.png" (%d the
    // patient), kTalkFrameSeconds each, in place of the blinking. Nothing
    // calls it.
    void wordZuiAction();

    // The level-up price of a level (1..3); 0 from level 4 on.
    static int levelUpCoins(int level);
    static int levelUpGems(int level);

    // --- read access for the screens around it and for tests -------------------
    int getDoor() const { return door_; }
    int getPatient() const { return patient_; }
    int getLevel() const { return level_; }
    int getCoinCost() const { return coinCost_; }
    int getGemCost() const { return gemCost_; }
    eng::Node* getPictureLayer() const { return pictureLayer_; }
    eng::Node* getTopLeftLayer() const { return topLeftLayer_; }
    eng::Node* getTopRightLayer() const { return topRightLayer_; }
    eng::Node* getBottomMiddleLayer() const { return bottomMiddleLayer_; }
    eng::Node* getBottomRightLayer() const { return bottomRightLayer_; }
    eng::Sprite* getHallPicture() const { return hallPicture_; }
    eng::Sprite* getDoorSprite(int door) const { return validDoor(door) ? doors_[door - 1] : nullptr; }
    eng::Sprite* getLockSprite(int door) const { return validDoor(door) ? locks_[door - 1] : nullptr; }
    eng::Sprite* getLevelBadge(int door) const { return validDoor(door) ? badges_[door - 1] : nullptr; }
    eng::Sprite* getPatientSprite() const { return patientSprite_; }
    eng::Sprite* getFaceSprite() const { return faceSprite_; }
    eng::Sprite* getBubble() const { return bubble_; }
    eng::MenuItem* getGoItem() const { return goItem_; }
    eng::MenuItem* getBackItem() const { return backItem_; }
    eng::MenuItem* getCoinsPlusItem() const { return coinsPlusItem_; }
    eng::MenuItem* getGemsPlusItem() const { return gemsPlusItem_; }
    eng::MenuItem* getLevelUpItem() const { return levelUpItem_; }
    eng::MenuItem* getBonusItem() const { return bonusItem_.get(); }
    eng::MenuItem* getMoreItem() const { return moreItem_; }
    eng::Sprite* getGoArrow() const { return goArrow_; }
    eng::Sprite* getLevelUpArrow() const { return levelUpArrow_; }
    eng::Sprite* getCoinBar() const { return coinBar_; }
    eng::Sprite* getGemBar() const { return gemBar_; }
    eng::Sprite* getLevelBar() const { return levelBar_; }
    eng::Sprite* getLevelCaption() const { return levelCaption_; }
    eng::Sprite* getLevelMaxBadge() const { return levelMaxBadge_; }
    eng::Sprite* getCoinIcon() const { return costCoinIcon_; }
    eng::Sprite* getGemIcon() const { return costGemIcon_; }
    TZImageLabelSpriteFormated* getCoinCounter() const { return coinCounter_; }
    TZImageLabelSpriteFormated* getGemCounter() const { return gemCounter_; }
    TZImageLabelSprite* getCoinCostLabel() const { return coinCostLabel_; }
    TZImageLabelSprite* getGemCostLabel() const { return gemCostLabel_; }
    TZImageLabelSprite* getLevelLabel() const { return levelLabel_; }
    // The pause between two blinks of the patient (1..3 s).
    int getBlinkPause() const { return blinkPause_; }

    // Tags of the patient's own actions.
    static constexpr int kEntranceTag = 11;
    static constexpr int kExitTag = 12;
    static constexpr int kBlinkTag = 13;
    static constexpr int kBubblePulseTag = 14;
    static constexpr int kTalkTag = 15;
    static constexpr float kTalkFrameSeconds = 0.15f;

    // Highest level; the level-up button is gone there.
    static constexpr int kMaxLevel = 4;

protected:
    // The level-up dialog at z 100 on the running scene, the hall as its
    // listener, the sticker ad hidden. Not while one is already open.
    virtual void openLevelUpDialog();
    // The exchange (z 110) and the free-gems offer (z 111) on the running
    // scene, the hall as their listener, the sticker ad hidden.
    virtual void openPurchaseCoins();
    virtual void openPurchaseGems();
    // Adds the daily-bonus button to the bottom-middle layer.
    virtual void addBonusButton();
    // The scene the go button's patient walks into.
    virtual eng::Scene* makeInstructionScene(int door);

private:
    static bool validDoor(int door) { return door >= 1 && door <= 4; }

    void uiInitSceneBG();
    void uiTopCoinBarInit();
    void initHintArrows();
    void initPeople(int patient);
    void startEntrance();
    void initWord();
    void wordActionCallback();
    void peopleInDoorSceneEndCallback();
    void refreshLevelUpArrow();
    void refreshAfterLevelUp();
    void layOutCostLabels();
    void setCounterScale(TZImageLabelSpriteFormated* counter, int value, const char* digitPicture);
    void showLevelMax();

    eng::Size size_;
    // Retained: the bonus button may remove itself from the screen.
    eng::RefPtr<eng::MenuItem> bonusItem_;

    // Retained from set-up until destruction; the builder adds them to the
    // scene beside the hall.
    eng::Node* pictureLayer_ = nullptr;
    eng::Node* topLeftLayer_ = nullptr;
    eng::Node* topRightLayer_ = nullptr;
    eng::Node* bottomMiddleLayer_ = nullptr;
    eng::Node* bottomRightLayer_ = nullptr;

    int level_ = 1;
    int coins_ = 0;
    int gems_ = 0;
    int coinCost_ = 0;
    int gemCost_ = 0;
    int door_ = 1;
    int patient_ = 1;
    int blinkPause_ = 1;

    // Nodes below are owned by the layers above (not retained here).
    eng::Sprite* hallPicture_ = nullptr;
    eng::Sprite* doors_[4] = {nullptr, nullptr, nullptr, nullptr};
    eng::Sprite* signs_[4] = {nullptr, nullptr, nullptr, nullptr};
    eng::Sprite* locks_[4] = {nullptr, nullptr, nullptr, nullptr};
    eng::Sprite* badges_[4] = {nullptr, nullptr, nullptr, nullptr};
    eng::Sprite* patientSprite_ = nullptr;
    eng::Sprite* faceSprite_ = nullptr;
    eng::Sprite* bubble_ = nullptr;

    eng::MenuItem* goItem_ = nullptr;
    eng::MenuItem* backItem_ = nullptr;
    eng::MenuItem* coinsPlusItem_ = nullptr;
    eng::MenuItem* gemsPlusItem_ = nullptr;
    eng::MenuItem* levelUpItem_ = nullptr;
    eng::MenuItem* moreItem_ = nullptr;
    eng::Sprite* goArrow_ = nullptr;
    eng::Sprite* levelUpArrow_ = nullptr;

    eng::Sprite* coinBar_ = nullptr;
    eng::Sprite* gemBar_ = nullptr;
    eng::Sprite* levelBar_ = nullptr;
    eng::Sprite* levelCaption_ = nullptr;
    eng::Sprite* levelMaxBadge_ = nullptr;
    eng::Sprite* costCoinIcon_ = nullptr;
    eng::Sprite* costGemIcon_ = nullptr;
    TZImageLabelSpriteFormated* coinCounter_ = nullptr;
    TZImageLabelSpriteFormated* gemCounter_ = nullptr;
    TZImageLabelSprite* coinCostLabel_ = nullptr;
    TZImageLabelSprite* gemCostLabel_ = nullptr;
    TZImageLabelSprite* levelLabel_ = nullptr;

};
