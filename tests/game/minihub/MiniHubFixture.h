#pragma once
// Shared set-up of the mini-game frame's tests: the generated placeholder
// art, the mini-game globals and prize offer back to their start values,
// and helpers to open the hub and walk its screens through the real scene
// stack.
#include <gtest/gtest.h>

#include <string>

#include "support/GameFixture.h"
#include "eng/Director.h"
#include "eng/Menu.h"
#include "eng/Random.h"
#include "eng/Settings.h"
#include "minigames/MiniGameCommomBgLayer.h"
#include "minigames/MiniGameEndPanels.h"
#include "minigames/MiniGameFrame.h"
#include "minigames/MiniGameGames.h"
#include "minigames/MiniGameMainPage.h"
#include "minigames/MiniGameReminder.h"
#include "minigames/MiniGameStartOverlays.h"
#include "minigames/standin/MiniGameStandInGame.h"
#include "state/EconomyKeys.h"

namespace minihub {

class MiniHubTest : public gametest::GameTest {
protected:
    void SetUp() override {
        gametest::GameTest::SetUp();
        prepare();
    }
    void TearDown() override {
        gametest::GameTest::TearDown();
        MiniGameSharedService::resetForTests();
    }
    void restart(eng::testing::HarnessOptions options) {
        start(options);
        prepare();
    }
    // The frame is tested on the stand-in game for every hub id, whatever
    // game the routes open for it.
    void prepare() {
        for (int id = 1; id <= MiniGameGames::kHubGames; ++id)
            MiniGameGames::setSceneBuilder(id, MiniGameStandInGame::scene);
        useGeneratedArt();
        MiniGameSharedService::resetForTests();
        eng::Random::getInstance().resetForTests();
        // The frame is tested on the stand-in game under every hub id, so
        // its rules hold whatever the real games do.
        for (int id = 1; id <= MiniGameGames::kHubGames; ++id)
            MiniGameGames::setSceneBuilder(id, MiniGameStandInGame::scene);
    }

    // A hospital screen underneath (a plain scene) with the hub pushed over
    // it, its first frame run (the grid is up).
    MiniGameMainPage* openHub(bool keepProp = true) {
        harness_->run(eng::Scene::create());
        base_ = director()->getRunningScene();
        eng::Scene* hub = MiniGameMainPage::scene(4, keepProp);
        EXPECT_NE(hub, nullptr);
        if (!hub) return nullptr;
        director()->pushScene(hub);
        director()->runFrames(2);
        return hub_();
    }
    MiniGameMainPage* hub_() { return running<MiniGameMainPage>(); }

    // The cell item of a game id in the hub's grid.
    eng::MenuItem* cell(int id) {
        MiniGameMainPage* page = hub_();
        if (!page || !page->getGrid() || !page->getGrid()->getMenu()) return nullptr;
        return dynamic_cast<eng::MenuItem*>(page->getGrid()->getMenu()->getChildByTag(id));
    }

    // From the hub: the cell of `id`, the card's start, into the game.
    MiniGameStandInGame* startGame(int id) {
        tapOn(cell(id));
        director()->stepFrame();
        MiniGameReminder* card = running<MiniGameReminder>();
        EXPECT_NE(card, nullptr) << "the card of game " << id;
        if (!card) return nullptr;
        tapOn(card->getStartItem());
        director()->runSeconds(0.6);
        return running<MiniGameStandInGame>();
    }
    // Waits out the game's start overlay (the count-down's 4 s, or a tap on
    // the tap hint).
    void passOverlay(MiniGameStandInGame* game) {
        ASSERT_NE(game, nullptr);
        const MiniGameInfo* info = MiniGameGames::find(game->getGameId());
        ASSERT_NE(info, nullptr);
        if (info->overlay == MiniGameStartOverlay::CountDown) director()->runSeconds(4.1);
        if (info->overlay == MiniGameStartOverlay::TapHint) {
            director()->tap(eng::Vec2(160, 100));
            director()->runFrames(2);
        }
        ASSERT_EQ(game->getState(), 0);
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
    // Ends the game with `score`, presses the game-over OK and answers the
    // result board.
    MiniGameResult* finishWith(MiniGameStandInGame* game, int score) {
        if (!game) return nullptr;
        game->endWithScore(score);
        director()->runSeconds(0.5);
        MiniGameGameOver* over = inRunningTree<MiniGameGameOver>();
        EXPECT_NE(over, nullptr);
        if (!over) return nullptr;
        tapOn(over->getOkItem());
        director()->stepFrame();
        return inRunningTree<MiniGameResult>();
    }

    eng::Scene* base_ = nullptr;
};

}  // namespace minihub
