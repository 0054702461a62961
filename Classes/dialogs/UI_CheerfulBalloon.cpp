#include "dialogs/UI_CheerfulBalloon.h"

#include "dialogs/HospitalDialogFrame.h"
#include "eng/Actions.h"
#include "eng/Animation.h"
#include "eng/Log.h"
#include "eng/Sound.h"
#include "shell/Globals.h"

namespace {

struct BalloonFlight {
    const char* firstFrame;
    const char* secondFrame;
    float xFraction;  // of the design width
    float wait;       // seconds before it starts rising
    float rise;       // seconds from below the bottom edge to above the top
};

constexpr BalloonFlight kFlights[UI_CheerfulBalloon::kBalloonCount] = {
    {"ui_qiqiu_1.png", "ui_qiqiu_2.png", 0.14f, 0.5f, 1.0f},
    {"ui_qiqiu_3.png", "ui_qiqiu_4.png", 0.35f, 0.7f, 0.8f},
    {"ui_qiqiu_5.png", "ui_qiqiu_6.png", 0.60f, 0.4f, 0.9f},
    {"ui_qiqiu_7.png", "ui_qiqiu_8.png", 0.86f, 0.6f, 1.1f},
};

constexpr float kFrameDelay = 0.1f;
constexpr float kStartDepth = 100;  // below the bottom edge, in units of sizeScale

}  // namespace

UI_CheerfulBalloon* UI_CheerfulBalloon::create() { return eng::createAutoreleased<UI_CheerfulBalloon>(); }

bool UI_CheerfulBalloon::init() {
    if (!eng::Layer::init()) return false;
    delegate = nullptr;

    // Not anchored: balloon places are in the parent's coordinates.
    popLayer = hospitaldialog::addTouchShield(this);
    if (!popLayer) return false;

    finishedCount = 0;
    told_ = false;
    eng::SoundEngine::getInstance().playEffect("cheer.mp3");

    const float W = kSizeDevice.width, H = kSizeDevice.height;
    for (int i = 0; i < kBalloonCount; ++i) {
        const BalloonFlight& flight = kFlights[i];
        eng::Sprite* balloon = eng::Sprite::create(flight.firstFrame);
        if (!balloon) {
            // An empty stand-in keeps the flight and its timing, so the
            // listener is still told when the last balloon would fly off.
            ENG_WARN("balloons: picture %s is missing; an empty balloon flies instead", flight.firstFrame);
            balloon = eng::Sprite::create();
            if (!balloon) continue;
        }
        balloon->setAnchorPoint(eng::Vec2(0.5f, 1.0f));
        balloon->setPosition(eng::Vec2(flight.xFraction * W, -kStartDepth * sizeScale));
        popLayer->addChild(balloon);
        balloons_[i] = balloon;

        eng::Animation* flutter = eng::Animation::fromFiles({flight.firstFrame, flight.secondFrame}, kFrameDelay);
        if (flutter && !flutter->getFrames().empty()) {
            if (eng::Animate* animate = eng::Animate::create(flutter, false))
                balloon->runAction(eng::RepeatForever::create(animate));
        } else {
            ENG_WARN("balloons: no frames for %s; it rises without fluttering", flight.firstFrame);
        }

        const float top = H + balloon->getContentSize().height;
        balloon->runAction(eng::Sequence::create(
            eng::DelayTime::create(flight.wait), eng::MoveTo::create(flight.rise, eng::Vec2(flight.xFraction * W, top)),
            eng::CallFuncN::create(this, ENG_CALLFUNCN(UI_CheerfulBalloon::cheerfulBalloonActionEndCallback))));
    }
    return true;
}

eng::Sprite* UI_CheerfulBalloon::getBalloon(int index) const {
    return index >= 0 && index < kBalloonCount ? balloons_[index] : nullptr;
}

void UI_CheerfulBalloon::cheerfulBalloonActionEndCallback(eng::Node* balloon) {
    eng::RefPtr<UI_CheerfulBalloon> keep(this);  // the listener may replace the scene that holds us
    if (balloon) {
        for (eng::Sprite*& slot : balloons_)
            if (slot == balloon) slot = nullptr;
        if (balloon->getParent()) balloon->removeFromParentAndCleanup(true);
    }
    ++finishedCount;
    if (finishedCount < kBalloonCount || told_) return;
    told_ = true;
    if (delegate) {
        delegate->CheerfulBalloonActionEnd();
    } else {
        ENG_WARN("balloons: no listener was set; nobody is told that they have flown off");
    }
    // Taken away even without a listener: a shield left up would block the
    // screen for good.
    if (popLayer) {
        VXUI::VXPopLayer* shield = popLayer;
        popLayer = nullptr;
        if (shield->getParent() == this) shield->removeFromParentAndCleanup(true);
    }
}
