#pragma once
// Shared set-up of the toolbar's and unlock dialog's tests: the hall's
// generated-art fixture, a scene with a touch counter at the bottom and a
// stand-in treatment layer that implements both listeners the way the
// treatment scenes do (the unlock writes the style's key and flushes).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../hall/HallFixture.h"
#include "dialogs/UI_UnlockToolDialog.h"
#include "eng/NotificationCenter.h"
#include "eng/Settings.h"
#include "eng/Sound.h"
#include "state/EconomyKeys.h"
#include "treatment/KR_CommonTopToolBarLayer.h"

namespace toolbartest {

// Implements the treatment scenes' side of the toolbar and unlock dialog.
class StandInTreatment : public eng::Layer, public WQB_CommonTopToolBarDelegate, public UI_ToolPurchaseDelegate {
public:
    static StandInTreatment* create() { return eng::createAutoreleased<StandInTreatment>(); }

    void onToolBarClickAddCoins() override { ++toolbarCalls; }
    void onToolBarClickSkipCoins() override { ++toolbarCalls; }
    void onToolBarClickNextCoins() override { ++toolbarCalls; }

    void onToolPurchaseSucceeded(int tag) override {
        unlocked.push_back(tag);
        gemsSeenWhenTold = eng::Settings::getInstance().getInteger(keys::kGems, -1);
        postsSeenWhenTold = posts;
        char key[32];
        std::snprintf(key, sizeof key, "mq%d_UNLOCK_KEY", tag - 1000);
        eng::Settings::getInstance().setBool(key, true);
        if (flushOnUnlock) eng::Settings::getInstance().flush();
    }
    void onToolClosePurchaseCoins() override { ++closeCoinsCalls; }
    bool acceptsToolPurchase(int tag) override {
        asked.push_back(tag);
        return accepts;
    }

    // Counts the coins notices (observer registered by the test).
    void heard(eng::Ref*) { ++posts; }

    std::vector<int> unlocked;
    int gemsSeenWhenTold = -1;
    int postsSeenWhenTold = -1;
    int posts = 0;
    int toolbarCalls = 0;
    int closeCoinsCalls = 0;
    bool flushOnUnlock = true;
    bool accepts = true;
    std::vector<int> asked;  // the tags the dialog asked about
};

class ToolbarTest : public halltest::HallTest {
protected:
    void TearDown() override {
        if (treatment_) eng::NotificationCenter::getInstance().removeAllObservers(treatment_);
        halltest::HallTest::TearDown();
    }

    // A running scene: the touch counter (z 0) and the stand-in treatment
    // (z 1), which listens to the coins notice.
    eng::Scene* runScene() {
        eng::Scene* scene = eng::Scene::create();
        beneath_ = gametest::Beneath::create();
        treatment_ = StandInTreatment::create();
        scene->addChild(beneath_, 0);
        scene->addChild(treatment_, 1);
        eng::NotificationCenter::getInstance().addObserver(treatment_, ENG_CALLFUNCO(StandInTreatment::heard),
                                                           notes::kCoinsChanged);
        harness_->run(scene);
        return scene;
    }

    KR_CommonTopToolBarLayer* addToolbar(int z = 10) {
        KR_CommonTopToolBarLayer* bar = KR_CommonTopToolBarLayer::create(treatment_, true);
        if (bar) director()->getRunningScene()->addChild(bar, z);
        director()->runFrames(1);
        return bar;
    }

    UI_UnlockToolDialog* openUnlock(int price = 20, const std::string& picture = "mq3.png", int tag = 1003,
                                    const std::string& title = "") {
        UI_UnlockToolDialog* dialog = UI_UnlockToolDialog::create(price, picture, tag, title);
        if (!dialog) return nullptr;
        dialog->setToolPurchaseDelegate(treatment_);
        director()->getRunningScene()->addChild(dialog, UI_UnlockToolDialog::kOpenZ);
        director()->runFrames(1);
        return dialog;
    }

    int effects(const std::string& file) {
        int n = 0;
        for (const eng::SoundCall& call : harness_->sound().calls())
            if (call.op == "playEffect" && call.file == file) ++n;
        return n;
    }

    // The values the settings file holds now: the store is read again from
    // its file (what a restart would see).
    static void reloadFromDisk() {
        eng::Settings& settings = eng::Settings::getInstance();
        const std::string path = settings.getPath();
        settings.setPath(path);
    }

    bool onStage(const eng::Node* node) {
        for (eng::Node* child : director()->getRunningScene()->getChildren())
            if (child == node) return true;
        return false;
    }

    gametest::Beneath* beneath_ = nullptr;
    StandInTreatment* treatment_ = nullptr;
};

}  // namespace toolbartest
