#pragma once
// The frame every treatment room's scene is built on: the content layers,
// the top strip, the step list with its next-tool highlight, the guide
// finger, the help picture shown while a tool is held, the optional style
// panel (swab or tape designs, the locked ones bought with gems) and the
// end of a visit (balloons, congratulations, result scene).
//
// A room's scene derives from it, hands its own values over in the
// constructor (KR_TreatmentFrameValues) and fills in the hooks: its body and
// tools, which step a tool serves, what the next step shows, the help
// picture of a tool, the pick-up pose and the way home, and the finishing
// move of the styled tool.
#include <string>
#include <vector>

#include "dialogs/UI_CheerfulBalloon.h"
#include "dialogs/UI_Congratulations.h"
#include "dialogs/UI_UnlockToolDialog.h"
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/Sprite.h"
#include "eng/Types.h"
#include "treatment/KR_CommonTopToolBarLayer.h"
#include "kit/base/VXIAPScene.h"
#include "kit/base/VXMenu.h"
#include "widgets/TZTouchableSprite.h"

// A room's own values of the frame.
struct KR_TreatmentFrameValues {
    static constexpr int kStyleItemCount = 8;

    const char* analyticsEvent = "";
    int stepCount = 1;
    // Stored in GameSharedService::passedTreatment and as a true boolean
    // under passedKey when the treatment is finished.
    int passedCode = 1;
    const char* passedKey = "LEVEL_1_PASSED";
    float heldScale = 1.0f;
    float restingScale = 0.8f;

    // Style panel (rooms whose last tool is a swab or a tape).
    bool hasStylePanel = false;
    const char* stylePicture = "mq%d.png";           // %d = style number
    const char* stylePressedPicture = "mq%d_1.png";  // %d = style number
    const char* unlockKey = "mq%d_UNLOCK_KEY";       // %d = style number
    int firstStyleNumber = 0;                        // style number of item 0 (always free)
    int padlockTag = 10;
    eng::Vec2 padlockPlace{0.5f, 0.1f};  // in units of the item's size
    float itemStartX = 40.0f;            // times sizeScale: x of item 0 in the panel
    float itemSpacing = 0.93f;           // times the item's width
    float itemScaleX = 0.9f;
    // Items per row; the rows go downwards from itemRowY (times the panel's
    // height), itemRowStep (times the item's height) apart.
    int itemColumns = kStyleItemCount;
    float itemRowY = 0.5f;
    float itemRowStep = 1.0f;
    // What the toolbar's plus buttons and the gift button do once the panel
    // has closed again.
    bool toolbarButtonsAfterClose = false;
    bool giftEnabledAfterClose = false;

    // Rooms that keep nothing in the spare layer may go without it
    // (getSpareLayer() is null then).
    bool hasSpareLayer = true;

    // Depths of the pieces in the scene.
    int backgroundZ = 0, sceneLayerZ = 1, patientZ = 2, toolZ = 3, panelZ = 4, stripZ = 5, toolBarZ = 8,
        spareZ = 9, effectZ = 10;
    const char* backgroundPicture = "bj2.png";
};

class KR_TreatmentSceneFrame : public VXIAPScene,
                               public TZTouchableSpriteDelegate,
                               public UI_ToolPurchaseDelegate,
                               public WQB_CommonTopToolBarDelegate,
                               public UI_CongratulationsDelegate,
                               public UI_CheerfulBalloonDelegate {
public:
    static constexpr int kStyleCount = KR_TreatmentFrameValues::kStyleItemCount;
    static constexpr int kStyleTagBase = 1000;
    static constexpr int kStylePrice = 20;
    static constexpr int kStylePanelZ = 5;
    static constexpr int kUnlockDialogZ = 130;
    static constexpr int kCongratulationsZ = 150;
    static constexpr int kBalloonsZ = 160;
    static constexpr int kFingerZ = 10;
    static constexpr int kHelpPictureZ = 7;
    static constexpr int kSparkleZ = 11;
    // Tag of an open unlock dialog on the running scene.
    static constexpr int kUnlockDialogTag = 7130;
    static constexpr int kFadedOpacity = 0;
    inline static const eng::Color3B kDimmed{50, 50, 50};
    inline static const eng::Color3B kLit{255, 255, 255};

    explicit KR_TreatmentSceneFrame(const KR_TreatmentFrameValues& values);
    ~KR_TreatmentSceneFrame() override;

    // The frame's set-up, in order: base scene, analytics, layers, top strip,
    // initBody, initTool, style panel, gift button, touches.
    bool init() override;

    // Builds the whole scene around `sceneLayer`: background, the scene
    // layer, the content layers and the toolbar at the depths of the layer's
    // values. Null (logged) when there is no scene layer.
    static eng::Scene* assembleScene(KR_TreatmentSceneFrame* sceneLayer);

    // --- drags (the tools report here) ---------------------------------------
    void didStartMovingSprite(TZTouchableSprite* tool) override;
    void didMoveSprite(TZTouchableSprite* tool) override;
    void didEndMovingSprite(TZTouchableSprite* tool) override;

    // --- steps ------------------------------------------------------------------
    // Completion of the step `tool` serves: ignored when it is not pending;
    // otherwise cleared, then the next pending step is activated, or, after
    // the last, the end sequence starts.
    virtual void afterMovetooTarget(TZTouchableSprite* tool);
    // on: touches on, colour back to white, pulse. off: nothing.
    virtual void setToolStatus(bool on, TZTouchableSprite* tool);
    virtual void playToolAnimation(eng::Sprite* sprite);
    // The guide finger from the tool's reference point to its step's drop
    // point; only while the tool's step is pending. A running loop is
    // replaced, never doubled.
    virtual void showPrompt(TZTouchableSprite* tool);
    virtual void changePrompt();
    virtual void replaceIconPicture(eng::Sprite* tool);
    virtual void removeIconPicture();

    // Whether the point (in `tool`'s own space) lies, carried through world
    // space into `target`'s parent space, inside `target`'s bounding box.
    bool isPointOnTarget(eng::Node* tool, const eng::Vec2& pointInTool, eng::Node* target) const;

    // --- style panel -------------------------------------------------------------
    virtual void mianQianPlateOpen();
    virtual void mianQianPlateClose();
    void mianQianPlateOpenCallback(eng::Node* panel);
    void mianQianPlateCloseCallback(eng::Node* panel);
    void selectCellInScrollItemMenuCallFunc(eng::Ref* sender);
    void onToolPurchaseSucceeded(int tag) override;
    // Only a padlocked item of the style panel can be bought.
    bool acceptsToolPurchase(int tag) override;
    void onToolClosePurchaseCoins() override {}

    // --- toolbar and end ----------------------------------------------------------
    void onToolBarClickAddCoins() override {}
    void onToolBarClickSkipCoins() override {}
    // The treatment is done: passed code and key, happy face, balloons.
    // Runs once per scene.
    void onToolBarClickNextCoins() override;
    void CheerfulBalloonActionEnd() override;
    void okCongratulationsAlert() override;
    void closeCongratulationsAlert() override {}
    void spriteFadeOutEndCallBack(eng::Node* node);

    // The layers stay held until assembleScene has put them into the scene.
    eng::Layer* getPatientLayer() const { return patientLayer; }
    eng::Layer* getToolLayer() const { return toolLayer; }
    eng::Layer* getPanelLayer() const { return panelLayer; }
    eng::Layer* getStripLayer() const { return stripLayer; }
    eng::Layer* getSpareLayer() const { return spareLayer; }
    eng::Layer* getEffectLayer() const { return effectLayer; }
    KR_CommonTopToolBarLayer* getToolBar() const { return toolBar; }
    void setToolBar(KR_CommonTopToolBarLayer* bar) { toolBar = bar; }
    eng::Sprite* getTopStrip() const { return topStrip; }
    eng::Sprite* getGuideFinger() const { return guideFinger; }
    eng::Sprite* getHelpPicture() const { return helpPicture; }
    eng::Sprite* getTargetMarker() const { return targetMarker; }
    eng::MenuItem* getGiftButton() const { return giftButton; }
    eng::Sprite* getStylePanel() const { return stylePanel; }
    VXMenuLockItemImage* getStyleItem(int index) const;
    bool isStylePanelOpen() const { return stylePanelOpen; }
    bool isStepPending(int step) const;
    int getPatientIndex() const { return patientIndex; }
    const KR_TreatmentFrameValues& getFrameValues() const { return values_; }
    bool hasEndStarted() const { return endStarted_; }

    // The style number and texts of item `index`.
    int styleNumberOf(int index) const { return values_.firstStyleNumber + index; }
    std::string stylePictureOf(int index) const;
    std::string unlockKeyOf(int index) const;

protected:
    // --- the room's hooks -------------------------------------------------------
    virtual void initBody() {}
    virtual void initTool() {}
    // The step a tool serves now (its first pending one), or -1.
    virtual int stepOfTool(TZTouchableSprite* tool) const { return -1; }
    // Shows the step: setToolStatus and showPrompt or the marker.
    virtual void activateStep(int step) {}
    // The move handler of a tool (dispatch by the room).
    virtual void moveTool(TZTouchableSprite* tool) {}
    // The help picture of a tool for its pending step; "" for none.
    virtual std::string helpPictureFor(eng::Sprite* tool) const { return ""; }
    // Place of a help picture of `pictureSize` in stripLayer: the right edge
    // under the top strip.
    virtual eng::Vec2 helpPicturePlace(const eng::Size& pictureSize) const;
    // The layer the help picture goes into (the strip layer by default).
    virtual eng::Node* helpPictureParent() const { return stripLayer; }
    // Pins the content layers to the screen (set-up, right after the layers
    // are made): by default the patient, panel, tool and effect layers to
    // the left bottom, the strip and spare layers to the left top.
    virtual void anchorLayers();
    // Puts the content layers and the toolbar into the built scene (the
    // scene layer is in already): by default each at its depth of the
    // room's values, and a new toolbar at toolBarZ.
    virtual void addLayersTo(eng::Scene* scene);
    virtual void applyPickUpPose(TZTouchableSprite* tool) {}
    // Back to the tool's home after a release away from its target:
    // a 0.3 s move to homeOf(tool).
    virtual void returnHome(TZTouchableSprite* tool);
    virtual eng::Vec2 homeOf(TZTouchableSprite* tool) const;
    // The finger's start (tool's reference point) and the drop point of the
    // tool's step, both in toolLayer space. False: no finger.
    virtual bool promptPoints(TZTouchableSprite* tool, eng::Vec2& start, eng::Vec2& drop) const;
    // Whether showPrompt may show the tool's finger now: by default only
    // while the tool's step is pending.
    virtual bool promptWanted(TZTouchableSprite* tool) const { return isStepPending(stepOfTool(tool)); }
    // The tool that wears the chosen style, and its finishing move.
    virtual TZTouchableSprite* styledTool() const { return nullptr; }
    virtual void finishStyledTool(TZTouchableSprite* tool, int index) {}
    // The style panel has closed (after its 0.3 s shrink).
    virtual void stylePanelClosed() {}
    virtual void showHappyFace() {}
    virtual eng::Node* balloonParent() const { return effectLayer; }
    // Colours a tool and its parts.
    virtual void colourTool(eng::Sprite* tool, const eng::Color3B& colour);

    // Sets a sprite's picture, keeping everything else; false (logged)
    // when the picture can't be loaded.
    static bool setPicture(eng::Sprite* sprite, const std::string& file);
    // A sprite of `file` (logged and null when missing).
    static eng::Sprite* makeSprite(const std::string& file);
    void buildStylePanel();

    eng::Layer* patientLayer = nullptr;
    eng::Layer* toolLayer = nullptr;
    eng::Layer* panelLayer = nullptr;
    eng::Layer* stripLayer = nullptr;
    eng::Layer* spareLayer = nullptr;
    eng::Layer* effectLayer = nullptr;
    KR_CommonTopToolBarLayer* toolBar = nullptr;  // owned by the scene
    eng::Size designSize{320, 480};
    eng::Sprite* topStrip = nullptr;
    int patientIndex = 1;
    std::vector<eng::Vec2> homePositions;
    std::vector<bool> pendingSteps;
    eng::Sprite* guideFinger = nullptr;
    eng::Sprite* helpPicture = nullptr;
    eng::Sprite* targetMarker = nullptr;
    eng::MenuItem* giftButton = nullptr;
    eng::Sprite* stylePanel = nullptr;
    std::vector<VXMenuLockItemImage*> styleItems;  // each retained
    bool stylePanelOpen = false;

private:
    void dropLayers();

    KR_TreatmentFrameValues values_;
    bool layersHeld_ = false;
    bool endStarted_ = false;
    bool resultStarted_ = false;
};
