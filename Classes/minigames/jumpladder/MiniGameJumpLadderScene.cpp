/*
 * Builds and runs a climbing game in which two buttons send a climber along a list of clouds.
 * scene() makes the layer, hands its side layers to the scene and starts the count-down, which
 * holds state_ at -1 until goStart() sets 0. A button press goes through jump(), which advances
 * climberIndex_ and, after the first jump, scrolls the world; landed() settles that scroll before
 * it reads a position or scores. climberIndex_ points into clouds_, so the ladder grows at the
 * back and each removal at the front lowers the index. update() counts frames only in state 0, and
 * both the clock and a bomb end in addGameOver().
 */
#include "minigames/jumpladder/MiniGameJumpLadderScene.h"

#include <cstdint>

#include "eng/Actions.h"
#include "eng/Log.h"
#include "eng/Random.h"
#include "eng/Settings.h"
#include "eng/Sound.h"
#include "minigames/MiniGameFlipBook.h"
#include "minigames/MiniGameGames.h"

namespace {

std::string path(const std::string& name) { return MiniGameUtil::getGetJumpLadderPath(name); }
// The pattern must take exactly one int: "yun%d.png" with 3 asks for yun3.png. A name longer than
// 63 characters would be cut by snprintf.
std::string numbered(const char* pattern, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, n);
    return path(buf);
}

// Shared by the hop and the scroll, which have to end together for the climber to come down on its
// cloud.
constexpr float kJumpSeconds = 0.2f;
// Marks the scroll moves so that finishScroll() can stop them without touching other actions on
// the same node.
constexpr int kScrollTag = 0x5c01;

}  // namespace

// --- one cloud -----------------------------------------------------------------------

LadderProp* LadderProp::create(bool bomb, int item) {
    LadderProp* prop = new (std::nothrow) LadderProp();
    if (prop && prop->initProp(bomb, item)) {
        prop->autorelease();
        return prop;
    }
    // A prop whose set-up failed has not been autoreleased, so it is deleted here; deleting null
    // does nothing.
    delete prop;
    return nullptr;
}

bool LadderProp::initProp(bool bomb, int item) {
    // The size-giving picture and the visible cloud further down are separate random draws, so for
    // a plain cloud the two may be different pictures.
    const std::string own = bomb ? path("yun5.png") : numbered("yun%d.png", createRandomInt(1, 4));
    if (!initWithFile(own)) {
        ENG_WARN("jump ladder: no cloud picture %s", own.c_str());
        return false;
    }
    setOpacity(0);
    if (bomb) {
        cloud_ = eng::Sprite::create(path("yun5.png"));
        if (cloud_) addChild(cloud_);
        item_ = eng::Sprite::create(path("zd.png"));
        if (item_)
            item_->runAction(eng::RepeatForever::create(
                eng::Sequence::create(eng::ScaleTo::create(0.1f, 1.2f), eng::ScaleTo::create(0.1f, 1.f))));
        // The kind is set even if the bomb picture did not load: landed() goes by the kind alone,
        // so such a cloud still explodes.
        kind_ = kBomb;
    } else {
        cloud_ = eng::Sprite::create(numbered("yun%d.png", createRandomInt(1, 4)));
        if (cloud_) addChild(cloud_, 0);
        // A negative item becomes a random one, and anything above 10 is cut to 10, which keeps a
        // plain cloud's kind below kBomb (11). Item 0 passes through both checks and leaves item_
        // null.
        if (item < 0) item = createRandomInt(1, 10);
        if (item > 10) item = 10;
        kind_ = item;
        if (item > 0) item_ = eng::Sprite::create(numbered("daoju%d.png", item));
    }
    const eng::Size own_size = getContentSize();
    if (cloud_) {
        cloud_->setPosition(eng::Vec2(own_size.width / 2, own_size.height / 2));
        cloud_->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::ScaleTo::create(0.1f, 0.9f, 1.f), eng::ScaleTo::create(0.1f, 1.f, 1.f),
                                  eng::ScaleTo::create(0.1f, 1.f, 0.9f), eng::ScaleTo::create(0.1f, 1.f, 1.f))));
    }
    if (item_) {
        const eng::Size cs = cloud_ ? cloud_->getContentSize() : own_size;
        item_->setAnchorPoint(eng::Vec2(0.5f, 0.2f));
        item_->setPosition(eng::Vec2(cs.width / 2, cs.height / 2));
        addChild(item_, 1);
    }
    return true;
}

// The leading :: picks the global function; without it this method would call itself without end.
float LadderProp::dynamicValue(float x) { return ::dynamicValue(x) * 0.5f; }

// Moves the cloud child rather than the prop, so the bob does not disturb the prop's own position,
// which the scroll and the ladder spacing depend on. The two moves cancel out, leaving the child
// where it began.
void LadderProp::propFadeOut() {
    if (item_) item_->runAction(eng::FadeOut::create(0.1f));
    if (cloud_)
        cloud_->runAction(eng::Sequence::create(eng::MoveBy::create(0.05f, eng::Vec2(0, dynamicValue(-10))),
                                                eng::MoveBy::create(0.05f, eng::Vec2(0, dynamicValue(10)))));
}

// --- the scene ---------------------------------------------------------------------------

eng::Scene* MiniGameJumpLadderScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (MiniGameBgLayer* bg = MiniGameBgLayer::layerWithFile(path("beijing.png"))) scene->addChild(bg, -2);
    MiniGameJumpLadderScene* layer = create();
    if (!layer) {
        ENG_WARN("jump ladder: the game layer could not be made");
        return scene;
    }
    // The bar starts at 2700 / 60 = 45 seconds. hud_ is a plain pointer; the scene holds the bar
    // as its child.
    layer->hud_ = MiniGameCommomBgLayer::creatUILayer(true, kFramesOfPlay / 60);
    scene->addChild(layer->hud_, 3);
    // The scene owns the buttons and mid-ground layers from here; the game
    // layer keeps its own hold (it is the game's child).
    scene->addChild(layer->buttonsLayer_.get(), 3);
    // The hold is dropped only after addChild() has given the scene its own. From here on
    // buttonsLayer_ is null, as midLayer_ is below, so later code must reach their contents
    // through the item and mid-ground pointers.
    layer->buttonsLayer_ = nullptr;
    scene->addChild(layer, 0);
    scene->addChild(layer->midLayer_.get(), -1);
    layer->midLayer_ = nullptr;
    // Has to come after the layer was added to the scene, because the count-down is attached
    // through getParent().
    layer->initCountDownLayer();
    return scene;
}

MiniGameJumpLadderScene* MiniGameJumpLadderScene::create() {
    return eng::createAutoreleased<MiniGameJumpLadderScene>();
}

MiniGameJumpLadderScene::~MiniGameJumpLadderScene() = default;

bool MiniGameJumpLadderScene::init() {
    if (!MiniGameBaseLayer::init()) return false;
    design_ = kMiniGameSizeDevice;
    firstJump_ = true;
    cloudsSinceBomb_ = 0;
    framesOfPlay_ = kFramesOfPlay;
    framesPlayed_ = 0;
    score_ = 0;
    state_ = 0;
    bestScore_ = MiniGameGames::bestScoreOf(kGameId);
    // Must be set before the props and clouds are placed below, since getStep() and the fixed
    // places multiply by it.
    scale_ = MiniGameUtil::shouldShowHighRetinaImages() ? 2.f : 1.f;

    // All three layers are needed by the set-up that follows, but only the game layer becomes a
    // child here. The other two live on their RefPtr holds until scene() attaches them.
    gameLayer_ = eng::Layer::create();
    buttonsLayer_ = eng::Layer::create();
    midLayer_ = eng::Layer::create();
    addChild(gameLayer_.get(), 1);
    MiniGameUtil::scaleLayerToMiddleTop(gameLayer_.get(), design_);

    initDaojuBeijing();
    InitPropArray();

    midGround_ = eng::Sprite::create(path("zhongjing.png"));
    if (midGround_) {
        midGround_->setAnchorPoint(eng::Vec2(0, 0));
        midGround_->setPosition(eng::Vec2(0, 0));
        midLayer_->addChild(midGround_);
    }

    oneStepItem_ = eng::ImageMenuItem::create(path("anniu3.png"), path("anniu4.png"), this,
                                              ENG_MENU(MiniGameJumpLadderScene::oneGridItemClick));
    twoStepItem_ = eng::ImageMenuItem::create(path("anniu1.png"), path("anniu2.png"), this,
                                              ENG_MENU(MiniGameJumpLadderScene::twoGridItemClick));
    std::vector<eng::MenuItem*> items;
    // A button whose picture is missing is left out of the menu, and setButtonsEnabled() passes
    // over its null pointer.
    if (oneStepItem_) items.push_back(oneStepItem_);
    if (twoStepItem_) items.push_back(twoStepItem_);
    eng::Menu* menu = eng::Menu::createWithArray(items);
    if (menu) {
        menu->setPosition(eng::Vec2(design_.width * 0.5f, design_.height * 0.15f));
        menu->alignItemsHorizontallyWithPadding(10 * scale_);
        buttonsLayer_->addChild(menu);
    }
    scheduleUpdate();
    setTouchEnabled(true);
    return true;
}

// State -1 makes update() return at once, so no play time is used up during the count-down.
void MiniGameJumpLadderScene::initCountDownLayer() {
    if (eng::Node* scene = getParent()) scene->addChild(MiniGameCountDownLayer::scene(this), 10);
    state_ = -1;
}

void MiniGameJumpLadderScene::goStart() { state_ = 0; }

// --- the first world ------------------------------------------------------------------------

eng::Sprite* MiniGameJumpLadderScene::makeBackgroundProp() {
    eng::Sprite* prop = eng::Sprite::create(numbered("beidaoju%d.png", createRandomInt(1, 6)));
    if (prop) gameLayer_->addChild(prop, 0);
    return prop;
}

void MiniGameJumpLadderScene::initDaojuBeijing() {
    const eng::Vec2 places[2] = {eng::Vec2(123 * scale_, 342 * scale_), eng::Vec2(262 * scale_, 396 * scale_)};
    for (const eng::Vec2& place : places) {
        if (eng::Sprite* prop = makeBackgroundProp()) {
            prop->setPosition(place);
            backgroundProps_.emplace_back(prop);
        }
    }
}

// The opening ladder has six clouds: a bare one under the climber, four with random items and a
// bomb at index 5. No opening jump can reach the bomb, as the first one ends at index 1 or 2.
void MiniGameJumpLadderScene::InitPropArray() {
    for (int i = 0; i <= 5; ++i) SortInitOneActor(i);
}

void MiniGameJumpLadderScene::SortInitOneActor(int index) {
    LadderProp* prop = nullptr;
    if (index == 0) {
        prop = LadderProp::create(false, LadderProp::kNoItem);
    } else if (index == 5) {
        prop = LadderProp::create(true, 0);
        // The bomb closes the opening ladder, so addPropActor() starts counting from zero plain
        // clouds after it.
        cloudsSinceBomb_ = 0;
    } else {
        prop = LadderProp::create(false, -1);
    }
    if (!prop) return;
    const eng::Vec2 step = getStep();
    const float cloudWidth = prop->getCloud() ? prop->getCloud()->getContentSize().width : 0;
    prop->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // Each cloud sits one step further along the diagonal: at scale 1, index 3 adds 186 to x and
    // 132 to y. The offset of 0.6 cloud widths keeps the first cloud's left edge inside the
    // screen.
    prop->setPosition(eng::Vec2(cloudWidth * 0.6f + step.x * index, design_.height * 0.3f + step.y * index));
    gameLayer_->addChild(prop, 1);
    clouds_.emplace_back(prop);
    if (index == 0) {
        climberIndex_ = 0;
        climber_ = eng::Sprite::create(path("ren1.png"));
        if (climber_) {
            // Anchored at its bottom edge, so the climber's feet, not its middle, are put at the
            // cloud's centre.
            climber_->setAnchorPoint(eng::Vec2(0.6f, 0));
            climber_->setPosition(prop->getPosition());
            gameLayer_->addChild(climber_, 2);
        }
    }
}

// --- jumping ----------------------------------------------------------------------------------

void MiniGameJumpLadderScene::oneGridItemClick(eng::Ref*) { jump(1); }
void MiniGameJumpLadderScene::twoGridItemClick(eng::Ref*) { jump(2); }

void MiniGameJumpLadderScene::setButtonsEnabled(bool enabled) {
    if (oneStepItem_) oneStepItem_->setEnabled(enabled);
    if (twoStepItem_) twoStepItem_->setEnabled(enabled);
}

// Starts a jump; landed() finishes it. The buttons stay off in between, so two jumps never overlap
// and the scroll ends recorded by one are used up before the next. After a bomb the call does
// nothing, which matters because landed() turns the buttons back on even then.
void MiniGameJumpLadderScene::jump(int steps) {
    if (bombHit_) return;
    setButtonsEnabled(false);
    // Advanced before moveBg() runs; the index stays valid because clouds are only added at the
    // back there and are dropped only in landed().
    climberIndex_ += steps;
    eng::SoundEngine::getInstance().playEffect("touchWrong.mp3");
    const eng::Vec2 step = getStep();
    eng::FiniteTimeAction* hop = nullptr;
    if (firstJump_) {
        firstJump_ = false;
        // Only this jump really moves the climber: at scale 1 two steps carry it by (124, 88) with
        // an arc of 110. The world stands still and no cloud is added, so after it three or four
        // clouds lie ahead. Later jumps of n add n clouds and use up n, which keeps that lead as
        // long as the cloud pictures load.
        hop = eng::JumpBy::create(kJumpSeconds, step * static_cast<float>(steps), (steps == 1 ? 66 : 110) * scale_, 1);
    } else {
        // The world scrolls first, so the clouds have reached their places
        // by the frame the landing is told.
        moveBg(steps);
        hop = eng::JumpBy::create(kJumpSeconds, eng::Vec2(0, 0), (steps == 1 ? 88 : 132) * scale_, 1);
    }
    if (!climber_) {
        // Without a climber picture the landing still comes, after the hop's time.
        runAction(eng::Sequence::create(eng::DelayTime::create(kJumpSeconds),
                                        eng::CallFunc::create([this, steps] { landed(steps); })));
        return;
    }
    std::vector<eng::FiniteTimeAction*> together{hop};
    if (eng::Animate* run = minigames::flipBook({path("ren1.png"), path("ren2.png"), path("ren3.png"), path("ren4.png")},
                                                0.05f, 1, true))
        together.push_back(run);
    // The member callbacks take no argument, so the number of steps is carried by which of the two
    // is chosen.
    eng::CallFunc* done = eng::CallFunc::create(this, steps == 1 ? ENG_CALLFUNC(MiniGameJumpLadderScene::jumpOneGridEndCallBack)
                                                                 : ENG_CALLFUNC(MiniGameJumpLadderScene::jumpTwoGridEndCallBack));
    climber_->runAction(eng::Sequence::create(eng::Spawn::create(together), done));
}

void MiniGameJumpLadderScene::jumpOneGridEndCallBack() { landed(1); }
void MiniGameJumpLadderScene::jumpTwoGridEndCallBack() { landed(2); }

// Ends a jump begun by jump(): settles the scroll, then either sets off the bomb or scores and
// trims the ladder. An index outside clouds_ skips all of that but still gives the buttons back.
void MiniGameJumpLadderScene::landed(int steps) {
    // The scroll and the hop take the same time, but the hop's callback may
    // be told before the scroll's last step in that frame.
    finishScroll();
    if (climberIndex_ >= 0 && climberIndex_ < static_cast<int>(clouds_.size())) {
        LadderProp* cloud = clouds_[static_cast<size_t>(climberIndex_)].get();
        if (cloud->getKind() == LadderProp::kBomb) {
            cloud->stopAllActions();
            cloud->setVisible(false);
            propBombRunAction();
        } else {
            score_ += steps;
            cloud->propFadeOut();
            // Drops at most as many clouds as were jumped, stopping at the first whose centre is
            // still on screen. Each removal shifts the list down by one, so the index drops with
            // it to keep naming the climber's cloud.
            for (int pass = 0; pass < steps && !clouds_.empty(); ++pass) {
                LadderProp* first = clouds_.front().get();
                if (first->getPositionX() >= 0) break;
                first->removeFromParent();
                clouds_.erase(clouds_.begin());
                --climberIndex_;
            }
        }
    }
    setButtonsEnabled(true);
}

// --- scrolling and growth ---------------------------------------------------------------------

void MiniGameJumpLadderScene::scroll(eng::Node* node, const eng::Vec2& by) {
    eng::Action* move = eng::MoveBy::create(kJumpSeconds, by);
    move->setTag(kScrollTag);
    node->runAction(move);
    scrollEnds_.emplace_back(node, node->getPosition() + by);
}

// Stops each move before setting its end, or a leftover step could shift the node again. Setting
// exact ends also keeps rounding from adding up over many jumps. After the first jump the list is
// empty and nothing happens.
void MiniGameJumpLadderScene::finishScroll() {
    for (auto& [node, end] : scrollEnds_) {
        node->stopActionByTag(kScrollTag);
        node->setPosition(end);
    }
    scrollEnds_.clear();
}

void MiniGameJumpLadderScene::moveBg(int steps) {
    const eng::Vec2 by = getStep() * static_cast<float>(-steps);
    if (midGround_) {
        // With the anchor at the lower left, an x below minus the width means the whole picture
        // has passed the left edge.
        const bool gone = midGround_->getPositionX() < -midGround_->getContentSize().width;
        if (gone) {
            midGround_->removeFromParent();
            midGround_ = nullptr;
        } else {
            scroll(midGround_, by);
        }
    }
    updateBeiJingDaoju(steps);
    ChangePropArray(steps);
}

// Looks only at the oldest prop, so at most one is replaced per jump. The new one joins the list
// before the scroll loop and therefore moves with the rest. If its picture fails to load, the list
// just stays one shorter.
void MiniGameJumpLadderScene::updateBeiJingDaoju(int steps) {
    if (!backgroundProps_.empty()) {
        eng::Sprite* first = backgroundProps_.front().get();
        if (first->getPositionX() < -first->getContentSize().width) {
            first->removeFromParent();
            backgroundProps_.erase(backgroundProps_.begin());
            if (eng::Sprite* prop = makeBackgroundProp()) {
                // The casts may give a negative product, and % keeps the sign, so the jitter can
                // go either way: x shifts by at most 9.
                eng::Random& random = eng::Random::getInstance();
                // Products wrap like the 32-bit ints they have always been.
                const int32_t jx = static_cast<int32_t>(static_cast<uint32_t>(random.rand31()) * 5u) % 10;
                // The product is even even after wrapping, so this gives -2, 0 or 2; a draw of 3
                // gives 30 % 4 = 2.
                const int32_t jy = static_cast<int32_t>(static_cast<uint32_t>(random.rand31()) * 10u) % 4;
                const eng::Size cs = prop->getContentSize();
                prop->setPosition(eng::Vec2(design_.width + cs.width / 2 + static_cast<float>(jx),
                                            design_.height + cs.height + static_cast<float>(jy)));
                backgroundProps_.emplace_back(prop);
            }
        }
    }
    const eng::Vec2 by = getStep() * static_cast<float>(-steps);
    for (auto& prop : backgroundProps_) scroll(prop.get(), by);
}

void MiniGameJumpLadderScene::ChangePropArray(int steps) {
    // New clouds go in before the scroll loop: they are placed one step beyond the last cloud's
    // unscrolled position and must then scroll with it. Added afterwards, they would stay behind
    // by the whole jump.
    addPropActor();
    if (steps == 2) addPropActor();
    const eng::Vec2 by = getStep() * static_cast<float>(-steps);
    for (auto& cloud : clouds_) scroll(cloud.get(), by);
}

// Adds one cloud at the top, a bomb with a chance that rises with the plain clouds since the last
// one: none at 0 or 1, 20% at 2, 30% at 3 to 5, 50% from 6 on. Two bombs are thus never
// neighbours, and a two-step jump can always clear one.
void MiniGameJumpLadderScene::addPropActor() {
    const int c = cloudsSinceBomb_;
    bool bomb = false;
    if (c == 2) bomb = createRandomInt(0, 99) <= 19;
    else if (c >= 3 && c <= 5) bomb = createRandomInt(0, 99) <= 29;
    else if (c > 5) bomb = createRandomInt(0, 99) < 50;
    LadderProp* prop = bomb ? LadderProp::create(true, 0) : LadderProp::create(false, -1);
    if (!prop) return;
    // Updated only once the cloud exists, so a failed load does not count towards the next bomb.
    cloudsSinceBomb_ = bomb ? 0 : c + 1;
    prop->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    const eng::Vec2 last = clouds_.empty() ? eng::Vec2(0, design_.height * 0.3f) : clouds_.back()->getPosition();
    prop->setPosition(last + getStep());
    gameLayer_->addChild(prop, 1);
    clouds_.emplace_back(prop);
}

// --- the end ------------------------------------------------------------------------------------

void MiniGameJumpLadderScene::propBombRunAction() {
    if (climber_) {
        if (eng::Sprite* blast = eng::Sprite::create(path("baozha_1.png"))) {
            blast->setPosition(climber_->getPosition());
            gameLayer_->addChild(blast, 3);
            if (eng::Animate* run =
                    minigames::flipBook({path("baozha_1.png"), path("baozha_2.png"), path("baozha_3.png")}, 0.1f))
                blast->runAction(run);
        }
    }
    eng::SoundEngine::getInstance().playEffect("WhackBoo_boom.mp3");
    bombHit_ = true;
    explosionFrames_ = 0;
}

void MiniGameJumpLadderScene::addGameOver() {
    if (eng::Node* scene = getParent()) scene->addChild(MiniGameGameOver::scene(this), 10);
    // Leaving state 0 stops update(), which keeps a second panel from being added.
    state_ = 1;
}

void MiniGameJumpLadderScene::GameTimeUpdate() {
    ++framesPlayed_;
    // The cast cuts off the fraction: after the first frame 2699 / 60 = 44.98 shows as 44, and the
    // last 59 frames show 0.
    const int secondsLeft = static_cast<int>(static_cast<float>(framesOfPlay_ - framesPlayed_) / 60.f);
    if (hud_) hud_->getScoreAndTimer(secondsLeft, score_);
    if (framesPlayed_ >= framesOfPlay_) addGameOver();
}

void MiniGameJumpLadderScene::hitBombProcess() {
    // The state is checked again because GameTimeUpdate() runs first in the same frame and may
    // just have ended the game.
    if (state_ != 0 || !bombHit_) return;
    if (++explosionFrames_ >= kExplosionFrames) addGameOver();
}

void MiniGameJumpLadderScene::update(float) {
    if (state_ != 0) return;
    GameTimeUpdate();
    hitBombProcess();
}

void MiniGameJumpLadderScene::ToResult() { MiniGameResult::showForGame(kGameId, score_); }
