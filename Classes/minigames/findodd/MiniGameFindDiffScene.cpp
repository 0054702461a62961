/*
 * Runs a timed round of picture grids frame by frame. Setting up the layer builds the first grid
 * at once; after that a tap only scores, marks and starts a fade, while the swap to the next grid
 * is left to the frame update, which counts the fade as busy_ blocks further taps. The number of
 * finds decides the size of the next grid, where its odd picture may lie and which picture the
 * others show. Clock and grid changes run only while state_ is 0.
 */
#include "minigames/findodd/MiniGameFindDiffScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Settings.h"
#include "eng/Sound.h"
#include "eng/TextureCache.h"
#include "eng/Touch.h"
#include "minigames/MiniGameGames.h"

namespace {

std::string findDiff(const std::string& name) { return MiniGameUtil::getFindDiffPath(name); }

std::string numberedPicture(int number) {
    char name[16];
    snprintf(name, sizeof name, "a%d.png", number);
    return findDiff(name);
}

// 61-90 -> 0, 31-60 -> 1, 1-30 -> 2.
int thirds() {
    const int r = createRandomInt(1, 90);
    return r > 60 ? 0 : r > 30 ? 1 : 2;
}

// 76-100 -> 0, 51-75 -> 1, 26-50 -> 2, 1-25 -> 3.
int quarters() {
    const int r = createRandomInt(1, 100);
    return r > 75 ? 0 : r > 50 ? 1 : r > 25 ? 2 : 3;
}

}  // namespace

Picture* Picture::create() {
    Picture* p = new (std::nothrow) Picture();
    if (!p || !p->init()) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    return p;
}

eng::Scene* MiniGameFindDiffScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (MiniGameBgLayer* bg = MiniGameBgLayer::layerWithFile(MiniGameUtil::getUICommonPath("gamebg.png")))
        scene->addChild(bg, -2);
    MiniGameFindDiffScene* layer = create();
    if (!layer) {
        ENG_WARN("find the odd one: the game layer could not be set up");
        return scene;
    }
    layer->hud_ = MiniGameCommomBgLayer::creatUILayer(true, 45);
    scene->addChild(layer->hud_, 3);
    // The layer must be in the scene before initCountDownLayer runs, because the count-down is
    // hung on the layer's parent; without a parent that call returns early and state_ stays 0, so
    // the clock would run at once.
    scene->addChild(layer, 0);
    layer->initCountDownLayer();
    return scene;
}

MiniGameFindDiffScene* MiniGameFindDiffScene::create() { return eng::createAutoreleased<MiniGameFindDiffScene>(); }

// The picture size is measured here because init builds a grid straight away, and both the layout
// and the hit test depend on it. A stored best score below zero counts as 0.
MiniGameFindDiffScene::MiniGameFindDiffScene() {
    bestScore_ = std::max(0, eng::Settings::getInstance().getInteger(kBestScoreKey, 0));
    if (eng::Sprite* probe = eng::Sprite::create(findDiff("a1.png"))) pictureSize_ = probe->getContentSize();
}

MiniGameFindDiffScene::~MiniGameFindDiffScene() {
    for (Picture* p : pictures_) p->release();
}

bool MiniGameFindDiffScene::init() {
    if (!MiniGameBaseLayer::init()) return false;
    design_ = kMiniGameSizeDevice;
    marker_ = eng::Sprite::create(findDiff("select1.png"));
    if (marker_) {
        addChild(marker_, 2);
        marker_->setVisible(false);
    }
    InitPicMatrix(rows_, columns_);
    scheduleUpdate();
    setTouchEnabled(true);
    return true;
}

void MiniGameFindDiffScene::initCountDownLayer() {
    eng::Node* parent = getParent();
    if (!parent) return;
    parent->addChild(MiniGameCountDownLayer::scene(this), 10);
    state_ = -1;
}

void MiniGameFindDiffScene::goStart() { state_ = 0; }

// Draws again until the family differs from the last one, so two grids in a row never share
// pictures. lastFamily_ starts at -1, which no draw gives, so the first family is free.
int MiniGameFindDiffScene::getPairId() {
    int family = createRandomInt(0, 7);
    while (family == lastFamily_) family = createRandomInt(0, 7);
    lastFamily_ = family;
    return family;
}

// Picks the odd place from found_ alone, so these limits must match the grid sizes set in
// onTouchesBegan. With 7 finds the grid is 3 x 3 and both draws go through thirds, giving 0 to 2;
// a place outside the grid would leave no odd picture and an old oddIndex_.
void MiniGameFindDiffScene::confirmRuleDifId() {
    if (found_ <= 2) {
        oddRow_ = createRandomInt(1, 100) <= 5 ? 1 : 0;
        oddColumn_ = createRandomInt(1, 10) <= 5 ? 1 : 0;
    } else if (found_ <= 5) {
        oddRow_ = createRandomInt(1, 10) <= 5 ? 1 : 0;
        oddColumn_ = thirds();
    } else if (found_ <= 8) {
        oddRow_ = thirds();
        oddColumn_ = thirds();
    } else if (found_ <= 11) {
        oddRow_ = thirds();
        oddColumn_ = quarters();
    } else {
        oddRow_ = quarters();
        oddColumn_ = quarters();
    }
}

void MiniGameFindDiffScene::InitPicMatrix(int rows, int columns) {
    const float gap = dynamicValue(10);
    // c is the number of the odd picture, and the others show one of the two numbers before it.
    // Family 4 gives c = 15, so a15.png stands among copies of a14.png or a13.png.
    const int c = 3 * (getPairId() + 1);
    const float pw = pictureSize_.width, ph = pictureSize_.height;
    // Centres the grid: three pictures 100 wide with gaps of 10 take 320, so on a width of 640 the
    // first one starts at 160. In height only the lower nine tenths are used for centring.
    const float x0 = (design_.width - columns * pw - (columns - 1) * gap) * 0.5f;
    const float y0 = (design_.height * 0.9f - rows * ph - (rows - 1) * gap) * 0.5f;
    int common = c - 1;
    if (found_ >= 6 && found_ <= 11) common = c - 2;
    if (found_ >= 12) common = createRandomInt(1, 100) <= 50 ? c - 2 : c - 1;
    confirmRuleDifId();
    for (int k = 0; k < columns; ++k) {
        for (int r = 0; r < rows; ++r) {
            Picture* cell = Picture::create();
            if (!cell) continue;
            const bool odd = k == oddColumn_ && r == oddRow_;
            // Matches the order in which the loops fill pictures_, column by column: with 3 rows,
            // column 2 and row 1 give index 7.
            if (odd) oddIndex_ = oddColumn_ * rows + oddRow_;
            cell->picture = eng::Sprite::create(numberedPicture(odd ? c : common));
            if (cell->picture) {
                cell->picture->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
                cell->picture->setPosition(
                    eng::Vec2(x0 + k * (pw + gap) + pw * 0.5f, y0 + r * (ph + gap) + ph * 0.5f));
                cell->picture->setOpacity(0);
                cell->picture->runAction(eng::FadeIn::create(0.5f));
                cell->addChild(cell->picture);
            } else {
                ENG_WARN("find the odd one: picture %d is missing", odd ? c : common);
            }
            addChild(cell, 2);
            // The list holds its own reference besides the layer's; ChangMatrixStyle and the
            // destructor give it back.
            cell->retain();
            pictures_.push_back(cell);
        }
    }
}

void MiniGameFindDiffScene::ChangMatrixStyle() {
    for (Picture* p : pictures_) {
        p->setVisible(false);
        p->picture = nullptr;
        p->removeFromParentAndCleanup(true);
        p->release();
    }
    pictures_.clear();
    InitPicMatrix(rows_, columns_);
}

void MiniGameFindDiffScene::onTouchesBegan(const eng::TouchSet& touches) {
    if (busy_) return;
    const float pw = pictureSize_.width, ph = pictureSize_.height;
    for (eng::Touch* touch : touches) {
        const eng::Vec2 at = convertToNodeSpace(touch->getLocation());
        for (size_t i = 0; i < pictures_.size(); ++i) {
            eng::Sprite* shown = pictures_[i]->picture;
            if (!shown) continue;
            // The cell around the picture is never moved, so the picture's position can be
            // compared directly with a point in layer coordinates.
            const eng::Vec2 p = shown->getPosition();
            if (std::fabs(at.x - p.x) > pw * 0.5f || std::fabs(at.y - p.y) > ph * 0.5f) continue;
            eng::SoundEngine& sound = eng::SoundEngine::getInstance();
            const char* markerPicture;
            if (static_cast<int>(i) == oddIndex_) {
                sound.playEffect("touchWrong.mp3");
                score_ += 2;
                found_ += 1;
                // The new size is used only when ChangMatrixStyle builds the next grid; the old
                // one keeps its shape while it fades.
                if (found_ == 3) rows_ = 2, columns_ = 3;
                if (found_ == 6) rows_ = 3, columns_ = 3;
                if (found_ == 9) rows_ = 3, columns_ = 4;
                if (found_ == 12) rows_ = 4, columns_ = 4;
                markerPicture = "select2.png";
            } else {
                sound.playEffect("touchCorrect.mp3");
                markerPicture = "select1.png";
            }
            if (marker_) {
                marker_->setVisible(true);
                marker_->setPosition(p);
                if (eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(findDiff(markerPicture)))
                    marker_->setTexture(texture);
                // The fade of the previous tap left the marker transparent, so it is made opaque
                // before fading again.
                marker_->setOpacity(255);
                marker_->runAction(eng::FadeOut::create(0.5f));
            }
            busy_ = true;
            fadeFrames_ = 0;
            for (Picture* cell : pictures_)
                if (cell->picture) cell->picture->runAction(eng::FadeOut::create(0.5f));
            return;
        }
    }
}

void MiniGameFindDiffScene::update(float) {
    if (state_ != 0) return;
    GameTimeUpdate();
    // GameTimeUpdate may just have ended the game, so the state is tested a second time before a
    // new grid is built.
    if (state_ != 0 || !busy_) return;
    // Forty frames are about 0.67 s at 60 a second, which lets the 0.5 s fades finish before the
    // cells are removed.
    if (++fadeFrames_ >= 40) {
        busy_ = false;
        if (marker_) marker_->setVisible(false);
        ChangMatrixStyle();
    }
}

void MiniGameFindDiffScene::GameTimeUpdate() {
    framesPlayed_ += 1;
    const int secondsLeft = static_cast<int>(static_cast<float>(framesOfPlay_ - framesPlayed_) / 60.f);
    if (hud_) hud_->getScoreAndTimer(secondsLeft, score_);
    // The count rises by one per call and state_ then stops the calls, so equality is met once and
    // one panel is added.
    if (framesPlayed_ == framesOfPlay_) {
        if (eng::Node* parent = getParent()) parent->addChild(MiniGameGameOver::scene(this), 10);
        state_ = 1;
        busy_ = false;
    }
}

// The best score is updated and flushed before the board is made, so the board shows the new
// record, and it is kept even when there is no running scene.
void MiniGameFindDiffScene::ToResult() {
    if (score_ > bestScore_) {
        bestScore_ = score_;
        eng::Settings& settings = eng::Settings::getInstance();
        settings.setInteger(kBestScoreKey, bestScore_);
        settings.flush();
    }
    const int prize = MiniGameGames::prizeFor(globle_GameId, score_);
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) {
        ENG_WARN("find the odd one: no running scene to show the result on");
        return;
    }
    running->addChild(MiniGameResult::scene(score_, prize, bestScore_), 10);
}
