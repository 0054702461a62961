/*
 * Ties the screens that open others through a stored builder to the scenes those builders make.
 * registerGameRoutes hands over the hub factory, one builder for each hub game id and the
 * treatment factory, and has to run before a screen uses one of them. The small functions in the
 * unnamed namespace only adapt a scene's creator to the signature its receiver expects.
 */
#include "app/GameRoutes.h"

#include "hospital/KR_PrepareToolsScene.h"
#include "kit/base/VXIAPScene.h"
#include "minigames/MiniGameGames.h"
#include "minigames/MiniGameMainPage.h"
#include "minigames/birdfly/MiniGameBirdFlyScene.h"
#include "minigames/breakout/MiniGameBreakOutScene.h"
#include "minigames/cardmemory/MiniGameCardMemoryLayer.h"
#include "minigames/jump/MiniGameJumpScene.h"
#include "minigames/jumpladder/MiniGameJumpLadderScene.h"
#include "minigames/standin/MiniGameStandInGame.h"
#include "treatment/KR_ButtNeedleScene.h"
#include "treatment/KR_InjectionScene.h"
#include "treatment/KR_IntravenousScene.h"
#include "treatment/KR_OralinjectionScene.h"
#include "treatment/KR_TreatmentStandIn.h"

namespace {

// Doors 1 to 4 match the range that checkStoredGame accepts for the stored door. Another number
// gives null, so whoever calls the factory must be ready for that.
eng::Scene* treatmentScene(int door) {
    switch (door) {
        case 1: return KR_ButtNeedleScene::scene();
        case 2: return KR_IntravenousScene::scene();
        case 3: return KR_InjectionScene::scene();
        case 4: return KR_OralinjectionScene::scene();
        default: return nullptr;
    }
}

// The id is ignored because each of these builders makes one fixed scene; the parameter is there
// to fit the builder type.
eng::Scene* jumpLadderGame(int) { return MiniGameJumpLadderScene::scene(); }
eng::Scene* jumpGame(int) { return MiniGameJumpScene::scene(); }
eng::Scene* birdFlightGame(int) { return MiniGameBirdFlyScene::scene(); }

eng::Scene* miniGameHub(int unused, bool keepProp) { return MiniGameMainPage::scene(unused, keepProp); }

eng::Scene* breakOut(int) { return MiniGameBreakOutScene::scene(); }

}  // namespace

void registerGameRoutes() {
    setMiniGameHubFactory(miniGameHub);
    // A hub game without a scene of its own yet plays on the stand-in.
    for (int id = 1; id <= MiniGameGames::kHubGames; ++id) MiniGameGames::setSceneBuilder(id, MiniGameStandInGame::scene);
    MiniGameGames::setSceneBuilder(MiniGameJumpLadderScene::kGameId, jumpLadderGame);
    MiniGameGames::setSceneBuilder(MiniGameJumpScene::kGameId, jumpGame);
    MiniGameGames::setSceneBuilder(MiniGameBirdFlyScene::kGameId, birdFlightGame);
    MiniGameGames::setSceneBuilder(breakout::kGameId, breakOut);
    KR_PrepareToolsScene::setTreatmentSceneFactory(treatmentScene);
}

eng::Scene* createHospitalSceneByName(const std::string& name) {
    if (name == "card-memory") return MiniGameCardMemoryLayer::scene();
    return nullptr;
}
