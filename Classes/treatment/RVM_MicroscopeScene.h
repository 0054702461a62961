#pragma once
// Room 4's second and last stage: the mouth treatment. The oral medicine
// scene hands over to it; it ends the visit (balloons, congratulations,
// result scene).
//
// A large open mouth carries eight ailments (three germs, two swellings,
// three blisters). Five tools lie along the bottom and work in this order,
// each made active by the completion of the one before:
//   0 the spray, once on each germ: it flies onto the germ and sprays (a new
//     hiss every 0.1 s), the germ fades, and the water in the mouth rises one
//     level (three pictures, each replacing the one before),
//   1 syringe A, once on each swelling: it snaps on at a slant, an arrow
//     shows its plunger, a tap pushes the plunger in, the liquid drops
//     (100 -> 70 -> 0 per cent) and the swelling shrinks away,
//   2 syringe B, once on each blister: the same, but the tap pulls the
//     plunger back, the syringe fills and a popped blister takes the
//     blister's place,
//   3 the ointment, once on each popped blister: it dabs a spot on it and
//     the popped blister fades,
//   4 the suction pipe, once into the mouth: it sucks the water away (with a
//     shower sound) and the treatment is done.
// A tool dropped anywhere else goes home. The end writes the passed code 4
// and "LEVEL_2_PASSED".
//
// Layers: background, this layer, the mouth, the tools (pinned right
// bottom), the help pictures and gift button (left top), the toolbar's layer
// (right bottom, bar at depth 13) and the strip (left top), all at depth 0 in
// that order; a spare layer (left top) at depth 14.
#include <string>
#include <vector>

#include "eng/ProgressBar.h"
#include "eng/Sound.h"
#include "treatment/KR_TreatmentSceneFrame.h"
#include "treatment/YKE_Element.h"

class RVM_MicroscopeScene : public KR_TreatmentSceneFrame {
public:
    enum Tool { kSpray = 0, kSyringeA = 1, kSyringeB = 2, kOintment = 3, kSuctionPipe = 4, kToolCount = 5 };
    enum PlungerStage { kNoSyringeWaits = 0, kWaitingForTap = 1, kPlungerMoving = 2 };
    // Tags of the ailments on the mouth.
    static constexpr int kSwellingTag = 7010;       // 7010, 7011
    static constexpr int kBlisterTag = 7020;        // 7020 to 7022
    static constexpr int kGermTag = 7030;           // 7030 to 7032
    static constexpr int kPoppedTag = 7040;         // blister tag + 20
    static constexpr int kPoppedOffset = 20;
    static constexpr int kDabOffset = 10;           // on a popped blister
    static constexpr int kLiquidTag = 101;          // a syringe's liquid bar
    static constexpr int kToolBarZ = 13;
    static constexpr int kSpareZ = 14;
    static constexpr int kArrowZ = 30;
    static constexpr float kPipeTopFactor = 0.8f;  // of the height

    RVM_MicroscopeScene();
    static RVM_MicroscopeScene* create();
    static eng::Scene* scene();

    bool init() override;

    // --- drags and taps ----------------------------------------------------------
    void showPrompt(TZTouchableSprite* tool) override;
    void changePrompt() override;
    void onTouchesBegan(const eng::TouchSet& touches) override;

    // --- the tools' work -----------------------------------------------------------
    // The completion check of a tool: the next tool is activated once the
    // tool's every ailment is done; after the pipe, the end of the visit.
    void afterToolMoveToTarget(eng::Node* node, TZTouchableSprite* tool);
    void afterToolComplete(TZTouchableSprite* tool, eng::Node* germ);
    void afterMoveTool(eng::Node* node, TZTouchableSprite* tool);
    void afterMoveToolCallBack(TZTouchableSprite* tool, eng::Node* data);
    void setSpriteTouchEnable(TZTouchableSprite* tool);
    void peiWuEffect();
    void schedulePeiWuSound(float elapsed = 0);
    void scheduleShowerSound(float elapsed = 0);

    // --- what the tests look at -------------------------------------------------
    eng::Sprite* getMouth() const { return mouth; }
    TZTouchableSprite* getTool(int index) const;
    eng::Sprite* getPlungerA() const { return plungerA; }
    eng::Sprite* getPlungerBackA() const { return plungerBackA; }
    eng::Sprite* getPlungerB() const { return plungerB; }
    eng::Sprite* getPlungerBackB() const { return plungerBackB; }
    eng::ProgressBar* getLiquidA() const { return liquidA; }
    eng::ProgressBar* getLiquidA2() const { return liquidA2; }
    eng::Sprite* getPlungerArrow() const { return plungerArrow; }
    eng::Sprite* getMist() const { return mist; }
    eng::Sprite* getWaterLevel(int level) const;  // 1, 2 or 3
    YKE_Element* getAilment(int tag) const;
    YKE_Element* getCurrentTarget() const { return currentTarget; }
    eng::Layer* getToolBarLayer() const { return effectLayer; }
    int getSprayCount() const { return sprayCount; }
    int getInjectionCount() const { return injectionCount; }
    int getOintmentCount() const { return ointmentCount; }
    int getPlungerStage() const { return plungerStage; }
    bool isToolDone(int index) const;
    bool isToolBusy(int index) const;
    bool hasPipeStarted() const { return toolStarted[kSuctionPipe]; }
    eng::SoundId getSprayEffectId() const { return sprayEffectId; }
    eng::SoundId getShowerEffectId() const { return showerEffectId; }
    eng::Vec2 homeAt(int index) const;

protected:
    void anchorLayers() override;
    void addLayersTo(eng::Scene* scene) override;
    void initTool() override;
    void moveTool(TZTouchableSprite* tool) override;
    std::string helpPictureFor(eng::Sprite* tool) const override;
    eng::Node* helpPictureParent() const override { return panelLayer; }
    eng::Vec2 helpPicturePlace(const eng::Size& pictureSize) const override;
    void applyPickUpPose(TZTouchableSprite* tool) override;
    void returnHome(TZTouchableSprite* tool) override;
    eng::Vec2 homeOf(TZTouchableSprite* tool) const override;
    void colourTool(eng::Sprite* tool, const eng::Color3B& colour) override;
    eng::Node* balloonParent() const override;

private:
    void initTools();
    void initMouth();
    void initIll();
    void moveSpray(TZTouchableSprite* tool);
    void moveZhenGuan(TZTouchableSprite* tool);
    void moveZhenGuan2(TZTouchableSprite* tool);
    void moveYaoGao(TZTouchableSprite* tool);
    void movePipe(TZTouchableSprite* tool);
    // Sets a syringe on the first shown ailment of `tags` under its tip.
    void setSyringeOn(TZTouchableSprite* tool, int busyIndex, const std::vector<int>& tags);
    void dabOn(YKE_Element* popped);
    void tapPlungerA();
    void tapPlungerB();
    void removeMist();
    void raiseWater();
    eng::Vec2 inMouth(eng::Node* tool) const;
    eng::Vec2 mouthToToolLayer(const eng::Vec2& point) const;
    bool anyLeft(int firstTag, int count, bool byScale) const;
    int toolIndex(const eng::Node* tool) const;

    eng::Sprite* mouth = nullptr;
    TZTouchableSprite* spray = nullptr;
    TZTouchableSprite* syringeA = nullptr;
    TZTouchableSprite* syringeB = nullptr;
    TZTouchableSprite* ointment = nullptr;
    TZTouchableSprite* suctionPipe = nullptr;
    eng::Sprite* plungerA = nullptr;
    eng::Sprite* plungerBackA = nullptr;
    eng::ProgressBar* liquidA = nullptr;
    eng::ProgressBar* liquidA2 = nullptr;
    eng::Sprite* plungerB = nullptr;
    eng::Sprite* plungerBackB = nullptr;
    std::vector<bool> toolDone;
    std::vector<bool> toolBusy;
    std::vector<bool> toolStarted;
    int sprayCount = 0;
    int injectionCount = 0;
    int ointmentCount = 0;
    int plungerStage = kNoSyringeWaits;
    YKE_Element* currentTarget = nullptr;
    eng::Sprite* plungerArrow = nullptr;
    eng::Sprite* mist = nullptr;
    eng::Sprite* waterLevel3 = nullptr;
    eng::Sprite* waterLevel2 = nullptr;
    eng::Sprite* waterLevel1 = nullptr;
    eng::SoundId sprayEffectId = 0;
    eng::SoundId showerEffectId = 0;
};
