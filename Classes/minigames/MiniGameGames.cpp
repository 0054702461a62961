/*
 * Answers questions about a game from its id and builds its scene through the registered builder.
 * Each lookup passes the same range check before it uses id - 1 as an index, so the tables must
 * stay in id order. Best scores live in the settings under the key of the game's row, while
 * builders last only as long as the process.
 */
#include "minigames/MiniGameGames.h"

#include <algorithm>

#include "eng/Log.h"
#include "eng/Settings.h"
#include "minigames/MiniGameFrame.h"

namespace {

using O = MiniGameStartOverlay;

// Ids 5 to 8 carry table entries but no game the hub offers.
const MiniGameInfo kGames[] = {
    {1, "jump ladder", "GAME_JUMPLADDER_HIGHSCORE", 1, true, 45, O::CountDown},
    {2, "jump", "GAME_FIVE_HIGHSCORE", 3, false, 0, O::TapHint},
    {3, "bird flight", "GAME_SIX_HIGHSCORE", 5, true, 20, O::TapHint},
    {4, "break-out", "GAME_HITBRICK_HIGHSCORE", 6, false, 60, O::None},
    {5, "game 5", nullptr, 7, false, 0, O::CountDown},
    {6, "game 6", nullptr, 8, false, 0, O::CountDown},
    {7, "game 7", nullptr, 9, false, 0, O::CountDown},
    {8, "game 8", nullptr, 10, false, 0, O::CountDown},
};
// This checks the number of rows only; their order matters too, since find() takes row id - 1
// without looking at the id field.
static_assert(sizeof(kGames) / sizeof(kGames[0]) == MiniGameGames::kLastId, "one entry per id");

MiniGameSceneBuilder builders[MiniGameGames::kLastId] = {};

bool inRange(int id) { return id >= MiniGameGames::kFirstId && id <= MiniGameGames::kLastId; }

}  // namespace

const MiniGameInfo* MiniGameGames::find(int id) { return inRange(id) ? &kGames[id - 1] : nullptr; }

int MiniGameGames::targetOf(int id) { return inRange(id) ? target[id - 1] : 0; }

float MiniGameGames::fullCoinsScoreOf(int id) { return inRange(id) ? fullCoinsScore[id - 1] : 0.f; }

int MiniGameGames::prizeFor(int id, int score) {
    if (!inRange(id)) return 0;
    const int max = MiniGameSharedService::getMaxCoins();
    // Game 1 has 120 here: a score of 100 earns 100 * (20 / 120), about 16.67, cut to 16 gems, and
    // 121 earns all 20.
    const float x = fullCoinsScore[id - 1];
    if (static_cast<float>(score) > x) return max;
    const float share = static_cast<float>(score) * (static_cast<float>(max) / x);
    // A score below 0 (a game that takes points away) pays nothing.
    return std::max(0, static_cast<int>(share));
}

int MiniGameGames::bestScoreOf(int id) {
    const MiniGameInfo* game = find(id);
    if (!game || !game->bestScoreKey) return 0;
    return std::max(0, eng::Settings::getInstance().getInteger(game->bestScoreKey, 0));
}

int MiniGameGames::storeBestScore(int id, int score) {
    const MiniGameInfo* game = find(id);
    // Without a key nothing can be kept, so this score itself counts as the best.
    if (!game || !game->bestScoreKey) return std::max(0, score);
    const int best = bestScoreOf(id);
    // A tie writes nothing. A better score is flushed at once, so it does not wait for a later
    // save.
    if (score <= best) return best;
    eng::Settings& settings = eng::Settings::getInstance();
    settings.setInteger(game->bestScoreKey, score);
    settings.flush();
    return score;
}

void MiniGameGames::setSceneBuilder(int id, MiniGameSceneBuilder builder) {
    if (!inRange(id)) {
        ENG_WARN("mini-games: no game %d to register a scene for", id);
        return;
    }
    builders[id - 1] = builder;
}

MiniGameSceneBuilder MiniGameGames::sceneBuilder(int id) { return inRange(id) ? builders[id - 1] : nullptr; }

eng::Scene* MiniGameGames::makeScene(int id) {
    // An id out of range and an id without a builder both end up as null here, so one test covers
    // them.
    MiniGameSceneBuilder builder = sceneBuilder(id);
    if (!builder) {
        ENG_WARN("mini-games: game %d has no scene", id);
        return nullptr;
    }
    eng::Scene* scene = builder(id);
    if (!scene) ENG_WARN("mini-games: the scene of game %d could not be built", id);
    return scene;
}
