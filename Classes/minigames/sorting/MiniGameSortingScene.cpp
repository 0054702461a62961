/*
 * Runs a timed game of swiping the bottom item of a column towards the box that takes it. Touch
 * handling only judges a swipe and records the outcome; the per-frame update then carries it out
 * over the following frames, which is why the busy flag, the phase and the target are shared
 * between the two. The same update counts the frames of play and opens the game-over panel, from
 * which the result is reached. The four box ids must be drawn before any item or box is made,
 * since both take their pictures from them.
 */
#include "minigames/sorting/MiniGameSortingScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Settings.h"
#include "eng/Sound.h"
#include "eng/Touch.h"
#include "minigames/MiniGameGames.h"

namespace {

std::string sorting(const std::string& name) { return MiniGameUtil::getSortingPath(name); }

// Id 7 gives d7.png. The ids in use run from 1 to 16, so the longest name, d16.png, fits the
// buffer with room to spare.
std::string itemPicture(int id) {
    char name[16];
    snprintf(name, sizeof name, "d%d.png", id);
    return sorting(name);
}

// Boxes 1 to 4 carry the tags 100 to 103, which is how getBox() finds them again without stored
// pointers.
constexpr int kFirstBoxTag = 100;

}  // namespace

// An actor whose init() fails is deleted here, as nobody else holds it yet. A good one is
// autoreleased, so whoever keeps it must retain it.
SortActor* SortActor::create() {
    SortActor* actor = new (std::nothrow) SortActor();
    if (!actor || !actor->init()) {
        delete actor;
        return nullptr;
    }
    actor->autorelease();
    return actor;
}

eng::Scene* MiniGameSortingScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (MiniGameBgLayer* bg = MiniGameBgLayer::layerWithFile(MiniGameUtil::getUICommonPath("gamebg.png")))
        scene->addChild(bg, -2);
    MiniGameSortingScene* layer = create();
    if (!layer) {
        ENG_WARN("sorting: the game layer could not be set up");
        return scene;
    }
    // The 45 seconds given to the bar correspond to kFramesOfPlay, 2700 frames at 60 a second; the
    // two have to be changed together.
    layer->hud_ = MiniGameCommomBgLayer::creatUILayer(true, 45);
    scene->addChild(layer->hud_, 3);
    scene->addChild(layer, 0);
    // Comes after the layer has joined the scene, because the count-down is added to the layer's
    // parent and is skipped without one.
    layer->initCountDownLayer();
    return scene;
}

MiniGameSortingScene* MiniGameSortingScene::create() { return eng::createAutoreleased<MiniGameSortingScene>(); }

// Gives back the references taken in SortInitOneActor() and init(). Items already sorted were
// released and erased from the list at that time, so none is released twice.
MiniGameSortingScene::~MiniGameSortingScene() {
    for (SortActor* actor : items_) actor->release();
    if (gameLayer_) gameLayer_->release();
}

bool MiniGameSortingScene::init() {
    if (!MiniGameBaseLayer::init()) return false;
    bestScore_ = std::max(0, eng::Settings::getInstance().getInteger(kBestScoreKey, 0));
    design_ = kMiniGameSizeDevice;
    const float W = design_.width, H = design_.height;
    gameLayer_ = eng::Layer::create();
    if (!gameLayer_) return false;
    gameLayer_->retain();
    addChild(gameLayer_, 1);
    MiniGameUtil::scaleLayerToMiddleTop(gameLayer_, design_);

    // Needs the game layer and the design size set above, and must precede the box loop below,
    // which reads the ids drawn here.
    InitSortArray();
    if (eng::Sprite* frame = eng::Sprite::create(sorting("kuang.png"))) {
        frame->setPosition(eng::Vec2(W * 0.5f, H * 0.2f));
        gameLayer_->addChild(frame);
    }
    // The order is lower left, lower right, upper right, upper left. The swipe check relies on it:
    // indexes 1 and 2 are the right side, 0 and 3 the left.
    const eng::Vec2 places[4] = {{0.2f * W, 0.1f * H}, {0.8f * W, 0.1f * H}, {0.8f * W, 0.3f * H}, {0.2f * W, 0.3f * H}};
    for (int b = 0; b < 4; ++b) {
        boxPoints_[b] = places[b];
        eng::Sprite* box = eng::Sprite::create(sorting("xiangzi.png"));
        if (!box) {
            ENG_WARN("sorting: box picture xiangzi.png is missing; box %d left out", b + 1);
            continue;
        }
        box->setTag(kFirstBoxTag + b);
        box->setScale(0.8f);
        box->setPosition(places[b]);
        // The third and fourth box exist from the start but stay hidden until ChangeSortArray()
        // brings them into play.
        box->setVisible(b < 2);
        gameLayer_->addChild(box);
        if (eng::Sprite* item = eng::Sprite::create(itemPicture(ids_[b]))) {
            item->setScale(0.6f);
            const eng::Size size = box->getContentSize();
            item->setPosition(eng::Vec2(size.width * 0.5f, size.height * 0.4f));
            box->addChild(item);
        }
    }
    scheduleUpdate();
    setTouchEnabled(true);
    return true;
}

// Null for a number outside 1 to 4 and for a box left out because its picture was missing, so
// callers must test the result.
eng::Sprite* MiniGameSortingScene::getBox(int number) const {
    if (!gameLayer_ || number < 1 || number > 4) return nullptr;
    return dynamic_cast<eng::Sprite*>(gameLayer_->getChildByTag(kFirstBoxTag + number - 1));
}

void MiniGameSortingScene::initCountDownLayer() {
    eng::Node* parent = getParent();
    if (!parent) return;
    parent->addChild(MiniGameCountDownLayer::scene(this), 10);
    // Holds the clock: GameTimeUpdate() does nothing until goStart() sets the state to 0.
    state_ = -1;
}

void MiniGameSortingScene::goStart() { state_ = 0; }

void MiniGameSortingScene::InitSortArray() {
    ConfirmActorId();
    for (int i = 0; i < 4; ++i) SortInitOneActor(i);
}

// The ids must differ because a swipe is judged by the item's id alone. If boxes 1 and 2 shared
// one, both directions would count as right for the same item.
void MiniGameSortingScene::ConfirmActorId() {
    ids_[0] = createRandomInt(1, 16);
    for (int i = 1; i < 4; ++i) {
        // Redraw until it differs from every id before it (16 ids: always ends).
        for (;;) {
            const int id = createRandomInt(1, 16);
            bool taken = false;
            for (int j = 0; j < i; ++j) taken = taken || ids_[j] == id;
            if (!taken) {
                ids_[i] = id;
                break;
            }
        }
    }
}

// Picks among the boxes in play with uneven odds that favour the later ones. With both ends of 0
// to 99 included, two boxes get 49 and 51 values, three get 29, 30 and 41, and four get 19, 20, 30
// and 31.
int MiniGameSortingScene::confirmNameId() {
    const int r = createRandomInt(0, 99);
    switch (boxesInPlay_) {
        case 2:
            return r > 50 ? ids_[0] : ids_[1];
        case 3:
            return r > 70 ? ids_[0] : r > 40 ? ids_[1] : ids_[2];
        default:
            return r > 80 ? ids_[0] : r > 60 ? ids_[1] : r > 30 ? ids_[2] : ids_[3];
    }
}

// Allows at most three equal items in a row. After 5, 5, 5, another 5 is drawn again until
// something else comes, and the count restarts at 1. The redraw can end because at least two
// different ids are in play, and the first item always starts a new run since no id is 0.
void MiniGameSortingScene::SortInitOneActor(int index) {
    int id = confirmNameId();
    if (id != lastId_) {
        lastId_ = id;
        repeatCount_ = 1;
    } else if (repeatCount_ < 3) {
        repeatCount_ += 1;
    } else {
        while (id == lastId_) id = confirmNameId();
        lastId_ = id;
        repeatCount_ = 1;
    }
    SortActor* actor = SortActor::create();
    if (!actor) return;
    actor->kind = id;
    actor->picture = eng::Sprite::create(itemPicture(id));
    if (actor->picture) {
        actor->picture->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        // Index 0 is the bottom place and each further one is a picture height higher: with
        // pictures 80 high, index 2 stands 160 above the bottom.
        actor->picture->setPosition(eng::Vec2(design_.width * 0.5f,
                                              design_.height * 0.2f + index * actor->picture->getContentSize().height));
        gameLayer_->addChild(actor->picture, 1);
    } else {
        ENG_WARN("sorting: item picture %d is missing", id);
    }
    gameLayer_->addChild(actor, 1);
    // The list holds bare pointers, so each entry owns one reference until it is sorted or the
    // scene is destroyed.
    actor->retain();
    items_.push_back(actor);
}

void MiniGameSortingScene::onTouchesBegan(const eng::TouchSet& touches) {
    // Every new finger starts a new swipe from where it went down, even
    // while a sort is running: only taking the swipe waits for the lock.
    for (eng::Touch* touch : touches) touchStart_ = touch->getLocation();
}

void MiniGameSortingScene::onTouchesMoved(const eng::TouchSet& touches) {
    if (busy_ || swipeTaken_ || items_.empty()) return;
    const float W = design_.width, H = design_.height;
    for (eng::Touch* touch : touches) {
        if (busy_ || swipeTaken_) return;
        const float dx = touch->getLocation().x - touchStart_.x;
        const float startY = gameLayer_->convertToNodeSpace(touchStart_).y;
        // On a design area of 320 by 480, the finger must have moved more than 32 sideways from a
        // start lower than 192. A move that fails this does not use up the swipe, so the same
        // finger can still pass later.
        if (std::fabs(dx) <= 0.1f * W || startY >= 0.4f * H) continue;
        const int k = items_.front()->kind;
        right_ = false;
        if (dx > 0) {
            if (k == ids_[1]) {
                right_ = true;
                // An upper box counts only once it is in play. An item that no box on the swiped
                // side takes leaves right_ false.
                target_ = boxPoints_[1];
            } else if (boxesInPlay_ >= 3 && k == ids_[2]) {
                right_ = true;
                target_ = boxPoints_[2];
            }
        } else {
            if (k == ids_[0]) {
                right_ = true;
                target_ = boxPoints_[0];
            } else if (boxesInPlay_ >= 4 && k == ids_[3]) {
                right_ = true;
                target_ = boxPoints_[3];
            }
        }
        eng::SoundEngine& sound = eng::SoundEngine::getInstance();
        if (right_) {
            char name[24];
            snprintf(name, sizeof name, "slRight%d.mp3", createRandomInt(1, 3));
            sound.playEffect(name);
        } else {
            sound.playEffect("slWrong.mp3");
        }
        phase_ = 1;
        busy_ = true;
        // Two separate locks: busy_ ends with the animation, swipeTaken_ when a finger lifts.
        // Without the second, a finger held down would sort the next item as soon as the first was
        // done.
        swipeTaken_ = true;
    }
}

void MiniGameSortingScene::onTouchesEnded(const eng::TouchSet&) { swipeTaken_ = false; }

// The clock goes first, so on the last frame busy_ is already cleared and a sort still running is
// dropped before its point is counted.
void MiniGameSortingScene::update(float) {
    GameTimeUpdate();
    ChangeSortArray();
}

void MiniGameSortingScene::GameTimeUpdate() {
    if (state_ != 0) return;
    framesPlayed_ += 1;
    // The fraction is cut off: after the first frame 2699 / 60 gives 44, and the display reads 0
    // for the last 59 frames.
    const int secondsLeft = static_cast<int>(static_cast<float>(framesOfPlay_ - framesPlayed_) / 60.f);
    if (hud_) hud_->getScoreAndTimer(secondsLeft, score_);
    if (framesPlayed_ == framesOfPlay_) {
        if (eng::Node* parent = getParent()) parent->addChild(MiniGameGameOver::scene(this), 10);
        state_ = 1;
        busy_ = false;
    }
}

// Carries out the judged swipe as a small state machine: phase 1 starts the animations, phase 2
// waits 15 frames, matching their 0.25 seconds at 60 frames a second, and then settles the result.
// A wrong swipe leaves the column and the score as they were.
void MiniGameSortingScene::ChangeSortArray() {
    if (!busy_ || items_.empty()) return;
    if (!right_) {
        if (phase_ == 1) {
            if (eng::Sprite* picture = items_.front()->picture) picture->runAction(eng::Blink::create(0.25f, 5));
            phase_ = 2;
            waitFrames_ = 0;
        } else if (phase_ == 2 && ++waitFrames_ >= 15) {
            busy_ = false;
            phase_ = 0;
            right_ = false;
        }
        return;
    }
    if (phase_ == 1) {
        // The new item is placed fifth, above the four, before the moves are handed out, so it
        // slides down with the rest.
        SortInitOneActor(4);
        for (size_t i = 0; i < items_.size(); ++i) {
            eng::Sprite* picture = items_[i]->picture;
            if (!picture) continue;
            if (i == 0) {
                picture->runAction(
                    eng::Spawn::create(eng::MoveTo::create(0.25f, target_), eng::ScaleTo::create(0.25f, 0.1f)));
            } else if (eng::Sprite* below = items_[i - 1]->picture) {
                // Each picture heads for the place of the one beneath it, so the column closes the
                // gap left by the bottom item.
                picture->runAction(eng::MoveTo::create(0.25f, below->getPosition()));
            }
        }
        phase_ = 2;
        waitFrames_ = 0;
        return;
    }
    if (phase_ == 2 && ++waitFrames_ >= 15) {
        SortActor* bottom = items_.front();
        if (bottom->picture) bottom->picture->removeFromParentAndCleanup(true);
        bottom->picture = nullptr;
        bottom->removeFromParentAndCleanup(true);
        // The list's own reference keeps the actor alive through its removal from the layer, so it
        // is given up only afterwards.
        bottom->release();
        items_.erase(items_.begin());
        busy_ = false;
        phase_ = 0;
        right_ = false;
        sorted_ += 1;
        // An exact comparison suffices because the count rises by one at a time. A new box affects
        // only items drawn from now on.
        if (sorted_ == 6) {
            if (eng::Sprite* box = getBox(3)) box->setVisible(true);
            boxesInPlay_ = 3;
        }
        if (sorted_ == 12) {
            if (eng::Sprite* box = getBox(4)) box->setVisible(true);
            boxesInPlay_ = 4;
        }
        score_ = sorted_;
    }
}

// The best score is updated before the board is built, so a new record shows at once: 23 against
// an old 20 is stored and shown as 23. An equal score writes nothing.
void MiniGameSortingScene::ToResult() {
    if (score_ > bestScore_) {
        bestScore_ = score_;
        eng::Settings& settings = eng::Settings::getInstance();
        settings.setInteger(kBestScoreKey, bestScore_);
        settings.flush();
    }
    const int prize = MiniGameGames::prizeFor(globle_GameId, score_);
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) {
        ENG_WARN("sorting: no running scene to show the result on");
        return;
    }
    running->addChild(MiniGameResult::scene(score_, prize, bestScore_), 10);
}
