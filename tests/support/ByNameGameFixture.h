#pragma once
// The set-up of a game that no screen opens and the test scene opens by
// name (HelloWorld::openScene): the generated art, the mini-games' shared
// state and the random stream back to their start, the game's id in
// globle_GameId, and open() to bring the game on screen.
#include <gtest/gtest.h>

#include "app/HelloWorld.h"
#include "eng/Director.h"
#include "eng/Random.h"
#include "minigames/MiniGameFrame.h"
#include "support/GameFixture.h"

namespace gametest {

template <class GameScene>
class ByNameGameTest : public GameTest {
protected:
    ByNameGameTest(const char* sceneName, int gameId) : sceneName_(sceneName), gameId_(gameId) {}

    void SetUp() override {
        GameTest::SetUp();
        prepare();
    }
    void TearDown() override {
        GameTest::TearDown();
        MiniGameSharedService::resetForTests();
    }
    void restart(eng::testing::HarnessOptions options = {}) {
        start(options);
        prepare();
    }
    void prepare() {
        useGeneratedArt();
        MiniGameSharedService::resetForTests();
        eng::Random::getInstance().resetForTests();
        seedRandom();
        globle_GameId = gameId_;
    }
    // A game whose draws a test fixes seeds the shared stream here.
    virtual void seedRandom() {}

    // The game opened by name over a plain scene, one frame in.
    GameScene* open() {
        harness_->run(eng::Scene::create());
        EXPECT_TRUE(HelloWorld::openScene(sceneName_));
        director()->stepFrame();
        return running<GameScene>();
    }

private:
    const char* sceneName_;
    int gameId_;
};

}  // namespace gametest
