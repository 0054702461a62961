#include "app/GameRoutes.h"

#include "hospital/KR_PrepareToolsScene.h"
#include "kit/base/VXIAPScene.h"
#include "minigames/MiniGameGames.h"
#include "minigames/MiniGameMainPage.h"
#include "minigames/standin/MiniGameStandInGame.h"
#include "treatment/KR_ButtNeedleScene.h"
#include "treatment/KR_InjectionScene.h"
#include "treatment/KR_IntravenousScene.h"
#include "treatment/KR_OralinjectionScene.h"
#include "treatment/KR_TreatmentStandIn.h"

namespace {

eng::Scene* treatmentScene(int door) {
    switch (door) {
        case 1: return KR_ButtNeedleScene::scene();
        case 2: return KR_IntravenousScene::scene();
        case 3: return KR_InjectionScene::scene();
        case 4: return KR_OralinjectionScene::scene();
        default: return nullptr;
    }
}

eng::Scene* miniGameHub(int unused, bool keepProp) { return MiniGameMainPage::scene(unused, keepProp); }

}  // namespace

void registerGameRoutes() {
    setMiniGameHubFactory(miniGameHub);
    // The hub's four games play on the stand-in until their own scenes land.
    for (int id = 1; id <= MiniGameGames::kHubGames; ++id) MiniGameGames::setSceneBuilder(id, MiniGameStandInGame::scene);
    KR_PrepareToolsScene::setTreatmentSceneFactory(treatmentScene);
}
