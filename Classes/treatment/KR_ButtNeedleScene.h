#pragma once
// Room 1's treatment: an injection into the patient's buttock.
//
// Six steps, in order:
//   0 the barrel onto the tray,
//   1 the needle to the barrel (the barrel fits itself onto it; from then on
//     the needle carries the barrel and is the whole syringe),
//   2 the vial to the syringe, then the plunger pulled to draw up,
//   3 the alcohol cotton on the injection site,
//   4 the syringe on the site and the plunger pushed, neither too fast (the
//     push ends in the same clock second as the first touch) nor too slow
//     (not done 3 s after the first touch); a failed attempt starts over,
//   5 the swab on the site after choosing its style on the style panel.
// Built on KR_TreatmentSceneFrame, which runs the end of the visit.
#include <string>

#include "eng/ProgressBar.h"
#include "treatment/KR_TreatmentSceneFrame.h"

namespace eng {
class FiniteTimeAction;
}

class KR_ButtNeedleScene : public KR_TreatmentSceneFrame {
public:
    // Tool numbering (also the index into homePositions).
    enum Tool { kBarrel = 0, kNeedle = 1, kVial = 2, kAlcoholCotton = 3, kSyringe = 4, kSwab = 5 };
    enum PlungerMode { kPlungerIdle = 0, kPlungerPull = 1, kSyringeWaiting = 2, kPlungerPush = 3, kInjected = 4 };
    static constexpr int kPunctureMarkTag = 100;
    static constexpr int kDisinfectionMarkTag = 101;
    static constexpr int kPlungerTag = 10;
    static constexpr int kPlungerRodTag = 11;
    static constexpr int kTipZ = 10;
    static constexpr float kRestRotation = 30.0f;
    static constexpr float kInjectionTimeLimit = 3.0f;

    KR_ButtNeedleScene();
    static KR_ButtNeedleScene* create();
    static eng::Scene* scene();

    bool init() override;
    void onEnter() override;

    // --- drags -----------------------------------------------------------------
    void didStartMovingSprite(TZTouchableSprite* tool) override;
    void didEndMovingSprite(TZTouchableSprite* tool) override;
    void showPrompt(TZTouchableSprite* tool) override;
    void onToolBarClickSkipCoins() override;

    // --- callbacks of the steps -----------------------------------------------
    void plateMoveInCallBack(eng::Node* node);
    void cuZhenGuanMoveEndCallback(eng::Node* node);
    void zhenTouMoveEndCallBack(eng::Node* node);
    void zhenGuanAutoMoveEndCallBack(eng::Node* node);
    void yaoPingEndCallBack(eng::Node* node);
    void zhenGuanAutoMoveToYaoPingEndCallBack(eng::Node* node);
    void zhenGuanMoveOutYaoPingEndCallBack(eng::Node* node);
    void toolMoveToDeskCallback(eng::Node* node);
    void toolMoveOutScreenCallBack(eng::Node* node);
    void toolMoveToTargetCallback(eng::Node* node);
    void yaoShuiYinFadeInCallBack(eng::Node* node);
    void zhenSheOkCallBack(eng::Node* node);
    void fastCallBack();
    void delateTimeCallBack(float elapsed = 0);
    void tryAgainDisplayOkEndCallBack(eng::Node* node);
    void zhuSheReset();
    void tryAgainZhenGuanOkEndCallBack(eng::Node* node);
    void bookInit(float elapsed = 0) {}

    // --- operations the room's own steps never reach -------------------------------
    // A boy's face on the patient picture, laughs, water and a spray from the
    // syringe; the steps above call none of them.
    void stopBoyLookAnimation() {}
    void zhenGuanMoveEndCallBack(eng::Node* node) {}
    void yaoGaoMoveEndCallBack(eng::Node* node) {}
    // Shows `node` when it is hidden.
    void delegentDiAnimation(eng::Node* node);
    // "babylaugh.mp3".
    void scheduleSmileSound(float elapsed = 0);
    void playBoySmile(bool smile);
    // "shui.mp3".
    void soundPenShuiSchedule(float elapsed = 0);
    // A spray of "penshui.plist" from the barrel's tip (its top-left
    // corner), turned 45 degrees; it removes itself when done.
    void waterEffect();
    // The boy's face on the patient picture: "boy_face4_1.png" (mouth open),
    // the crying loop ("jz_nan%d_3.png", "jz_nan%d_4.png" every
    // kFaceFrameSeconds, forever), one blink ("jz_nan%d_1.png",
    // "jz_nan%d_2.png", "jz_nan%d_1.png") and a blink every 2 to 4 s
    // (drawn anew each time); %d is the patient.
    void boyOpenMouth();
    void playBoyTongKuAnimation();
    void playBoyZhaYanAnimation();
    void boyupdateLook(float elapsed = 0);
    // The swab: its step is finished at once (help picture gone, step 5
    // done, swab removed, the scene's touches on). Any other sprite is
    // removed from its parent.
    void removeSp(eng::Sprite* sprite);
    eng::Sprite* getBoyFace() const { return boyFace; }
    static constexpr int kBoyCryTag = 21;
    static constexpr int kBoyBlinkTag = 22;
    static constexpr int kWaterEffectZ = -1;
    static constexpr float kFaceFrameSeconds = 0.2f;

    // --- what the tests look at -------------------------------------------------
    TZTouchableSprite* getBarrel() const { return barrel; }
    TZTouchableSprite* getPlunger() const { return plunger; }
    eng::Sprite* getPlungerRod() const { return plungerRod; }
    eng::ProgressBar* getLiquidBar() const { return liquidBar; }
    TZTouchableSprite* getNeedle() const { return needle; }
    TZTouchableSprite* getVial() const { return vial; }
    TZTouchableSprite* getAlcoholCotton() const { return alcoholCotton; }
    TZTouchableSprite* getSwab() const { return swab; }
    eng::Sprite* getTray() const { return tray; }
    eng::Sprite* getPatientPicture() const { return patientPicture; }
    eng::Sprite* getPlungerArrow() const { return plungerArrow; }
    int getPlungerMode() const { return plungerMode; }
    bool isInjectTimerStarted() const { return injectTimerStarted; }
    bool isInjectionEnded() const { return injectionEnded; }
    eng::Vec2 homeAt(int index) const;
    // The injection site in toolLayer space.
    eng::Vec2 injectionSite() const;
    // Plunger y (barrel space) when pushed right in / drawn right out.
    float plungerInY() const;
    float plungerOutY() const;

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
    TZTouchableSprite* styledTool() const override { return swab; }
    void finishStyledTool(TZTouchableSprite* tool, int index) override;
    void colourTool(eng::Sprite* tool, const eng::Color3B& colour) override;
    void playToolAnimation(eng::Sprite* sprite) override;

private:
    void moveCuZhenGuan(TZTouchableSprite* tool);
    void moveZhenTou(TZTouchableSprite* tool);
    void moveYaoPing(TZTouchableSprite* tool);
    void moveZhenTui(TZTouchableSprite* tool);
    void moveYaoMian(TZTouchableSprite* tool);
    void moveZhuShe(TZTouchableSprite* tool);
    void moveMianQian(TZTouchableSprite* tool);
    void plungerDrawnOut();
    void plungerPushedIn();
    void showTip(const char* picture, float tryAgainDelay);
    void placePlungerArrow(const eng::Vec2& pointInPlunger);
    void placePlunger(float y);
    eng::Vec2 toToolLayer(eng::Node* node, const eng::Vec2& pointInNode) const;
    eng::Vec2 positionInToolLayer(eng::Node* node) const;
    eng::Vec2 markerPositionIn(eng::Node* parent) const;
    eng::FiniteTimeAction* wipingMove() const;
    float syringeHeldRotation() const;
    void removeTool(TZTouchableSprite*& tool);
    // The boy's face sprite, made on first use (null without its picture).
    eng::Sprite* ensureBoyFace();
    // Forgets every member that points at `node` or into it.
    void forgetNodesIn(eng::Node* node);

    eng::Node* bodyNode = nullptr;
    eng::Sprite* patientPicture = nullptr;
    eng::Sprite* tray = nullptr;
    TZTouchableSprite* barrel = nullptr;
    TZTouchableSprite* plunger = nullptr;
    eng::Sprite* plungerRod = nullptr;
    eng::ProgressBar* liquidBar = nullptr;
    TZTouchableSprite* needle = nullptr;
    TZTouchableSprite* vial = nullptr;
    TZTouchableSprite* alcoholCotton = nullptr;
    TZTouchableSprite* swab = nullptr;
    eng::Sprite* plungerArrow = nullptr;
    eng::Sprite* boyFace = nullptr;  // child of patientPicture
    int plungerMode = kPlungerIdle;
    float plungerLastY = 0;
    int injectStartTime = 0;
    bool injectTimerStarted = false;
    bool injectionEnded = false;
    bool opened_ = false;
};
