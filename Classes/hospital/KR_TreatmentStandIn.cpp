/*
 * Fills one scene with a coloured background, the room's number, the name of its treatment and a
 * text button that replaces the scene with a new hall. The clamped door number picks both the
 * colour and the name.
 */
#include "hospital/KR_TreatmentStandIn.h"

#include <algorithm>
#include <string>

#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/Sound.h"
#include "eng/TextLabel.h"
#include "hospital/KR_HallScene.h"

namespace {
const char* const kTreatmentNames[4] = {"Buttock injection", "Intravenous drip", "Blood draw", "Oral medicine"};
}  // namespace

// Hands back a scene even if the room can't be set up; it is then empty and a warning is logged.
eng::Scene* KR_TreatmentStandIn::scene(int door) {
    eng::Scene* s = eng::Scene::create();
    if (KR_TreatmentStandIn* room = create(door))
        s->addChild(room, 0);
    else
        ENG_WARN("treatment stand-in: set-up failed");
    return s;
}

KR_TreatmentStandIn* KR_TreatmentStandIn::create(int door) {
    return eng::createAutoreleased<KR_TreatmentStandIn>(door);
}

bool KR_TreatmentStandIn::init(int door) {
    if (!VXIAPScene::init()) return false;
    // Both four-entry tables are read at door_ - 1, so the clamp keeps the index within 0..3: door
    // 0 becomes 1 and door 9 becomes 4.
    door_ = std::clamp(door, 1, 4);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    // One colour per room, so the room reached is seen at a glance.
    static const eng::Color4B kRoomColours[4] = {
        {60, 120, 190, 255}, {70, 160, 100, 255}, {190, 100, 60, 255}, {140, 90, 180, 255}};
    if (auto* background = eng::ColorLayer::create(kRoomColours[door_ - 1])) addChild(background, 0);

    const std::string caption = "Treatment room " + std::to_string(door_);
    if (auto* title = eng::TextLabel::create(caption, "Helvetica-Bold", 26)) {
        title->setPosition(eng::Vec2(win.width / 2, win.height * 0.62f));
        addChild(title, 1);
    }
    if (auto* name = eng::TextLabel::create(kTreatmentNames[door_ - 1], "Helvetica-Bold", 20)) {
        name->setPosition(eng::Vec2(win.width / 2, win.height * 0.52f));
        addChild(name, 1);
    }
    if (auto* back = eng::TextLabel::create("Back to the hall", "Helvetica-Bold", 22)) {
        backItem_ = eng::MenuItem::create(this, ENG_MENU(KR_TreatmentStandIn::backCallback));
        // A bare menu item has no picture to take a size from, so it gets the label's size as its
        // touch area. The label's anchor at the lower left corner makes it cover exactly that
        // area.
        backItem_->setContentSize(back->getContentSize());
        back->setAnchorPoint(eng::Vec2(0, 0));
        backItem_->addChild(back);
        backItem_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        backItem_->setPosition(eng::Vec2(win.width / 2, win.height * 0.3f));
        eng::Menu* menu = eng::Menu::createWithItem(backItem_);
        menu->setPosition(eng::Vec2(0, 0));
        addChild(menu, 2);
    }
    return true;
}

void KR_TreatmentStandIn::backCallback(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    // Switched off before the hall is built, so a second tap can't build another one.
    if (backItem_) backItem_->setEnabled(false);
    if (eng::Scene* hall = KR_HallScene::scene()) eng::Director::getInstance()->replaceScene(hall);
}
