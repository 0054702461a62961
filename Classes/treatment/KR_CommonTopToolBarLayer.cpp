/*
 * Builds two counters from the same recipe, one for coins and one for gems, and keeps them in step
 * with the values in eng::Settings. create runs init, which hangs a bar, icon, number label and
 * plus button under two holding layers. From then on refreshToolBar rereads the store and hands
 * both values to countTo, whether the coins notification, onEnter or the free-gems offer called
 * it. Code that changes the store therefore has to get refreshToolBar called. Parts whose picture
 * is missing stay null, and later code checks for that.
 */
#include "treatment/KR_CommonTopToolBarLayer.h"

#include <algorithm>
#include <string>

#include "dialogs/HospitalDialogFrame.h"
#include "dialogs/UI_PurchaseCoinsLayer.h"
#include "dialogs/UI_PurchaseGemsLayer.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/NotificationCenter.h"
#include "eng/Settings.h"
#include "eng/Sound.h"
#include "state/EconomyKeys.h"
#include "kit/base/VXUtilities.h"
#include "shell/Globals.h"
#include "widgets/TZImageLabelSprite.h"

namespace {

// A bar whose picture is missing still carries its counter and button.
const eng::Size kStandInBarSize(120, 30);

// A key that was never written reads as 0, a negative value becomes 0, and 1000000005 becomes
// 999999999, so a counter has at most nine digits to fit.
int readCounter(const char* key) {
    return std::clamp(eng::Settings::getInstance().getInteger(key, 0), 0,
                      KR_CommonTopToolBarLayer::kCounterCeiling);
}

// The room for the digits, cut down to a whole number: an imageScale of 0.33 gives 30.36 and so a
// budget of 30.
float counterBudget(float imageScale) { return static_cast<float>(static_cast<int>(92 * imageScale)); }

}  // namespace

// Delegate and flag are stored before init, so set-up code can read them. A failed init deletes
// the half-made bar, which also takes its observer off through the destructor. The bar returned is
// autoreleased, so the caller must add it to a parent to keep it.
KR_CommonTopToolBarLayer* KR_CommonTopToolBarLayer::create(WQB_CommonTopToolBarDelegate* listener, bool flag) {
    auto* bar = new (std::nothrow) KR_CommonTopToolBarLayer();
    if (!bar) return nullptr;
    bar->delegate = listener;
    bar->showFlag = flag;
    if (!bar->init()) {
        ENG_WARN("top toolbar: set-up failed; no bar");
        delete bar;
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

KR_CommonTopToolBarLayer* KR_CommonTopToolBarLayer::showTopToolBar(WQB_CommonTopToolBarDelegate* listener) {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) {
        ENG_WARN("top toolbar: no running scene to show the bar on");
        return nullptr;
    }
    KR_CommonTopToolBarLayer* bar = create(listener, true);
    if (bar) running->addChild(bar, kShowZ);
    return bar;
}

KR_CommonTopToolBarLayer::KR_CommonTopToolBarLayer() {
    // Heard from construction to destruction, also while the scene is
    // covered by a pushed scene.
    eng::NotificationCenter::getInstance().addObserver(
        this, ENG_CALLFUNCO(KR_CommonTopToolBarLayer::refreshToolBar), notes::kCoinsChanged);
}

KR_CommonTopToolBarLayer::~KR_CommonTopToolBarLayer() {
    eng::NotificationCenter::getInstance().removeObserver(this, notes::kCoinsChanged);
}

bool KR_CommonTopToolBarLayer::init() {
    if (!eng::Layer::init()) return false;
    designSize = kSizeDevice;
    imageScale = hospitaldialog::imageScale();
    const float W = designSize.width, H = designSize.height;
    const float s = sizeScale;

    middleTopLayer = eng::Layer::create();
    leftTopLayer = eng::Layer::create();
    if (!middleTopLayer || !leftTopLayer) {
        ENG_WARN("top toolbar: the holding layers could not be made");
        // Neither layer has a parent yet, so one that was made goes away with the autorelease
        // pool; clearing both pointers keeps the getters from handing out a dead layer.
        middleTopLayer = leftTopLayer = nullptr;
        return false;
    }
    VXUtilities::scaleLayerToMiddleTop(middleTopLayer, designSize);
    VXUtilities::scaleLayerToLeftTop(leftTopLayer, designSize);
    addChild(middleTopLayer, 1);
    addChild(leftTopLayer, 1);

    // Coins, top left.
    Counter coins = buildCounter(leftTopLayer, "gold2.png", 14, readCounter(keys::kCoins),
                                 ENG_MENU(KR_CommonTopToolBarLayer::clickAddCoins));
    coinsBar = coins.bar;
    coinIcon = coins.icon;
    coinsLabel = coins.label;
    coinsPlusItem = coins.plus;
    const eng::Size coinsBarSize = coinsBar->getContentSize();
    // Measured down from the top: with imageScale 0.5 and a bar 40 high it is H - 50 - 20 - 15, or
    // H - 85. The gems bar reuses the value, so both bars stand at the same height in their
    // holders.
    const float barY = H - 100 * imageScale - 0.5f * coinsBarSize.height - 30 * imageScale;
    coinsBar->setPosition(eng::Vec2(0.5f * W - 0.5f * coinsBarSize.width - 30 * s, barY));

    // Gems, top middle.
    Counter gems = buildCounter(middleTopLayer, "gem.png", 15, readCounter(keys::kGems),
                                ENG_MENU(KR_CommonTopToolBarLayer::clickAddGems));
    gemsBar = gems.bar;
    gemIcon_ = gems.icon;
    gemsLabel = gems.label;
    gemsPlusItem = gems.plus;
    // On an iPad the gems bar starts 30 * s right of the middle. Elsewhere it starts 30 * s left
    // of it, which in design units is where the coins bar ends, so the two meet there before their
    // holders are scaled.
    const float gemsOffset = VXUtilities::isIpadShow() ? 30 * s : -30 * s;
    gemsBar->setPosition(eng::Vec2(0.5f * W + 0.5f * gemsBar->getContentSize().width + gemsOffset, barY));
    return true;
}

// Works from the outside in, since icon, label and plus button are children of the bar and take
// their places from its size. A missing one leaves its field null and the rest is still built.
KR_CommonTopToolBarLayer::Counter KR_CommonTopToolBarLayer::buildCounter(eng::Node* holder, const char* iconPicture,
                                                                         float iconInset, int value,
                                                                         eng::SEL_MenuHandler plusHandler) {
    Counter counter;
    counter.bar = eng::Sprite::create("xbar.png");
    if (!counter.bar) {
        ENG_WARN("top toolbar: picture xbar.png is missing; an empty bar stands in");
        counter.bar = eng::Sprite::create();
        counter.bar->setContentSize(kStandInBarSize);
    }
    holder->addChild(counter.bar);
    const eng::Size bar = counter.bar->getContentSize();

    // The counter starts right of its icon (or of the icon's inset when the
    // icon is missing).
    eng::Vec2 labelPosition(iconInset * imageScale, 0.5f * bar.height);
    counter.icon = eng::Sprite::create(iconPicture);
    if (counter.icon) {
        const float iconWidth = counter.icon->getContentSize().width;
        // The icon's left edge lies at the inset: with inset 14, imageScale 0.5 and an icon 40
        // wide, the edge is at 7, the centre at 27, and the label goes to 47.
        counter.icon->setPosition(eng::Vec2(iconInset * imageScale + 0.5f * iconWidth, 0.5f * bar.height));
        counter.bar->addChild(counter.icon);
        labelPosition = eng::Vec2(counter.icon->getPositionX() + 0.5f * iconWidth, counter.icon->getPositionY());
    } else {
        ENG_WARN("top toolbar: picture %s is missing; left out", iconPicture);
    }

    counter.label = hospitaldialog::makeNumberLabel();
    if (counter.label) {
        counter.label->setText(std::to_string(value));
        counter.label->setPosition(labelPosition);
        // This text is set without a count-up, so its length is the digit count; countTo, whose
        // text takes 0.3 s to change, works from the value instead. The qualified name picks the
        // base class's getText.
        fitCounter(counter.label, counter.label->TZImageLabelSprite::getText().size());
        counter.bar->addChild(counter.label);
    } else {
        ENG_WARN("top toolbar: the %s counter could not be made", iconPicture);
    }

    eng::Sprite* plusNormal = eng::Sprite::create("jia1.png");
    eng::Sprite* plusPressed = plusNormal ? eng::Sprite::create("jia2.png") : nullptr;
    counter.plus = plusNormal ? eng::ImageMenuItem::create(plusNormal, plusPressed, this, plusHandler) : nullptr;
    if (counter.plus) {
        counter.plus->setPosition(
            eng::Vec2(bar.width - 0.6f * counter.plus->getContentSize().width, 0.5f * bar.height));
        eng::Menu* menu = eng::Menu::createWithItem(counter.plus);
        if (menu) {
            menu->setPosition(eng::Vec2(0, 0));
            menu->setAnchorPoint(eng::Vec2(0, 0));
            counter.bar->addChild(menu);
        } else {
            // Without a menu the button has no parent to keep it alive, so the pointer is dropped
            // before it can dangle.
            counter.plus = nullptr;
        }
    } else {
        ENG_WARN("top toolbar: picture jia1.png is missing; the plus button is left out");
    }
    return counter;
}

void KR_CommonTopToolBarLayer::fitCounter(TZImageLabelSpriteFormated* label, size_t characters) {
    if (!label) return;
    label->setScale(hospitaldialog::fitScale(counterBudget(imageScale), characters,
                                             hospitaldialog::pictureWidth("0.png"),
                                             hospitaldialog::LabelCap::ToolbarCounter));
}

// The scale is set for the final value at once, not when the count-up ends: going from 7 to 1200,
// the label takes its four-digit size while the first numbers are still running.
void KR_CommonTopToolBarLayer::countTo(TZImageLabelSpriteFormated* label, int value) {
    if (!label) return;
    label->setText(std::to_string(value), kCountDuration);
    fitCounter(label, hospitaldialog::digitCount(value));
}

// Brings the counters up to date for changes that sent no coins notification, such as a gem count
// that changed while another scene was on top.
void KR_CommonTopToolBarLayer::onEnter() {
    eng::Layer::onEnter();
    refreshToolBar();
}

void KR_CommonTopToolBarLayer::refreshToolBar(eng::Ref*) {
    countTo(coinsLabel, readCounter(keys::kCoins));
    countTo(gemsLabel, readCounter(keys::kGems));
}

void KR_CommonTopToolBarLayer::setAllButtonTouchEnable(bool enabled) {
    if (gemsPlusItem) gemsPlusItem->setEnabled(enabled);
    if (coinsPlusItem) coinsPlusItem->setEnabled(enabled);
}

void KR_CommonTopToolBarLayer::clickAddCoins(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    openPurchaseCoins();
}

void KR_CommonTopToolBarLayer::clickAddGems(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    openPurchaseGems();
}

// The exchange, at z 110 on the running scene, with this bar as its listener.
void KR_CommonTopToolBarLayer::openPurchaseCoins() {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) {
        ENG_WARN("top toolbar: no running scene for the exchange");
        return;
    }
    if (UI_PurchaseCoinsLayer* exchange = UI_PurchaseCoinsLayer::create(static_cast<UI_PurchaseCoinsDelegate*>(this)))
        running->addChild(exchange, kPurchaseDialogZ);
    else
        ENG_WARN("top toolbar: the exchange could not be made");
}

// The free-gems offer, at z 110 on the running scene, with this bar as its
// listener.
void KR_CommonTopToolBarLayer::openPurchaseGems() {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) {
        ENG_WARN("top toolbar: no running scene for the free-gems offer");
        return;
    }
    if (UI_PurchaseGemsLayer* offer = UI_PurchaseGemsLayer::create(static_cast<UI_PurchaseGemsDelegate*>(this)))
        running->addChild(offer, kPurchaseDialogZ);
    else
        ENG_WARN("top toolbar: the free-gems offer could not be made");
}

// The bar observes only the coins notification, so this call is what brings a new gem count into
// view right after the offer.
void KR_CommonTopToolBarLayer::onPurchaseGemsSucceeded() { refreshToolBar(); }
void KR_CommonTopToolBarLayer::onClosePurchaseGems() {}
void KR_CommonTopToolBarLayer::onPurchaseCoinsSucceeded() {}
void KR_CommonTopToolBarLayer::onClosePurchaseCoins() {}
