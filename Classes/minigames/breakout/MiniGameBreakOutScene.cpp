/*
 * Builds and runs a brick-breaking game in which each piece acts for itself every frame. Balls
 * move and bounce off the walls, while bricks and the paddle look up the balls by tag and turn
 * them back; pick-ups and the rocket handle their own flight. The scene sets up sizes, grid lines
 * and pieces in a fixed order, and then holds the shared counts of balls, bricks and remaining
 * drops, which the pieces change through its methods. Its own update watches those counts and ends
 * the game when balls or bricks run out. Touches move the paddle and launch the rocket.
 */
#include "minigames/breakout/MiniGameBreakOutScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Settings.h"
#include "minigames/MiniGameGames.h"

namespace breakout {

namespace {

// The three walls, row by row from the top: '1' where a brick stands; in
// the colour maps the colour slot 1..5 of the brick ('0' none).
const char* const kBrickMap0[] = {
    "110000000011", "111000000111", "111111111111", "111111111111", "111111111111",
    "111001100111", "111001100111", "111111111111", "111111111111", "111111111111",
    "111000000111", "111000000111", "110000000011",
};
const char* const kColourMap0[] = {
    "110000000011", "122000000221", "122333333221", "122344443221", "122345543221",
    "122005500221", "122005500221", "122345543221", "122345543221", "122345543221",
    "122000000221", "122000000221", "110000000011",
};
const char* const kBrickMap1[] = {
    "111111111111", "001101101100", "000011110000", "000111111000", "001101101100",
    "001111111100", "011110011110", "011111111110", "010011110010", "010011110010",
    "111111111111", "111101101111", "100010010001", "101011110101", "101011110101",
};
const char* const kColourMap1[] = {
    "112222222211", "001104401100", "000055550000", "000455554000", "003405504300",
    "003455554300", "023450054320", "023455554320", "020055550020", "020055550020",
    "123455554321", "123405504321", "100050050001", "103033330301", "101011110101",
};
// The brick map alone decides whether a brick stands. The last row here is empty, so the 3s in the
// last row of the colour map beside it are not used.
const char* const kBrickMap2[] = {
    "110011110011", "110001100011", "110011110011", "110010100011", "110010100011", "110110110011",
    "111110111111", "111111111111", "111111111111", "101100011001", "101100011001", "101011101001",
    "100011100001", "100010100001", "100010100001", "000000000000",
};
const char* const kColourMap2[] = {
    "110011110011", "530001100035", "530044440035", "530020200035", "530020200035", "530120210035",
    "531120211135", "543431111145", "533313133335", "502100012005", "502100012005", "502011102005",
    "500022200005", "500030300005", "500030300005", "000030300000",
};

struct Layout {
    const char* const* bricks;
    const char* const* colours;
    int rows;
};
// The row counts are the sole bound on the maps, so each must match the length of both of its
// arrays, and each string must hold kColumns digits.
const Layout kLayoutTable[kLayouts] = {
    {kBrickMap0, kColourMap0, 13},
    {kBrickMap1, kColourMap1, 15},
    {kBrickMap2, kColourMap2, 16},
};

// The map digit of a cell, or -1 outside the maps.
int cellOf(const char* const* map, int layout, int row, int column) {
    // Tested before map is touched, since callers pass a null map for a layout out of range.
    if (layout < 0 || layout >= kLayouts) return -1;
    if (row < 0 || row >= kLayoutTable[layout].rows || column < 0 || column >= kColumns) return -1;
    return map[row][column] - '0';
}

std::string picture(const char* name) { return MiniGameUtil::getBreakOutPath(name); }

// Compares boxes in the parent's coordinates, so both nodes must be children of the same layer, as
// all pieces of the game are.
bool meets(const eng::Node* a, const eng::Node* b) { return a->boundingBox().intersectsRect(b->boundingBox()); }

// Where the heads-up bar's game bar ends, in window points: it hangs dv(70)
// below the top of the design size, pinned to the window's top.
float headsUpBarBottom() {
    // Loads the bar's picture just to measure it; without it the height counts as 0. With a window
    // 960 high, a scale of 1.2, an offset of 70 and a bar of 50, the bottom is 960 - 1.2 * 120 =
    // 816.
    const float winHeight = eng::Director::getInstance()->getWinSize().height;
    eng::Sprite* bar = eng::Sprite::create(MiniGameUtil::getUICommonPath("gamebar1.png"));
    const float barHeight = bar ? bar->getContentSize().height : 0;
    return winHeight - MiniGameUtil::calculateFitScaleTimes(kMiniGameSizeDevice) * (dynamicValue(70) + barHeight);
}

}  // namespace

// An unknown layout has 0 rows, which makes the loop that builds the wall do nothing.
int rowsOf(int layout) { return layout >= 0 && layout < kLayouts ? kLayoutTable[layout].rows : 0; }

// Refusing a null game here is what allows every piece to use game_ later without a check.
bool GamePiece::initPiece(MiniGameBreakOutScene* game, const std::string& file) {
    if (!game || !initWithFile(file)) return false;
    game_ = game;
    return true;
}

// --- ball -----------------------------------------------------------------------

Ball* Ball::create(MiniGameBreakOutScene* game, const std::string& file) {
    return eng::createAutoreleased<Ball>(game, file);
}

void Ball::update(float) {
    if (game_->getState() == 0 && !lost) SetBallPostion();
}

// Moves one axis after the other and reflects at the walls. A ball beyond a limit is put back on
// it before its speed flips, so the next step leads away and the flip is not repeated. With a
// limit of 30, a ball at 32 moving by -4 reaches 28, is set to 30 and goes on at +4.
void Ball::SetBallPostion() {
    const eng::Size q = game_->getBallSize();
    eng::Vec2 p = getPosition();
    p.y += ySpeed;
    if (p.y > game_->getTopLine() - 0.5f * q.height) {
        p.y = game_->getTopLine() - 0.5f * q.height;
        ySpeed = -ySpeed;
    }
    p.x += xSpeed;
    if (p.x < game_->getGridLeft() + 0.5f * q.width) {
        p.x = game_->getGridLeft() + 0.5f * q.width;
        xSpeed = -xSpeed;
    } else if (p.x > game_->getGridRight() - 0.5f * q.width) {
        p.x = game_->getGridRight() - 0.5f * q.width;
        xSpeed = -xSpeed;
    }
    // Nothing bounces at the bottom: a centre below the top of the lower bar loses the ball.
    if (p.y < game_->getBarSize().height) game_->loseBall(this);
    setPosition(p);
}

// --- brick ----------------------------------------------------------------------

Brick* Brick::create(MiniGameBreakOutScene* game, const std::string& file) {
    return eng::createAutoreleased<Brick>(game, file);
}

// A brick looks for its own hits and breaks on the first ball found, so two balls touching it in
// one frame do not both turn back. Lost balls are still in the layer and have to be skipped.
void Brick::update(float) {
    if (game_->getState() != 0) return;
    const eng::Vec2 p = getPosition();
    const float halfHeight = 0.5f * game_->getBrickSize().height;
    for (int n = 0; n < game_->getNextBallTag(); ++n) {
        Ball* ball = game_->ballAt(n);
        if (!ball || ball->lost || !meets(this, ball)) continue;
        // Hit from above or below: back the other way up or down; from a
        // side: back the other way across.
        const float y = ball->getPosition().y;
        // The ball's centre decides the side. For a brick centred at 500 and 30 high, a centre at
        // 518 is past 515 and flips ySpeed; one at 510 lies within the brick's height and flips
        // xSpeed.
        if (y > p.y + halfHeight || y < p.y - halfHeight) ball->ySpeed = -ball->ySpeed;
        else ball->xSpeed = -ball->xSpeed;
        // Has to come before destroy, while the brick is still in the layer. The return afterwards
        // keeps the rocket test from destroying the same brick twice.
        CreateProp();
        destroy();
        return;
    }
    HitRockrt();
}

// Common end for bricks hit by a ball or the rocket, and the one place that reports to the scene,
// so each brick is counted once.
void Brick::destroy() {
    MiniGameBreakOutScene* game = game_;
    retain();  // the hook still runs on this brick
    removeFromParent();
    game->brickDestroyed();
    // Balances the retain above, but not until the pool is drained, when the update that called
    // this has returned.
    autorelease();
}

// Decides whether a brick hit by a ball leaves a pick-up. The limit lies six brick heights below
// the top line; the sixth row is centred on it, so the rows that can drop something start with the
// seventh.
void Brick::CreateProp() {
    const eng::Vec2 p = getPosition();
    if (p.y >= game_->getGridBottomLine()) return;
    const bool ballsLeft = game_->getExtraBallsLeft() > 0, rocketsLeft = game_->getRocketsLeft() > 0;
    if (!ballsLeft && !rocketsLeft) return;
    const int r = createRandomInt(0, 99);
    // Of the draws 0 to 99, the 61 from 0 to 60 give nothing. When both kinds remain, 61 to 75
    // prefer the rocket and 76 to 99 the extra ball, each giving way to the other if its own
    // pick-up is busy.
    if (r < 61) return;
    PropElement* ballPickUp = game_->getExtraBallPickUp();
    PropElement* rocketPickUp = game_->getRocketPickUp();
    // There is one sprite per kind, used again for each drop, so a pick-up that is still falling
    // cannot be dropped a second time. The rocket's also waits until no rocket is in the layer.
    PropElement* ballFree = ballPickUp && !ballPickUp->falling ? ballPickUp : nullptr;
    PropElement* rocketFree =
        rocketPickUp && !rocketPickUp->falling && !game_->isRocketPresent() ? rocketPickUp : nullptr;
    PropElement* drop = nullptr;
    if (ballsLeft && rocketsLeft) {
        if (r <= 75) drop = rocketFree ? rocketFree : ballFree;
        else drop = ballFree ? ballFree : rocketFree;
    } else {
        drop = ballsLeft ? ballFree : rocketFree;
    }
    if (drop) game_->dropPickUp(drop, p);
}

// The rocket is not used up by a hit: it flies on and breaks every brick it meets on its way.
// Bricks broken like this skip CreateProp and leave no pick-up.
bool Brick::HitRockrt() {
    if (game_->getState() != 0 || !game_->isRocketPresent()) return false;
    PropElement* rocket = game_->getRocket();
    if (!rocket || rocket->rocketState != PropElement::kFlying || !meets(rocket, this)) return false;
    destroy();
    return true;
}

// --- paddle ---------------------------------------------------------------------

Plate* Plate::create(MiniGameBreakOutScene* game, const std::string& file) {
    return eng::createAutoreleased<Plate>(game, file);
}

void Plate::update(float) {
    if (game_->getState() != 0) return;
    // Centre plus half the height, which is the y of the paddle's top edge. With the centre at 50
    // and a height of 20, a touching ball centred at 60 or lower is lost, while one at 61 bounces.
    const float middle = getPosition().y + 0.5f * game_->getPaddleSize().height;
    for (int n = 0; n < game_->getNextBallTag(); ++n) {
        Ball* ball = game_->ballAt(n);
        if (!ball || ball->lost || !meets(this, ball)) continue;
        // A ball already level with the paddle's upper half slipped past it.
        if (ball->getPosition().y <= middle) {
            game_->loseBall(ball);
            continue;
        }
        // Straight back up; the paddle never changes the ball's angle.
        ball->ySpeed = -ball->ySpeed;
        // The small lift moves the ball clear of the paddle. If the two still overlapped on the
        // next frame, the speed would flip again and send it back down.
        ball->setPositionY(ball->getPosition().y + 0.1f * game_->getBallSize().height);
    }
}

// --- pick-ups and the rocket -------------------------------------------------------

PropElement* PropElement::create(MiniGameBreakOutScene* game, const std::string& file, int kind) {
    return eng::createAutoreleased<PropElement>(game, file, kind);
}

bool PropElement::init(MiniGameBreakOutScene* game, const std::string& file, int kind) {
    if (!initPiece(game, file)) return false;
    this->kind = kind;
    return true;
}

// Serves all three kinds: a rocket is handled in RocketProcess, a pick-up falls here. Falling
// stops when no ball is in play.
void PropElement::update(float) {
    RocketProcess();
    // Reading members here after the rocket has been removed relies on the retain in
    // RocketProcess, which keeps it alive to the end of the frame.
    if (kind == kRocket && !getParent()) return;  // flew away this frame
    if (!falling || game_->getBallsInPlay() < 1) return;
    setPositionY(getPosition().y - speed);
    Plate* paddle = game_->getPaddle();
    // A catch needs an overlap while the pick-up's centre is still above 0.8 of the paddle's
    // height; lower than that it has gone past and falls on.
    if (!paddle || !meets(this, paddle) || getPosition().y <= 0.8f * game_->getPaddleSize().height) return;
    // Hidden and marked as free, not removed, so CreateProp can send the same sprite down again.
    falling = false;
    setVisible(false);
    if (kind == kExtraBall) game_->AddBallToScene();
    else if (kind == kRocketPickUp) game_->makeRocket();
}

// While riding, the rocket copies the paddle's x each frame. Once launched it climbs until it is a
// tenth of the design height past the top line, which takes it through the whole wall, and then
// clears the way for another rocket.
void PropElement::RocketProcess() {
    if (kind != kRocket || game_->getState() != 0) return;
    if (rocketState == kRiding) {
        if (Plate* paddle = game_->getPaddle()) setPositionX(paddle->getPosition().x);
    } else if (rocketState == kFlying) {
        const float h = kMiniGameSizeDevice.height;
        if (getPosition().y > game_->getTopLine() + 0.1f * h) {
            MiniGameBreakOutScene* game = game_;
            retain();  // the hook still runs on the rocket
            removeFromParent();
            game->rocketGone();
            autorelease();
        } else {
            setPositionY(getPosition().y + speed);
        }
    }
}

}  // namespace breakout

using namespace breakout;

// --- scene ----------------------------------------------------------------------------

eng::Scene* MiniGameBreakOutScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (MiniGameBgLayer* bg = MiniGameBgLayer::layerWithFile(picture("bj.png"))) scene->addChild(bg, -2);
    MiniGameBreakOutScene* layer = create();
    if (!layer) {
        ENG_WARN("break-out: the game layer could not be built");
        return scene;
    }
    layer->hud_ = MiniGameCommomBgLayer::creatUILayer(false, 60);
    if (layer->hud_) scene->addChild(layer->hud_, 3);
    scene->addChild(layer, 0);
    return scene;
}

MiniGameBreakOutScene* MiniGameBreakOutScene::create() { return eng::createAutoreleased<MiniGameBreakOutScene>(); }

MiniGameBreakOutScene::~MiniGameBreakOutScene() = default;

// The steps depend on each other. The bar and brick pictures are measured first, the paddle's
// place needs the bar's height, the first ball needs the paddle, the wall needs the colour ids,
// and the border walls need the grid lines that InitBrickMatrix sets.
bool MiniGameBreakOutScene::init() {
    state_ = 0;
    score_ = 0;
    bestScore_ = std::max(0, eng::Settings::getInstance().getInteger("GAME_HITBRICK_HIGHSCORE", 0));
    if (!MiniGameBaseLayer::init()) return false;
    const float w = kMiniGameSizeDevice.width;

    // The sprite is made for its size alone and never added to the layer.
    if (eng::Sprite* brick = eng::Sprite::create(picture("zhuankuai1.png"))) brickSize_ = brick->getContentSize();
    if (eng::Sprite* bar = eng::Sprite::create(picture("tiao.png"))) barSize_ = bar->getContentSize();
    const float th = barSize_.height;

    paddle_ = Plate::create(this, picture("hengtiao.png"));
    if (paddle_) {
        paddleSize_ = paddle_->getContentSize();
        paddle_->setPosition(eng::Vec2(0.5f * w, th + 0.5f * paddleSize_.height));
        paddle_->scheduleUpdate();
        addChild(paddle_, 2);
    } else {
        ENG_WARN("break-out: no paddle picture");
    }
    paddleLine_ = th + 0.8f * paddleSize_.height;

    AddBallToScene();

    for (int i = 0; i < kColours; ++i) colourIds_[i] = confirmColorId();

    InitBrickMatrix();

    // The top wall, the bar beneath the paddle and the two side walls.
    const float tw = barSize_.width;
    // Every border is the same bar picture, scaled and turned. With a missing picture the borders
    // are not seen, yet balls still bounce, as they test the grid lines and not these sprites.
    auto wall = [&](const eng::Vec2& at, float scaleX, float scaleY, float rotation) {
        eng::Sprite* bar = eng::Sprite::create(picture("tiao.png"));
        if (!bar) return;
        bar->setPosition(at);
        bar->setScaleX(scaleX);
        bar->setScaleY(scaleY);
        bar->setRotation(rotation);
        addChild(bar, 4);
    };
    wall(eng::Vec2(0.5f * w, topLine_), 1, 2, 0);
    wall(eng::Vec2(0.5f * w, 0.5f * th), 1, 1, 0);
    const float length = topLine_ - paddleLine_ + 2 * th;
    // The side bars are turned by 90 degrees, so scaleX sets their height. A length of 800 with a
    // bar 400 wide gives 2 + 3 = 5, well beyond both ends. A width of 0 falls back to 1 instead of
    // dividing.
    const float sideScale = tw > 0 ? length / tw + 3 : 1;
    // Doubled in scaleY, a side wall is 2 * th thick; centred th outside the grid, its inner face
    // lies on the grid's edge, where balls turn back.
    wall(eng::Vec2(gridLeft_ - th, paddleLine_ + 0.5f * length), sideScale, 2, 90);
    wall(eng::Vec2(gridRight_ + th, paddleLine_ + 0.5f * length), sideScale, 2, 90);

    extraBallPickUp_ = PropElement::create(this, picture("daoju3.png"), PropElement::kExtraBall);
    rocketPickUp_ = PropElement::create(this, picture("daoju1.png"), PropElement::kRocketPickUp);
    for (PropElement* pickUp : {extraBallPickUp_, rocketPickUp_}) {
        if (!pickUp) {
            ENG_WARN("break-out: a pick-up picture is missing");
            continue;
        }
        pickUp->setVisible(false);
        pickUp->scheduleUpdate();
        addChild(pickUp, 3);
    }
    // Limits the drops in a whole game, counted when a pick-up is released and not when it is
    // caught.
    extraBallsLeft_ = kPickUpsPerKind;
    rocketsLeft_ = kPickUpsPerKind;

    scheduleUpdate();
    setTouchMode(eng::TouchMode::Standard);
    setTouchPriority(0);
    setTouchEnabled(true);
    return true;
}

void MiniGameBreakOutScene::registerWithTouchDispatcher() {
    setTouchMode(eng::TouchMode::Standard);
    setTouchPriority(0);
    eng::Layer::registerWithTouchDispatcher();
}

bool MiniGameBreakOutScene::isExistBrick(int layout, int row, int column) {
    const int cell = cellOf(layout >= 0 && layout < kLayouts ? kLayoutTable[layout].bricks : nullptr, layout, row,
                            column);
    // Both 0 for an empty cell and -1 for a place outside the map mean no brick.
    return cell > 0;
}

// Turns the map's colour slot into a picture number through this game's shuffled ids: slot 3 with
// colourIds_[2] at 5 gives picture 5. Gives 0 when the cell has no colour.
int MiniGameBreakOutScene::getColorMatrixId(int layout, int row, int column) const {
    const int slot =
        cellOf(layout >= 0 && layout < kLayouts ? kLayoutTable[layout].colours : nullptr, layout, row, column);
    if (slot < 1 || slot > kColours) return 0;
    return colourIds_[slot - 1];
}

// Draws a number not handed out before. Called once per slot by init, it deals out 1 to 5 in
// random order, so the same layout looks different from game to game and two slots never share a
// colour.
int MiniGameBreakOutScene::confirmColorId() {
    for (int tries = 0; tries < kMaxRandomDraws; ++tries) {
        const int k = createRandomInt(0, kColours - 1);
        if (colourSlots_[k].taken) continue;
        colourSlots_[k].taken = true;
        colourSlots_[k].id = k + 1;
        return k + 1;
    }
    // A long run of taken slots: the first free one, so set-up always ends.
    for (int k = 0; k < kColours; ++k) {
        if (colourSlots_[k].taken) continue;
        colourSlots_[k].taken = true;
        colourSlots_[k].id = k + 1;
        return k + 1;
    }
    return 1;  // all five taken: asked a sixth time
}

void MiniGameBreakOutScene::InitBrickMatrix() {
    layout_ = createRandomInt(0, kLayouts - 1);
    const float w = kMiniGameSizeDevice.width;
    const float bw = brickSize_.width, bh = brickSize_.height;
    // Centres the grid: with a width of 640 and 12 bricks of 50, the edges lie at 20 and 620.
    gridLeft_ = (w - kColumns * bw) / 2;
    gridRight_ = gridLeft_ + kColumns * bw;
    // The wall hangs dv(100) below the window's top, and never under the
    // heads-up bar, where the child could not see its top row.
    topLine_ = std::min(eng::Director::getInstance()->getWinSize().height - dynamicValue(100), headsUpBarBottom());
    gridBottomLine_ = topLine_ - 6 * bh;
    for (int i = 0; i < rowsOf(layout_); ++i) {
        for (int j = 0; j < kColumns; ++j) {
            if (!isExistBrick(layout_, i, j)) continue;
            char name[32];
            std::snprintf(name, sizeof name, "zhuankuai%d.png", getColorMatrixId(layout_, i, j));
            Brick* brick = Brick::create(this, picture(name));
            if (!brick) {
                ENG_WARN("break-out: no brick picture %s", name);
                continue;
            }
            // Works out as topLine_ minus (i + 1) brick heights, so half a brick of space stays
            // open between the top line and the first row.
            brick->setPosition(eng::Vec2(gridLeft_ + (j + 0.5f) * bw, topLine_ - 0.5f * bh - (i + 0.5f) * bh));
            brick->scheduleUpdate();
            addChild(brick, 1);
            // Counts bricks actually made. One skipped for want of a picture must not be counted,
            // or the wall could never be cleared.
            ++brickCount_;
        }
    }
}

// Used for the first ball and for each extra one. Every ball gets the next free tag, and the tags
// run without gaps because lost balls stay in the layer; the bricks and the paddle rely on this
// when they loop up to getNextBallTag().
void MiniGameBreakOutScene::AddBallToScene() {
    Ball* ball = Ball::create(this, picture("qiu.png"));
    if (!ball) {
        ENG_WARN("break-out: no ball picture");
        return;
    }
    ballSize_ = ball->getContentSize();
    const float x = paddle_ ? paddle_->getPosition().x : 0.5f * kMiniGameSizeDevice.width;
    // Half the ball plus a tenth of its height above the paddle's top edge. That gap matters: a
    // ball that touched the paddle at birth would have its upward speed flipped at once.
    ball->setPosition(eng::Vec2(x, barSize_.height + paddleSize_.height + 0.6f * ballSize_.height));
    ball->scheduleUpdate();
    addChild(ball, 2, kFirstBallTag + nextBallTag_);
    // Always upward, to the right at 25 to 75 degrees or to the left at 115 to 165, so never
    // straight up or nearly flat. At 30 degrees the step is about 3.46 across and 2 up. Bounces
    // merely change signs, so the speed stays the same.
    const int degrees = createRandomInt(0, 99) < 50 ? createRandomInt(25, 75) : createRandomInt(115, 165);
    ball->angle = static_cast<float>(degrees * 3.1415926 / 180);
    ball->xSpeed = std::cos(ball->angle) * dynamicValue(4);
    ball->ySpeed = std::sin(ball->angle) * dynamicValue(4);
    ++nextBallTag_;
    ++ballsInPlay_;
}

Ball* MiniGameBreakOutScene::ballAt(int n) const {
    if (n < 0 || n >= nextBallTag_) return nullptr;
    return dynamic_cast<Ball*>(getChildByTag(kFirstBallTag + n));
}

PropElement* MiniGameBreakOutScene::getRocket() const {
    if (!rocketPresent_) return nullptr;
    return dynamic_cast<PropElement*>(getChildByTag(kRocketTag));
}

// The ball itself and the paddle can both report the same ball in one frame; the lost flag makes
// the second call do nothing, so ballsInPlay_ drops just once.
void MiniGameBreakOutScene::loseBall(Ball* ball) {
    if (!ball || ball->lost) return;
    ball->lost = true;
    ball->setVisible(false);  // it stays in the layer, keeping its tag
    --ballsInPlay_;
}

void MiniGameBreakOutScene::brickDestroyed() {
    --brickCount_;
    ++score_;
}

void MiniGameBreakOutScene::dropPickUp(PropElement* pickUp, const eng::Vec2& p) {
    if (!pickUp) return;
    pickUp->setPosition(p);
    pickUp->setVisible(true);
    pickUp->falling = true;
    pickUp->speed = dynamicValue(1.5f);
    if (pickUp->kind == PropElement::kExtraBall) --extraBallsLeft_;
    else --rocketsLeft_;
}

void MiniGameBreakOutScene::makeRocket() {
    // One rocket at a time, since it is found by a single fixed tag.
    if (rocketPresent_) return;
    PropElement* rocket = PropElement::create(this, picture("daoju2.png"), PropElement::kRocket);
    if (!rocket) {
        ENG_WARN("break-out: no rocket picture");
        return;
    }
    const float x = paddle_ ? paddle_->getPosition().x : 0.5f * kMiniGameSizeDevice.width;
    rocket->setPosition(eng::Vec2(x, paddleSize_.height + 0.5f * rocket->getContentSize().height));
    rocket->speed = dynamicValue(2);
    // Waits on the paddle until a touch high enough on the screen sends it off.
    rocket->rocketState = PropElement::kRiding;
    rocket->scheduleUpdate();
    addChild(rocket, 3, kRocketTag);
    rocketPresent_ = true;
}

void MiniGameBreakOutScene::rocketGone() { rocketPresent_ = false; }

// Ends the game over two frames: the first finds that balls or bricks have run out and sets state
// 1, which already stops balls, bricks and paddle; the next adds the panel and moves to 2, so it
// is added once. The score is passed on before the test, so the last brick is shown too.
void MiniGameBreakOutScene::update(float) {
    if (state_ == 0) {
        if (hud_) hud_->getScoreAndTimer(0, score_);
        if (ballsInPlay_ <= 0 || brickCount_ <= 0) state_ = 1;
    } else if (state_ == 1) {
        if (eng::Node* parent = getParent()) parent->addChild(MiniGameGameOver::scene(this), 10);
        state_ = 2;
    }
}

// --- touches ----------------------------------------------------------------------------

void MiniGameBreakOutScene::followTouch(eng::Touch* touch) {
    followedTouch_ = touch->getID();
    lastTouch_ = touch->getLocation();
}

void MiniGameBreakOutScene::onTouchesBegan(const eng::TouchSet& touches) {
    if (state_ != 0) return;
    const float h = kMiniGameSizeDevice.height;
    for (eng::Touch* touch : touches) {
        const eng::Vec2 p = touch->getLocation();
        currentTouch_ = p;
        // A touch above 0.3 of the design height launches a riding rocket. Any finger may do it,
        // including one that does not steer, so the paddle can be moved with one and the rocket
        // fired with another.
        if (p.y > 0.3f * h && rocketPresent_) {
            PropElement* rocket = getRocket();
            if (rocket && rocket->rocketState == PropElement::kRiding) rocket->rocketState = PropElement::kFlying;
        }
        // Only the first finger down steers; a second finger's point never
        // becomes the one the paddle moves from.
        if (followedTouch_ < 0) followTouch(touch);
    }
}

// Moves the paddle by the finger's travel and not to the finger, so it does not jump when touched
// from afar: with the paddle at 300, a finger going from 100 to 120 takes it to 320.
void MiniGameBreakOutScene::onTouchesMoved(const eng::TouchSet& touches) {
    if (state_ != 0) return;
    for (eng::Touch* touch : touches) {
        // A finger that was already down when the followed one lifted takes
        // over from where it was.
        if (followedTouch_ < 0) {
            followedTouch_ = touch->getID();
            lastTouch_ = touch->getPreviousLocation();
        }
        if (touch->getID() != followedTouch_) continue;
        const eng::Vec2 p = touch->getLocation();
        currentTouch_ = p;
        if (paddle_) {
            const float half = 0.5f * paddleSize_.width;
            const float x = paddle_->getPosition().x + (p.x - lastTouch_.x);
            // Keeps the whole paddle inside the grid. The inner max covers a paddle wider than the
            // grid, since std::clamp requires that the upper bound is not below the lower one.
            paddle_->setPositionX(std::clamp(x, gridLeft_ + half, std::max(gridLeft_ + half, gridRight_ - half)));
        }
        // Updated even when the paddle was stopped at an edge, so it answers at once when the
        // finger turns back.
        lastTouch_ = p;
    }
}

// -1 stands for no finger followed; the next touch that begins or moves then takes over the
// steering. The lifting of other fingers changes nothing.
void MiniGameBreakOutScene::onTouchesEnded(const eng::TouchSet& touches) {
    for (eng::Touch* touch : touches)
        if (touch->getID() == followedTouch_) followedTouch_ = -1;
}

void MiniGameBreakOutScene::onTouchesCancelled(const eng::TouchSet& touches) { onTouchesEnded(touches); }

void MiniGameBreakOutScene::ToResult() { MiniGameResult::showForGame(kGameId, score_); }
