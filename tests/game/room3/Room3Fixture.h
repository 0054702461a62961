#pragma once
// Set-up of room 3's tests: the treatment frame's fixture (generated art,
// shipped tool tables, a clock that stands still) on door 3, and the blood
// draw played through the real touch dispatcher: drags that land a tool's
// tested point on its target, and taps on points of the scene's nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../frame/FrameFixture.h"
#include "dialogs/UI_CheerfulBalloon.h"
#include "eng/Actions.h"
#include "treatment/KR_BloodTestScene.h"
#include "treatment/KR_InjectionScene.h"

namespace room3test {

class Room3Test : public frametest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        setDoor(3);
        GameSharedService::getGameInstance()->patientIndex = 2;
    }
    void TearDown() override {
        room_ = eng::RefPtr<KR_InjectionScene>();  // before the engine goes
        FrameTest::TearDown();
    }

    KR_InjectionScene* runRoom(int patient = 2) {
        GameSharedService::getGameInstance()->patientIndex = patient;
        eng::Scene* scene = KR_InjectionScene::scene();
        KR_InjectionScene* layer = find<KR_InjectionScene>(scene);
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        room_ = layer;
        harness_->run(scene);
        director()->runSeconds(0.2);
        return layer;
    }

    static eng::Vec2 at(const eng::Node* node, float fx, float fy) {
        return KR_InjectionScene::worldPointOf(node, fx, fy);
    }
    // Picks the tool up at its centre and carries it so that its position
    // (read after the pick-up) plus `extra` (parent's space) lands on
    // `target` (window points); held on when `keepHeld`.
    void dragTo(eng::Node* tool, eng::Vec2 target, eng::Vec2 extra = eng::Vec2(0, 0), bool keepHeld = false) {
        ASSERT_NE(tool, nullptr);
        const eng::Vec2 from = worldCentre(tool);
        down(from);
        const eng::Vec2 tested = tool->getParent()->convertToWorldSpace(tool->getPosition() + extra);
        const eng::Vec2 by = target - tested;
        for (int i = 1; i <= 4; ++i) move(from + by * (i / 4.0f));
        if (!keepHeld) up(from + by);
    }
    void tapAt(eng::Vec2 point) { director()->tap(point); }
    // Game time in frames of `frameStep_` (the drawn walk takes longer ones).
    void wait(double seconds) { director()->runSeconds(seconds, frameStep_); }

    // A point of the arm's pat rectangle clear of the tourniquet's tap
    // rectangle.
    eng::Vec2 patPoint(KR_InjectionScene* room) {
        const eng::Node* band = room->getTourniquet();
        for (float fy = 0.42f; fy < 0.8f; fy += 0.04f)
            for (float fx = 0.62f; fx < 1.0f; fx += 0.04f) {
                const eng::Vec2 p = at(room->getArm(), fx, fy);
                const eng::Vec2 inBand = band->convertToNodeSpace(p);
                const eng::Size size = band->getContentSize();
                const bool onBand = inBand.x >= 0.23f * size.width && inBand.x <= 0.67f * size.width &&
                                    inBand.y >= 0.25f * size.height && inBand.y <= size.height;
                if (!onBand) return p;
            }
        ADD_FAILURE() << "no pat point clear of the tourniquet";
        return at(room->getArm(), 0.9f, 0.5f);
    }
    eng::Vec2 tourniquetTapPoint(KR_InjectionScene* room) { return at(room->getTourniquet(), 0.45f, 0.6f); }

    // --- the steps, each played to its end -----------------------------------------
    void layTourniquet(KR_InjectionScene* room) {
        dragTo(room->getTourniquet(), at(room->getArm(), 0.8f, 0.8f));
        wait(0.2);
    }
    void tighten(KR_InjectionScene* room) {
        tapAt(tourniquetTapPoint(room));
        wait(0.1);
    }
    void pat(KR_InjectionScene* room, int times) {
        const eng::Vec2 p = patPoint(room);
        for (int i = 0; i < times; ++i) {
            tapAt(p);
            director()->stepFrame();
        }
    }
    void disinfect(KR_InjectionScene* room) {
        dragTo(room->getAlcoholCotton(), at(room->getArm(), 0.85f, 0.675f));
        wait(2.2);  // on, rub with the mark's fade, off the left edge
    }
    void insertNeedle(KR_InjectionScene* room) {
        dragTo(room->getNeedle(), at(room->getArm(), 0.8f, 0.7f));
        wait(1.4);
    }
    void tubeOnNeedle(KR_InjectionScene* room) {
        eng::Node* tube = room->getTube();
        const float height = tube->getContentSize().height;
        dragTo(tube, at(room->getNeedle(), 0.6f, 1.1f), eng::Vec2(0, height));
        wait(2.4);  // onto the needle, the filling
    }
    void tubeAway(KR_InjectionScene* room) {
        tapAt(at(room->getTube(), 0.45f, 0.2f));
        wait(0.8);
    }
    void loosen(KR_InjectionScene* room) {
        tapAt(tourniquetTapPoint(room));
        wait(0.7);
    }
    void needleOut(KR_InjectionScene* room) {
        tapAt(at(room->getNeedle(), 0.5f, 0.5f));
        wait(0.6);
    }
    void swabOnPuncture(KR_InjectionScene* room) {
        dragTo(room->getSwab(), at(room->getPunctureMark(), 0.5f, 0.5f));
        wait(0.4);  // the plate opening
    }
    void chooseStyle(KR_InjectionScene* room, int index) {
        tapOn(room->getStyleItem(index));
        wait(2.2);  // wipe, leave, fades, the slide coming in
    }
    void slideIntoMicroscope(KR_InjectionScene* room) {
        dragTo(room->getGlassSlide(), at(room->getMicroscope(), 0.5f, 0.35f));
        wait(0.5);
    }
    void playToNeedleIn(KR_InjectionScene* room) {
        layTourniquet(room);
        tighten(room);
        pat(room, 6);
        wait(0.3);
        disinfect(room);
        insertNeedle(room);
    }
    void playToStylePlate(KR_InjectionScene* room) {
        playToNeedleIn(room);
        tubeOnNeedle(room);
        tubeAway(room);
        loosen(room);
        needleOut(room);
        swabOnPuncture(room);
    }

    KR_BloodTestScene* runningViewer() { return running<KR_BloodTestScene>(); }
    int balloonsIn(KR_InjectionScene* room) {
        return static_cast<int>(findAll<UI_CheerfulBalloon>(room->getEffectLayer()).size());
    }

    // Guide-mark pictures on the tool layer.
    std::vector<std::string> marksOnScreen(KR_InjectionScene* room) {
        std::vector<std::string> marks;
        for (eng::Node* child : room->getToolLayer()->getChildren()) {
            const std::string picture = pictureOf(child);
            if (picture == "ui_shouzhi.png" || picture == "ui_jt 2.png" || picture == "jiantou_1.png" ||
                picture == "zhengyan1.png")
                marks.push_back(picture);
        }
        return marks;
    }

    eng::RefPtr<KR_InjectionScene> room_;  // kept after the result scene
    double frameStep_ = 1.0 / 60;
};

}  // namespace room3test
