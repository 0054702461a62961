/*
 * Gives hospital screens their shared behaviour: back-key handling, a texture purge at set-up and
 * a gift button that pushes the mini-game scene. A tap goes through the button's callback to
 * showMiniGames, which asks the registered factory for a scene and pushes it. One flag, cleared on
 * entering and leaving the stage, keeps repeated taps from pushing twice.
 */
#include "kit/base/VXIAPScene.h"

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/Sound.h"
#include "eng/TextureCache.h"
#include "kit/base/VXUtilities.h"
#include "shell/Globals.h"
#include "shell/QNJni.h"
#include "shell/QNServices.h"

namespace {
MiniGameHubFactory& hubFactory() {
    // A function-local static is initialised on first use, so registering a factory does not
    // depend on the initialisation order of other source files.
    static MiniGameHubFactory f = nullptr;
    return f;
}
}  // namespace

void setMiniGameHubFactory(MiniGameHubFactory factory) { hubFactory() = factory; }

eng::Scene* makeMiniGameHubScene(int unused, bool keepProp) {
    if (hubFactory()) return hubFactory()(unused, keepProp);
    ENG_WARN("no mini-game hub is registered; the gift button does nothing");
    return nullptr;
}

bool VXKeyPadScence::init() {
    if (!eng::Layer::init()) return false;
    setKeypadEnabled(true);
    return true;
}

void VXKeyPadScence::keyBackClicked() { showExitConfirmDlgJNI(); }

bool VXIAPScene::init() {
    if (!VXKeyPadScence::init()) return false;
    eng::TextureCache::getInstance()->removeUnusedTextures();
    return true;
}

void VXIAPScene::onEnter() {
    eng::Layer::onEnter();
    hubPushed_ = false;  // back from the hub (or on the stage for the first time)
}

void VXIAPScene::onExit() {
    hubPushed_ = false;
    eng::Layer::onExit();
}

eng::MenuItem* VXIAPScene::addMiniGameButton(eng::Node* layer) {
    auto* item = eng::ImageMenuItem::create("ui_gift.png", "ui_gift_1.png", this,
                                            ENG_MENU(VXIAPScene::giftButtonCallback));
    if (!item) {
        ENG_WARN("gift button pictures are missing");
        return nullptr;
    }
    eng::Menu* menu = eng::Menu::createWithItem(item);
    const eng::Size itemSize = item->getContentSize();
    // The menu's position is the button's centre: an item 100 points wide sits 50 points in from
    // the right edge, so its unscaled picture touches that edge.
    menu->setPosition(eng::Vec2(kSizeDevice.width - itemSize.width / 2,
                                kSizeDevice.height - itemSize.height / 2 - 130 * sizeScale));
    if (layer) layer->addChild(menu, 10);

    item->setScale(0.1f);
    // The item starts at 0.1 and jumps up to 1.2 once; each later round starts from 1.0. A round
    // lasts 2.4 seconds, four steps of 0.1 and a rest of 2.0.
    auto* pulse = eng::Sequence::create({eng::ScaleTo::create(0.1f, 1.2f), eng::ScaleTo::create(0.1f, 1.0f),
                                         eng::ScaleTo::create(0.1f, 0.8f), eng::ScaleTo::create(0.1f, 1.0f),
                                         eng::DelayTime::create(2.0f)});
    item->runAction(eng::RepeatForever::create(pulse));
    eng::SoundEngine::getInstance().stopAllEffects();
    return item;
}

void VXIAPScene::giftButtonCallback(eng::Ref*) { showMiniGames(); }

void VXIAPScene::showMiniGames() {
    if (hubPushed_) return;
    QNAD::logFlurryEvent("MiniGamesFromGame");
    QNAD::logFlurryTimedEvent("MiniGames");
    // The flag is set only when a scene was made, so a null answer leaves the button usable for
    // another try.
    if (eng::Scene* hub = makeMiniGameHubScene(4, false)) {
        hubPushed_ = true;
        eng::Director::getInstance()->pushScene(hub);
    }
}
