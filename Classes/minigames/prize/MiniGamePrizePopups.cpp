/*
 * Shows three pop-ups around the mini-games: one offers a prize prop, one sells an unlock for
 * gems, and one tells the level a game requires. Each lays a dimming layer over the design area,
 * lets a picture board grow on it and hangs its buttons inside that board, so taking the pop-up
 * off removes the whole tree at once. Taking it off can also free the pop-up while one of its own
 * callbacks is still running, so the callbacks hold a reference, copy what they need or remove it
 * as their last step. The gem pop-up must have its price before its board is built, and the level
 * notice needs the current game id set before it opens.
 */
#include "minigames/prize/MiniGamePrizePopups.h"

#include <algorithm>

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Settings.h"
#include "eng/Sound.h"
#include "minigames/MiniGameGames.h"
#include "minigames/MiniGameMainPage.h"
#include "shell/QNServices.h"
#include "state/EconomyKeys.h"

namespace {

std::string common(const std::string& name) { return MiniGameUtil::getUICommonPath(name); }

// Shared by the gem pop-up and the level notice. Self-dismissal is switched off so that closing
// stays with the pop-up's own buttons. The dimmer becomes a child of the owner, which is why the
// callers may keep a plain pointer to it; null means nothing was added.
MINIGAMEUI::MiniGamePopLayer* dimmerFor(eng::Node* owner) {
    MINIGAMEUI::MiniGamePopLayer* dimmer = MINIGAMEUI::MiniGamePopLayer::create();
    if (!dimmer) return nullptr;
    dimmer->setIsSelfDismiss(false);
    MiniGameUtil::scaleLayerToLeftbottom(dimmer, kMiniGameSizeDevice);
    owner->addChild(dimmer);
    return dimmer;
}

// Close item with its upper-right corner on the board's.
eng::MenuItem* closeItemFor(const eng::Size& board, eng::Ref* target, eng::SEL_MenuHandler selector) {
    // The position is in board coordinates, which holds only while the menu around the item sits
    // at (0, 0) on the board. On a 400 by 300 board, a 40 by 40 picture gets its centre at (380,
    // 280). Null when the item could not be made, so callers test it before adding it to a menu.
    eng::MenuItem* item = eng::ImageMenuItem::create(common("x1.png"), common("x2.png"), target, selector);
    if (!item) return nullptr;
    const eng::Size size = item->getContentSize();
    item->setPosition(eng::Vec2(board.width - size.width / 2, board.height - size.height / 2));
    return item;
}

// The prefix is completed to a common interface path and names the set of digit pictures. The
// parent owns the label, and the position is in the parent's coordinates. A null result leaves the
// caller's label field null.
MiniGameImageLabelSprite* number(eng::Node* parent, const char* prefix, const eng::Vec2& at, int value, int align) {
    MiniGameImageLabelSprite* label = MiniGameImageLabelSprite::node();
    if (!label) return nullptr;
    label->mapDigits(common(prefix));
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    label->setTextWithSpace(std::to_string(value), 0, 0, align);
    label->setPosition(at);
    parent->addChild(label);
    return label;
}

}  // namespace

// --- the prop record --------------------------------------------------------------

MiniGamePropInfo* MiniGamePropInfo::create() { return eng::createAutoreleased<MiniGamePropInfo>(); }

// --- the prop offer ---------------------------------------------------------------

eng::Scene* MiniGameCommomPopLayer::scene(MiniGamePropInfo* prop) {
    // The scene comes back even when the layer could not be made, and the prop is stored in that
    // case too. A caller therefore gets a scene to show, possibly an empty one.
    eng::Scene* scene = eng::Scene::create();
    MiniGameCommomPopLayer* layer = create();
    // The shared service takes the new prop before it lets the old one go,
    // so storing the prop it already holds keeps it alive.
    MiniGameSharedService::getGameInstance()->setPropInfo(prop);
    if (layer)
        scene->addChild(layer, 0);
    else
        ENG_WARN("prop offer: the pop-up could not be set up");
    return scene;
}

MiniGameCommomPopLayer* MiniGameCommomPopLayer::create() { return eng::createAutoreleased<MiniGameCommomPopLayer>(); }

// Builds the tree from the inside out: items into the menu, menu into the board, board into the
// dimmer, dimmer into this layer. A missing dimmer or board makes the set-up fail, while a missing
// button picture only leaves that button out.
bool MiniGameCommomPopLayer::init() {
    if (!MiniGameBaseLayer::init()) return false;
    dimmer_ = MINIGAMEUI::MiniGamePopLayer::create();
    if (!dimmer_) return false;
    dimmer_->setIsSelfDismiss(false);
    MiniGameUtil::scaleLayerToLeftbottom(dimmer_, kMiniGameSizeDevice);
    dimmer_->setColor(eng::Color3B(0, 0, 0));
    dimmer_->setOpacity(0);
    // The fade to 150 of 255, about 59 percent, takes 0.3 seconds like the growth of the board
    // below, so both settle together.
    dimmer_->runAction(eng::FadeTo::create(0.3f, 150));
    board_ = eng::Sprite::create(common("mb1.png"));
    if (!board_) {
        ENG_WARN("prop offer: board picture mb1.png is missing");
        return false;
    }
    board_->setPosition(eng::Vec2(0.5f * kMiniGameSizeDevice.width, 0.5f * kMiniGameSizeDevice.height));
    const eng::Size size = board_->getContentSize();
    winItem_ = eng::ImageMenuItem::create(common("win1.png"), common("win2.png"), this,
                                          ENG_MENU(MiniGameCommomPopLayer::UseThisProp));
    if (winItem_) winItem_->setPosition(eng::Vec2(0.5f * size.width, 0.35f * size.height));
    closeItem_ = closeItemFor(size, this, ENG_MENU(MiniGameCommomPopLayer::ClosePopLayer));
    eng::Menu* menu = eng::Menu::create();
    if (winItem_) menu->addChild(winItem_);
    if (closeItem_) menu->addChild(closeItem_);
    // With the menu at the board's origin, the item positions worked out from the board's size
    // apply unchanged, and the buttons grow along with the board.
    menu->setPosition(eng::Vec2(0, 0));
    board_->addChild(menu);
    board_->setScale(0.3f);
    board_->runAction(eng::ScaleTo::create(0.3f, 1.f));
    dimmer_->addChild(board_);
    addChild(dimmer_);
    return true;
}

// The pop-up goes before the hub is pushed, so returning from the hub does not show the offer
// again. If the hub cannot be built, the offer is gone all the same and only the warning remains.
void MiniGameCommomPopLayer::UseThisProp(eng::Ref*) {
    retain();  // removal may free this layer; the hub is pushed after it
    removeFromParentAndCleanup(true);
    if (eng::Scene* hub = MiniGameMainPage::scene(4, true))
        eng::Director::getInstance()->pushScene(hub);
    else
        ENG_WARN("prop offer: the hub could not be built");
    release();
}

// Only the layer goes; the prop that scene() stored in the shared service is not cleared here.
void MiniGameCommomPopLayer::ClosePopLayer(eng::Ref*) { removeFromParentAndCleanup(true); }

// --- unlock with gems -------------------------------------------------------------

eng::Node* MiniGamePurchasePopLayer::scene(int price, MiniGamePurchaseFinishedDelegate* listener) {
    eng::Node* node = eng::Node::create();
    MiniGamePurchasePopLayer* layer = create();
    if (!layer) {
        ENG_WARN("unlock: the pop-up could not be set up");
        return node;
    }
    node->addChild(layer, 1);
    // The price has to be in place before initInfo(), which draws it and compares it with the gems
    // to enable the unlock button.
    layer->price_ = price;
    layer->listener_ = listener;
    layer->initInfo();
    return node;
}

MiniGamePurchasePopLayer* MiniGamePurchasePopLayer::create() {
    return eng::createAutoreleased<MiniGamePurchasePopLayer>();
}

bool MiniGamePurchasePopLayer::init() {
    if (!eng::Layer::init()) return false;
    // A balance that was never stored counts as 0. The number serves the display and the button's
    // first state; the payment itself reads the setting afresh.
    gems_ = eng::Settings::getInstance().getInteger(keys::kGems, 0);
    dimmer_ = dimmerFor(this);
    return dimmer_ != nullptr;
}

// Second half of the set-up, run by scene() once init() has read the gems and made the dimmer. It
// is apart from init() because create() has no price to pass on.
void MiniGamePurchasePopLayer::initInfo() {
    eng::Sprite* board = eng::Sprite::create(common("mb.png"));
    if (!board || !dimmer_) {
        ENG_WARN("unlock: board picture mb.png is missing");
        return;
    }
    board->setPosition(eng::Vec2(0.5f * kMiniGameSizeDevice.width, 0.5f * kMiniGameSizeDevice.height));
    const eng::Size size = board->getContentSize();
    const float W = size.width, H = size.height;
    if (eng::Sprite* title = eng::Sprite::create(common("ZI2.png"))) {
        title->setPosition(eng::Vec2(0.5f * W, 0.84f * H));
        board->addChild(title);
    }
    if (eng::Sprite* bar = eng::Sprite::create(common("tiao1.png"))) {
        bar->setPosition(eng::Vec2(0.5f * W, 0.76f * H));
        board->addChild(bar);
        const eng::Size b = bar->getContentSize();
        // Placed relative to the bar, not the board: on a bar of 200 by 50 the number stands at
        // (110, 10).
        gemsLabel_ = number(bar, "hs_", eng::Vec2(0.55f * b.width, 0.2f * b.height), gems_, 1);
    }
    if (eng::Sprite* priceBar = eng::Sprite::create(common("ZI1.png"))) {
        priceBar->setPosition(eng::Vec2(0.5f * W, 0.58f * H));
        board->addChild(priceBar);
        const eng::Size p = priceBar->getContentSize();
        priceLabel_ = number(priceBar, "time_", eng::Vec2(0.65f * p.width, 0.54f * p.height), price_, 1);
    }
    closeItem_ = closeItemFor(size, this, ENG_MENU(MiniGamePurchasePopLayer::closeCallback));
    playItem_ = eng::ImageMenuItem::create(common("play1.png"), common("play2.png"), this,
                                           ENG_MENU(MiniGamePurchasePopLayer::playCallback));
    if (playItem_) playItem_->setPosition(eng::Vec2(0.5f * W, 0.4f * H));
    unlockItem_ = eng::ImageMenuItem::create(common("unlock1.png"), common("unlock2.png"), common("unlock3.png"),
                                             this, ENG_MENU(MiniGamePurchasePopLayer::unlockCallback));
    if (unlockItem_) {
        unlockItem_->setPosition(eng::Vec2(0.5f * W, 0.2f * H));
        // Having exactly the price is enough: with a price of 50, 50 gems enable the button and 49
        // do not.
        unlockItem_->setEnabled(gems_ >= price_);
    }
    eng::Menu* menu = eng::Menu::create();
    // Each of the three may be null when its picture is missing, and the menu takes only those
    // that exist.
    for (eng::MenuItem* item : {closeItem_, playItem_, unlockItem_})
        if (item) menu->addChild(item);
    menu->setPosition(eng::Vec2(0, 0));
    board->addChild(menu);
    board->setScale(0.3f);
    board->runAction(eng::ScaleTo::create(0.3f, 1.f));
    dimmer_->addChild(board);
    dimmer_->setColor(eng::Color3B(0, 0, 0));
    dimmer_->setOpacity(255);
    dimmer_->runAction(eng::FadeTo::create(0.5f, 150));
}

// Removes the holder node made by scene(), not just this layer, so no empty node stays behind on
// the caller's screen. The removal may free this object, so nothing may touch a member after
// calling it.
void MiniGamePurchasePopLayer::close() {
    eng::SoundEngine::getInstance().playEffect("button.wav");
    if (eng::Node* holder = getParent())
        holder->removeFromParentAndCleanup(true);
    else
        removeFromParentAndCleanup(true);
}

void MiniGamePurchasePopLayer::closeCallback(eng::Ref*) { close(); }

// Pays and reports in a fixed order: copy the members, check the balance, close, store the new
// balance, tell the listener.
void MiniGamePurchasePopLayer::unlockCallback(eng::Ref*) {
    const int price = price_;
    MiniGamePurchaseFinishedDelegate* listener = listener_;
    // The gems now, not those shown at set-up: another screen may have
    // spent or paid some meanwhile.
    eng::Settings& settings = eng::Settings::getInstance();
    const int gems = settings.getInteger(keys::kGems, 0);
    // Say 80 gems were shown at set-up, the price is 50 and 30 are left now: nothing is written,
    // the button is disabled and the pop-up stays open.
    if (gems < price) {
        ENG_WARN("unlock: %d gems left, %d asked; nothing paid", gems, price);
        gems_ = gems;
        if (unlockItem_) unlockItem_->setEnabled(false);
        return;
    }
    close();  // may free this pop-up: only the copies above are used from here
    // Stored and flushed before the listener hears of it, so a listener that reads the balance
    // finds the reduced one. With 120 gems and a price of 50 it finds 70. The check above keeps
    // the result from going below zero.
    settings.setInteger(keys::kGems, gems - price);
    settings.flush();
    // The node argument is null, so a listener must not rely on getting the pop-up from it.
    if (listener) listener->purchaseFinished(nullptr);
}

// Leaves without paying, and the listener is not told. The pop-up is closed even when the hub
// could not be built; close() comes last because it may free this layer.
void MiniGamePurchasePopLayer::playCallback(eng::Ref*) {
    if (eng::Scene* hub = MiniGameMainPage::scene(4, false))
        eng::Director::getInstance()->pushScene(hub);
    else
        ENG_WARN("unlock: the hub could not be built");
    close();
}

// --- required level ---------------------------------------------------------------

eng::Node* MiniGameLevel::scene() {
    eng::Node* node = eng::Node::create();
    if (MiniGameLevel* layer = create())
        node->addChild(layer, 1);
    else
        ENG_WARN("level notice: could not be set up");
    return node;
}

MiniGameLevel* MiniGameLevel::create() { return eng::createAutoreleased<MiniGameLevel>(); }

bool MiniGameLevel::init() {
    if (!MiniGameBaseLayer::init()) return false;
    // Looked up before anything is built, because the notice has no level to show without a game
    // record. An unknown id makes init() fail, and scene() then returns an empty node.
    const MiniGameInfo* game = MiniGameGames::find(globle_GameId);
    if (!game) {
        ENG_WARN("level notice: %d is no game", globle_GameId);
        return false;
    }
    dimmer_ = dimmerFor(this);
    if (!dimmer_) return false;
    eng::Sprite* board = eng::Sprite::create(common("tanchukuang1.png"));
    if (!board) {
        ENG_WARN("level notice: board picture tanchukuang1.png is missing");
        return false;
    }
    board->setPosition(eng::Vec2(0.5f * kMiniGameSizeDevice.width, 0.5f * kMiniGameSizeDevice.height));
    // Starts at a fifth of its size; the action near the end of this method brings it to full
    // size. The children are placed by the board's content size, so they need no correction for
    // the scale.
    board->setScale(0.2f);
    dimmer_->addChild(board);
    const eng::Size size = board->getContentSize();
    const float W = size.width, H = size.height;
    if (eng::Sprite* caption = eng::Sprite::create(common("lzi.png"))) {
        caption->setPosition(eng::Vec2(0.5f * W, 0.7f * H));
        board->addChild(caption);
    }
    levelLabel_ = MiniGameImageLabelSprite::node();
    if (levelLabel_) {
        levelLabel_->mapDigits(common("shuzi2-"));
        levelLabel_->setTextWithSpace(std::to_string(game->requiredLevel), 0, 0, 0);
        levelLabel_->setPosition(eng::Vec2(0.64f * W, 0.39f * H));
        board->addChild(levelLabel_);
    }
    okItem_ = eng::ImageMenuItem::create(common("mok1.png"), common("mok2.png"), this,
                                         ENG_MENU(MiniGameLevel::actionEndCallback));
    if (okItem_) {
        okItem_->setPosition(eng::Vec2(0.5f * W, 0.2f * H));
        eng::Menu* menu = eng::Menu::create(okItem_);
        menu->setPosition(eng::Vec2(0, 0));
        board->addChild(menu);
    }
    board->runAction(eng::ScaleTo::create(0.3f, 1.f));
    dimmer_->setOpacity(0);
    dimmer_->runAction(eng::FadeTo::create(0.3f, 150));
    // The board and the dimmer finish at 0.3 seconds, so the ad request comes 0.2 seconds after
    // the notice has settled.
    scheduleOnce(ENG_SCHEDULE(MiniGameLevel::loadADInterstitial), 0.5f);
    return true;
}

void MiniGameLevel::actionEndCallback(eng::Ref*) { close(); }

void MiniGameLevel::close() { removeFromParentAndCleanup(true); }

// The unused argument is the elapsed time that the scheduler's callback form requires.
void MiniGameLevel::loadADInterstitial(float) { QNAD::showInterstritial(); }
