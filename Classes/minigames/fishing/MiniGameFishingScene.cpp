/*
 * Swings a fishing line, casts it on a tap and reels it in, while fish, shells and bubbles live as
 * sprites with their own frame updates. The layer moves only the line and hook; fish and shells
 * test the hook themselves and, on a hit, write the layer's hookState, caught and reelSpeed, then
 * follow the hook until it is home. They next fly to the boat and add their points on landing. The
 * sprites find the game through their parent, so they must be direct children of the layer.
 * Durations are counted in frames, at 60 a second.
 */
#include "minigames/fishing/MiniGameFishingScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "eng/Actions.h"
#include "eng/Animation.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Random.h"
#include "eng/Settings.h"
#include "eng/Sound.h"
#include "eng/SpriteFrame.h"
#include "eng/TextureCache.h"
#include "minigames/MiniGameGames.h"

namespace {

std::string fishing(const std::string& name) { return MiniGameUtil::getFishingPath(name); }

// A format with a single number simply ignores b. The result is cut to fit the buffer, so names
// must stay below 32 characters.
std::string numbered(const char* format, int a, int b = 0) {
    char name[32];
    snprintf(name, sizeof name, format, a, b);
    return name;
}

// Gives null when the sprite has no parent or sits under another kind of node; the fish and shell
// updates then do nothing.
MiniGameFishingScene* gameOf(eng::Node* node) {
    return node ? dynamic_cast<MiniGameFishingScene*>(node->getParent()) : nullptr;
}

template <class T>
T* createTag(const std::string& file) {
    // A sprite whose picture cannot be loaded is deleted here and null is returned, so each caller
    // has to test the result before using it.
    T* tag = new (std::nothrow) T();
    if (!tag || !tag->initWithFile(fishing(file))) {
        ENG_WARN("fishing: picture %s is missing", file.c_str());
        delete tag;
        return nullptr;
    }
    tag->autorelease();
    return tag;
}

}  // namespace

FishTag* FishTag::create(const std::string& file) { return createTag<FishTag>(file); }
ShellTag* ShellTag::create(const std::string& file) { return createTag<ShellTag>(file); }
BubbleTag* BubbleTag::create(const std::string& file) { return createTag<BubbleTag>(file); }

// --- the scene --------------------------------------------------------------------

eng::Scene* MiniGameFishingScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    MiniGameFishingScene* layer = create();
    if (!layer) {
        ENG_WARN("fishing: the game layer could not be set up");
        return scene;
    }
    layer->hud = MiniGameCommomBgLayer::creatUILayer(true, 45);
    scene->addChild(layer->hud, 3);
    // The layer is added before the count-down is requested, since initCountDownLayer needs the
    // layer's parent to attach it to.
    scene->addChild(layer, 0);
    layer->initCountDownLayer();
    return scene;
}

MiniGameFishingScene* MiniGameFishingScene::create() { return eng::createAutoreleased<MiniGameFishingScene>(); }

// The first waiting times are drawn in frames: a draw of 5 for the special fish means 300 frames,
// or five seconds.
MiniGameFishingScene::MiniGameFishingScene() {
    specialInterval = createRandomInt(5, 15) * 60;
    shellInterval = createRandomInt(3, 8) * 60;
    bubbleInterval = createRandomInt(3, 6) * 60;
}

// A negative reelSound means that no reel sound is held; otherwise the effect is stopped, as it
// would play on after the layer is gone.
MiniGameFishingScene::~MiniGameFishingScene() {
    if (reelSound >= 0) eng::SoundEngine::getInstance().stopEffect(static_cast<eng::SoundId>(reelSound));
}

bool MiniGameFishingScene::init() {
    if (!MiniGameBaseLayer::init()) return false;
    bestScore = std::max(0, eng::Settings::getInstance().getInteger(kBestScoreKey, 0));
    design = kMiniGameSizeDevice;
    const float W = design.width, H = design.height;
    MiniGameUtil::scaleLayerToMiddleBottom(this, design);
    highRetina = MiniGameUtil::shouldShowHighRetinaImages();
    s = highRetina ? 2 : 1;

    const bool tallWindow = eng::Director::getInstance()->getWinSize().height > 960 && !MiniGameUtil::isIpad();
    // The water's height is measured down from the top edge and doubled with the large pictures:
    // with s = 2 in a tall window it lies 200 below the top, otherwise 300.
    waterline = H - s * (tallWindow ? 100.f : 150.f);
    float k = 1;
    if (eng::Sprite* sea = eng::Sprite::create(fishing("sea.png"))) {
        // The sea is stretched to the full width, and the sky reuses the same factor; without the
        // sea picture the factor stays 1.
        k = W / sea->getContentSize().width;
        sea->setScaleX(k);
        sea->setAnchorPoint(eng::Vec2(0.5f, 0));
        sea->setPosition(eng::Vec2(W * 0.5f, 0));
        addChild(sea, 0);
    }
    if (eng::Sprite* sky = eng::Sprite::create(fishing("bg.png"))) {
        sky->setScaleX(k);
        sky->setAnchorPoint(eng::Vec2(0.5f, 0));
        sky->setPosition(eng::Vec2(W * 0.5f, waterline));
        addChild(sky, 0);
    }
    eng::Size boatSize(0, 0);
    eng::Vec2 boatAt(W * 0.5f, waterline);
    if (eng::Sprite* boat = eng::Sprite::create(fishing("chuan.png"))) {
        boatSize = boat->getContentSize();
        boatAt = eng::Vec2(W * 0.5f, waterline - 0.2f * boatSize.height);
        boat->setAnchorPoint(eng::Vec2(0, 0));
        boat->setPosition(boatAt);
        addChild(boat, 0);
    }
    // The landing point ends up exactly at the waterline, because the boat is sunk by 0.2 of its
    // height and the point lies 0.2 of its height above its lower edge.
    boatPoint = boatAt + eng::Vec2(0.4f * boatSize.width, 0.2f * boatSize.height);

    pivot = eng::Vec2(W * 0.5f + 2 * s, waterline + 0.63f * boatSize.height);
    line = eng::Sprite::create(fishing("xian.png"));
    if (line) {
        lineSize = line->getContentSize();
        // Line and hook are anchored at their top middle, so the line stretches downwards from the
        // pivot and both turn about their upper ends.
        line->setAnchorPoint(eng::Vec2(0.5f, 1));
        line->setScaleY(25);
        line->setRotation(0);
        line->setPosition(pivot);
        addChild(line, 1);
    }
    // The hook's height when the line hangs straight down at 25 times its picture height.
    // fishHookUpdate compares against it to decide when reeling is over.
    restY = pivot.y - lineSize.height * 25;
    midPoint = eng::Vec2(pivot.x - 0.1f * W, pivot.y + 0.1f * H);
    hook = eng::Sprite::create(fishing("gou.png"));
    if (hook) {
        hookSize = hook->getContentSize();
        hook->setAnchorPoint(eng::Vec2(0.5f, 1));
        hook->setPosition(eng::Vec2(pivot.x, restY));
        addChild(hook, 1);
    }
    reelSpeed = static_cast<float>(s);
    scheduleUpdate();
    setTouchEnabled(true);
    return true;
}

void MiniGameFishingScene::initCountDownLayer() {
    eng::Node* parent = getParent();
    if (!parent) return;
    parent->addChild(MiniGameCountDownLayer::scene(this), 10);
    state = -1;
}

// Fish appear only once play starts. Each fish that leaves or is landed calls addOneFishToScene
// for its successor, which keeps the number at these five as long as the pictures load.
void MiniGameFishingScene::goStart() {
    state = 0;
    for (int i = 0; i < 5; ++i) addOneFishToScene();
}

void MiniGameFishingScene::onTouchesBegan(const eng::TouchSet&) {
    if (hookState == 0 || hookState == 1) {
        // Remembers which way the line was swinging, so that it goes on in that direction after
        // the hook comes back. Taps during a cast are ignored.
        savedSwing = hookState;
        hookState = 2;
    }
}

// Plays the sound at once and then again every 2 seconds. The old effect and timer are cleared
// first, so a restart neither overlaps the sound nor leaves an earlier timer running.
void MiniGameFishingScene::playSoundLagan() {
    if (reelSound >= 0) eng::SoundEngine::getInstance().stopEffect(static_cast<eng::SoundId>(reelSound));
    unschedule(ENG_SCHEDULE(MiniGameFishingScene::_playSoundLagan));
    _playSoundLagan();
    schedule(ENG_SCHEDULE(MiniGameFishingScene::_playSoundLagan), 2.0f);
}

void MiniGameFishingScene::_playSoundLagan(float) {
    reelSound = static_cast<int>(eng::SoundEngine::getInstance().playEffect("lagan.mp3"));
}

void MiniGameFishingScene::stopSoundLagan() {
    if (reelSound >= 0) eng::SoundEngine::getInstance().stopEffect(static_cast<eng::SoundId>(reelSound));
    // The id goes back to -1 because update reads any id from 0 up as a sound still playing.
    reelSound = -1;
    unschedule(ENG_SCHEDULE(MiniGameFishingScene::_playSoundLagan));
}

void MiniGameFishingScene::update(float) {
    if (state != 0) {
        if (reelSound >= 0) stopSoundLagan();
        return;
    }
    if (hud && hud->pausePressed) {
        // A pause press is handled over two updates: the first only sets pauseMark, the next
        // restarts the reel sound if one was held and clears both flags.
        if (pauseMark) {
            if (reelSound >= 0) playSoundLagan();
            hud->pausePressed = false;
            pauseMark = false;
        } else {
            pauseMark = true;
        }
    }
    if (!caught && reelSound >= 0) stopSoundLagan();
    framesSinceSpecial += 1;
    GameTimeUpdate();
    fishHookUpdate();
    addShelleToScene();
    addBubbleToScene();
}

void MiniGameFishingScene::GameTimeUpdate() {
    framesPlayed += 1;
    const int secondsLeft = static_cast<int>(static_cast<float>(framesOfPlay - framesPlayed) / 60.f);
    if (hud) hud->getScoreAndTimer(secondsLeft, score);
    // A special fish may set the count back by 300, but it climbs by one a frame, so it cannot
    // step over the end value.
    if (framesPlayed == framesOfPlay) {
        if (eng::Node* parent = getParent()) parent->addChild(MiniGameGameOver::scene(this), 10);
        state = 1;
    }
}

// Moves the line through four states: 0 and 1 swing it between 60 and -60 degrees, 2 lets it out
// and 3 reels it in. The limits are tested on the hook's position from the frame before, as the
// new one is worked out at the end.
void MiniGameFishingScene::fishHookUpdate() {
    const eng::Vec2 hookAt = hook ? hook->getPosition() : pivot;
    switch (hookState) {
        case 0:
            swingAngle += 1;
            if (swingAngle >= 60) hookState = 1;
            if (line) line->setRotation(swingAngle);
            break;
        case 1:
            swingAngle -= 1;
            if (swingAngle <= -60) hookState = 0;
            if (line) line->setRotation(swingAngle);
            break;
        case 2:
            lineScale += reelSpeed;
            if (line) line->setScaleY(lineScale);
            // The cast turns round when the hook passes the left, right or lower edge of the
            // design area, even with nothing caught.
            if (hookAt.x < 0 || hookAt.x > design.width || hookAt.y < 0) hookState = 3;
            break;
        case 3:
            lineScale -= reelSpeed;
            if (line) line->setScaleY(lineScale);
            // The hook is home. Speed and caught are reset for the next cast, and leaving state 3
            // is also the sign for a hooked fish or shell to start its flight to the boat.
            if (hookAt.y > restY) {
                hookState = savedSwing;
                reelSpeed = static_cast<float>(s);
                caught = false;
                stopSoundLagan();
            }
            break;
        default:
            break;
    }
    const float length = lineSize.height * lineScale;
    // Turns degrees into radians. At angle 0 the hook hangs straight below the pivot; at 60 it is
    // 0.87 of the length to the left and half the length down.
    const float a = swingAngle * 0.0174533f;
    if (hook) {
        hook->setPosition(pivot - eng::Vec2(std::sin(a) * length, std::cos(a) * length));
        hook->setRotation(swingAngle);
    }
}

void MiniGameFishingScene::addOneFishToScene() {
    const int kind = createRandomInt(1, 16);
    FishTag* fish = FishTag::create(numbered("y%d.png", kind));
    if (!fish) return;
    fish->kind = kind;
    fish->setAnchorPoint(eng::Vec2(0.3f, 0.5f));
    fish->size = fish->getContentSize();
    const float W = design.width, H = design.height;
    const float sign = createRandomInt(0, 9) > 4 ? 1.f : -1.f;
    // The speed is one to two times s per frame, and its sign gives the direction: positive swims
    // to the right.
    fish->speed = (1 + createRandomInt(0, 10) / 10.f) * s * sign;
    // A fish taller than the water allows gets the lowest lane: the range is
    // empty then and createRandomInt answers its lower end.
    const int y = createRandomInt(static_cast<int>(H * 0.1f), static_cast<int>(waterline - 2 * fish->size.height));
    const int m = createRandomInt(0, 5);
    float x;
    if (sign > 0) {
        fish->setScaleX(-1);
        // Fish start 1 to 1.5 widths outside the edge. That must stay within the 2 widths at which
        // FishTag::update removes them, or a new fish would vanish at once.
        x = -fish->size.width * (1 + m / 10.f);
    } else {
        x = W + fish->size.width * (1 + m / 10.f);
    }
    fish->setPosition(eng::Vec2(x, static_cast<float>(y)));
    fish->scheduleUpdate();
    addChild(fish, 2);
    // When the waiting time is over, the fish just made is turned into a special one by a new
    // texture, speed and animation. The test is made only here, so a special fish has to wait
    // until a fish is replaced.
    if (framesSinceSpecial > specialInterval) {
        const int k = createRandomInt(11, 12);
        if (eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(fishing(numbered("y%d_1.png", k))))
            fish->setTexture(texture);
        fish->special = true;
        fish->speed = dynamicValue(2.1f) * sign;
        std::vector<eng::SpriteFrame*> frames;
        for (int f = 1; f <= 4; ++f)
            if (eng::SpriteFrame* frame = eng::SpriteFrame::createWithFile(fishing(numbered("y%d_%d.png", k, f))))
                frames.push_back(frame);
        if (!frames.empty())
            fish->runAction(eng::RepeatForever::create(eng::Animate::create(eng::Animation::create(frames, 0.1f))));
        framesSinceSpecial = 0;
        specialInterval = createRandomInt(5, 15) * 60;
    }
}

// Flies in two legs of one second, first to midPoint and then to boatPoint, shrinking to endScale.
// The callback runs last and marks the sprite as arrived; scoring and removal wait for the
// sprite's own next update.
void MiniGameFishingScene::flyToBoat(eng::Node* node, eng::SEL_CallFunc arrived, eng::Ref* target, float endScale) {
    node->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveTo::create(1.f, midPoint), eng::ScaleTo::create(1.f, 0.6f),
                           eng::RotateBy::create(1.f, 360)),
        eng::Spawn::create(eng::MoveTo::create(1.f, boatPoint), eng::ScaleTo::create(1.f, endScale),
                           eng::RotateBy::create(1.f, 480)),
        eng::CallFunc::create(target, arrived)));
}

void MiniGameFishingScene::showPoints(const char* picture, const eng::Vec2& at, float rise) {
    eng::Sprite* points = eng::Sprite::create(fishing(picture));
    if (!points) return;
    points->setPosition(at);
    addChild(points, 10);
    // The picture rises, fades and then removes itself, so nobody has to keep track of it.
    points->runAction(eng::Sequence::create(eng::MoveBy::create(0.5f, eng::Vec2(0, rise)), eng::FadeOut::create(0.5f),
                                            eng::CallFuncN::create([](eng::Node* n) { n->removeFromParent(); })));
}

void MiniGameFishingScene::addShelleToScene() {
    shellFrames += 1;
    // The frame count goes on while two shells are out, so a successor may come as soon as one of
    // them is gone.
    if (shellFrames <= shellInterval || shells >= 2) return;
    shellFrames = 0;
    shellInterval = createRandomInt(3, 8) * 60;
    ShellTag* shell = ShellTag::create("beike1.png");
    if (!shell) return;
    shell->size = shell->getContentSize();
    shell->lifetime = createRandomInt(4, 6) * 60;
    // Scales the random number to the range from 0 up to but not including 1, which puts the shell
    // in the lowest tenth of the height, raised by 25 times s.
    const float u = static_cast<float>(eng::Random::getInstance().lrand48()) / 2147483648.f;
    shell->setPosition(eng::Vec2(design.width * createRandomInt(2, 8) / 10.f, design.height * u / 10.f + 25 * s));
    shell->scheduleUpdate();
    shell->setOpacity(0);
    addChild(shell, 2);
    shell->runAction(eng::FadeIn::create(1.5f));
    // Counted until the shell is landed or has faded away, so one on the hook or in flight still
    // takes up one of the two places.
    shells += 1;
}

void MiniGameFishingScene::addBubbleToScene() {
    bubbleFrames += 1;
    if (bubbleFrames < bubbleInterval) return;
    bubbleFrames = 0;
    bubbleInterval = createRandomInt(3, 6) * 60;
    const int count = createRandomInt(1, 4);
    for (int i = 0; i < count; ++i) {
        BubbleTag* bubble = BubbleTag::create("pao.png");
        if (!bubble) return;
        const float h = bubble->getContentSize().height;
        bubble->setPosition(eng::Vec2(design.width * createRandomInt(2, 8) / 10.f, -h));
        bubble->setScale(createRandomInt(0, 10) / 10.f);
        // Bubbles stop 30 to 100 units, times s, plus their own picture height below the
        // waterline, and so burst at different depths.
        bubble->topY = waterline - createRandomInt(30, 100) * s - h;
        addChild(bubble, 10);
        // A bubble climbs 30 to 60 units, times s, per half second without end; BubbleTag::update
        // stops it at topY.
        const float e = (1 + createRandomInt(0, 10) / 10.f) * 30 * s;
        bubble->runAction(eng::RepeatForever::create(eng::MoveBy::create(0.5f, eng::Vec2(0, e))));
        bubble->scheduleUpdate();
    }
}

// Saves a new record before building the board, which therefore shows it, and keeps the record
// even if no scene is running.
void MiniGameFishingScene::ToResult() {
    if (score > bestScore) {
        bestScore = score;
        eng::Settings& settings = eng::Settings::getInstance();
        settings.setInteger(kBestScoreKey, bestScore);
        settings.flush();
    }
    const int prize = MiniGameGames::prizeFor(globle_GameId, score);
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) {
        ENG_WARN("fishing: no running scene to show the result on");
        return;
    }
    running->addChild(MiniGameResult::scene(score, prize, bestScore), 10);
}

// --- the sprites ------------------------------------------------------------------

namespace {
bool meetsHook(const MiniGameFishingScene* game, const eng::Node* node) {
    // Compares the upright boxes around both sprites, so near misses at the corners count. Without
    // a hook picture nothing can be caught.
    return game->hook && node->boundingBox().intersectsRect(game->hook->boundingBox());
}
}  // namespace

// Takes a fish through swimming (0), hanging on the hook (1) and flying to the boat (2).
void FishTag::update(float) {
    MiniGameFishingScene* game = gameOf(this);
    if (!game) return;
    if (state == 0) {
        eng::Vec2 p = getPosition();
        p.x += speed;
        setPosition(p);
        if (p.x < -2 * size.width || p.x > game->design.width + 2 * size.width) {
            game->addOneFishToScene();
            // Removal may drop the last other reference while this method still runs, so the fish
            // holds itself until the end. The final release can destroy it, hence the return
            // straight after.
            retain();
            unscheduleUpdate();
            removeFromParent();
            release();
            return;
        }
        // A fish can be hooked while the line goes out or comes in, but caught allows one catch
        // per cast.
        if ((game->hookState == 2 || game->hookState == 3) && !game->caught && meetsHook(game, this)) {
            game->caught = true;
            state = 1;
            game->hookState = 3;
            game->playSoundLagan();
            // Kinds above 5 are reeled in at half speed and bring 5 points instead of 2: with s =
            // 2, kind 7 shortens the line by 1 step a frame, kind 3 by 2.
            game->reelSpeed = kind <= 5 ? static_cast<float>(game->s) : game->s * 0.5f;
            // Takes back the mirroring of a fish that swam to the right, so that the rotation
            // along the line looks the same for both directions.
            setScaleX(1);
            setRotation(game->swingAngle + 90);
            if (special) {
                // Gives back 300 frames, which adds five seconds to the clock.
                game->framesPlayed -= 300;
                stopAllActions();
                game->showPoints("j5s.png", getPosition(), 60);
            }
        }
        return;
    }
    if (state == 1) {
        if (game->hookState == 3) {
            if (game->hook)
                setPosition(game->hook->getPosition() - eng::Vec2(0, game->hookSize.height));
            return;
        }
        // The hook has left state 3, so the fish lets go of it. A new cast may start while this
        // one is still in the air.
        setRotation(0);
        state = 2;
        game->flyToBoat(this, ENG_CALLFUNC(FishTag::markArrived), this, 0.1f);
        return;
    }
    if (state == 2 && arrived) {
        game->addOneFishToScene();
        const int points = kind > 5 ? 5 : 2;
        game->score += points;
        game->showPoints(points == 5 ? "j5.png" : "j2.png", game->boatPoint, 50);
        eng::SoundEngine::getInstance().playEffect("WhackBoo_normal.mp3");
        retain();
        unscheduleUpdate();
        removeFromParent();
        release();
    }
}

// Takes a shell through lying on the ground (0), hanging on the hook (1), flying to the boat (2)
// and fading out uncaught (3).
void ShellTag::update(float) {
    MiniGameFishingScene* game = gameOf(this);
    if (!game) return;
    if (state == 0) {
        frameCounter += 1;
        if (frameCounter >= lifetime) {
            stopAllActions();
            runAction(eng::FadeOut::create(1.5f));
            state = 3;
            // The counter is used again to time the fade: 90 frames match its 1.5 seconds, after
            // which the shell is removed.
            frameCounter = 0;
            return;
        }
        // The 1.5 s fade-in is over after 90 frames. The shell now starts to open and close, is
        // set fully opaque in case the fade was cut short, and can be caught from this frame on.
        if (frameCounter == 90) {
            stopAllActions();
            std::vector<eng::SpriteFrame*> frames;
            for (const char* name : {"beike1.png", "beike2.png", "beike3.png", "beike2.png", "beike1.png"})
                if (eng::SpriteFrame* frame = eng::SpriteFrame::createWithFile(fishing(name))) frames.push_back(frame);
            if (!frames.empty())
                runAction(eng::RepeatForever::create(eng::Animate::create(eng::Animation::create(frames, 0.5f))));
            setOpacity(255);
        }
        if ((game->hookState == 2 || game->hookState == 3) && !game->caught && meetsHook(game, this) &&
            game->state == 0 && frameCounter > 89) {
            game->caught = true;
            state = 1;
            game->hookState = 3;
            game->reelSpeed = static_cast<float>(game->s);
            game->playSoundLagan();
        }
        return;
    }
    if (state == 1) {
        if (game->hookState == 3) {
            if (game->hook) setPosition(game->hook->getPosition());
            return;
        }
        state = 2;
        game->flyToBoat(this, ENG_CALLFUNC(ShellTag::markArrived), this, 0.2f);
        return;
    }
    if (state == 2) {
        if (!arrived) return;
        // Landing frees the shell's place, so another one may come, and only now are its 10 points
        // added.
        game->shells -= 1;
        game->score += 10;
        game->showPoints("j10.png", game->boatPoint, 50);
        eng::SoundEngine::getInstance().playEffect("WhackBoo_normal.mp3");
        retain();
        unscheduleUpdate();
        removeFromParent();
        release();
        return;
    }
    frameCounter += 1;
    if (frameCounter >= 90) {
        game->shells -= 1;
        retain();
        stopAllActions();
        unscheduleUpdate();
        removeFromParent();
        release();
    }
}

// Lets a bubble rise to topY, then fades it for one second, which the 60 frames below match. It
// leaves no successor, as addBubbleToScene makes new ones by its own timer.
void BubbleTag::update(float) {
    if (state == 0) {
        if (getPosition().y >= topY) {
            stopAllActions();
            state = 1;
            frameCounter = 0;
            runAction(eng::FadeOut::create(1.f));
        }
        return;
    }
    if (++frameCounter >= 60) {
        retain();
        unscheduleUpdate();
        removeFromParent();
        release();
    }
}
