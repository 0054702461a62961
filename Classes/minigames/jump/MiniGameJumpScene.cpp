/*
 * A tilt-steered climbing game: a jumper falls under constant gravity, is thrown up by the items
 * it touches, and scores by the greatest height it reaches. The scene owns the state number (0
 * running, 1 over, 2 panel shown) and a world layer, which owns the jumper, the items and the
 * clouds. These find each other through the world, their parent, and stand still unless the scene
 * is in state 0. Each frame the world turns the last tilt sample into sideways speed and lays out
 * items ahead, while a follow action moves the world and passes its position to the scene for the
 * backgrounds. The tap hint's goStart only requests a launch; the jumper carries it out at its
 * next bounce.
 */
#include "minigames/jump/MiniGameJumpScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Random.h"
#include "eng/Sound.h"
#include "eng/TextureCache.h"
#include "minigames/MiniGameFlipBook.h"
#include "minigames/MiniGameGames.h"

namespace {

std::string path(const std::string& name) { return MiniGameUtil::getJumpPath(name); }
// The pattern must hold exactly one int conversion, as in "d%d.png"; a name longer than 63
// characters would be cut off.
std::string numbered(const char* pattern, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, n);
    return path(buf);
}
eng::Size design() { return kMiniGameSizeDevice; }
eng::Size windowSize() { return eng::Director::getInstance()->getWinSize(); }
// A fresh uniform number in [0, 1): a 31-bit random integer times 2^-31.
float unit() { return static_cast<float>(eng::Random::getInstance().rand31() / 2147483648.0); }

// The item patterns: rows run upward (the first row is the bottom one),
// columns to the right; 1 marks an item. A null layout is all items.
struct Pattern {
    int rows, columns;
    // Free space between neighbouring items, not the distance between their centres: InitOneMatrix
    // halves it, passes it through dynamicValue and adds the item's own size.
    int disX, disY;
    // Sideways shift from one row to the next, as a share of the item width, also halved before
    // use; a negative value leans the column to the left.
    float disOffX;
    // Width of the band, halved before use, from which the random horizontal start of the whole
    // pattern is drawn.
    int randomMax;
    const char* cells;  // rows bottom first, blanks between rows ignored
};

// The position in this table is the pattern number. MatrixUpdate picks its difficulty bands by
// that number and InitOneMatrix treats number 8 specially, so inserting or reordering entries
// changes both.
const Pattern kPatterns[21] = {
    {14, 8, 10, 10, 0, 90,
     "11111111 01111111 00111111 00011111 00001111 00000111 00000011 00000001 10000000 11000000 11100000 11110000 "
     "11111000 11111100"},
    {20, 4, 20, 25, 0, 340, nullptr},
    {5, 10, 5, 200, 0, 4, "1111111111 0111111110 0011111100 0001111000 0000110000"},
    {3, 3, 50, 50, 0, 360, "101 010 101"},
    {13, 5, 5, 50, 0, 320, "11000 01100 00110 00011 00110 01100 11000 01100 00110 00011 00110 01100 11000"},
    {13, 5, 5, 50, 0, 320, "00011 00110 01100 11000 01100 00110 00011 00110 01100 11000 01100 00110 00011"},
    {7, 7, 5, 5, 0, 190, "0001000 0011100 0111110 1111111 0111110 0011100 0001000"},
    {20, 1, 0, 40, 0.5f, 10, nullptr},
    {20, 1, 0, 40, -0.5f, 10, nullptr},
    {15, 3, 200, 160, 0, 60, "100 100 100 100 100 010 010 010 010 010 001 001 001 001 001"},
    {15, 3, 200, 160, 0, 60, "001 001 001 001 001 010 010 010 010 010 100 100 100 100 100"},
    {8, 2, 300, 200, 0, 220, "10 01 10 01 10 01 10 01"},
    {1, 1, 0, 0, 0, 580, "1"},
    {1, 4, 120, 0, 0, 40, "1001"},
    {4, 7, 20, 200, 0, 100, "0001000 0010100 0100010 1000001"},
    {5, 7, 35, 200, 0, 10, "0110000 0000110 0011000 0000011 1100000"},
    {1, 2, 350, 0, 0, 170, "11"},
    {13, 3, 230, 200, 0, 0, "001 010 100 100 100 100 010 001 010 100 100 100 100"},
    {4, 6, 40, 200, 0, 30, "010000 000001 100000 000010"},
    {24, 3, 225, 0, 0, 10,
     "010 010 010 010 010 010 000 000 000 101 101 101 101 101 101 000 000 000 001 001 001 001 001 001"},
    {24, 3, 225, 0, 0, 10,
     "010 010 010 010 010 010 000 000 000 101 101 101 101 101 101 000 000 000 100 100 100 100 100 100"},
};

// A number outside 0 to 20 falls back to entry 9, so the table is never read out of bounds.
const Pattern& patternOf(int p) { return kPatterns[(p < 0 || p > 20) ? 9 : p]; }

}  // namespace

// --- jumper -------------------------------------------------------------------------------

Jumper* Jumper::create(MiniGameJumpScene* scene) {
    Jumper* jumper = new (std::nothrow) Jumper();
    if (jumper && jumper->initJumper(scene)) {
        jumper->autorelease();
        return jumper;
    }
    // Reached when the allocation gave null, for which delete does nothing, or when the init
    // failed before autorelease, so the object is freed exactly once.
    delete jumper;
    return nullptr;
}

// A missing picture is tolerated here: the jumper still moves and scores, and getPicture then
// returns null, which its callers have to test.
bool Jumper::initJumper(MiniGameJumpScene* scene) {
    if (!eng::Sprite::init()) return false;
    scene_ = scene;
    picture_ = eng::Sprite::create(path("dh1.png"));
    if (picture_) addChild(picture_);
    return true;
}

// The speed step runs first because it sets or clears fallStart, which the game-over test reads in
// the same frame. Once the scene leaves state 0 the jumper freezes where it is.
void Jumper::update(float) {
    if (!scene_ || scene_->state != 0) return;
    YSpeedUpdate();
    comfirmGameOver();
}

// Gravity is subtracted before the move. While waiting, a bounce is recognised by speed alone, not
// by height: with a jump speed of 8 and gravity 0.25, both before dynamicValue, the speed reaches
// -8 after 64 frames. The 63 moves between run from 7.75 to -7.75 and add up to zero, so the
// jumper returns to the same height each time.
void Jumper::YSpeedUpdate() {
    const float g = dynamicValue(0.25f);
    if (state == kBouncing || state == kStartRequested) {
        ySpeed -= g;
        if (ySpeed <= -jumpSpeed) {
            // The request is looked at only at the bottom of a bounce, so the flight starts from
            // the resting height. The launch speed is 18 against a normal jump speed of 9, both
            // before dynamicValue.
            if (state == kStartRequested) {
                jumpSpeed = dynamicValue(9);
                ySpeed = 2 * jumpSpeed;
                state = kFlying;
            } else {
                ySpeed = jumpSpeed;
                if (picture_)
                    if (eng::Animate* run = minigames::flipBook(
                            {path("dh1.png"), path("dh2.png"), path("dh3.png"), path("dh4.png"), path("dh5.png")}, 0.1f))
                        picture_->runAction(run);
            }
            eng::SoundEngine::getInstance().playEffect("WhackBoo_normal.mp3");
            // Leaving here skips the move for this frame; moving with the fresh speed as well
            // would make the waiting jumper creep upward with every bounce.
            return;
        }
    } else {
        ySpeed -= g;
        // Zero means "not falling". The height is stored in the first frame with a negative speed,
        // before the move, so it is the top of the rise; an item's throw makes the speed positive
        // and clears it in the next step.
        if (ySpeed < 0 && fallStart == 0) fallStart = getPositionY();
        if (ySpeed >= 0) fallStart = 0;
    }
    const float w = design().width;
    const float height = getPositionY() + ySpeed;
    float x = getPositionX() + xSpeed;
    // Leaving one side brings the jumper in at the other. The overshoot is dropped: it lands
    // exactly on the edge.
    if (x > w) x = 0;
    else if (x < 0) x = w;
    setPosition(eng::Vec2(x, height));
    if (scene_) {
        const float candidate = scene_->doubleScore ? height * 2 : height;
        // The score only grows, so falling costs nothing. The fraction is cut off, and the bounces
        // before the launch count too.
        if (candidate > static_cast<float>(scene_->score)) scene_->score = static_cast<int>(candidate);
    }
}

// Measured from the top of the last rise, not from the screen edge. Waiting bounces cannot end the
// game, since only the flying state is tested.
void Jumper::comfirmGameOver() {
    if (state != kFlying || fallStart == 0 || !scene_) return;
    if (std::fabs(fallStart - getPositionY()) > design().height && scene_->state == 0) scene_->state = 1;
}

// --- items and clouds -------------------------------------------------------------------------

GameElement* GameElement::create(const std::string& picture, bool cloud) {
    GameElement* element = new (std::nothrow) GameElement();
    if (element && element->initElement(picture, cloud)) {
        element->autorelease();
        return element;
    }
    delete element;
    return nullptr;
}

// Unlike the jumper, an element without a picture is refused, because propUpdate and loadLevel use
// the picture's size without testing for null.
bool GameElement::initElement(const std::string& picture, bool cloud) {
    if (!eng::Sprite::init()) return false;
    picture_ = eng::Sprite::create(picture);
    if (!picture_) return false;  // logged by the loader; nothing to show or touch
    addChild(picture_);
    cloud_ = cloud;
    return true;
}

// Nothing happens until the jumper flies, so items cannot be used up and clouds do not drift
// during the waiting bounces.
void GameElement::update(float) {
    auto* world = dynamic_cast<JumpGameLayer*>(getParent());
    if (!world || !world->getScene() || !world->getJumper()) return;
    if (world->getScene()->state != 0 || world->getJumper()->state != Jumper::kFlying) return;
    if (cloud_) cloudUpdate();
    else propUpdate();
}

void GameElement::propUpdate() {
    auto* world = static_cast<JumpGameLayer*>(getParent());
    Jumper* jumper = world->getJumper();
    const float h = design().height;
    if (getPositionY() < jumper->getPositionY() - 0.8f * h) {
        removeFromParent();
        // The removal can release this element, so no member may be touched after it; the same
        // holds for the removal at the end of the method.
        return;
    }
    const eng::Size mine = picture_->getContentSize();
    const eng::Size theirs = jumper->getPicture() ? jumper->getPicture()->getContentSize() : eng::Size();
    // Two boxes around the centres overlap when the distance on both axes is less than half the
    // summed sizes: with widths 40 and 60, less than 50 across. The sizes come from the child
    // pictures and ignore any scale.
    if (std::fabs(jumper->getPositionX() - getPositionX()) < (mine.width + theirs.width) / 2 &&
        std::fabs(jumper->getPositionY() - getPositionY()) < (mine.height + theirs.height) / 2) {
        // The throw only ever raises the speed. Without the test, an item met during the launch,
        // at up to twice the jump speed, would slow the jumper down.
        if (jumper->ySpeed < jumper->jumpSpeed) jumper->ySpeed = jumper->jumpSpeed;
        if (eng::Sprite* picture = jumper->getPicture())
            if (eng::Animate* run = minigames::flipBook({path("dh5.png"), path("dh4.png"), path("dh5.png")}, 0.05f))
                picture->runAction(run);
        eng::SoundEngine::getInstance().playEffect("WhackBoo_normal.mp3");
        removeFromParent();
    }
}

void GameElement::cloudUpdate() {
    auto* world = static_cast<JumpGameLayer*>(getParent());
    Jumper* jumper = world->getJumper();
    const float w = design().width, h = design().height;
    // A cloud left 0.6 design heights below is reused, not removed. Moving it up by 1.2 heights
    // puts it about 0.6 heights above the jumper, plus a random extra of up to half the design
    // width, so the number of clouds stays constant.
    if (getPositionY() < jumper->getPositionY() - 0.6f * h) {
        const float x = unit() * w * 0.4f + 0.3f * w;
        const float y = getPositionY() + 1.2f * h + unit() * w * 0.5f;
        setPosition(eng::Vec2(x, y));
    } else if (jumper->getPositionY() >= 0.5f * h) {
        // Adding half the jumper's speed makes the cloud pass at half the rate of the items, which
        // gives depth. In a fall the speed is negative and the cloud sinks along.
        setPositionY(getPositionY() + jumper->ySpeed / 2);
    }
}

// --- camera --------------------------------------------------------------------------------------

BRFollow* BRFollow::create(eng::Node* followed, const eng::Rect& rect, MiniGameJumpScene* scene) {
    if (!followed) return nullptr;
    BRFollow* follow = new (std::nothrow) BRFollow();
    if (follow && follow->init(followed, rect, true)) {
        follow->scene_ = scene;
        const eng::Size win = windowSize();
        follow->setHalfScreenSize(eng::Vec2(0.5f * win.width, 0.4f * win.height));
        follow->autorelease();
        return follow;
    }
    delete follow;
    return nullptr;
}

BRFollow::~BRFollow() = default;

// The backgrounds are placed from the very position given to the world, so they cannot lag a frame
// behind it.
void BRFollow::step(float) {
    if (!target_) return;
    // followPosition works in the world's scaled units: across, the world is
    // exactly one design width, so it stays centred where the window is
    // wider than the scaled world; upward it keeps the jumper at 40 % of the
    // window height.
    const eng::Vec2 p = followPosition();
    target_->setPosition(p);
    if (scene_) scene_->placeBackgrounds(p);
}

// --- world --------------------------------------------------------------------------------------

JumpGameLayer* JumpGameLayer::createLevel(MiniGameJumpScene* scene) {
    JumpGameLayer* world = new (std::nothrow) JumpGameLayer();
    if (world && world->initLevel(scene)) {
        world->autorelease();
        return world;
    }
    delete world;
    return nullptr;
}

// The scene, the design size, the first pattern height and the item size must all be set before
// loadLevel, which already builds the jumper, the camera and the first patterns from them.
bool JumpGameLayer::initLevel(MiniGameJumpScene* scene) {
    if (!eng::Layer::init()) return false;
    scene_ = scene;
    design_ = design();
    patternTop_ = 0.5f * design_.height;
    MiniGameUtil::scaleLayerToMiddleBottom(this, design_);
    scheduleUpdate();
    setAccelerometerEnabled(true);
    if (eng::Texture2D* reference = eng::TextureCache::getInstance()->addImage(path("d10.png")))
        itemSize_ = reference->getContentSize();
    loadLevel();
    return true;
}

void JumpGameLayer::onEnter() {
    eng::Layer::onEnter();
    // One tilt sample per drawn frame is enough, as didOperate reads just the latest one each
    // frame.
    setAccelerometerInterval(eng::Director::getInstance()->getAnimationInterval());
}

void JumpGameLayer::loadLevel() {
    const float w = design_.width, h = design_.height;
    jumper_ = Jumper::create(scene_);
    // Without a jumper the world stays empty but valid; the methods that run every frame test for
    // this null.
    if (!jumper_) return;
    jumper_->setPosition(eng::Vec2(0.5f * w, 0.08f * h));
    // Both speeds are needed: the pair puts the jumper just after a bounce, and a jump speed of
    // zero would make every frame count as a new bounce.
    jumper_->ySpeed = jumper_->jumpSpeed = dynamicValue(8);
    addChild(jumper_, 2);
    jumper_->scheduleUpdate();
    if (eng::Sprite* picture = jumper_->getPicture())
        if (eng::Animate* run = minigames::flipBook(
                {path("dh1.png"), path("dh2.png"), path("dh3.png"), path("dh4.png"), path("dh5.png")}, 0.1f))
            picture->runAction(run);

    follow_ = BRFollow::create(jumper_, eng::Rect(0, 0, w, 100 * h), scene_);
    if (follow_) {
        runAction(follow_);
        // The first place at once, in the world's scaled units like every step.
        setPosition(follow_->followPosition());
    }

    // Has to follow the placing of the jumper, whose height decides how far the items must reach.
    InitMatrix();

    const int clouds = createRandomInt(2, 4);
    float height = 0.5f * h;
    for (int i = 0; i < clouds; ++i) {
        GameElement* cloud = GameElement::create(numbered("yun%d.png", createRandomInt(2, 4)), true);
        if (!cloud) continue;
        height += unit() * h * 0.5f + cloud->getPicture()->getContentSize().height;
        cloud->setPosition(eng::Vec2(unit() * w * 0.4f + 0.3f * w, height));
        addChild(cloud, 0);
        cloud->scheduleUpdate();
    }
}

// Fills the first screen at once. The pattern height starts at 0.5 design heights and the jumper
// at 0.08, so at least one pattern is laid, and the loop ends when the items reach 1.08 heights.
// It relies on InitOneMatrix raising patternTop_ every time.
void JumpGameLayer::InitMatrix() {
    if (!jumper_) return;
    while (design_.height > patternTop_ - jumper_->getPositionY()) InitOneMatrix(createRandomInt(0, 5));
}

// Walks the string and counts digits only, so the blanks do not shift the index. For pattern 3,
// "101 010 101", row 1 and column 1 give index 1 * 3 + 1 = 4, the fifth digit, which is 1. Cells
// outside the pattern count as empty.
int JumpGameLayer::getMatrixInfo(int pattern, int row, int column) {
    const Pattern& p = patternOf(pattern);
    if (row < 0 || row >= p.rows || column < 0 || column >= p.columns) return 0;
    if (!p.cells) return 1;
    int index = row * p.columns + column;
    for (const char* c = p.cells; *c; ++c) {
        if (*c == ' ') continue;
        if (index-- == 0) return *c == '1' ? 1 : 0;
    }
    return 0;
}

void JumpGameLayer::InitOneMatrix(int pattern) {
    const Pattern& p = patternOf(pattern);
    const float w = itemSize_.width, h = itemSize_.height;
    const float gx = dynamicValue(p.disX * 0.5f), gy = dynamicValue(p.disY * 0.5f), f = dynamicValue(p.disOffX * 0.5f);
    const float random = dynamicValue(p.randomMax * 0.5f);
    float x0 = 0;
    // Pattern 8 leans to the left as it rises, so it starts at the right edge; the others start
    // from the left.
    if (pattern == 8)
        x0 = static_cast<float>(createRandomInt(static_cast<int>(design_.width - random),
                                                static_cast<int>(design_.width))) -
             0.5f * w;
    else
        x0 = static_cast<float>(createRandomInt(0, static_cast<int>(random))) + 0.5f * w;
    // Kept apart because patternTop_ is overwritten inside the loop; row heights computed from the
    // changing value would add up twice.
    const float base = patternTop_;
    for (int i = 0; i < p.rows; ++i) {
        for (int j = 0; j < p.columns; ++j) {
            if (getMatrixInfo(pattern, i, j) != 1) continue;
            const float y = base + static_cast<float>(i) * (gy + h);
            // Set before the item is made, so the layout still advances when a picture fails to
            // load.
            patternTop_ = y;
            GameElement* item = GameElement::create(numbered("d%d.png", createRandomInt(1, 16)), false);
            if (!item) continue;
            item->setPosition(eng::Vec2(x0 + static_cast<float>(j) * (gx + w) + static_cast<float>(i) * f * w, y));
            addChild(item, 1);
            item->scheduleUpdate();
        }
    }
    const float t = patternTop_;
    int gap = 0;
    // The gaps widen with height: 80 or 160 at first, then 160 or 200, finally 200 to 240, halved
    // before dynamicValue. For comparison, in the same units an item's throw at speed 9 rises 8.75
    // + 8.5 + ... + 0.25 = 157.5, against a widest gap of 120 plus one item height.
    if (t < 3840) {
        gap = createRandomInt(0, 10) < 5 ? 80 : 160;
    } else if (t < 8640) {
        gap = createRandomInt(0, 10) < 5 ? 200 : 160;
    } else {
        const int r = createRandomInt(0, 11);
        gap = r < 4 ? 220 : (r <= 7 ? 200 : 240);
    }
    patternTop_ += dynamicValue(gap * 0.5f) + h;
}

// Lays at most one pattern a frame, with the same distance test as InitMatrix. The height bands
// match those of the gaps, so shapes and spacing get harder together.
void JumpGameLayer::MatrixUpdate() {
    if (!jumper_ || !(design_.height > patternTop_ - jumper_->getPositionY())) return;
    const float t = patternTop_;
    int pattern = 0;
    if (t < 3840) {
        pattern = createRandomInt(0, 5);
    } else if (t < 8640) {
        const int a = createRandomInt(0, 5);
        const int e = createRandomInt(5, 11);
        // A 5 is not used as a pattern here but means "take the easy roll", which keeps a few
        // simple shapes in the middle band; 11 plays the same part in the top band.
        pattern = e == 5 ? a : e;
    } else {
        const int e = createRandomInt(6, 11);
        const int d = createRandomInt(11, 20);
        pattern = d == 11 ? e : d;
    }
    InitOneMatrix(pattern);
}

void JumpGameLayer::didAccelerate(const eng::Acceleration& acceleration) { lastAcceleration_ = acceleration; }

void JumpGameLayer::didOperate() {
    if (!jumper_) return;
    // Limiting the tilt to 0.6 caps the sideways speed at 0.6 * 25 = 15 a frame with the
    // high-resolution pictures and 7.5 otherwise.
    const double tilt = std::clamp(lastAcceleration_.x, -0.6, 0.6);
    jumper_->xSpeed = static_cast<float>(tilt * 25 * (MiniGameUtil::shouldShowHighRetinaImages() ? 1 : 0.5));
}

void JumpGameLayer::update(float) {
    didOperate();
    MatrixUpdate();
}

// --- scene ---------------------------------------------------------------------------------------

eng::Scene* MiniGameJumpScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    MiniGameJumpScene* layer = create();
    if (!layer) {
        ENG_WARN("jump: the game layer could not be made");
        return scene;
    }
    layer->hud_ = MiniGameCommomBgLayer::creatUILayer(false, 0);
    scene->addChild(layer->hud_, 3);
    scene->addChild(layer, 0);
    // Must come after the layer was added to the scene: initTapLayer finds the scene through
    // getParent and would silently add no hint before that.
    layer->initTapLayer();
    return scene;
}

MiniGameJumpScene* MiniGameJumpScene::create() { return eng::createAutoreleased<MiniGameJumpScene>(); }

MiniGameJumpScene::~MiniGameJumpScene() = default;

bool MiniGameJumpScene::init() {
    state = 0;
    score = 0;
    bestScore_ = MiniGameGames::bestScoreOf(kGameId);
    doubleScore = false;
    if (!MiniGameBaseLayer::init()) return false;
    design_ = kMiniGameSizeDevice;
    const float w = design_.width, h = design_.height;

    if (eng::Texture2D* skyTexture = eng::TextureCache::getInstance()->addImage(path("bj1.png"))) {
        // Vertical repeat lets the single sprite below, whose texture rectangle is 100 design
        // heights tall, tile the sky without further nodes.
        skyTexture->setTexParameters(eng::kTexLinear, eng::kTexLinear, eng::kTexClampToEdge, eng::kTexRepeat);
        sky_ = eng::Sprite::createWithTexture(skyTexture);
        if (sky_) {
            const eng::Rect rect = sky_->getTextureRect();
            sky_->setTextureRect(eng::Rect(rect.origin.x, rect.origin.y, rect.size.width, 100 * h));
            sky_->setAnchorPoint(eng::Vec2(0, 0));
            sky_->setPosition(eng::Vec2(0, 0));
            addChild(sky_, -1);
        }
    }
    ground_ = eng::Sprite::create(path("bj3.png"));
    if (ground_) {
        const eng::Size cs = ground_->getContentSize();
        ground_->setAnchorPoint(eng::Vec2(0, 0));
        ground_->setPosition(eng::Vec2(0, 0));
        // Guards the divisions that stretch the picture to the design size.
        if (cs.width > 0 && cs.height > 0) {
            ground_->setScaleX(w / cs.width);
            ground_->setScaleY(h / cs.height);
        }
        addChild(ground_, -1);
    }
    // Set before the world, whose first bounces already count the score.
    doubleScore = !MiniGameUtil::shouldShowHighRetinaImages();
    world_ = JumpGameLayer::createLevel(this);
    if (world_) addChild(world_, 1);
    scheduleUpdate();
    setTouchEnabled(true);
    return true;
}

// The world's y falls as the jumper climbs: at -400 the backgrounds stand at -100.
void MiniGameJumpScene::placeBackgrounds(const eng::Vec2& worldPosition) {
    // The backgrounds cover the window from its left edge; only the world is
    // centred across.
    const eng::Vec2 at(0, worldPosition.y * 0.25f);
    if (sky_) sky_->setPosition(at);
    if (ground_) ground_->setPosition(at);
}

void MiniGameJumpScene::initTapLayer() {
    if (eng::Node* scene = getParent()) scene->addChild(MiniGameTapLayer::scene(this), 10);
}

void MiniGameJumpScene::goStart() {
    state = 0;
    // Only a request; YSpeedUpdate performs the launch when the current bounce ends.
    if (world_ && world_->getJumper()) world_->getJumper()->state = Jumper::kStartRequested;
}

void MiniGameJumpScene::update(float) {
    if (state == 0) {
        if (hud_ && world_ && world_->getJumper() && world_->getJumper()->state == Jumper::kFlying)
            hud_->getScoreAndTimer(0, score);
    } else if (state == 1) {
        if (eng::Node* scene = getParent()) scene->addChild(MiniGameGameOver::scene(this), 10);
        // Moving on to state 2 in the same step ensures the panel is added once and not again
        // every frame.
        state = 2;
    }
}

void MiniGameJumpScene::ToResult() { MiniGameResult::showForGame(kGameId, score); }
