#pragma once
// Room 3's treatment: a venous blood draw, then a look at the blood under
// the microscope. The patient sits at a table with one arm on a pad.
//
// Steps (`step`), each led by one guide mark (finger, arrow or target
// circle) that waits at the target:
//   1 the tourniquet dragged onto the arm; a tap on it tightens it; then six
//     pats on the arm: five raise the vein (overlay 1 up by 51 each, to
//     255), the sixth shows the raised vein and moves on,
//   2 the alcohol cotton onto the arm: it rubs, leaves its mark and goes,
//   3 the needle onto the arm: it slides into the vein (pain face),
//   4 the tube onto the needle: it fills; a tap sends the tube away, a tap
//     on the tourniquet shows the loosen arrow, a second tap loosens it and
//     it goes, a tap on the needle pulls it out (`tubeState` 1..5),
//   5 the swab onto the puncture: a swab style is chosen on the style plate
//     (locked ones for gems), the swab wipes and goes, both marks fade,
//   6 the glass slide into the microscope: the blood-cell viewer is pushed;
//     when it pops and this scene is on the stage again, the visit ends
//     (balloons, congratulations, result scene), once.
// Taps (steps 1 and 4) come to the scene layer's own touches-began
// handler, which is on only while a tap is awaited.
//
// Built on KR_TreatmentSceneFrame; this room has no step list, tray homes
// or travelling finger of its own.
#include <string>

#include "eng/ProgressBar.h"
#include "eng/Touch.h"
#include "treatment/KR_TreatmentSceneFrame.h"

class KR_InjectionScene : public KR_TreatmentSceneFrame {
public:
    static constexpr int kAlcoholMarkTag = 101;
    static constexpr int kPadlockTag = 10000;
    static constexpr int kGuideZ = 10;
    static constexpr int kGiftZ = 10;
    static constexpr int kLast = 6;
    static constexpr int kPatsToRaise = 5;
    static constexpr int kOverlayStep = 51;
    enum TourniquetState { kTourniquetOff = 1, kTourniquetLaid = 2, kTourniquetTight = 3 };
    enum TubeState { kTubeWaiting = 1, kTubeFull = 2, kTubeLeaving = 3, kNeedleWaiting = 4, kNeedleOut = 5 };

    KR_InjectionScene();
    static KR_InjectionScene* create() { return eng::createAutoreleased<KR_InjectionScene>(); }
    static eng::Scene* scene();

    bool init() override;
    void onEnter() override;
    void onTouchesBegan(const eng::TouchSet& touches) override;

    // --- drags --------------------------------------------------------------------
    void didStartMovingSprite(TZTouchableSprite* tool) override;
    void didEndMovingSprite(TZTouchableSprite* tool) override;
    void moveYaMaiDai(TZTouchableSprite* tool);
    void moveYaoMian(TZTouchableSprite* tool);
    void moveZhenGuan(TZTouchableSprite* tool);
    void moveChouXueGuan(TZTouchableSprite* tool);
    void moveMianQian(TZTouchableSprite* tool);
    void moveBoLiPian(TZTouchableSprite* tool);

    // --- guide marks, help pictures, face ------------------------------------------
    // The guide mark of `tool`'s moment; the mark on screen goes first (the
    // tourniquet's finger and the cotton's circle only come when none is up).
    void showPrompt(TZTouchableSprite* tool) override;
    void changePrompt() override;
    void changePrompt(eng::Sprite*) { changePrompt(); }
    // The blinking tighten / loosen arrow on the tourniquet.
    void showTightTip();
    void playZhaYanAnimation();
    void playBoyTongKuAnimation();
    void updateLook();
    void playBoySmile(bool) {}

    // --- the steps' callbacks ----------------------------------------------------------
    void initTool1();
    void initTool2();
    void initTool3();
    void toolMoveToTargetCallback(eng::Node* node);
    void yaoShuiYinFadeInCallBack(eng::Node* node);
    void showZhenGuanAnim();
    void showChouXueAnim();
    void showGuanZiTip();
    void changeYaMaiStep();
    void tightYaMaiDaiCallBack();
    void showYaMaiDaiTip();
    void MoveOutYaMaiDai();
    void showMianQianAnim();
    void toolMoveOutScreenCallBack(eng::Node* node);
    void spriteFadeOutEndCallBack(eng::Node* node);
    void transitionToNextScene();
    void onToolBarClickSkipCoins() override;

    // --- what the tests look at -------------------------------------------------------
    int getStep() const { return step; }
    int getPatCount() const { return patCount; }
    int getTourniquetState() const { return tourniquetState; }
    int getTubeState() const { return tubeState; }
    bool isTourniquetPlaced() const { return tourniquetPlaced; }
    bool isTourniquetTipShown() const { return tourniquetTipShown; }
    bool isTourniquetLoosened() const { return tourniquetLoosened; }
    bool isVeinReady() const { return veinReady; }
    bool isViewerVisited() const { return viewerVisited; }
    eng::Sprite* getGuideMark() const { return guideMark; }
    eng::Sprite* getArm() const { return armSprite; }
    eng::Sprite* getFace() const { return faceSprite; }
    eng::Sprite* getPatient() const { return patientSprite; }
    eng::Sprite* getMicroscope() const { return microscope; }
    eng::Sprite* getPunctureMark() const { return punctureMark; }
    eng::Sprite* getVeinOverlay1() const { return veinOverlay1; }
    eng::Sprite* getVeinOverlay2() const { return veinOverlay2; }
    eng::ProgressBar* getTubeFill() const { return tubeFill; }
    TZTouchableSprite* getTourniquet() const { return tourniquet; }
    TZTouchableSprite* getAlcoholCotton() const { return alcoholCotton; }
    TZTouchableSprite* getNeedle() const { return needle; }
    TZTouchableSprite* getTube() const { return tube; }
    TZTouchableSprite* getSwab() const { return swab; }
    TZTouchableSprite* getGlassSlide() const { return glassSlide; }
    eng::Node* getAlcoholMark() const { return toolLayer ? toolLayer->getChildByTag(kAlcoholMarkTag) : nullptr; }
    // A point of `node` given in fractions of its size, in window points.
    static eng::Vec2 worldPointOf(const eng::Node* node, float fx, float fy);

protected:
    void initBody() override;
    void initTool() override;
    std::string helpPictureFor(eng::Sprite* tool) const override;
    eng::Vec2 helpPicturePlace(const eng::Size& pictureSize) const override;
    void moveTool(TZTouchableSprite* tool) override;
    TZTouchableSprite* styledTool() const override { return swab; }
    void finishStyledTool(TZTouchableSprite* tool, int index) override;
    void showHappyFace() override;

    // This room's names for members of the frame.
    eng::Layer*& bodyLayer = patientLayer;
    eng::Layer*& plateLayer = panelLayer;
    eng::Layer*& cheerLayer = effectLayer;
    KR_CommonTopToolBarLayer*& topToolBar = toolBar;
    eng::Sprite*& stylePlate = stylePanel;
    bool& plateOpen = stylePanelOpen;

private:
    // Patient 1, 2 or 3; any other number uses the fourth patient's values.
    int layoutRow() const { return patientIndex >= 1 && patientIndex <= 3 ? patientIndex : 4; }
    std::string patientPicture(const char* pattern) const;
    eng::Vec2 toToolLayer(const eng::Node* node, const eng::Vec2& pointInNode) const;
    eng::Vec2 toolLayerPointOf(const eng::Node* node, float fx, float fy) const;
    // Whether `pointInToolLayer` lies in the rectangle of `target` given in
    // fractions of its size (edges included).
    bool hits(const eng::Vec2& pointInToolLayer, const eng::Node* target, float x, float y, float w, float h) const;
    void activate(TZTouchableSprite* tool);
    TZTouchableSprite* makeTool(const char* file, const eng::Vec2& anchor, int z, const eng::Vec2& home);
    eng::Sprite* placeGuideMark(const char* file, const eng::Vec2& where);
    void blink(eng::Node* node);
    void moveHome(TZTouchableSprite* tool, const eng::Vec2& home);
    void tapAtStep1(const eng::Vec2& touch);
    void tapAtStep4(const eng::Vec2& touch);

    eng::Sprite* tray = nullptr;
    eng::ProgressBar* tubeFill = nullptr;
    eng::Node* bodyNode = nullptr;
    bool tourniquetTipShown = false;
    bool tourniquetLoosened = false;
    bool veinReady = false;
    bool viewerVisited = false;
    int step = 1;
    int patCount = 0;
    eng::Sprite* patientSprite = nullptr;
    eng::Sprite* faceSprite = nullptr;
    eng::Sprite* armSprite = nullptr;
    bool tourniquetPlaced = false;
    eng::Sprite* punctureMark = nullptr;
    TZTouchableSprite* tourniquet = nullptr;
    TZTouchableSprite* alcoholCotton = nullptr;
    TZTouchableSprite* needle = nullptr;
    TZTouchableSprite* tube = nullptr;
    TZTouchableSprite* swab = nullptr;
    TZTouchableSprite* glassSlide = nullptr;
    eng::Sprite* veinOverlay1 = nullptr;
    eng::Sprite* veinOverlay2 = nullptr;
    eng::Sprite* microscope = nullptr;
    eng::Sprite* guideMark = nullptr;
    int tourniquetState = kTourniquetOff;
    int tubeState = kTubeWaiting;
};
