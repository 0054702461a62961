#include "hospital/KR_StartScene.h"

#include "eng/Director.h"
#include "eng/TextLabel.h"
#include "hospital/GameSharedService.h"
#include "kit/VXBgLayer.h"

eng::Scene* KR_StartScene::scene() {
    eng::Scene* s = eng::Scene::create();
    if (VXBgLayer* bg = VXBgLayer::layerWithFile("start_bj.png")) s->addChild(bg, 0);
    if (KR_StartScene* layer = create()) s->addChild(layer, 1);
    return s;
}

KR_StartScene* KR_StartScene::create() { return eng::createAutoreleased<KR_StartScene>(); }

bool KR_StartScene::init() {
    if (!VXIAPScene::init()) return false;
    GameSharedService::getGameInstance()->firstStartScene = false;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    if (auto* title = eng::TextLabel::create("Pretend Hospital", "Helvetica-Bold", 30)) {
        title->setPosition(eng::Vec2(win.width / 2, win.height * 0.7f));
        addChild(title, 1);
    }
    return true;
}
