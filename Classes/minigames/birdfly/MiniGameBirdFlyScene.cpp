/*
 * Plays a side-scrolling flight in fixed steps per frame, with no use of the elapsed time. The
 * world layer holds the bird and the things it can touch, spawns groups ahead of it and turns a
 * held finger into climbing speed; a follow action scrolls that layer and drags the cloud and hill
 * layer along more slowly. Elements test themselves against the bird and change its speed or the
 * scene's frame budget. The scene's state and the bird's own state gate all of this: goStart must
 * set both before anything spawns or the clock runs, and the bird reaching the ground sets the
 * state that brings up the end panel.
 */
#include "minigames/birdfly/MiniGameBirdFlyScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Sound.h"
#include "eng/TextureCache.h"
#include "minigames/MiniGameFlipBook.h"
#include "minigames/MiniGameGames.h"

namespace {

std::string path(const std::string& name) { return MiniGameUtil::getBirdFlyPath(name); }
std::string numbered(const char* pattern, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, n);
    return path(buf);
}
eng::Size design() { return kMiniGameSizeDevice; }
eng::Size windowSize() { return eng::Director::getInstance()->getWinSize(); }
int trunc(float v) { return static_cast<int>(v); }
// Width of the whole course; the ground strip and the camera's bounds both use it, so the two end
// at the same place.
float courseLength() { return design().width * dynamicValue(10000); }
// The screen's top line the bird and the elements stay under.
float ceilingLine() { return windowSize().height - dynamicValue(100); }

}  // namespace

// --- bird -------------------------------------------------------------------------------------------

Bird* Bird::create(BirdFlyGameLayer* world) {
    // An allocation or set-up failure ends in the delete below, which accepts null, so callers get
    // either an autoreleased bird or null.
    Bird* bird = new (std::nothrow) Bird();
    if (bird && bird->initBird(world)) {
        bird->autorelease();
        return bird;
    }
    delete bird;
    return nullptr;
}

// The bird node itself has no image; the picture is a child. Its size must therefore be read from
// getPicture(), as loadLevel and flyingUpdate do. A missing picture does not make set-up fail: the
// bird still flies, unseen.
bool Bird::initBird(BirdFlyGameLayer* world) {
    if (!eng::Sprite::init()) return false;
    world_ = world;
    picture_ = eng::Sprite::create(path("n1.png"));
    if (picture_) {
        addChild(picture_);
        if (eng::Animate* flap = minigames::flipBook({path("n1.png"), path("n2.png"), path("n3.png")}, 0.1f))
            picture_->runAction(eng::RepeatForever::create(flap));
    }
    return true;
}

void Bird::update(float) {
    YSpeedUpdate();
    comfirmGameOver();
}

// Gliding keeps the height, flying loses dynamicValue(0.5) of ySpeed each frame before the move,
// and kDown does neither, which leaves the bird where it landed. Counted in dynamicValue units, a
// bounce to 9 falls by 0.5 a frame and reaches 0 after 18 frames.
void Bird::YSpeedUpdate() {
    if (state == kGliding) {
        setPositionX(getPositionX() + xSpeed);
    } else if (state == kFlying) {
        ySpeed -= dynamicValue(0.5f);
        setPosition(eng::Vec2(getPositionX() + xSpeed, getPositionY() + ySpeed));
    }
}

// Runs after the move of the same frame. At the ceiling it takes away the hold, so gravity wins
// again; the position itself is not clamped. Near the ground it adds ySpeed once more to look one
// step ahead, and ends the flight before the bird's lower half would pass y 0.
void Bird::comfirmGameOver() {
    if (!world_) return;
    const float half = world_->getBirdSize().height / 2;
    if (getPositionY() > ceilingLine() - half) {
        // The finger must touch again.
        world_->holding = false;
    } else if (getPositionY() + ySpeed < half && world_->getScene() && world_->getScene()->state == 0) {
        // ChangeStateToResult waits for exactly this value. The test for state 0 above keeps a
        // finished game from being set back to 1.
        world_->getScene()->state = 1;
        state = kDown;
        if (picture_) picture_->stopAllActions();
    }
}

// --- elements ---------------------------------------------------------------------------------------

BirdFlyElement* BirdFlyElement::create(int kind, const std::string& picture, MiniGameBirdFlyScene* scene) {
    BirdFlyElement* element = new (std::nothrow) BirdFlyElement();
    if (element && element->initElement(kind, picture, scene)) {
        element->autorelease();
        return element;
    }
    delete element;
    return nullptr;
}

// Returns false without the main picture, so an element that exists has a non-null getPicture()
// and callers may use it unchecked. A missing string picture is tolerated.
bool BirdFlyElement::initElement(int kind, const std::string& picture, MiniGameBirdFlyScene* scene) {
    if (!eng::Sprite::init()) return false;
    picture_ = eng::Sprite::create(picture);
    if (!picture_) return false;
    kind_ = kind;
    scene_ = scene;
    if (kind == kWhiteBalloon || kind == kBlackBalloon) {
        // The string hangs below the balloon, drawn behind it.
        if (eng::Sprite* string = eng::Sprite::create(path(kind == kWhiteBalloon ? "xian1.png" : "xian2.png"))) {
            string->setAnchorPoint(eng::Vec2(0.5f, 1));
            string->setPosition(eng::Vec2(0, -picture_->getContentSize().height / 2));
            addChild(string);
        }
        // Balloons rise 1 to 3 dynamicValue units a frame, drawn once per balloon. The other kinds
        // keep ySpeed 0.
        ySpeed = dynamicValue(static_cast<float>(createRandomInt(1, 3)));
    }
    // Added after the string on purpose: both have the same z order, and the later child is drawn
    // on top.
    addChild(picture_);
    return true;
}

// Nothing moves or collides until goStart has set the bird flying. The scenery goes on being
// recycled whatever the bird's speed, but the touchable kinds need xSpeed above 0. A thunder cloud
// sets that to 0, so it cannot strike again on the next frame and the falling bird passes through
// everything else.
void BirdFlyElement::update(float) {
    if (!scene_ || scene_->state != 0) return;
    BirdFlyGameLayer* world = scene_->getWorld();
    Bird* bird = world ? world->getBird() : nullptr;
    if (!bird || bird->state != Bird::kFlying) return;
    if (kind_ == kCloud || kind_ == kHill) CloudAndGrassProcess();
    else if (bird->xSpeed > 0) flyingUpdate();
}

// Holds a balloon at its starting height until it is within 1.4 design widths of the screen's left
// edge; otherwise it could climb out of reach before it came into view. A thunder cloud passes
// through here too, but its ySpeed of 0 leaves it in place.
void BirdFlyElement::MoveProcess() {
    if (!getParent()) return;
    if (getParent()->convertToWorldSpace(getPosition()).x < 1.4f * design().width)
        setPositionY(getPositionY() + ySpeed);
}

void BirdFlyElement::flyingUpdate() {
    Bird* bird = scene_->getWorld()->getBird();
    if (kind_ != kHeart) MoveProcess();
    const eng::Size mine = picture_->getContentSize();
    // Measured from the bird, not the screen: the element goes once it is half a design width plus
    // half its own width behind. The return matters, since removal may release the last reference
    // to this element.
    if (getPositionX() < bird->getPositionX() - (mine.width + design().width) / 2) {
        removeFromParent();
        return;
    }
    const eng::Size theirs = bird->getPicture() ? bird->getPicture()->getContentSize() : eng::Size();
    // Scales the hit box on both axes. With pictures 100 and 60 wide, half the sum is 80: a heart
    // counts within 80 of the bird's centre, the other kinds within 80 * 0.7 = 56, so their
    // corners can overlap the bird without effect.
    const float tight = kind_ == kHeart ? 1.f : 0.7f;
    if (std::fabs(bird->getPositionX() - getPositionX()) < (mine.width + theirs.width) / 2 * tight &&
        std::fabs(bird->getPositionY() - getPositionY()) < (mine.height + theirs.height) / 2 * tight)
        touched();
}

// Applies the effect of one contact. Time is kept in frames, 60 to the second, so 180 is three
// seconds. The contact picture has to be shown before the removal at the end, because its place is
// worked out through this element's parent.
void BirdFlyElement::touched() {
    BirdFlyGameLayer* world = scene_->getWorld();
    Bird* bird = world->getBird();
    eng::SoundEngine& sound = eng::SoundEngine::getInstance();
    switch (kind_) {
        case kHeart:
            scene_->framesOfPlay += 180;
            scene_->showContactPicture(path("add3.png"), this);
            sound.playEffect("WhackBoo_time.mp3");
            break;
        case kWhiteBalloon:
            // Replaces the vertical speed instead of adding to it, so a fast fall and a slow climb
            // both bounce equally high.
            bird->ySpeed = dynamicValue(9);
            scene_->framesOfPlay += 60;
            scene_->showContactPicture(path("add1.png"), this);
            sound.playEffect("WhackBoo_normal.mp3");
            break;
        case kBlackBalloon:
            bird->ySpeed = dynamicValue(9);
            scene_->framesOfPlay -= 180;
            scene_->showContactPicture(path("reduce3.png"), this);
            sound.playEffect("WhackBoo_baohu.mp3");
            break;
        case kThunderCloud: {
            // Both flags go together: once touches are refused, onTouchesEnded no longer clears
            // holding, and a finger still down would keep the bird up.
            world->touchAllowed = false;
            world->holding = false;
            if (eng::Sprite* picture = bird->getPicture()) {
                picture->stopAllActions();
                picture->setPicture(path("n4.png"));
            }
            if (eng::Sprite* spark = eng::Sprite::create(path("dian1.png"))) {
                spark->setPosition(bird->getPosition());
                // Same z order as the bird but added later, so the spark is drawn over it.
                world->addChild(spark, 2);
                std::vector<eng::FiniteTimeAction*> steps;
                if (eng::Animate* flash = minigames::flipBook(
                        {path("dian1.png"), path("dian2.png"), path("dian1.png"), path("dian2.png")}, 0.1f))
                    steps.push_back(flash);
                steps.push_back(eng::FadeOut::create(0.2f));
                steps.push_back(eng::CallFuncN::create([](eng::Node* node) { node->removeFromParent(); }));
                spark->runAction(eng::Sequence::create(steps));
            }
            // The bird stays in kFlying, so gravity still acts and it drops straight down until
            // comfirmGameOver ends the game.
            bird->xSpeed = 0;
            sound.playEffect("WhackBoo_boom.mp3");
            return;  // the cloud stays
        }
        default: return;
    }
    removeFromParent();
}

// Recycles scenery instead of making more. When a piece is wholly off the left edge it moves
// beyond the farthest one of its kind, and that farthest position, kept in the scene, moves along
// with it. With a width of 1000 and cloudEnd at 2400, the cloud lands between 2900 and 3400.
void BirdFlyElement::CloudAndGrassProcess() {
    if (!getParent()) return;
    const float w = design().width, h = design().height;
    if (getParent()->convertToWorldSpace(getPosition()).x >= -picture_->getContentSize().width / 2) return;
    // A reference, so the advance below is written back to the scene and the next piece to leave
    // goes beyond this one.
    float& end = kind_ == kCloud ? scene_->cloudEnd : scene_->hillEnd;
    end += static_cast<float>(createRandomInt(trunc(0.5f * w), trunc(w)));
    const float y = kind_ == kCloud ? static_cast<float>(createRandomInt(trunc(0.4f * h), trunc(0.6f * h))) : 0.f;
    setPosition(eng::Vec2(end, y));
}

// --- camera -------------------------------------------------------------------------------------------

BirdFollow* BirdFollow::create(eng::Node* followed, const eng::Rect& rect, MiniGameBirdFlyScene* scene) {
    // The follow action is told to hold its node at 0.25 of the window's width instead of the
    // middle, which leaves three quarters of the screen to see ahead: in a window 1000 wide the
    // bird stays at 250.
    if (!followed) return nullptr;
    BirdFollow* follow = new (std::nothrow) BirdFollow();
    if (follow && follow->init(followed, rect, true)) {
        follow->scene_ = scene;
        const eng::Size win = windowSize();
        follow->setHalfScreenSize(eng::Vec2(0.25f * win.width, 0.5f * win.height));
        follow->autorelease();
        return follow;
    }
    delete follow;
    return nullptr;
}

BirdFollow::~BirdFollow() = default;

// target_ is the world layer the action runs on, not the bird. Passing the same position on to the
// middle layer within the step keeps both layers in the same frame.
void BirdFollow::step(float) {
    if (!target_) return;
    // Across in the world's scaled units (the bird stays at a quarter of the
    // window width however the world is scaled); never up or down.
    eng::Vec2 p = followPosition();
    p.y = 0;
    target_->setPosition(p);
    if (scene_) scene_->placeMiddleLayer(p);
}

// --- world ----------------------------------------------------------------------------------------------

BirdFlyGameLayer* BirdFlyGameLayer::createLevel(MiniGameBirdFlyScene* scene) {
    BirdFlyGameLayer* world = new (std::nothrow) BirdFlyGameLayer();
    if (world && world->initLevel(scene)) {
        world->autorelease();
        return world;
    }
    delete world;
    return nullptr;
}

// The order counts: design_ is read by loadLevel, and the layer is scaled before the first camera
// step is taken there. The stage limits are bird positions along the course, and goStart later
// shifts them by the distance glided while waiting.
bool BirdFlyGameLayer::initLevel(MiniGameBirdFlyScene* scene) {
    if (!eng::Layer::init()) return false;
    scene_ = scene;
    holding = false;
    touchAllowed = true;
    stage2Start = dynamicValue(2000);
    stage3Start = dynamicValue(3000);
    stage4Start = dynamicValue(5000);
    nextSpawn = dynamicValue(400);
    design_ = design();
    MiniGameUtil::scaleLayerToMiddleBottom(this, design_);
    setTouchEnabled(true);
    scheduleUpdate();
    loadLevel();
    return true;
}

void BirdFlyGameLayer::loadLevel() {
    const float w = design_.width, h = design_.height;
    if (eng::Texture2D* ground = eng::TextureCache::getInstance()->addImage(path("qianjing.png"))) {
        // Repeating across is what lets the wider texture rectangle below tile the ground; with
        // clamping, the last column of pixels would be stretched over the whole course.
        ground->setTexParameters(eng::kTexLinear, eng::kTexLinear, eng::kTexRepeat, eng::kTexClampToEdge);
        foreground_ = eng::Sprite::createWithTexture(ground);
        if (foreground_) {
            const eng::Rect rect = foreground_->getTextureRect();
            foreground_->setTextureRect(eng::Rect(rect.origin.x, rect.origin.y, courseLength(), rect.size.height));
            foreground_->setAnchorPoint(eng::Vec2(0, 0));
            foreground_->setPosition(eng::Vec2(0, 0));
            addChild(foreground_, -1);
        }
    }
    bird_ = Bird::create(this);
    // Without a bird there is no camera either. The level still counts as made, which is why
    // update and goStart test for the bird.
    if (!bird_) return;
    bird_->setPosition(eng::Vec2(0.4f * w, 0.5f * h));
    addChild(bird_, 2);
    // Speed for the wait before the tap; goStart raises it to dynamicValue(3.5).
    bird_->xSpeed = dynamicValue(2);
    bird_->scheduleUpdate();
    if (bird_->getPicture()) birdSize_ = bird_->getPicture()->getContentSize();

    follow_ = BirdFollow::create(bird_, eng::Rect(0, 0, courseLength(), h), scene_);
    if (follow_) {
        runAction(follow_);
        // The first place at once, by the same rule as every step.
        follow_->step(0);
    }
}

void BirdFlyGameLayer::update(float) {
    if (!scene_ || scene_->state != 0 || !bird_ || bird_->state != Bird::kFlying) return;
    CreatWhiteBalloon_BlackBalloon();
    // Holding sets a floor under the climbing speed, not a fixed value: gravity's loss is made
    // good each frame, while the faster bounce off a balloon runs its course until it has dropped
    // below 3.
    if (holding && bird_->ySpeed < dynamicValue(3)) bird_->ySpeed = dynamicValue(3);
}

// Places one group each time the bird passes nextSpawn. How far it has flown decides the kinds
// that may come: hearts alone at first, then white balloons as well, then black ones, then thunder
// clouds. A group holds a single kind.
void BirdFlyGameLayer::CreatWhiteBalloon_BlackBalloon() {
    const float birdX = bird_->getPositionX();
    if (birdX <= nextSpawn) return;
    int kind = BirdFlyElement::kHeart;
    if (birdX > stage2Start) {
        // One draw from 1 to 99 is split by stage. Above 40 gives white balloons in the second
        // stage, 59 of the 99 values. In the third, 49 values give black, 25 white and 25 hearts.
        // In the last, 39 give thunder clouds and 20 each of the rest.
        const int r = createRandomInt(1, 99);
        if (birdX <= stage3Start) {
            kind = r > 40 ? BirdFlyElement::kWhiteBalloon : BirdFlyElement::kHeart;
        } else if (birdX <= stage4Start) {
            kind = r > 50 ? BirdFlyElement::kBlackBalloon : (r >= 26 ? BirdFlyElement::kWhiteBalloon : BirdFlyElement::kHeart);
        } else {
            kind = r >= 61   ? BirdFlyElement::kThunderCloud
                   : r >= 41 ? BirdFlyElement::kBlackBalloon
                   : r >= 21 ? BirdFlyElement::kWhiteBalloon
                             : BirdFlyElement::kHeart;
        }
    }
    int count = 1;
    switch (kind) {
        case BirdFlyElement::kHeart: count = createRandomInt(1, 2); break;
        case BirdFlyElement::kWhiteBalloon: count = createRandomInt(2, 5); break;
        case BirdFlyElement::kBlackBalloon: count = createRandomInt(2, 3); break;
        default: count = createRandomInt(2, 5); break;
    }
    // Indexed by kind, so the order must match the first four values of BirdFlyElement::Kind.
    static const char* const kPictures[] = {"xin.png", "qiqiu1.png", "qiqiu2.png", "wuyun.png"};
    const float w = design_.width, h = design_.height;
    float previousWidth = 0;
    float lastX = birdX + 0.8f * w;
    for (int i = 0; i < count; ++i) {
        BirdFlyElement* element = BirdFlyElement::create(kind, path(kPictures[kind]), scene_);
        if (!element) continue;
        const eng::Size size = element->getPicture()->getContentSize();
        // The first element stands exactly 0.8 design widths ahead of the bird. Later ones
        // multiply their own fresh gap by their index: for the third, a draw of 40 after a picture
        // 60 wide gives 2 * dynamicValue(100).
        const float x = birdX + 0.8f * w +
                        static_cast<float>(i) * dynamicValue(static_cast<float>(createRandomInt(30, 50)) + previousWidth);
        // The upper limit leaves a full picture height below the ceiling line. Balloons start low
        // instead, at -0.1 to 0.2 of the height, since they rise on their own.
        const float top = ceilingLine() - size.height;
        int y = 0;
        if (kind == BirdFlyElement::kHeart) y = createRandomInt(trunc(0.35f * h), trunc(top));
        else if (kind == BirdFlyElement::kThunderCloud) y = createRandomInt(trunc(0.5f * h), trunc(top));
        else y = createRandomInt(trunc(-0.1f * h), trunc(0.2f * h));
        element->setPosition(eng::Vec2(x, static_cast<float>(y)));
        addChild(element, 1);
        element->scheduleUpdate();
        previousWidth = size.width;
        lastX = x;
    }
    // Compared with the bird's position, so the next group waits until the bird is 150 to 300
    // units past the last element placed here.
    nextSpawn = lastX + dynamicValue(static_cast<float>(createRandomInt(150, 300)));
}

// One flag stands for all fingers. Whoever turns touchAllowed off must clear holding as well,
// because the end of the touch is then ignored too.
void BirdFlyGameLayer::onTouchesBegan(const eng::TouchSet&) {
    if (touchAllowed) holding = true;
}

void BirdFlyGameLayer::onTouchesEnded(const eng::TouchSet&) {
    if (touchAllowed) holding = false;
}

void BirdFlyGameLayer::onTouchesCancelled(const eng::TouchSet& touches) { onTouchesEnded(touches); }

// --- scene -----------------------------------------------------------------------------------------------

eng::Scene* MiniGameBirdFlyScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (MiniGameBgLayer* bg = MiniGameBgLayer::layerWithFile(path("beijing.png"))) scene->addChild(bg, -2);
    MiniGameBirdFlyScene* layer = create();
    if (!layer) {
        ENG_WARN("bird flight: the game layer could not be made");
        return scene;
    }
    // The bar counts in seconds: 1200 frames / 60 = 20.
    layer->hud_ = MiniGameCommomBgLayer::creatUILayer(true, kFramesOfPlay / 60);
    scene->addChild(layer->hud_, 3);
    scene->addChild(layer, 0);
    // Must follow the addChild above, since the tap layer is hung on this layer's parent.
    layer->initTapLayer();
    return scene;
}

MiniGameBirdFlyScene* MiniGameBirdFlyScene::create() { return eng::createAutoreleased<MiniGameBirdFlyScene>(); }

MiniGameBirdFlyScene::~MiniGameBirdFlyScene() = default;

bool MiniGameBirdFlyScene::init() {
    state = 0;
    score = 0;
    bestScore_ = MiniGameGames::bestScoreOf(kGameId);
    framesPlayed = 0;
    framesOfPlay = kFramesOfPlay;
    startX = 0;
    doubleScore = false;
    if (!MiniGameBaseLayer::init()) return false;
    design_ = kMiniGameSizeDevice;
    // The middle layer and the world are each fit scaled and anchored to the
    // bottom middle; this layer stays unscaled so they are not scaled twice.
    middleLayer_ = eng::Layer::create();
    MiniGameUtil::scaleLayerToMiddleBottom(middleLayer_, design_);
    addChild(middleLayer_, 0);
    doubleScore = !MiniGameUtil::shouldShowHighRetinaImages();
    // Needs middleLayer_ in place already: building the world takes a first camera step, which
    // positions that layer too. world_ is still null during this call.
    world_ = BirdFlyGameLayer::createLevel(this);
    if (world_) addChild(world_, 2);
    LoadMiddleLayer();
    scheduleUpdate();
    setTouchEnabled(true);
    return true;
}

// Lays out 3 to 5 clouds and as many hills from left to right, each a random gap beyond the one
// before. With a width of 1000 and draws of 300 and 800, they stand at 500 and 1300. The last
// position of each kind is kept for CloudAndGrassProcess to continue from.
void MiniGameBirdFlyScene::LoadMiddleLayer() {
    const float w = design_.width, h = design_.height;
    const int clouds = createRandomInt(3, 5);
    float x = 0.2f * w;
    for (int i = 0; i < clouds; ++i) {
        BirdFlyElement* cloud = BirdFlyElement::create(BirdFlyElement::kCloud, numbered("yun%d.png", createRandomInt(1, 3)), this);
        if (!cloud) continue;
        x += static_cast<float>(createRandomInt(trunc(0.3f * w), trunc(0.8f * w)));
        cloud->setPosition(eng::Vec2(x, static_cast<float>(createRandomInt(trunc(0.4f * h), trunc(0.6f * h)))));
        middleLayer_->addChild(cloud);
        cloud->scheduleUpdate();
        cloudEnd = x;
    }
    const int hills = createRandomInt(3, 5);
    x = 0.2f * w;
    for (int i = 0; i < hills; ++i) {
        BirdFlyElement* hill = BirdFlyElement::create(BirdFlyElement::kHill, numbered("bj%d.png", createRandomInt(3, 5)), this);
        if (!hill) continue;
        // Anchored at its foot, so y 0 stands the hill on the layer's bottom edge, here and when
        // it is recycled.
        hill->getPicture()->setAnchorPoint(eng::Vec2(0.5f, 0));
        x += static_cast<float>(createRandomInt(trunc(0.3f * w), trunc(0.8f * w)));
        hill->setPosition(eng::Vec2(x, 0));
        middleLayer_->addChild(hill);
        hill->scheduleUpdate();
        hillEnd = x;
    }
}

void MiniGameBirdFlyScene::placeMiddleLayer(const eng::Vec2& worldPosition) {
    // A world scrolled to x -800 puts the clouds and hills at -200, so they seem farther away.
    if (middleLayer_) middleLayer_->setPosition(eng::Vec2(worldPosition.x * 0.25f, worldPosition.y));
}

void MiniGameBirdFlyScene::showContactPicture(const std::string& picture, eng::Node* at) {
    if (!at || !at->getParent()) return;
    eng::Sprite* shown = eng::Sprite::create(picture);
    if (!shown) return;
    // Where the element is on the screen, in this layer's own units.
    shown->setPosition(convertToNodeSpace(at->getParent()->convertToWorldSpace(at->getPosition())));
    addChild(shown, 2);
    // Rises for 0.3 s, then fades for 0.3 s, then removes itself; nothing else holds on to the
    // picture.
    shown->runAction(eng::Sequence::create(eng::MoveBy::create(0.3f, eng::Vec2(0, dynamicValue(60))),
                                           eng::FadeOut::create(0.3f),
                                           eng::CallFuncN::create([](eng::Node* node) { node->removeFromParent(); })));
}

void MiniGameBirdFlyScene::initTapLayer() {
    if (eng::Node* scene = getParent()) scene->addChild(MiniGameTapLayer::scene(this), 10);
    // Set after init left it at 0. Until goStart, a state of -1 keeps the clock and the spawning
    // still, while the gliding bird and the camera depend on neither.
    state = -1;
}

// Begins the real flight. The world has been scrolling during the wait, so the spawn point, the
// stage limits and the score's origin all move by that distance; otherwise a long wait would skip
// the easy stages.
void MiniGameBirdFlyScene::goStart() {
    state = 0;
    if (!world_ || !world_->getBird()) return;
    Bird* bird = world_->getBird();
    bird->state = Bird::kFlying;
    bird->xSpeed = dynamicValue(3.5f);
    bird->ySpeed = dynamicValue(3);
    // How far the world has scrolled, in the world's own units.
    const float scale = world_->getScaleX() > 0 ? world_->getScaleX() : 1.f;
    // Position is in the parent's units and must be divided by the scale: at x -600 and scale 1.5,
    // the world has scrolled 400 of its own units.
    const float s = std::fabs(world_->getPositionX()) / scale;
    world_->nextSpawn += s;
    world_->stage2Start += s;
    world_->stage3Start += s;
    world_->stage4Start += s;
    startX = s;
}

void MiniGameBirdFlyScene::GameTimeUpdate() {
    if (state != 0 || !world_ || !world_->getBird() || world_->getBird()->state != Bird::kFlying) return;
    ++framesPlayed;
    // Distance beyond startX: a bird at 1400 with startX 400 scores 100, or 200 when doubled.
    score = static_cast<int>((world_->getBird()->getPositionX() - startX) / 10);
    if (doubleScore) score *= 2;
    if (hud_) hud_->getScoreAndTimer(static_cast<int>(static_cast<float>(framesOfPlay - framesPlayed) / 60.f), score);
    // Also past the end: a black balloon may take the clock below the
    // frames already played.
    if (framesPlayed >= framesOfPlay) {
        // Running out of time does not end the game by itself. Control is withdrawn and the bird
        // sinks to the ground, which does. Hearts met on the way still add frames, but
        // touchAllowed stays off.
        world_->touchAllowed = false;
        world_->holding = false;
    }
}

// Moving on to state 2 in the same call is what keeps a second panel from being added on the next
// frame.
void MiniGameBirdFlyScene::ChangeStateToResult() {
    if (state != 1) return;
    if (eng::Node* scene = getParent()) scene->addChild(MiniGameGameOver::scene(this), 10);
    state = 2;
}

void MiniGameBirdFlyScene::update(float) {
    GameTimeUpdate();
    ChangeStateToResult();
}

void MiniGameBirdFlyScene::ToResult() { MiniGameResult::showForGame(kGameId, score); }
