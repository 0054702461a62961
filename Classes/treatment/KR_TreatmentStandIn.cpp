/*
 * Shows a plain scene for one of four rooms: a coloured background, two captions and two text
 * buttons. The done button starts a chain in which each stage leads to the next: balloons, the
 * congratulations dialog, then the result scene; the back button goes straight to a new hall. This
 * object is the delegate of both the balloons and the dialog, and where one of them can't be made
 * the chain moves on without it.
 */
#include "treatment/KR_TreatmentStandIn.h"

#include <algorithm>
#include <string>

#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/Sound.h"
#include "eng/TextLabel.h"
#include "state/GameSharedService.h"
#include "hospital/KR_DisplayScene.h"
#include "hospital/KR_HallScene.h"

namespace {
// Indexed with door_ - 1, like the room colours in init, so door 1 reads entry 0. Both tables need
// an entry for each door that the clamp in init lets through.
const char* const kTreatmentNames[4] = {"Buttock injection", "Intravenous drip", "Blood draw", "Oral medicine"};
}  // namespace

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
    // The clamp keeps both table lookups inside their four entries: door 0 becomes 1 and door 7
    // becomes 4.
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
    doneItem_ = addTextButton("Treatment done", win.height * 0.38f, ENG_MENU(KR_TreatmentStandIn::doneCallback));
    backItem_ = addTextButton("Back to the hall", win.height * 0.26f, ENG_MENU(KR_TreatmentStandIn::backCallback));
    return true;
}

eng::MenuItem* KR_TreatmentStandIn::addTextButton(const char* text, float y, eng::SEL_MenuHandler handler) {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    eng::TextLabel* caption = eng::TextLabel::create(text, "Helvetica-Bold", 22);
    eng::MenuItem* item = eng::MenuItem::create(this, handler);
    eng::Menu* menu = item ? eng::Menu::createWithItem(item) : nullptr;
    // Tested before anything is attached, so a failure leaves nothing half built in the scene. The
    // button's member is then null, which is why the callbacks test the items first.
    if (!caption || !menu) {
        ENG_WARN("treatment stand-in: the button '%s' could not be made", text);
        return nullptr;
    }
    // The item has no picture of its own and takes the caption's size; with the caption's corner
    // anchor at the item's origin the two cover the same area.
    item->setContentSize(caption->getContentSize());
    caption->setAnchorPoint(eng::Vec2(0, 0));
    item->addChild(caption);
    item->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    item->setPosition(eng::Vec2(win.width / 2, y));
    menu->setPosition(eng::Vec2(0, 0));
    addChild(menu, 2);
    return item;
}

void KR_TreatmentStandIn::doneCallback(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    // Both buttons go off before the balloons start, so neither a second tap nor the way back can
    // cut into the end of the visit.
    if (doneItem_) doneItem_->setEnabled(false);
    if (backItem_) backItem_->setEnabled(false);
    // The real treatment scenes also store their own passed key here.
    GameSharedService::getGameInstance()->passedTreatment = door_;
    if (UI_CheerfulBalloon* balloons = UI_CheerfulBalloon::create()) {
        balloons->setCheerfulBalloonDelegate(this);
        addChild(balloons, 160);
    } else {
        ENG_WARN("treatment stand-in: no balloons, straight to the congratulations");
        CheerfulBalloonActionEnd();
    }
}

void KR_TreatmentStandIn::CheerfulBalloonActionEnd() {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    UI_Congratulations* dialog = UI_Congratulations::create(false);
    // Without the dialog nobody could confirm it, so the confirmation is run directly and the
    // result scene still comes.
    if (!dialog || !running) {
        ENG_WARN("treatment stand-in: the congratulations could not be shown");
        okCongratulationsAlert();
        return;
    }
    dialog->setCongratulationsDelegate(this);
    running->addChild(dialog, 150);
}

void KR_TreatmentStandIn::okCongratulationsAlert() {
    if (eng::Scene* result = KR_DisplayScene::scene(nullptr, nullptr, nullptr))
        eng::Director::getInstance()->replaceScene(result);
}

void KR_TreatmentStandIn::backCallback(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    if (backItem_) backItem_->setEnabled(false);
    if (eng::Scene* hall = KR_HallScene::scene()) eng::Director::getInstance()->replaceScene(hall);
}
