#pragma once
// Set-up shared by the tests of the hub's games: the generated art, the
// mini-game globals and random sources at their start values, a game scene
// run on its own, and the way from its game-over panel to the result board.
#include <gtest/gtest.h>

#include "support/GameFixture.h"
#include "eng/Director.h"
#include "eng/Random.h"
#include "minigames/MiniGameEndPanels.h"
#include "minigames/MiniGameFrame.h"
#include "minigames/MiniGameGames.h"
#include "minigames/MiniGameStartOverlays.h"

namespace gametest {

class MiniGamePlay : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        prepare();
    }
    void TearDown() override {
        GameTest::TearDown();
        MiniGameSharedService::resetForTests();
    }
    void restart(eng::testing::HarnessOptions options) {
        start(options);
        prepare();
    }
    void prepare() {
        useGeneratedArt();
        MiniGameSharedService::resetForTests();
        eng::Random::getInstance().resetForTests();
    }

    // The game `id` picked as the hub does, its scene run, one frame on.
    template <class T>
    T* openGame(int id) {
        globle_GameId = id;
        eng::Scene* scene = MiniGameGames::makeScene(id);
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        harness_->run(scene);
        director()->stepFrame();
        return running<T>();
    }

    template <class T>
    T* inRunningTree() {
        return findDeep<T>(director()->getRunningScene());
    }
    template <class T>
    static T* findDeep(eng::Node* node) {
        if (!node) return nullptr;
        for (eng::Node* child : node->getChildren()) {
            if (T* t = dynamic_cast<T*>(child)) return t;
            if (T* t = findDeep<T>(child)) return t;
        }
        return nullptr;
    }
    // The game-over panel's OK pressed; the result board it brings, or null.
    MiniGameResult* pressGameOverOk() {
        MiniGameGameOver* over = inRunningTree<MiniGameGameOver>();
        EXPECT_NE(over, nullptr) << "no game-over panel";
        if (!over) return nullptr;
        tapOn(over->getOkItem());
        director()->stepFrame();
        return inRunningTree<MiniGameResult>();
    }
    int effectCount(const std::string& name) {
        int n = 0;
        for (const std::string& e : effectsPlayed())
            if (e == name) ++n;
        return n;
    }
};

}  // namespace gametest
