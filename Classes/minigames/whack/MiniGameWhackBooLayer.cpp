/*
 * Runs a timed tapping game over a grid of holes. The per-frame update counts frames and ends
 * play, while two timers count seconds and raise waves; all three do nothing unless state_ is 0. A
 * wave goes from the planner's slots to kinds on free items and then to their rise, and a tap
 * comes back through selectCardItemMenuCallFunc, which changes the score or the frame count. When
 * time is out, the game-over panel leads to ToResult.
 */
#include "minigames/whack/MiniGameWhackBooLayer.h"

#include <algorithm>

#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/Settings.h"
#include "eng/Sound.h"
#include "eng/Sprite.h"
#include "minigames/MiniGameGames.h"

int MiniGameWhackBooLayer::score = 0;
// Indexed by kind with no range check; createWhack skips kWhackNoKind before it looks up a name.
// The order matches the points in whackPointsOf.
const char* const MiniGameWhackBooLayer::picName[5] = {"coins1.png", "coinsx2.png", "coins2.png", "time.png",
                                                       "bomb.png"};

namespace {
std::string whack(const std::string& name) { return MiniGameUtil::getWhackBooPath(name); }
}  // namespace

int MiniGameWhackBooLayer::pointsOf(int kind) { return whackPointsOf(kind); }

eng::Scene* MiniGameWhackBooLayer::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (MiniGameBgLayer* bg = MiniGameBgLayer::layerWithFile(MiniGameUtil::getUICommonPath("gamebg.png")))
        scene->addChild(bg, 0);
    // Without a layer the caller still gets a scene, holding at most the background.
    MiniGameWhackBooLayer* layer = create();
    if (!layer) {
        ENG_WARN("whack: the game layer could not be set up");
        return scene;
    }
    scene->addChild(layer, 4);
    layer->hud_ = MiniGameCommomBgLayer::creatUILayer(true, 60);
    scene->addChild(layer->hud_, 3);
    layer->hud_->getScoreAndTimer(45, 0);
    // Comes after addChild because the overlay goes onto the layer's parent. With no parent the
    // call changes nothing and state_ stays 0, which means play is on.
    layer->initCountDownLayer();
    return scene;
}

MiniGameWhackBooLayer* MiniGameWhackBooLayer::create() { return eng::createAutoreleased<MiniGameWhackBooLayer>(); }

MiniGameWhackBooLayer::~MiniGameWhackBooLayer() {
    // Pairs with the retain in initAllCardItem, which keeps the pointers in items_ valid whatever
    // happens to the menus holding the items.
    for (MiniGameWhackItem* item : items_) item->release();
}

bool MiniGameWhackBooLayer::init() {
    if (!MiniGameBaseLayer::init()) return false;
    setTouchEnabled(true);
    // A negative stored value counts as 0, so a final score below 0 is not kept as a best.
    bestScore_ = std::max(0, eng::Settings::getInstance().getInteger(kBestScoreKey, 0));
    design_ = kMiniGameSizeDevice;
    score = 0;
    framesOfPlay_ = kFramesOfPlay;
    framesPlayed_ = 0;
    state_ = 0;
    secondsOfPlay_ = 0;
    planner_ = MiniGameWhackPlanner{};
    MiniGameUtil::scaleLayerToMiddleBottom(this, design_);
    s_ = MiniGameUtil::shouldShowHighRetinaImages() ? 1.f : 0.5f;
    resetCardTypeInfo();
    initAllCardItem();
    scheduleUpdate();
    schedule(ENG_SCHEDULE(MiniGameWhackBooLayer::createWhack), 1.2f);
    schedule(ENG_SCHEDULE(MiniGameWhackBooLayer::updateTime), 1.0f);
    return true;
}

void MiniGameWhackBooLayer::initAllCardItem() {
    const float W = design_.width, H = design_.height, s = s_;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            eng::Sprite* back = eng::Sprite::create(whack("dong2.png"));
            if (!back) {
                ENG_WARN("whack: hole picture dong2.png is missing; hole %d left out", i * 3 + j + 1);
                continue;
            }
            // Row i = 0 is the top one, column j = 0 the left one. With s = 0.5 the columns stand
            // at W/2 - 100, W/2 and W/2 + 100, and the rows 92.5 above, at and 92.5 below 0.4 H.
            back->setPosition(eng::Vec2(W * 0.5f - 200 * s + j * 200 * s, H * 0.4f + 185 * s - i * 185 * s));
            addChild(back);
            const eng::Size hole = back->getContentSize();
            MiniGameWhackItem* item = MiniGameWhackItem::createCardItem(
                "coins2.png", "coins2.png", "coins2.png", this,
                ENG_MENU(MiniGameWhackBooLayer::selectCardItemMenuCallFunc));
            if (item) {
                // Tags run from 1 to 9 by grid place, so they keep their meaning when a missing
                // picture leaves a gap in items_.
                item->setTag(i * 3 + j + 1);
                item->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
                const eng::Vec2 rest(hole.width * 0.5f, hole.height * 0.25f);
                item->setPosition(rest);
                item->setInitPosition(rest);
                item->setVisible(false);
                item->retain();
                items_.push_back(item);
                eng::Menu* menu = eng::Menu::create(item);
                menu->setPosition(eng::Vec2(0, 0));
                back->addChild(menu, 1);
            }
            if (eng::Sprite* front = eng::Sprite::create(whack("dong1.png"))) {
                front->setPosition(eng::Vec2(hole.width * 0.5f, hole.height * 0.5f));
                back->addChild(front, 2);
            }
        }
    }
}

void MiniGameWhackBooLayer::initCountDownLayer() {
    eng::Node* parent = getParent();
    if (!parent) return;
    parent->addChild(MiniGameCountDownLayer::scene(this), 10);
    state_ = -1;
}

void MiniGameWhackBooLayer::goStart() {
    // Only a waiting game starts, so a late call cannot restart one whose time is out.
    if (state_ == -1) state_ = 0;
}

void MiniGameWhackBooLayer::update(float) {
    if (state_ != 0) return;
    framesPlayed_ += 1;
    // The cast drops the fraction: at frame 2640 the 60 frames left give 1, and at frame 2641 the
    // 59 left give 0 and end the game.
    const int secondsLeft = static_cast<int>(static_cast<float>(framesOfPlay_ - framesPlayed_) / 60.f);
    if (hud_) hud_->getScoreAndTimer(secondsLeft, score);
    if (secondsLeft <= 0) {
        if (eng::Node* parent = getParent()) parent->addChild(MiniGameGameOver::scene(this), 10);
        // Leaving state 0 keeps the next frame from adding a second panel.
        state_ = 1;
    }
}

void MiniGameWhackBooLayer::updateTime(float) {
    // Clock and bomb hits move framesPlayed_ but not this count, so they change how long play
    // lasts and not which wave table is used.
    if (state_ == 0) secondsOfPlay_ += 1;
}

void MiniGameWhackBooLayer::createWhack(float) {
    if (state_ != 0) return;
    planner_.planWave(secondsOfPlay_);
    // Kinds are handed out for the whole wave first. The loop below then lifts the items that have
    // a kind and are still down, which are the ones just picked.
    for (whackSelectState& slot : planner_.slots) {
        if (slot.kind == kWhackNoKind || slot.taken) continue;
        slot.taken = true;
        initWhackType(slot.kind);
    }
    const eng::Vec2 rise(0, 140 * s_);
    for (MiniGameWhackItem* item : items_) {
        if (item->kind == kWhackNoKind || item->state != 1) continue;
        item->inUse = true;
        item->showPicture(picName[item->kind]);
        item->goOut(rise, secondsOfPlay_);
    }
}

void MiniGameWhackBooLayer::initWhackType(int kind) {
    // A coin that stays up 2 s is busy for 2.6 s with its moves, and waves come every 1.2 s, so
    // items of two earlier waves can still hold holes.
    std::vector<MiniGameWhackItem*> free;
    for (MiniGameWhackItem* item : items_)
        if (!item->inUse) free.push_back(item);
    if (free.empty()) return;  // every hole busy: this kind is dropped
    MiniGameWhackItem* item = free[static_cast<size_t>(MiniGameWhackPlanner::do_lrand48() % free.size())];
    item->inUse = true;
    item->initCardPicType(kind);
}

void MiniGameWhackBooLayer::selectCardItemMenuCallFunc(eng::Ref* sender) {
    auto* item = dynamic_cast<MiniGameWhackItem*>(sender);
    if (!item || item->state != 0) return;
    eng::SoundEngine& sound = eng::SoundEngine::getInstance();
    // The first tap changes only shield and picture. The wait to sink runs on, so the second tap
    // has to come before the item goes down.
    if (item->kind == kWhackCoins2 && item->shield) {
        item->shield = false;
        item->showPicture(picName[kWhackCoins1]);
        sound.playEffect("WhackBoo_baohu.mp3");
        return;
    }
    switch (item->kind) {
        case kWhackCoins1:
        case kWhackCoins2:
            sound.playEffect("WhackBoo_normal.mp3");
            break;
        case kWhackCoinsX2:
            sound.playEffect("WhackBoo_coin.mp3");
            break;
        case kWhackTime:
            // 300 frames are 5 s at the 60 a second update divides by, the same 5 that
            // displayScore prints.
            framesPlayed_ -= 300;
            sound.playEffect("WhackBoo_time.mp3");
            break;
        case kWhackBomb:
            framesPlayed_ += 300;
            sound.playEffect("WhackBoo_boom.mp3");
            break;
        default:
            return;
    }
    const int points = whackPointsOf(item->kind);
    item->bSelectedAndFadeOut();
    item->displayScore();
    score += points;
}

// The best score is stored before the board is made, so the board gets the new value and a missing
// running scene costs only the display.
void MiniGameWhackBooLayer::ToResult() {
    if (score > bestScore_) {
        bestScore_ = score;
        eng::Settings& settings = eng::Settings::getInstance();
        settings.setInteger(kBestScoreKey, bestScore_);
        settings.flush();
    }
    // The prize goes by the game id the hub holds, never below 0 (bombs can
    // take the score under 0).
    const int prize = MiniGameGames::prizeFor(globle_GameId, score);
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) {
        ENG_WARN("whack: no running scene to show the result on");
        return;
    }
    running->addChild(MiniGameResult::scene(score, prize, bestScore_), 10);
}
