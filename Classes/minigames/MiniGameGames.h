#pragma once
// The mini-games by id: every table the frame keys by game id (target score,
// full-prize score, best-score key, required level, the heads-up bar and the
// start overlay a game uses) and the builder of each game's scene, in one
// place. Ids run from 1 to 8; the hub offers 1 to 4. Anything outside that
// answers "no game" (null / nullptr / 0) and its callers then do nothing, so
// a stray id never reads past a table.
//
// A game plugs in by registering its scene builder for its id at start-up
// (the application does it in its routes); an id without a builder opens
// nothing.
#include "eng/Node.h"

enum class MiniGameStartOverlay { None, CountDown, TapHint };

struct MiniGameInfo {
    int id;
    const char* name;          // for logs
    const char* bestScoreKey;  // integer setting; null for ids without a game of their own
    int requiredLevel;
    bool showTimer;  // heads-up bar: clock and seconds
    int seconds;
    MiniGameStartOverlay overlay;
};

using MiniGameSceneBuilder = eng::Scene* (*)(int gameId);

class MiniGameGames {
public:
    static constexpr int kFirstId = 1;
    static constexpr int kLastId = 8;
    static constexpr int kHubGames = 4;  // the hub lists ids 1 .. 4

    // The game of an id, or null outside 1..8.
    static const MiniGameInfo* find(int id);
    static bool isGame(int id) { return find(id) != nullptr; }
    // Entries of the `target` and `fullCoinsScore` tables; 0 outside 1..8.
    static int targetOf(int id);
    static float fullCoinsScoreOf(int id);

    // The gem prize of a finished game: the full prize above the game's
    // full-prize score, otherwise the score's share of it (single-precision,
    // truncated). Never below 0; 0 for an id that is no game.
    static int prizeFor(int id, int score);
    // Best score stored for a game (read with default 0, never below 0).
    static int bestScoreOf(int id);
    // Stores `score` as the game's best when it beats the stored one;
    // answers the best score after that.
    static int storeBestScore(int id, int score);

    // Builders of the game scenes. Registering null takes a builder away.
    static void setSceneBuilder(int id, MiniGameSceneBuilder builder);
    static MiniGameSceneBuilder sceneBuilder(int id);
    // A new scene of the game, or null (logged) when the id is no game or
    // has no builder.
    static eng::Scene* makeScene(int id);
};
