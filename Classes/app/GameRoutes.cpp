#include "app/GameRoutes.h"

#include "hospital/KR_PrepareToolsScene.h"
#include "kit/base/VXIAPScene.h"
#include "minigames/MiniGameStandIn.h"
#include "treatment/KR_ButtNeedleScene.h"
#include "treatment/KR_IntravenousScene.h"
#include "treatment/KR_TreatmentStandIn.h"

namespace {

eng::Scene* treatmentScene(int door) {
    switch (door) {
        case 1: return KR_ButtNeedleScene::scene();
        case 2: return KR_IntravenousScene::scene();
        case 3:
        case 4: return KR_TreatmentStandIn::scene(door);
        default: return nullptr;
    }
}

eng::Scene* miniGameHub(int, bool) { return MiniGameStandIn::scene(); }

}  // namespace

void registerGameRoutes() {
    setMiniGameHubFactory(miniGameHub);
    KR_PrepareToolsScene::setTreatmentSceneFactory(treatmentScene);
}
