/*
 * Plays a minimal round for any game id with a record: one button adds points, another ends the
 * round. The state runs from -1 (waiting for the start overlay) through 0 (playing) and 1 (ended)
 * to 2 (panel shown). The clock, the end button and endWithScore() merely set state 1; update()
 * alone opens the game-over panel, so it appears once whichever of them came first.
 */
#include "minigames/standin/MiniGameStandInGame.h"

#include <algorithm>
#include <cmath>

#include "eng/Log.h"
#include "eng/Sound.h"
#include "eng/TextLabel.h"
#include "minigames/MiniGameGames.h"

namespace {
std::string standIn(const char* name) { return std::string("MiniGames/StandIn/") + name; }
}  // namespace

// An unknown id gives null, so the caller must test the result. If only the layer fails, the scene
// comes back without a game in it.
eng::Scene* MiniGameStandInGame::scene(int gameId) {
    const MiniGameInfo* game = MiniGameGames::find(gameId);
    if (!game) return nullptr;
    eng::Scene* scene = eng::Scene::create();
    if (MiniGameBgLayer* bg = MiniGameBgLayer::layerWithFile(standIn("field.png"))) scene->addChild(bg, 0);
    MiniGameStandInGame* layer = create(gameId);
    if (!layer) return scene;
    scene->addChild(layer, 1);
    layer->hud_ = MiniGameCommomBgLayer::creatUILayer(game->showTimer, game->seconds);
    scene->addChild(layer->hud_, 3);
    // Both overlays receive the layer as their delegate and hold it at -1 until goStart(). A game
    // without an overlay plays at once.
    switch (game->overlay) {
        case MiniGameStartOverlay::CountDown:
            scene->addChild(MiniGameCountDownLayer::scene(layer), 10);
            layer->state_ = -1;
            break;
        case MiniGameStartOverlay::TapHint:
            scene->addChild(MiniGameTapLayer::scene(layer), 10);
            layer->state_ = -1;
            break;
        case MiniGameStartOverlay::None:
            layer->state_ = 0;
            break;
    }
    return scene;
}

MiniGameStandInGame* MiniGameStandInGame::create(int gameId) {
    return eng::createAutoreleased<MiniGameStandInGame>(gameId);
}

bool MiniGameStandInGame::init(int gameId) {
    if (!MiniGameBaseLayer::init()) return false;
    const MiniGameInfo* game = MiniGameGames::find(gameId);
    if (!game) return false;
    gameId_ = gameId;
    // A timed game of 45 seconds gets 2700 frames. Zero stands for no time limit, and update()
    // then never counts.
    framesOfPlay_ = game->showTimer ? game->seconds * 60 : 0;
    // A tenth of the full-coins score, so ten presses reach it: 200 gives steps of 20. The lower
    // bound of 1 keeps a small score from making the button worthless.
    step_ = std::max(1, static_cast<int>(std::lround(MiniGameGames::fullCoinsScoreOf(gameId) / 10)));

    const float w = kMiniGameSizeDevice.width, h = kMiniGameSizeDevice.height;
    if (eng::TextLabel* title = eng::TextLabel::create(game->name, "Helvetica-Bold", 26)) {
        title->setPosition(eng::Vec2(w / 2, 0.62f * h));
        title->setColor(eng::Color3B(40, 60, 110));
        addChild(title);
    }
    scoreItem_ = eng::ImageMenuItem::create(standIn("score.png"), standIn("score_1.png"), this,
                                            ENG_MENU(MiniGameStandInGame::scoreCallback));
    endItem_ = eng::ImageMenuItem::create(standIn("end.png"), standIn("end_1.png"), this,
                                          ENG_MENU(MiniGameStandInGame::endCallback));
    if (scoreItem_) scoreItem_->setPosition(eng::Vec2(w / 2, 0.42f * h));
    if (endItem_) endItem_->setPosition(eng::Vec2(w / 2, 0.22f * h));
    eng::Menu* menu = eng::Menu::create(scoreItem_, endItem_);
    menu->setPosition(eng::Vec2(0, 0));
    addChild(menu);
    scheduleUpdate();
    return true;
}

// Acts only on a waiting round, so a late call cannot reopen one that has ended.
void MiniGameStandInGame::goStart() {
    if (state_ == -1) state_ = 0;
}

void MiniGameStandInGame::scoreCallback(eng::Ref*) {
    if (state_ != 0) return;
    eng::SoundEngine::getInstance().playEffect("button.wav");
    score_ += step_;
}

void MiniGameStandInGame::endCallback(eng::Ref*) {
    if (state_ != 0) return;
    eng::SoundEngine::getInstance().playEffect("button.wav");
    state_ = 1;
}

// Replaces the collected points, and also works while the overlay is still waiting. Once a round
// has ended, further calls are ignored.
void MiniGameStandInGame::endWithScore(int score) {
    if (state_ > 0) return;
    score_ = score;
    state_ = 1;
}

void MiniGameStandInGame::update(float) {
    if (state_ == 0) {
        if (framesOfPlay_ > 0 && ++framesPlayed_ >= framesOfPlay_) {
            framesPlayed_ = framesOfPlay_;
            state_ = 1;
        }
    }
    // Runs before the panel is opened below, so the bar already shows the final score by then.
    // Untimed games pass 0 seconds.
    if (hud_ && state_ >= 0)
        hud_->getScoreAndTimer(framesOfPlay_ > 0 ? (framesOfPlay_ - framesPlayed_) / 60 : 0, score_);
    if (state_ == 1) {
        // Set before the panel is added, so the next frame does not add another.
        state_ = 2;
        if (eng::Node* scene = getParent()) scene->addChild(MiniGameGameOver::scene(this), 10);
    }
}

void MiniGameStandInGame::ToResult() { MiniGameResult::showForGame(gameId_, score_); }
