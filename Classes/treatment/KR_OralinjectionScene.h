#pragma once
// Room 4's first stage: oral medicine drawn into a syringe, then a look into
// the mouth with an endoscope.
//
// The steps, in order (one tool touchable at a time):
//   1 the tray slides in; the syringe is up (guide finger from it to the tray),
//   2 the syringe onto the tray: it settles there at a slant,
//   3 the bottle onto the syringe: it tips over the syringe, and the syringe
//     goes into the bottle; an arrow shows the plunger,
//   4 the plunger pulled out by 72 points (design, times sizeScale): it only
//     moves out, the liquid in the syringe follows it, and at the end the
//     syringe comes out of the bottle,
//   5 bottle, syringe and tray leave; the endoscope is up,
//   6 the endoscope onto the face (it cannot be lifted above 0.8 of the
//     height): the mouth opens,
//   7 the scene hands over to the mouth treatment (RVM_MicroscopeScene),
//     once, which ends the visit.
// This stage pays nothing, writes no setting, plays no sound and logs no
// event. The face blinks on a timer until the hand-over.
//
// Layers: the body (unscaled), the tools (pinned right bottom), the help
// pictures and gift button (left top), the strip (left top) and the bar
// layer with the toolbar (right bottom), all at depth 0 in that order.
#include <string>

#include "eng/ProgressBar.h"
#include "treatment/KR_TreatmentSceneFrame.h"

class KR_OralinjectionScene : public KR_TreatmentSceneFrame {
public:
    enum Tool { kSyringe = 0, kBottle = 1, kEndoscope = 2 };
    enum PlungerMode { kBeforeBottle = 0, kPlungerLive = 1, kFilled = 2 };
    static constexpr int kToolBarZ = 13;
    static constexpr int kArrowZ = 5;
    static constexpr float kPlungerTravel = 72.0f;  // times sizeScale
    static constexpr float kTrayRotation = 60.0f;
    static constexpr float kBottlePourRotation = -120.0f;
    static constexpr float kEndoscopeTopFactor = 0.8f;  // of the height

    KR_OralinjectionScene();
    static KR_OralinjectionScene* create();
    static eng::Scene* scene();

    bool init() override;

    // --- drags -----------------------------------------------------------------
    void didStartMovingSprite(TZTouchableSprite* tool) override;
    void didEndMovingSprite(TZTouchableSprite* tool) override;
    void showPrompt(TZTouchableSprite* tool) override;
    void playToolAnimation(eng::Sprite* sprite) override;
    // The visit ends in the mouth treatment: this stage opens no balloons,
    // congratulations or result scene (the toolbar never calls these).
    void onToolBarClickNextCoins() override {}
    void CheerfulBalloonActionEnd() override {}
    void okCongratulationsAlert() override {}

    // --- the steps ---------------------------------------------------------------
    void plateMoveInCallBack(eng::Node* node);
    // The end of a tool's move onto its target (syringe, bottle, endoscope).
    void afterToolMoveToTarget(TZTouchableSprite* tool);
    void afterMoveToTargetCallBack(eng::Node* node);
    void zhenGuanMoveOutYaoPingEndCallBack(eng::Node* node);
    void toolMoveOutScreenCallBack(eng::Node* node);
    void afterToolComplete(TZTouchableSprite* tool);
    void playZhaYanAnimation(float elapsed = 0);

    // --- what the tests look at -------------------------------------------------
    eng::Layer* getBodyLayer() const { return patientLayer; }
    eng::Layer* getHelpLayer() const { return panelLayer; }
    eng::Layer* getBarLayer() const { return effectLayer; }
    eng::Sprite* getPatientSprite() const { return patientSprite; }
    eng::Sprite* getFaceSprite() const { return faceSprite; }
    eng::Sprite* getArmSprite() const { return armSprite; }
    eng::Sprite* getTray() const { return tray; }
    TZTouchableSprite* getSyringe() const { return syringe; }
    TZTouchableSprite* getMedicineBottle() const { return medicineBottle; }
    TZTouchableSprite* getEndoscope() const { return endoscope; }
    TZTouchableSprite* getPlunger() const { return plunger; }
    eng::Sprite* getPlungerCap() const { return plungerCap; }
    eng::Sprite* getPlungerArrow() const { return plungerArrow; }
    eng::ProgressBar* getFillBar() const { return fillBar; }
    int getPlungerMode() const { return plungerMode; }
    bool isToolDone(int index) const { return index >= 0 && index < 3 && toolDone[index]; }
    bool hasHandedOver() const { return handedOver_; }
    float getBlinkInterval() const { return blinkInterval_; }
    eng::Vec2 homeAt(int index) const;
    // Plunger y (syringe space) at rest and pulled right out.
    float plungerRestY() const;
    float plungerOutY() const;

protected:
    void anchorLayers() override;
    void addLayersTo(eng::Scene* scene) override;
    void initBody() override;
    void initTool() override;
    void moveTool(TZTouchableSprite* tool) override;
    std::string helpPictureFor(eng::Sprite* tool) const override;
    eng::Node* helpPictureParent() const override { return panelLayer; }
    eng::Vec2 helpPicturePlace(const eng::Size& pictureSize) const override;

private:
    void moveNeedle(TZTouchableSprite* tool);
    void moveMedicine(TZTouchableSprite* tool);
    void moveEndoscope(TZTouchableSprite* tool);
    void moveZhenTui(TZTouchableSprite* tool);
    void syringeOnTrayCallBack(eng::Node* node);
    void bottleOnSyringeCallBack(eng::Node* node);
    void endoscopeOnFaceCallBack(eng::Node* node);
    void placePlunger(float y);
    std::string patientPicture(const char* pattern) const;
    eng::Vec2 centreInToolLayer(eng::Node* node) const;

    eng::Sprite* patientSprite = nullptr;
    eng::Sprite* faceSprite = nullptr;
    eng::Sprite* armSprite = nullptr;
    eng::Sprite* tray = nullptr;
    TZTouchableSprite* syringe = nullptr;
    TZTouchableSprite* medicineBottle = nullptr;
    TZTouchableSprite* endoscope = nullptr;
    eng::ProgressBar* fillBar = nullptr;
    TZTouchableSprite* plunger = nullptr;
    eng::Sprite* plungerCap = nullptr;
    eng::Sprite* plungerArrow = nullptr;
    bool toolDone[3] = {false, false, false};
    int plungerMode = kBeforeBottle;
    float plungerLastY = 0;
    float blinkInterval_ = 3;
    bool handedOver_ = false;
};
