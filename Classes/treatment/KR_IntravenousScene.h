#pragma once
// Room 2's treatment: an intravenous drip.
//
// The patient sits in the chair with the arm on a cushion, the drip stand
// beside him, six tools on the shelf. Ten steps, in order:
//   1 the syringe onto the tray (its middle on the tray's middle),
//   2 the medicine bottle upside down onto the syringe's needle; the syringe
//     goes into the bottle,
//   3 the plunger pulled right out fills the syringe; bottle, syringe and
//     tray then leave the tray,
//   4 the drip bag onto the stand's hook, where it hangs,
//   5 the syringe into the bag's port,
//   6 the plunger pushed right in empties it (bubbles rise in the bag);
//     cotton, needle and tape then slide onto the shelf,
//   7 three taps on the arm bring up the vein,
//   8 the alcohol cotton wipes the vein,
//   9 the needle goes into the vein (the patient winces while it is held),
//  10 the tape onto the needle opens the tape-style plate; a chosen style
//     restyles the tape, the infusion clock runs 2 s, needle and tape leave
//     and the visit ends (balloons, congratulations, result scene).
// Each tool's step is one of the six pending flags (syringe, bottle, bag,
// cotton, needle, tape); the bag's stays pending until the syringe has
// emptied into it, the tape's until it leaves after the clock.
// Built on KR_TreatmentSceneFrame, which runs the prompts, the help
// pictures, the plate and the end of the visit with the values below.
#include <string>
#include <vector>

#include "eng/ProgressBar.h"
#include "treatment/KR_TreatmentSceneFrame.h"

namespace eng {
class FiniteTimeAction;
}

class KR_IntravenousScene : public KR_TreatmentSceneFrame {
public:
    // Tool order (index into homePoints and pendingSteps).
    enum Tool { kSyringe = 0, kBottle = 1, kDripBag = 2, kCotton = 3, kNeedle = 4, kTape = 5, kToolCount = 6 };
    enum PlungerMode { kBeforeFilling = 0, kPulling = 1, kFilled = 2, kPushing = 3, kEmptied = 4 };
    enum TapState { kWaitingForTaps = 0, kVeinFadingIn = 1, kVeinShown = 2 };
    static constexpr int kPlungerTag = 10;
    static constexpr int kPlungerCapTag = 11;
    static constexpr int kClockTag = 100;
    static constexpr int kClockHandTag = 1;
    static constexpr int kSwabMarkTag = 101;
    static constexpr float kRestRotation = 30.0f;

    KR_IntravenousScene();
    static KR_IntravenousScene* create();
    static eng::Scene* scene();

    bool init() override;
    void onEnter() override;

    // --- drags and taps --------------------------------------------------------
    void didStartMovingSprite(TZTouchableSprite* tool) override;
    void didEndMovingSprite(TZTouchableSprite* tool) override;
    void onTouchesBegan(const eng::TouchSet& touches) override;
    void onTouchesMoved(const eng::TouchSet&) override {}
    void onTouchesEnded(const eng::TouchSet&) override {}

    // --- steps and prompts ------------------------------------------------------
    void afterMovetooTarget(TZTouchableSprite* tool) override;
    void showPrompt(TZTouchableSprite* tool) override;
    void stylePanelClosed() override { initClock(); }

    // --- callbacks of the steps -----------------------------------------------
    void plateMoveInCallBack(eng::Node* node);
    void cuZhenGuanMoveEndCallback(eng::Node* node);
    void yaoPingEndCallBack(eng::Node* node);
    void zhenGuanAutoMoveToYaoPingEndCallBack(eng::Node* node);
    void zhenGuanMoveOutYaoPingEndCallBack(eng::Node* node);
    void yanShuiDaiMoveEndCallBack(eng::Node* node);
    void cuZhenGuanMoveToYanShuiDaiMidCallback(eng::Node* node);
    void secondPageToolsDisplayEndCallBack(eng::Node* node);
    void xueGuanYinFadeInCallBack(eng::Node* node);
    void toolMoveToTargetCallback(eng::Node* node);
    void yaoShuiYinFadeInCallBack(eng::Node* node);
    void zhuSheOkCallBack(eng::Node* node);
    void toolMoveToDeskCallback(eng::Node* node);
    void toolMoveOutScreenCallBack(eng::Node* node);
    void playZhuSheQiPaoAnimation(float elapsed = 0);
    void initClock();
    void niaoZhongTimeEndCallBack(eng::Node* node);

    // --- faces ----------------------------------------------------------------------
    void playBoyZhaYanAnimation(float elapsed = 0);
    void boyupdateLook();
    void playBoyTongKuAnimation();

    // --- what the tests look at -------------------------------------------------
    TZTouchableSprite* getSyringe() const { return syringe; }
    TZTouchableSprite* getPlunger() const { return plunger; }
    eng::Sprite* getPlungerCap() const { return plungerCap; }
    eng::ProgressBar* getFillBar() const { return fillBar; }
    TZTouchableSprite* getMedicineBottle() const { return medicineBottle; }
    TZTouchableSprite* getDripBag() const { return dripBag; }
    TZTouchableSprite* getCotton() const { return cotton; }
    TZTouchableSprite* getNeedle() const { return needle; }
    TZTouchableSprite* getTape() const { return tape; }
    eng::Sprite* getTray() const { return tray; }
    eng::Sprite* getDripStand() const { return dripStand; }
    eng::Sprite* getPatientSprite() const { return patientSprite; }
    eng::Sprite* getFaceSprite() const { return faceSprite; }
    eng::Sprite* getArmSprite() const { return armSprite; }
    eng::Sprite* getVeinSprite() const { return veinSprite; }
    eng::Sprite* getVeinMarkSprite() const { return veinMarkSprite; }
    eng::Sprite* getPlungerArrow() const { return plungerArrow; }
    eng::Sprite* getDropTarget() const { return dropTarget; }
    eng::Sprite* getStylePlate() const { return stylePlate; }
    eng::Layer* getBodyLayer() const { return bodyLayer; }
    eng::Layer* getPlateLayer() const { return plateLayer; }
    eng::Layer* getUpperLayer() const { return upperLayer; }
    eng::Layer* getCheerLayer() const { return cheerLayer; }
    int getPlungerMode() const { return plungerMode; }
    int getTapState() const { return tapState; }
    int getTapCount() const { return tapCount; }
    int getBlinkInterval() const { return blinkInterval; }
    bool isBubbling() const { return bubbling; }
    eng::Vec2 homeAt(int index) const;
    // Plunger y (syringe space) pushed right in, drawn right out.
    float plungerInY() const;
    float plungerOutY() const;
    // The point the needle and the tape go to, in veinSprite's space.
    eng::Vec2 needlePoint() const;

protected:
    void initBody() override;
    void initTool() override;
    int stepOfTool(TZTouchableSprite* tool) const override;
    void activateStep(int step) override;
    void moveTool(TZTouchableSprite* tool) override;
    std::string helpPictureFor(eng::Sprite* tool) const override;
    void applyPickUpPose(TZTouchableSprite* tool) override;
    void returnHome(TZTouchableSprite* tool) override;
    eng::Vec2 homeOf(TZTouchableSprite* tool) const override;
    bool promptPoints(TZTouchableSprite* tool, eng::Vec2& start, eng::Vec2& drop) const override;
    bool promptWanted(TZTouchableSprite* tool) const override;
    TZTouchableSprite* styledTool() const override { return tape; }
    void showHappyFace() override;
    void colourTool(eng::Sprite* tool, const eng::Color3B& colour) override;
    void playToolAnimation(eng::Sprite* sprite) override;

private:
    void moveCuZhenGuan(TZTouchableSprite* tool);
    void moveYaoPing(TZTouchableSprite* tool);
    void moveZhenTui(TZTouchableSprite* tool);
    void moveYanShuiDai(TZTouchableSprite* tool);
    void moveCuZhenGuanToYanShuiDai(TZTouchableSprite* tool);
    void moveYaoMian(TZTouchableSprite* tool);
    void moveZhuShe(TZTouchableSprite* tool);
    void moveJiaoBu(TZTouchableSprite* tool);
    void plungerDrawnOut();
    void plungerPushedIn();
    void placePlunger(float y);
    void placePlungerArrow(const eng::Vec2& pointInPlunger, float rotation);
    void stopBubbles();
    void veinFadeOutEndCallBack(eng::Node* node);
    eng::Vec2 toToolLayer(eng::Node* node, const eng::Vec2& pointInNode) const;
    eng::Vec2 dropTargetIn(eng::Node* parent) const;
    eng::Vec2 trayOutside() const;
    void removeTool(TZTouchableSprite*& tool);
    void dropSyringe();
    void scheduleBlink(int seconds);
    std::string patientPicture(const char* pattern) const;

    // The frame's pieces under the names this room uses.
    eng::Layer*& bodyLayer = patientLayer;
    eng::Layer*& plateLayer = panelLayer;
    eng::Layer*& upperLayer = spareLayer;
    eng::Layer*& cheerLayer = effectLayer;
    eng::Sprite*& dropTarget = targetMarker;
    eng::Sprite*& stylePlate = stylePanel;
    std::vector<eng::Vec2>& homePoints = homePositions;
    KR_CommonTopToolBarLayer*& topToolBar = toolBar;

    eng::Node* bodyNode = nullptr;
    eng::Sprite* patientSprite = nullptr;
    eng::Sprite* faceSprite = nullptr;
    eng::Sprite* armSprite = nullptr;
    eng::Sprite* veinSprite = nullptr;
    eng::Sprite* veinMarkSprite = nullptr;
    eng::Sprite* dripStand = nullptr;
    eng::Sprite* tray = nullptr;
    TZTouchableSprite* syringe = nullptr;
    TZTouchableSprite* plunger = nullptr;
    eng::Sprite* plungerCap = nullptr;
    eng::ProgressBar* fillBar = nullptr;
    TZTouchableSprite* medicineBottle = nullptr;
    TZTouchableSprite* dripBag = nullptr;
    TZTouchableSprite* cotton = nullptr;
    TZTouchableSprite* needle = nullptr;
    TZTouchableSprite* tape = nullptr;
    eng::Sprite* plungerArrow = nullptr;
    int plungerMode = kBeforeFilling;
    float plungerLastY = 0;
    int tapState = kWaitingForTaps;
    int tapCount = 0;
    int blinkInterval = 3;
    bool bubbling = false;
    bool cottonPlaced = false;  // the cotton has reached the vein
    bool opened_ = false;
};
