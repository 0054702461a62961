/*
 * Lays the heads-up bar out once in init, in design coordinates on a top layer, and afterwards
 * rewrites just the digits that changed. Seconds and score arrive as plain fields, which update
 * compares with the text of the labels in each frame. The target score is read once, while the bar
 * is built. Most pictures are optional: a missing one leaves its sprite out and the rest of the
 * bar is still built.
 */
#include "minigames/MiniGameCommomBgLayer.h"

#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Sound.h"
#include "eng/Sprite.h"
#include "minigames/MiniGameEndPanels.h"
#include "minigames/MiniGameFrame.h"

namespace {
std::string ui(const char* name) { return MiniGameUtil::getUICommonPath(name); }

// Redraws a label only when its number changed.
void show(MiniGameImageLabelSprite* label, int value) {
    const std::string text = MiniGameUtil::convertIntToString(value);
    // The last 0 repeats the alignment the timer and score labels were made with. The target label
    // uses 1 and does not pass through here.
    if (label && label->getText() != text) label->setTextWithSpace(text, 0, 0, 0);
}

// A strip across the design width with its top `below` points under the top.
eng::Sprite* addStrip(eng::Node* parent, const char* picture, float below) {
    eng::Sprite* strip = eng::Sprite::create(ui(picture));
    if (!strip) {
        ENG_WARN("heads-up bar: %s is missing", picture);
        return nullptr;
    }
    const eng::Size cs = strip->getContentSize();
    // The position is the strip's centre: 50 points below the top and 20 high, it sits 60 under
    // the top edge. Only the width is stretched, and children of the strip are stretched with it.
    strip->setPosition(eng::Vec2(kMiniGameSizeDevice.width / 2, kMiniGameSizeDevice.height - below - cs.height / 2));
    if (cs.width > 0) strip->setScaleX(kMiniGameSizeDevice.width / cs.width);
    parent->addChild(strip);
    return strip;
}
}  // namespace

MiniGameCommomBgLayer* MiniGameCommomBgLayer::creatUILayer(bool showTimer, int seconds) {
    auto* bar = new MiniGameCommomBgLayer();
    // Both fields must be set before init, which decides from them whether to build the clock and
    // what it first shows.
    bar->showTimer_ = showTimer;
    bar->seconds_ = seconds;
    bar->autorelease();
    bar->init();
    return bar;
}

bool MiniGameCommomBgLayer::init() {
    if (!eng::Layer::init()) return false;
    design_ = kMiniGameSizeDevice;
    const float w = design_.width, h = design_.height;
    topLayer_ = eng::Layer::create();
    MiniGameUtil::scaleLayerToMiddleTop(topLayer_, design_);
    addChild(topLayer_, 5);

    addStrip(topLayer_, "ui_ad.png", 0);
    addStrip(topLayer_, "ui_add.png", dynamicValue(50));
    eng::Sprite* gameBar = addStrip(topLayer_, "gamebar1.png", dynamicValue(70));
    float bh = 0;
    if (gameBar) {
        const eng::Size bs = gameBar->getContentSize();
        bh = bs.height;
        auto* pause = eng::ImageMenuItem::create(ui("pause1.png"), ui("pause2.png"), this,
                                                 ENG_MENU(MiniGameCommomBgLayer::Pause));
        if (pause) {
            const eng::Size is = pause->getContentSize();
            // Placed in the bar's own unstretched size, so the button's right edge meets the bar's
            // right edge at whatever width the bar is stretched to.
            pause->setPosition(eng::Vec2(bs.width - is.width / 2, 0.6f * bs.height));
            eng::Menu* menu = eng::Menu::createWithItem(pause);
            menu->setPosition(eng::Vec2(0, 0));
            gameBar->addChild(menu);
            pauseItem_ = pause;
        }
    }

    if (showTimer_) initTimer();
    if (eng::Sprite* caption = eng::Sprite::create(ui("sc.png"))) {
        caption->setPosition(eng::Vec2(0.45f * w, 0.84f * h - dynamicValue(20)));
        topLayer_->addChild(caption);
    }
    scoreLabel_ = addDigits(eng::Vec2(0.55f * w, 0.82f * h - dynamicValue(20)), score_, 0);

    // Decided once: an offer that begins or ends later does not change a bar already built.
    if (MiniGameSharedService::getGameInstance()->getPropInfo()) {
        if (eng::Sprite* targetBar = eng::Sprite::create(ui("targetbar.png"))) {
            const float th = targetBar->getContentSize().height;
            // If dynamicValue gave its argument back, a game bar 40 high would cover 70 to 110
            // points under the top. A target bar 30 high would then be centred at 78 + 35 = 113
            // and cover 98 to 128, overlapping the game bar's lower end.
            const float ty = h - dynamicValue(78) - (bh + th) / 2;
            targetBar->setPosition(eng::Vec2(w / 2, ty));
            targetBar->setOpacity(200);
            topLayer_->addChild(targetBar);
            targetLabel_ = addDigits(eng::Vec2(w / 2, ty - 0.3f * th), targetScore, 1);
        }
    }
    scheduleUpdate();
    return true;
}

void MiniGameCommomBgLayer::initTimer() {
    const float h = design_.height;
    float kw = 0;
    if (eng::Sprite* clock = eng::Sprite::create(ui("clock.png"))) {
        const eng::Size ks = clock->getContentSize();
        kw = ks.width;
        clock->setPosition(eng::Vec2(kw / 2, 0.845f * h - dynamicValue(20)));
        topLayer_->addChild(clock);
    }
    // The digits start just right of the clock, at 42 for a clock 40 wide. Without the picture kw
    // is 0 and they start at the left edge.
    timerLabel_ = addDigits(eng::Vec2(1.05f * kw, 0.82f * h - dynamicValue(20)), seconds_, 0);
}

MiniGameImageLabelSprite* MiniGameCommomBgLayer::addDigits(const eng::Vec2& position, int value, int alignment) {
    MiniGameImageLabelSprite* label = MiniGameImageLabelSprite::node();
    if (!label) return nullptr;
    label->mapDigits(ui("time_"));
    label->setPosition(position);
    label->setTextWithSpace(MiniGameUtil::convertIntToString(value), 0, 0, alignment);
    topLayer_->addChild(label);
    return label;
}

void MiniGameCommomBgLayer::update(float) {
    if (showTimer_ && seconds_ >= 0) {
        // Compares with the lowest second so far, so a jump from 8 to 5 ticks once, and time added
        // after that stays silent until 4.
        if (seconds_ < lastTicked_) {
            eng::SoundEngine::getInstance().playEffect("counter.mp3");
            lastTicked_ = seconds_;
        }
        show(timerLabel_, seconds_);
    }
    if (score_ >= 0) show(scoreLabel_, score_);
}

void MiniGameCommomBgLayer::Pause(eng::Ref*) {
    eng::Scene* page = MiniGamePause::scene();
    if (!page) return;  // no game of the hub is running
    eng::SoundEngine& sound = eng::SoundEngine::getInstance();
    // Stopping comes before the click sound, which would otherwise be cut off too.
    sound.stopAllEffects();
    sound.playEffect("button.wav");
    eng::Director::getInstance()->pushScene(page);
    pausePressed = true;
}
