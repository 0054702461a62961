#pragma once
// Shared set-up of the tests of the end of a visit: the preparation road's
// fixture (generated art, shipped or hand-made tool tables, settings-file
// helpers) plus a stand-in treatment scene that starts the balloons, opens
// the congratulations when they have flown off, and counts what it is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../prep/PrepFixture.h"
#include "dialogs/UI_CheerfulBalloon.h"
#include "dialogs/UI_Congratulations.h"
#include "eng/Director.h"
#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/Settings.h"
#include "eng/Sprite.h"

namespace congratstest {

// A treatment scene's end sequence, cut down to what the two dialogs need:
// a touch counter beneath everything, a toolbar button, a layer that holds
// the balloons, and the two listeners.
class TreatmentStub : public eng::Layer, public UI_CheerfulBalloonDelegate, public UI_CongratulationsDelegate {
public:
    static TreatmentStub* create() { return eng::createAutoreleased<TreatmentStub>(); }
    bool init() override {
        if (!eng::Layer::init()) return false;
        beneath = gametest::Beneath::create();
        addChild(beneath, -1);
        receiver = gametest::Receiver::create();
        addChild(receiver);
        eng::Sprite* picture = eng::Sprite::create("anniu5.png");
        if (!picture) return false;
        toolbarButton = eng::ImageMenuItem::create(picture, nullptr, receiver, ENG_MENU(gametest::Receiver::pressed));
        toolbarButton->setPosition(eng::Vec2(280, 440));
        eng::Menu* menu = eng::Menu::createWithItem(toolbarButton);
        menu->setPosition(eng::Vec2(0, 0));
        addChild(menu, 10);
        effectLayer = eng::Layer::create();
        addChild(effectLayer, 11);
        return true;
    }

    // The last step is done: the balloons go up.
    UI_CheerfulBalloon* startBalloons(bool withListener = true) {
        UI_CheerfulBalloon* layer = UI_CheerfulBalloon::create();
        if (!layer) return nullptr;
        if (withListener) layer->setCheerfulBalloonDelegate(this);
        effectLayer->addChild(layer, 160);
        balloons = layer;
        return layer;
    }

    void CheerfulBalloonActionEnd() override {
        ++balloonEnds;
        dialog = UI_Congratulations::create(false);
        if (!dialog) return;
        dialog->setCongratulationsDelegate(this);
        eng::Director::getInstance()->getRunningScene()->addChild(dialog, 150);
    }
    void okCongratulationsAlert() override {
        ++oks;
        dialog = nullptr;  // the dialog removes itself right after
        resultScene = eng::Scene::create();
        eng::Director::getInstance()->replaceScene(resultScene);
    }
    void closeCongratulationsAlert() override {
        ++closes;
        dialog = nullptr;
    }

    gametest::Beneath* beneath = nullptr;
    gametest::Receiver* receiver = nullptr;
    eng::MenuItem* toolbarButton = nullptr;
    eng::Layer* effectLayer = nullptr;
    UI_CheerfulBalloon* balloons = nullptr;
    UI_Congratulations* dialog = nullptr;
    eng::Scene* resultScene = nullptr;
    int balloonEnds = 0;
    int oks = 0;
    int closes = 0;
};

class CongratsTest : public preptest::PrepTest {
protected:
    void TearDown() override {
        heldStubs_.clear();  // before the engine goes
        preptest::PrepTest::TearDown();
    }

    // A running scene holding the stand-in treatment scene. The stub is kept
    // alive after the result scene has replaced it, so its counts can be read.
    TreatmentStub* runTreatment() {
        eng::Scene* scene = eng::Scene::create();
        TreatmentStub* stub = TreatmentStub::create();
        EXPECT_NE(stub, nullptr);
        if (!stub) return nullptr;
        heldStubs_.emplace_back(stub);
        scene->addChild(stub, 1);
        harness_->run(scene);
        return stub;
    }

    // The congratulations for `door`, opened over a stand-in treatment scene
    // as the treatment scenes open it, and entered.
    UI_Congratulations* openCongratulations(int door) {
        setDoor(door);
        stub_ = runTreatment();
        if (!stub_) return nullptr;
        stub_->CheerfulBalloonActionEnd();
        director()->runFrames(1);
        return stub_->dialog;
    }

    // The app is stopped and started again: memory is forgotten and the
    // settings file read anew.
    static void simulateStop() {
        eng::Settings& settings = eng::Settings::getInstance();
        const std::string path = settings.getPath();
        settings.resetForTests();
        settings.setPath(path);
    }

    static bool storedBool(const std::string& key) { return eng::Settings::getInstance().getBool(key, false); }

    TreatmentStub* stub_ = nullptr;
    std::vector<eng::RefPtr<TreatmentStub>> heldStubs_;
};

}  // namespace congratstest
