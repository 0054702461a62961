/*
 * Shows one room's page: a background in the room's colour, the room's number and a Back button,
 * all built once in init() from the door number. scene() wraps the layer that create() makes, and
 * the button's callback plays a click and swaps the running scene for a newly made hall.
 */
#include "hospital/KR_InstructionStandIn.h"

#include <algorithm>
#include <string>

#include "eng/Director.h"
#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/Sound.h"
#include "eng/TextLabel.h"
#include "hospital/KR_HallScene.h"

eng::Scene* KR_InstructionStandIn::scene(int door) {
    eng::Scene* s = eng::Scene::create();
    if (KR_InstructionStandIn* page = create(door)) s->addChild(page, 0);
    return s;
}

KR_InstructionStandIn* KR_InstructionStandIn::create(int door) {
    return eng::createAutoreleased<KR_InstructionStandIn>(door);
}

bool KR_InstructionStandIn::init(int door) {
    if (!eng::Layer::init()) return false;
    // Door 0 becomes 1 and door 7 becomes 4, which keeps the colour index door_ - 1 within 0..3.
    door_ = std::clamp(door, 1, 4);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    // One colour per room, so the room reached is seen at a glance.
    static const eng::Color4B kRoomColours[4] = {
        {70, 140, 200, 255}, {90, 170, 110, 255}, {200, 120, 70, 255}, {150, 100, 190, 255}};
    if (auto* background = eng::ColorLayer::create(kRoomColours[door_ - 1])) addChild(background, 0);
    if (auto* title = eng::TextLabel::create("Room " + std::to_string(door_), "Helvetica-Bold", 28)) {
        title->setPosition(eng::Vec2(win.width / 2, win.height * 0.6f));
        addChild(title, 1);
    }
    if (auto* back = eng::TextLabel::create("Back", "Helvetica-Bold", 22)) {
        auto* item = eng::MenuItem::create(this, ENG_MENU(KR_InstructionStandIn::backCallback));
        item->setContentSize(back->getContentSize());
        // The label's lower left corner sits on the item's, so the text fills exactly the area the
        // item was sized to.
        back->setAnchorPoint(eng::Vec2(0, 0));
        item->addChild(back);
        item->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        item->setPosition(eng::Vec2(win.width / 2, win.height * 0.3f));
        eng::Menu* menu = eng::Menu::createWithItem(item);
        menu->setPosition(eng::Vec2(0, 0));
        addChild(menu, 2);
    }
    return true;
}

void KR_InstructionStandIn::backCallback(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    // If no hall scene comes back, the page simply stays.
    if (eng::Scene* hall = KR_HallScene::scene()) eng::Director::getInstance()->replaceScene(hall);
}
