/*
 * Puts a two-button test layer on the shared base scene, and builds or opens certain scenes by
 * name. scene() wraps a layer whose init() collects the buttons it could make and then hangs them
 * in one menu, so a missing picture costs one button and not the screen. openScene relies on
 * sceneNamed for the scene and on the director to show it.
 */
#include "app/HelloWorld.h"

#include <vector>

#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/TextureCache.h"
#include "minigames/findodd/MiniGameFindDiffScene.h"
#include "minigames/prize/MiniGameBoxScene.h"
#include "minigames/fishing/MiniGameFishingScene.h"
#include "minigames/sorting/MiniGameSortingScene.h"
#include "minigames/whack/MiniGameWhackBooLayer.h"
#include "shell/Globals.h"
#include "shell/QNServices.h"

HelloWorld* HelloWorld::create() { return eng::createAutoreleased<HelloWorld>(); }

eng::Scene* HelloWorld::scene() {
    // Done before the new layer loads its pictures, so these cannot be dropped along with the
    // unused ones.
    eng::TextureCache::getInstance()->removeUnusedTextures();
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    HelloWorld* layer = create();
    if (layer)
        scene->addChild(layer, 0);
    else
        ENG_WARN("test screen: set-up failed; the scene stays empty");
    return scene;
}

bool HelloWorld::init() {
    if (!VXIAPScene::init()) return false;
    windowSize = eng::Director::getInstance()->getWinSize();
    const float s = sizeScale;

    std::vector<eng::MenuItem*> items;
    adItem_ = eng::ImageMenuItem::create("anniu1.png", "anniu1_1.png", this, ENG_MENU(HelloWorld::playParticleEffect));
    if (adItem_) {
        // Positions are scaled by sizeScale as it stands during set-up: with the 0.5 set at
        // launch, (200, 60) becomes (100, 30). A later change of sizeScale does not move the
        // button.
        adItem_->setPosition(eng::Vec2(200 * s, 60 * s));
        items.push_back(adItem_);
    } else {
        ENG_WARN("test screen: picture anniu1.png is missing; ad button left out");
    }
    hiddenItem_ = eng::ImageMenuItem::create("anniu2.png", "anniu2_1.png", this, ENG_MENU(HelloWorld::changeParent));
    if (hiddenItem_) {
        hiddenItem_->setPosition(eng::Vec2(200 * s, 240 * s));
        hiddenItem_->setVisible(false);
        items.push_back(hiddenItem_);
    } else {
        ENG_WARN("test screen: picture anniu2.png is missing; second button left out");
    }

    eng::Menu* menu = eng::Menu::create();
    if (menu) {
        for (eng::MenuItem* item : items) menu->addChild(item);
        menu->setPosition(eng::Vec2(0, 0));
        addChild(menu);
    } else {
        // Without a menu the buttons have no parent to keep them, so the pointers are cleared and
        // the getters answer null instead of a dangling address.
        adItem_ = hiddenItem_ = nullptr;
    }
    return true;
}

// Calls the plain layer directly and so bypasses VXIAPScene; enter-time work added to that base
// class will not reach this screen.
void HelloWorld::onEnter() { eng::Layer::onEnter(); }

void HelloWorld::playParticleEffect(eng::Ref*) { QNAD::showInterstritial(); }
void HelloWorld::changeParent(eng::Ref*) {}
void HelloWorld::playMiniGamesCallback(eng::Ref*) {}
void HelloWorld::clickDrawButton(eng::Ref*) {}

eng::Scene* HelloWorld::sceneNamed(const std::string& name) {
    if (name == "whack") return MiniGameWhackBooLayer::scene();
    if (name == "fishing") return MiniGameFishingScene::scene();
    if (name == "sorting") return MiniGameSortingScene::scene();
    if (name == "findodd") return MiniGameFindDiffScene::scene();
    if (name == "pickbox") return MiniGameBoxScene::scene(3);
    ENG_WARN("test screen: no scene named %s", name.c_str());
    return nullptr;
}

bool HelloWorld::openScene(const std::string& name) {
    // The scene is built before the director is touched, so a null result leaves the running scene
    // as it was.
    eng::Scene* scene = sceneNamed(name);
    if (!scene) return false;
    eng::Director* director = eng::Director::getInstance();
    // With nothing running there is no scene to replace, so the first one has to start through
    // runWithScene.
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    return true;
}
