/*
 * Builds the pause page, the game-over panel and the result board of the mini-games. The pause
 * page is a scene of its own, pushed above the game, so its buttons work by popping and replacing
 * on the director's scene stack. The other two are nodes laid over a running scene, each on a pop
 * layer. A flag or a cleared delegate keeps a second press from repeating an action. The result
 * board takes its numbers when it is made, but the prize reaches the saved gems only when its Quit
 * is accepted.
 */
#include "minigames/MiniGameEndPanels.h"

#include <algorithm>

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Settings.h"
#include "eng/Sound.h"
#include "eng/Sprite.h"
#include "minigames/MiniGameGames.h"
#include "minigames/MiniGameMainPage.h"
#include "shell/QNServices.h"
#include "state/EconomyKeys.h"

namespace {

std::string ui(const char* name) { return MiniGameUtil::getUICommonPath(name); }

eng::MenuItem* button(const char* normal, const char* pressed, eng::Ref* target, eng::SEL_MenuHandler selector) {
    auto* item = eng::ImageMenuItem::create(ui(normal), ui(pressed), target, selector);
    if (!item) ENG_WARN("mini-games: button %s could not be made", normal);
    return item;
}

// Switches off the menu and each item in it; children that are not menu items are skipped. Null is
// accepted because a menu is not built when its picture or button is missing.
void disable(eng::Menu* menu) {
    if (!menu) return;
    menu->setEnabled(false);
    for (eng::Node* child : menu->getChildren())
        if (auto* item = dynamic_cast<eng::MenuItem*>(child)) item->setEnabled(false);
}

// The overlay owns the pop layer and the returned pointer is not retained, so it must not outlive
// the overlay's hold on it. Both init methods that call this give up when it returns null.
MINIGAMEUI::MiniGamePopLayer* addShield(eng::Node* overlay) {
    MINIGAMEUI::MiniGamePopLayer* pop = MINIGAMEUI::MiniGamePopLayer::create();
    if (!pop) return nullptr;
    pop->setIsSelfDismiss(false);
    MiniGameUtil::scaleLayerToLeftbottom(pop, kMiniGameSizeDevice);
    overlay->addChild(pop);
    return pop;
}

MiniGameImageLabelSprite* digits(eng::Node* parent, const char* prefix, const eng::Vec2& position, int value,
                                 int alignment) {
    MiniGameImageLabelSprite* label = MiniGameImageLabelSprite::node();
    if (!label) return nullptr;
    label->mapDigits(ui(prefix));
    label->setPosition(position);
    label->setTextWithSpace(MiniGameUtil::convertIntToString(value), 0, 0, alignment);
    parent->addChild(label);
    return label;
}

constexpr int kGemsCeiling = 999999999;

}  // namespace

// --- pause page ------------------------------------------------------------------

eng::Scene* MiniGamePause::scene() {
    if (!MiniGameGames::isGame(globle_GameId)) {
        ENG_WARN("pause: no game is running (id %d)", globle_GameId);
        return nullptr;
    }
    eng::Scene* scene = eng::Scene::create();
    if (MiniGameBgLayer* bg = MiniGameBgLayer::layerWithFile(ui("gamebg.png"))) scene->addChild(bg, 0);
    MiniGamePause* page = create();
    if (!page) return scene;
    scene->addChild(page, 1);
    if (page->topLayer_ && page->holdsTopLayer_) {
        // The top layer becomes a sibling of the page, drawn above it at z 4. The scene must take
        // hold of it before the release, which gives back the reference taken in init; clearing
        // the flag keeps the destructor from releasing it again.
        scene->addChild(page->topLayer_, 4);
        page->topLayer_->release();
        page->holdsTopLayer_ = false;
    }
    return scene;
}

MiniGamePause* MiniGamePause::create() { return eng::createAutoreleased<MiniGamePause>(); }

MiniGamePause::~MiniGamePause() {
    // Applies when the page dies before scene() has handed the top layer over.
    if (topLayer_ && holdsTopLayer_) topLayer_->release();
}

bool MiniGamePause::init() {
    if (!MiniGameBaseLayer::init()) return false;
    // Copied so that Restart makes the game that was paused, even if the global id changes
    // meanwhile.
    gameId_ = globle_GameId;
    design_ = kMiniGameSizeDevice;
    const float w = design_.width, h = design_.height;
    topLayer_ = eng::Layer::create();
    // The layer has no parent yet, so this reference keeps it alive until scene() places it.
    topLayer_->retain();
    holdsTopLayer_ = true;
    MiniGameUtil::scaleLayerToMiddleTop(topLayer_, design_);

    if (eng::Sprite* bar = eng::Sprite::create(ui("gamebar1.png"))) {
        const eng::Size bs = bar->getContentSize();
        bar->setPosition(eng::Vec2(w / 2, h - bs.height / 2));
        if (bs.width > 0) bar->setScaleX(w / bs.width);
        if (eng::Sprite* plate = eng::Sprite::create(ui("dbar.png"))) {
            const eng::Size ps = plate->getContentSize();
            plate->setPosition(eng::Vec2(bs.width / 2, 0.9f * ps.height));
            bar->addChild(plate);
            if (eng::Sprite* caption = eng::Sprite::create(ui("pause.png"))) {
                caption->setPosition(eng::Vec2(ps.width / 2, ps.height / 2));
                plate->addChild(caption);
            }
        }
        if ((resumeItem_ = button("x1.png", "x2.png", this, ENG_MENU(MiniGamePause::closePause)))) {
            const eng::Size is = resumeItem_->getContentSize();
            resumeItem_->setPosition(eng::Vec2(bs.width - is.width / 2, 0.85f * is.height));
            barMenu_ = eng::Menu::createWithItem(resumeItem_);
            barMenu_->setPosition(eng::Vec2(0, 0));
            bar->addChild(barMenu_);
        }
        topLayer_->addChild(bar, 5);
    }

    if (eng::Sprite* board = eng::Sprite::create(ui("pbar.png"))) {
        const eng::Size ps = board->getContentSize();
        board->setPosition(eng::Vec2(w / 2, h / 2));
        addChild(board, 5);
        restartItem_ = button("re1.png", "re2.png", this, ENG_MENU(MiniGamePause::Restart));
        quitItem_ = button("quit1.png", "quit2.png", this, ENG_MENU(MiniGamePause::Quit));
        if (restartItem_) restartItem_->setPosition(eng::Vec2(ps.width / 2, 0.65f * ps.height));
        if (quitItem_) quitItem_->setPosition(eng::Vec2(ps.width / 2, 0.35f * ps.height));
        boardMenu_ = eng::Menu::create(restartItem_, quitItem_);
        boardMenu_->setPosition(eng::Vec2(0, 0));
        board->addChild(boardMenu_);
    }
    scheduleUpdate();
    return true;
}

// The common gate of the three buttons: the first accepted press gets true and shuts both menus,
// and later ones get false. The flag is needed besides the menus because a callback can also be
// called directly.
bool MiniGamePause::pressOnce() {
    if (acted_) return false;
    acted_ = true;
    disable(barMenu_);
    disable(boardMenu_);
    eng::SoundEngine::getInstance().playEffect("button.wav");
    return true;
}

void MiniGamePause::closePause(eng::Ref*) {
    if (!pressOnce()) return;
    // The page stays up for another half second. The gate closed above keeps Restart and Quit from
    // popping scenes during that time.
    scheduleOnce(ENG_SCHEDULE(MiniGamePause::closePage), 0.5f);
}

void MiniGamePause::closePage(float) { eng::Director::getInstance()->popScene(); }

void MiniGamePause::Restart(eng::Ref*) {
    // Tests the flag without setting it, since the buttons must stay usable if no new scene can be
    // made. The gate closes once the scene exists.
    if (acted_) return;
    eng::Scene* fresh = MiniGameGames::makeScene(gameId_);
    if (!fresh) return;  // no game of that id: the page stays
    pressOnce();
    eng::Director* director = eng::Director::getInstance();
    // With the stack at hub, game, pause, the pop uncovers the game and the replace puts the fresh
    // one in its place. Without the pop, the old game would stay underneath the new one.
    director->popScene();
    director->replaceScene(fresh);
}

void MiniGamePause::Quit(eng::Ref*) {
    if (!pressOnce()) return;
    eng::Director* director = eng::Director::getInstance();
    // The first pop takes the pause page away and the second the game beneath it, which leads back
    // to the scene below.
    director->popScene();
    director->popScene();
}

// --- game over -----------------------------------------------------------------------

eng::Node* MiniGameGameOver::scene(MiniGameGameOverDelegate* delegate) {
    // The scene serves as a plain holder node here, to be added over a running scene. It comes
    // back empty if the panel cannot be made.
    eng::Scene* node = eng::Scene::create();
    if (MiniGameGameOver* panel = create()) {
        panel->delegate_ = delegate;
        node->addChild(panel, 1);
    }
    return node;
}

MiniGameGameOver* MiniGameGameOver::create() { return eng::createAutoreleased<MiniGameGameOver>(); }

bool MiniGameGameOver::init() {
    if (!eng::Layer::init()) return false;
    popLayer_ = addShield(this);
    if (!popLayer_) return false;
    // Dims the game gradually, from clear to 150 of 255 over 0.3 seconds, while the panel grows.
    popLayer_->setOpacity(0);
    popLayer_->runAction(eng::FadeTo::create(0.3f, 150));
    const float w = kMiniGameSizeDevice.width, h = kMiniGameSizeDevice.height;
    eng::Sprite* panel = eng::Sprite::create(ui("newpannel.png"));
    if (!panel) {
        ENG_WARN("game over: newpannel.png is missing");
        // An empty sprite stands in with size 0 by 0, so everything below lands on its origin but
        // the OK button can still be made.
        panel = eng::Sprite::create();
    }
    const eng::Size ps = panel->getContentSize();
    panel->setPosition(eng::Vec2(w / 2, h / 2));
    panel->setScale(0.01f);
    panel->runAction(eng::Sequence::create(eng::DelayTime::create(0.01f), eng::ScaleTo::create(0.3f, 1.f)));
    popLayer_->addChild(panel);
    if (eng::Sprite* title = eng::Sprite::create(ui("gameOver.png"))) {
        title->setPosition(eng::Vec2(ps.width / 2, 0.8f * ps.height));
        panel->addChild(title);
    }
    if (eng::Sprite* words = eng::Sprite::create(ui("newzi.png"))) {
        words->setPosition(eng::Vec2(ps.width / 2, 0.6f * ps.height));
        panel->addChild(words);
    }
    if ((okItem_ = button("ok1.png", "ok2.png", this, ENG_MENU(MiniGameGameOver::actionEndCallback)))) {
        okItem_->setPosition(eng::Vec2(ps.width / 2, 0.3f * ps.height));
        eng::Menu* menu = eng::Menu::createWithItem(okItem_);
        menu->setPosition(eng::Vec2(0, 0));
        panel->addChild(menu);
    }
    // Runs on the panel's own schedule, so a panel removed within the first 0.1 seconds does not
    // ask for the advertisement.
    scheduleOnce(ENG_SCHEDULE(MiniGameGameOver::loadADInterstitial), 0.1f);
    return true;
}

void MiniGameGameOver::loadADInterstitial(float) { QNAD::showInterstritial(); }

void MiniGameGameOver::actionEndCallback(eng::Ref*) {
    // ToResult or close may drop the last other reference to the panel; this one keeps it alive to
    // the end of the method.
    eng::RefPtr<MiniGameGameOver> keep(this);
    MiniGameGameOverDelegate* delegate = delegate_;
    // Cleared before the call, so that a second press, or one made from inside ToResult, does not
    // report again.
    delegate_ = nullptr;
    if (delegate) delegate->ToResult();
    close();
}

void MiniGameGameOver::close() {
    // Cleared first, because the removal may free the pop layer and the button along with the
    // panel.
    popLayer_ = nullptr;
    okItem_ = nullptr;
    removeFromParentAndCleanup(true);
}

// --- result board ----------------------------------------------------------------------

eng::Node* MiniGameResult::scene(int score, int prize, int best) {
    eng::Scene* node = eng::Scene::create();
    MiniGameResult* board = create();
    if (!board) return node;
    // The numbers must be in place before initResultLayer, which writes them into the labels. That
    // is why the board is not built in init, which has already run inside create.
    board->score_ = score;
    board->prize_ = prize;
    board->best_ = best;
    board->initResultLayer();
    node->addChild(board, 0);
    return node;
}

// The best score is stored before the scene check, so it is kept even when null is returned. The
// prize is merely worked out here; the gems change in upLoadData.
eng::Node* MiniGameResult::showForGame(int gameId, int score) {
    const int best = MiniGameGames::storeBestScore(gameId, score);
    const int prize = MiniGameGames::prizeFor(gameId, score);
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) {
        ENG_WARN("result: no running scene to show the board on");
        return nullptr;
    }
    eng::Node* node = scene(score, prize, best);
    // At z 10 the board lies above the game's heads-up bar at z 3.
    running->addChild(node, 10);
    return node;
}

MiniGameResult* MiniGameResult::create() { return eng::createAutoreleased<MiniGameResult>(); }

bool MiniGameResult::init() {
    if (!eng::Layer::init()) return false;
    gameId_ = globle_GameId;
    popLayer_ = addShield(this);
    if (!popLayer_) return false;
    scheduleUpdate();
    return true;
}

void MiniGameResult::initResultLayer() {
    if (!popLayer_) return;
    const float w = kMiniGameSizeDevice.width, h = kMiniGameSizeDevice.height;
    eng::Sprite* board = eng::Sprite::create(ui("gfbar.png"));
    if (!board) {
        ENG_WARN("result: gfbar.png is missing");
        board = eng::Sprite::create();
    }
    const eng::Size bs = board->getContentSize();
    const float bw = bs.width, bh = bs.height;
    board->setPosition(eng::Vec2(w / 2, h / 2));
    board->setScale(0.3f);
    board->runAction(eng::ScaleTo::create(0.3f, 1.f));
    popLayer_->addChild(board);

    if (eng::Sprite* caption = eng::Sprite::create(ui("sc.png"))) {
        caption->setPosition(eng::Vec2(bw / 2, 0.82f * bh));
        board->addChild(caption);
    }
    scoreLabel_ = digits(board, "time_", eng::Vec2(bw / 2, 0.72f * bh), score_, 1);
    if (eng::Sprite* caption = eng::Sprite::create(ui("hs.png"))) {
        caption->setPosition(eng::Vec2(bw / 2, 0.65f * bh));
        board->addChild(caption);
    }
    bestLabel_ = digits(board, "time_", eng::Vec2(bw / 2, 0.55f * bh), best_, 1);
    if (eng::Sprite* gem = eng::Sprite::create(ui("gem2.png"))) {
        gem->setPosition(eng::Vec2(0.4f * bw, 0.44f * bh));
        board->addChild(gem);
    }
    prizeLabel_ = digits(board, "hs_", eng::Vec2(0.48f * bw, 0.39f * bh), prize_, 0);

    if ((quitItem_ = button("quit1.png", "quit2.png", this, ENG_MENU(MiniGameResult::Quit)))) {
        // The negative height puts the button below the board's lower edge; as part of the board
        // it still grows with it.
        quitItem_->setPosition(eng::Vec2(bw / 2, -0.1f * bh));
        menu_ = eng::Menu::createWithItem(quitItem_);
        menu_->setPosition(eng::Vec2(0, 0));
        menu_->setScale(0.7f);
        board->addChild(menu_);
    }
}

void MiniGameResult::update(float) {
    counter_ += 1;
    // Stepping back by one happens a single time and delays Quit a little further. Were
    // kReadyFrames 60, frame 60 would set ready_ and leave 59, frame 61 would count 60, and frame
    // 62 would reach 61, the first value Quit accepts.
    if (counter_ == kReadyFrames && !ready_) {
        ready_ = true;
        counter_ = kReadyFrames - 1;
    }
}

void MiniGameResult::Quit(eng::Ref*) {
    // left_ also makes sure that the prize is paid once per board.
    if (!ready_ || counter_ <= kReadyFrames || left_) return;
    left_ = true;
    disable(menu_);
    eng::SoundEngine::getInstance().playEffect("button.wav");
    // The prize is saved before the scenes change, while the board is still on stage.
    upLoadData();
    eng::Director* director = eng::Director::getInstance();
    // The board lies on the game's scene, so one pop removes both. A fresh hub then replaces the
    // scene uncovered; if none can be made, that scene stays.
    director->popScene();
    if (eng::Scene* hub = MiniGameMainPage::scene(6, false)) director->replaceScene(hub);
}

void MiniGameResult::upLoadData() {
    getCoin = prize_;
    eng::Settings& settings = eng::Settings::getInstance();
    // A stored value outside the range is pulled in first: -5 counts as 0.
    const int gems = std::clamp(settings.getInteger(keys::kGems, 0), 0, kGemsCeiling);
    // Added in long long because an int could overflow: 999999999 gems and a prize of 2000000000
    // make 2999999999, which the next line cuts to 999999999. A negative prize takes nothing away.
    const long long total = static_cast<long long>(gems) + std::max(0, prize_);
    settings.setInteger(keys::kGems, static_cast<int>(std::min<long long>(kGemsCeiling, total)));
    settings.flush();
}
