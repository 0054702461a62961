#pragma once
// Shared set-up of the treatment frame's tests: the preparation road's
// fixture (generated art, tool tables, settings helpers) plus a small
// three-step treatment built on the frame:
//   step 0: the barrel onto the tray (centre as reference point, guide finger),
//   step 1: the needle onto the patch on the patient (its position as
//           reference point, guide finger, a pick-up turn),
//   step 2: the swab onto the patch (marker shown, no finger); on arrival the
//           style panel opens; a chosen style sends the swab off screen and
//           finishes the treatment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../prep/PrepFixture.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "hospital/KR_DisplayScene.h"
#include "shell/Globals.h"
#include "treatment/KR_TreatmentSceneFrame.h"

namespace frametest {

inline KR_TreatmentFrameValues testValues() {
    KR_TreatmentFrameValues values;
    values.analyticsEvent = "KR_FrameTestScene";
    values.stepCount = 3;
    values.passedCode = 1;
    values.passedKey = "LEVEL_1_PASSED";
    values.hasStylePanel = true;
    return values;
}

class FrameTestScene : public KR_TreatmentSceneFrame {
public:
    enum Tool { kBarrel, kNeedle, kSwab, kToolCount };
    static constexpr float kRestRotation = 30.0f;
    static constexpr float kHeldRotation = -150.0f;

    FrameTestScene() : KR_TreatmentSceneFrame(testValues()) {}
    explicit FrameTestScene(const KR_TreatmentFrameValues& values) : KR_TreatmentSceneFrame(values) {}
    static FrameTestScene* create() { return eng::createAutoreleased<FrameTestScene>(); }
    // The same treatment with other frame values (the object is built here,
    // since createAutoreleased makes a default one).
    static FrameTestScene* create(const KR_TreatmentFrameValues& values) {
        auto* layer = new FrameTestScene(values);
        if (layer->init()) {
            layer->autorelease();
            return layer;
        }
        delete layer;
        return nullptr;
    }
    static eng::Scene* scene() { return assembleScene(create()); }

    void onEnter() override {
        KR_TreatmentSceneFrame::onEnter();
        if (started_) return;
        started_ = true;
        activateStep(0);  // the opening has no animation here
    }

    TZTouchableSprite* tool(int index) const { return tools_[index]; }
    eng::Sprite* tray() const { return tray_; }
    eng::Sprite* patch() const { return patch_; }
    eng::Vec2 home(int index) const { return homePositions[static_cast<size_t>(index)]; }
    std::vector<int> arrivals;   // tools that reached their targets
    std::vector<int> finishes;   // style indexes of the finishing move
    int happyFaces = 0;

protected:
    void initBody() override {
        patientIndex = GameSharedService::getGameInstance()->patientIndex;
        patch_ = makeSprite("rw1_pigu.png");
        if (!patch_) return;
        patch_->setPosition(eng::Vec2(designSize.width * 0.7f, designSize.height * 0.7f));
        patientLayer->addChild(patch_, 1);
    }

    void initTool() override {
        const float W = designSize.width, H = designSize.height;
        tray_ = makeSprite("p2_1.png");
        if (tray_) {
            tray_->setPosition(eng::Vec2(W * 0.5f, H * 0.45f));
            toolLayer->addChild(tray_, 0);
        }
        homePositions = {eng::Vec2(W * 0.25f, H * 0.17f), eng::Vec2(W * 0.55f, H * 0.14f),
                         eng::Vec2(W * 0.85f, H * 0.15f)};
        const char* pictures[kToolCount] = {"Ctui2.png", "Ctui4.png", "mq.png"};
        for (int index = 0; index < kToolCount; ++index) {
            TZTouchableSprite* sprite = TZTouchableSprite::spriteWithFileName(pictures[index]);
            tools_[index] = sprite;
            if (!sprite) continue;
            sprite->setDelegate(this);
            sprite->setTouchEnabled(false);
            sprite->setScale(getFrameValues().restingScale);
            sprite->setRotation(index == kNeedle ? kRestRotation : 0.0f);
            sprite->setColor(kDimmed);
            sprite->setPosition(homePositions[static_cast<size_t>(index)]);
            toolLayer->addChild(sprite, 2);
        }
        pendingSteps.assign(3, true);
        targetMarker = makeSprite("yl_tool_tips.png");
        if (targetMarker) {
            targetMarker->setVisible(false);
            toolLayer->addChild(targetMarker, 5);
        }
    }

    int stepOfTool(TZTouchableSprite* sprite) const override {
        for (int index = 0; index < kToolCount; ++index)
            if (sprite == tools_[index] && isStepPending(index)) return index;
        return -1;
    }

    void activateStep(int step) override {
        if (step < 0 || step >= kToolCount) return;
        setToolStatus(true, tools_[step]);
        if (step == kSwab) {
            if (targetMarker && patch_) {
                targetMarker->setPosition(
                    toolLayer->convertToNodeSpace(patch_->getParent()->convertToWorldSpace(patch_->getPosition())));
                targetMarker->setVisible(true);
            }
        } else {
            showPrompt(tools_[step]);
        }
    }

    eng::Node* targetOf(TZTouchableSprite* sprite) const { return sprite == tools_[kBarrel] ? tray_ : patch_; }

    // Barrel: its centre; needle and swab: their position (the anchor).
    eng::Vec2 referencePoint(TZTouchableSprite* sprite) const {
        const eng::Size size = sprite->getContentSize();
        if (sprite == tools_[kBarrel]) return eng::Vec2(size.width * 0.5f, size.height * 0.5f);
        return eng::Vec2(size.width * sprite->getAnchorPoint().x, size.height * sprite->getAnchorPoint().y);
    }

    void moveTool(TZTouchableSprite* sprite) override {
        const int step = stepOfTool(sprite);
        if (step < 0) return;
        eng::Node* target = targetOf(sprite);
        if (!isPointOnTarget(sprite, referencePoint(sprite), target)) return;
        sprite->setTouchEnabled(false);
        changePrompt();
        removeIconPicture();
        const eng::Vec2 onTarget =
            toolLayer->convertToNodeSpace(target->getParent()->convertToWorldSpace(target->getPosition()));
        sprite->runAction(eng::Sequence::create(
            eng::MoveTo::create(0.3f, onTarget),
            eng::CallFuncN::create(this, ENG_CALLFUNCN(FrameTestScene::arrivedCallBack))));
    }

    void arrivedCallBack(eng::Node* node) {
        auto* sprite = dynamic_cast<TZTouchableSprite*>(node);
        for (int index = 0; index < kToolCount; ++index)
            if (sprite == tools_[index]) arrivals.push_back(index);
        if (sprite == tools_[kSwab]) {
            if (targetMarker) targetMarker->setVisible(false);
            mianQianPlateOpen();
        } else {
            afterMovetooTarget(sprite);
        }
    }

    std::string helpPictureFor(eng::Sprite* sprite) const override {
        if (sprite == tools_[kBarrel]) return "";  // the first tool has none
        if (sprite == tools_[kNeedle]) return "bangzhu19.png";
        if (sprite == tools_[kSwab]) return "bangzhu14.png";
        return "";
    }

    void applyPickUpPose(TZTouchableSprite* sprite) override {
        if (sprite == tools_[kNeedle]) sprite->setRotation(kHeldRotation);
    }

    eng::Vec2 homeOf(TZTouchableSprite* sprite) const override {
        for (int index = 0; index < kToolCount; ++index)
            if (sprite == tools_[index]) return homePositions[static_cast<size_t>(index)];
        return sprite->getPosition();
    }

    void returnHome(TZTouchableSprite* sprite) override {
        if (sprite == tools_[kNeedle]) sprite->setRotation(kRestRotation);
        KR_TreatmentSceneFrame::returnHome(sprite);
    }

    bool promptPoints(TZTouchableSprite* sprite, eng::Vec2& start, eng::Vec2& drop) const override {
        eng::Node* target = targetOf(sprite);
        if (!target) return false;
        start = toolLayer->convertToNodeSpace(sprite->convertToWorldSpace(referencePoint(sprite)));
        drop = toolLayer->convertToNodeSpace(target->getParent()->convertToWorldSpace(target->getPosition()));
        return true;
    }

    TZTouchableSprite* styledTool() const override { return tools_[kSwab]; }
    void finishStyledTool(TZTouchableSprite* sprite, int index) override {
        finishes.push_back(index);
        if (!sprite) return;
        sprite->runAction(eng::Sequence::create(
            eng::MoveTo::create(0.3f, eng::Vec2(-1.2f * designSize.width, sprite->getPosition().y)),
            eng::CallFuncN::create(this, ENG_CALLFUNCN(FrameTestScene::swabGoneCallBack))));
    }
    void swabGoneCallBack(eng::Node* node) { afterMovetooTarget(dynamic_cast<TZTouchableSprite*>(node)); }

    void showHappyFace() override { ++happyFaces; }

private:
    TZTouchableSprite* tools_[kToolCount] = {nullptr, nullptr, nullptr};
    eng::Sprite* tray_ = nullptr;
    eng::Sprite* patch_ = nullptr;
    bool started_ = false;
};

class FrameTest : public preptest::PrepTest {
protected:
    void SetUp() override {
        PrepTest::SetUp();
        loadShippedData();
        setDoor(1);
    }
    void TearDown() override {
        held_.clear();  // before the engine goes
        PrepTest::TearDown();
    }

    // The test treatment running; the layer is kept alive after the result
    // scene has replaced it.
    FrameTestScene* runFrame() { return runFrame(frametest::testValues()); }
    FrameTestScene* runFrame(const KR_TreatmentFrameValues& values) {
        FrameTestScene* layer = FrameTestScene::create(values);
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        held_.emplace_back(layer);
        harness_->run(KR_TreatmentSceneFrame::assembleScene(layer));
        director()->runFrames(1);
        return layer;
    }

    static eng::Vec2 worldCentre(const eng::Node* node) {
        const eng::Size size = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
    }
    static eng::Vec2 worldPosition(const eng::Node* node) {
        return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
    }

    // Picks `tool` up at its centre and moves it so that its centre goes by
    // `by` in window points (in a few steps), then lets go unless `keepHeld`.
    void dragBy(const eng::Node* tool, eng::Vec2 by, bool keepHeld = false) {
        const eng::Vec2 from = worldCentre(tool);
        down(from);
        for (int i = 1; i <= 4; ++i) move(from + by * (i / 4.0f));
        if (!keepHeld) up(from + by);
    }
    // Drags the tool so that its reference point (centre for the barrel,
    // position otherwise) lands on `target`'s position.
    void dragOnto(FrameTestScene* scene, int index, const eng::Node* target) {
        const eng::Node* tool = scene->tool(index);
        const eng::Vec2 reference = index == FrameTestScene::kBarrel ? worldCentre(tool) : worldPosition(tool);
        dragBy(tool, worldPosition(target) - reference);
    }

    // Drives the three steps up to the open style panel.
    void runToStylePanel(FrameTestScene* scene) {
        dragOnto(scene, FrameTestScene::kBarrel, scene->tray());
        director()->runSeconds(0.4);
        dragOnto(scene, FrameTestScene::kNeedle, scene->patch());
        director()->runSeconds(0.4);
        dragOnto(scene, FrameTestScene::kSwab, scene->patch());
        director()->runSeconds(0.8);
    }

    std::vector<eng::RefPtr<FrameTestScene>> held_;
};

}  // namespace frametest
