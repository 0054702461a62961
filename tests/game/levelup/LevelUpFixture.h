#pragma once
// Shared set-up of the level-up and not-enough tests: the preparation
// road's fixture (generated art, fixed clock, settings-file reader) plus a
// hall shown with chosen level, coins and gems, and a listener that records
// what the level-up dialog tells it.
#include <gtest/gtest.h>

#include <string>

#include "../prep/PrepFixture.h"
#include "dialogs/UI_CoinsNotEnoughDialog.h"
#include "dialogs/UI_LevelUpDialog.h"
#include "hospital/KR_HallScene.h"

namespace leveluptest {

class RecordingLevelUpListener : public TZLevelUpDialogDelegate {
public:
    void upLevelSuccess() override { ++successes; }
    void closeUpLevelDialog() override { ++closes; }
    int successes = 0;
    int closes = 0;
};

class LevelUpTest : public preptest::PrepTest {
protected:
    void SetUp() override {
        PrepTest::SetUp();
        storeBool(keys::kTipLevel1, true);
    }

    static void storeEconomy(int level, int coins, int gems) {
        store(keys::kLevel, level);
        store(keys::kCoins, coins);
        store(keys::kGems, gems);
    }

    // A freshly built hall, entered, with the patient's bubble up.
    KR_HallScene* showHall() {
        eng::Scene* scene = KR_HallScene::scene();
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        harness_->run(scene);
        director()->runSeconds(1.9);
        return running<KR_HallScene>();
    }

    // Taps the hall's level-up button and answers the dialog it opened,
    // after the board has popped in.
    UI_LevelUpDialog* openLevelUp(KR_HallScene* hall) {
        if (!hall || !hall->getLevelUpItem()) return nullptr;
        tapOn(hall->getLevelUpItem());
        director()->runSeconds(0.3);
        return running<UI_LevelUpDialog>();
    }

    template <class T>
    int countOf() {
        int n = 0;
        for (eng::Node* child : director()->getRunningScene()->getChildren())
            if (dynamic_cast<T*>(child)) ++n;
        return n;
    }

    int stickeeCalls(bool show) {
        int n = 0;
        for (const auto& call : hostCalls().callsTo("showMCAdStickee"))
            if (call.args.size() == 2 && call.args[0].b() == show && call.args[1].i() == 2) ++n;
        return n;
    }
};

}  // namespace leveluptest
