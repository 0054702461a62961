/*
 * Shows a coloured page with a title and a close button, and leaves it by popping the scene stack.
 * The press plays a sound and schedules popBack, so the page stays up for another 0.6 s. It has to
 * be pushed over another scene, since that is where the pop returns.
 */
#include "minigames/MiniGameStandIn.h"

#include "eng/Director.h"
#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/Scheduler.h"
#include "eng/Sound.h"
#include "eng/TextLabel.h"
#include "shell/QNServices.h"

eng::Scene* MiniGameStandIn::scene() {
    eng::Scene* s = eng::Scene::create();
    if (auto* layer = eng::createAutoreleased<MiniGameStandIn>()) s->addChild(layer, 1);
    return s;
}

bool MiniGameStandIn::init() {
    if (!eng::Layer::init()) return false;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    if (auto* bg = eng::ColorLayer::create(eng::Color4B(40, 90, 160, 255))) addChild(bg, 0);
    if (auto* title = eng::TextLabel::create("Mini-games", "Helvetica-Bold", 28)) {
        title->setPosition(eng::Vec2(win.width / 2, win.height * 0.6f));
        addChild(title, 1);
    }
    if (auto* close = eng::ImageMenuItem::create("ui_close.png", "ui_close_1.png", this,
                                                 ENG_MENU(MiniGameStandIn::closeCallback))) {
        eng::Menu* menu = eng::Menu::createWithItem(close);
        // The menu itself is moved, not the item: in a 480 by 320 window a 40 by 40 button puts it
        // at (440, 280), a full button size in from the top right corner.
        menu->setPosition(eng::Vec2(win.width - close->getContentSize().width, win.height - close->getContentSize().height));
        addChild(menu, 2);
    }
    return true;
}

void MiniGameStandIn::closeCallback(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("button.wav");
    scheduleOnce(ENG_SCHEDULE(MiniGameStandIn::popBack), 0.6f);
}

void MiniGameStandIn::popBack(float) {
    eng::Director::getInstance()->popScene();
    // The timed event ends here, not at the press, so the 0.6 s wait counts towards it.
    QNAD::endFlurryTimedEvent("MiniGames");
}
