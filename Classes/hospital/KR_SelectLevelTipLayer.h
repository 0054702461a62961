#pragma once
// The instruction page of a treatment room, between the hall and the tool
// preparation: the room's title and instruction pictures, a start button
// (top right) that leads on to the tool preparation and a back button (top
// left) that returns to a new hall. It hides the sticker ad that the hall
// shows; the ad stays hidden until the result scene.
#include "dialogs/UI_PrepareOkTip.h"
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/Sprite.h"
#include "kit/base/VXIAPScene.h"

class KR_SelectLevelTipLayer : public VXIAPScene, public UI_PrepareOkTipDelegate {
public:
    // A scene with the page for room `door` (1..4) over the "ts_bg.png"
    // background.
    static eng::Scene* scene(int door);
    static KR_SelectLevelTipLayer* create(int door);
    ~KR_SelectLevelTipLayer() override;
    virtual bool init(int door);

    // The start button: switched off at once (a second tap does nothing),
    // then goStart 0.6 s later. No sound.
    void clickStart(eng::Ref* sender);
    // Leaves for the tool preparation.
    void goStart(float dt = 0);
    // The back button: sound, then a new hall; a pending start is dropped.
    void goBack(eng::Ref* sender);
    // The page never opens the ready tip: nothing to do.
    void prepareOkTipAlert(bool flag) override {}
    void loadCB() {}
    void addTipLayer() {}

    int getDoor() const { return door; }
    eng::Node* getLeftTopLayer() const { return leftTopLayer; }
    eng::Node* getRightTopLayer() const { return rightTopLayer; }
    eng::Node* getMiddleBottomLayer() const { return middleBottomLayer; }
    eng::Sprite* getInstructionPicture() const { return instructionPicture_; }
    eng::Sprite* getTitlePicture() const { return titlePicture_; }
    eng::Sprite* getTopStrip() const { return topStrip_; }
    eng::MenuItem* getStartItem() const { return startItem_; }
    eng::MenuItem* getBackItem() const { return backItem_; }

protected:
    // The scene the start button leads to.
    virtual eng::Scene* makePreparationScene();

private:
    // Retained from set-up until destruction; the builder adds them to the
    // scene beside the page.
    eng::Node* leftTopLayer = nullptr;
    eng::Node* rightTopLayer = nullptr;
    eng::Node* middleBottomLayer = nullptr;
    int door = 1;
    // A way out (start or back) has replaced the page; the other one is
    // ignored until the page leaves the stage.
    bool leaving_ = false;

    // Owned by the layers (not retained here).
    eng::Sprite* instructionPicture_ = nullptr;
    eng::Sprite* titlePicture_ = nullptr;
    eng::Sprite* topStrip_ = nullptr;
    eng::MenuItem* startItem_ = nullptr;
    eng::MenuItem* backItem_ = nullptr;
};
