#pragma once
// What every mini-game screen stands on:
//  - the globals that carry the chosen game from the hub to its screens and
//    the gems of the last game back (process-wide, never saved, frame loop
//    only);
//  - MiniGameBaseLayer, the base of every mini-game page (the back key asks
//    the host to confirm leaving);
//  - MiniGameBgLayer, a picture that covers the window;
//  - MiniGameUtil, picture folders, device tests and the layer anchors;
//  - dynamicValue and createRandomInt;
//  - MiniGameSharedService, holder of the prize offer of the current visit.
//
// Conventions every game follows: games count frames at 60 per second (a
// game of N seconds lasts N x 60 frames; the seconds shown are the frames
// left / 60, truncated); a game keeps one state: -1 waiting for its start
// overlay, 0 playing, 1 over (the game-over panel comes now or next frame),
// 2 game-over panel shown. Overlays sit at z 10 of the game scene, the
// heads-up bar at z 3; the pause page is a scene pushed over the game.
#include <string>

#include "eng/Node.h"
#include "eng/Sprite.h"
#include "eng/Texture2D.h"
#include "eng/Types.h"
#include "shell/Globals.h"

// Id of the game picked in the hub (1..4 from the hub; -1 before).
extern int globle_GameId;
// Target score per game id, index id - 1. Read through MiniGameGames.
extern int target[8];
// Target of the current game, copied from `target` when a game is picked.
extern int targetScore;
// Gems paid by the last finished game; the next hub flies them in and clears it.
extern int getCoin;
// Per game id (index id - 1): the score from which a game pays the full prize.
extern const float fullCoinsScore[8];

class MiniGameBaseLayer : public eng::Layer {
public:
    // The plain layer's set-up, then the keypad on.
    bool init() override;
    void keyBackClicked() override;
    void keyMenuClicked() override {}
};

// The background of a mini-game page: the picture centred in the window,
// scaled to cover it. A missing picture leaves an empty layer.
class MiniGameBgLayer : public eng::Layer {
public:
    static MiniGameBgLayer* layerWithFile(const std::string& file);
    static MiniGameBgLayer* layerWithTexture(eng::Texture2D* texture);
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithTexture(eng::Texture2D* texture);
    eng::Sprite* getBackgroundSprite() const { return background_; }

private:
    eng::Sprite* background_ = nullptr;  // a child of the layer
};

class MiniGameUtil {
public:
    static std::string getGetJumpLadderPath(const std::string& name) { return "MiniGames/JumpLadder/" + name; }
    static std::string getJumpPath(const std::string& name) { return "MiniGames/Jump/" + name; }
    static std::string getBirdFlyPath(const std::string& name) { return "MiniGames/BirdFly/" + name; }
    static std::string getBreakOutPath(const std::string& name) { return "MiniGames/BreakOut/" + name; }
    static std::string getCardMemoryPath(const std::string& name) { return "MiniGames/CardMemory/" + name; }
    static std::string getFindDiffPath(const std::string& name) { return "MiniGames/FindDifferences/" + name; }
    static std::string getFishingPath(const std::string& name) { return "MiniGames/Fishing/" + name; }
    static std::string getSortingPath(const std::string& name) { return "MiniGames/Sorting/" + name; }
    static std::string getWhackBooPath(const std::string& name) { return "MiniGames/WhackBoo/" + name; }
    // Pictures shared by the hub, the intro card, the heads-up bar and the overlays.
    static std::string getUICommonPath(const std::string& name) { return "MiniGames/UICommon/" + name; }

    static bool isIpad();
    // iPad, or an iPhone window wider than 320 points; never on Android.
    static bool shouldShowHighRetinaImages();
    static float calculateFitScaleTimes(const eng::Size& size);
    static float calculateFillScaleTimes(const eng::Size& size);
    static std::string convertIntToString(int value);
    // Anchor (0, 0), the fit scale, and the scaled `size` pinned to the
    // window's bottom-left corner, top middle or bottom middle.
    static void scaleLayerToLeftbottom(eng::Node* layer, const eng::Size& size);
    static void scaleLayerToMiddleTop(eng::Node* layer, const eng::Size& size);
    static void scaleLayerToMiddleBottom(eng::Node* layer, const eng::Size& size);
};

// Doubled where the high-resolution pictures are shown; x itself elsewhere.
float dynamicValue(float x);
// A random whole number in [lo, hi], both ends included; lo when lo > hi.
int createRandomInt(int lo, int hi);
// Misses createRandomInt allows before it stops drawing.
inline constexpr int kMaxRandomDraws = 64;

class MiniGameSharedService : public eng::Ref {
public:
    static MiniGameSharedService* getGameInstance();
    // The largest gem prize of one game.
    static int getMaxCoins() { return 20; }

    // The prize offer of the current visit (retained), or none.
    eng::Ref* getPropInfo() const { return propInfo_; }
    void setPropInfo(eng::Ref* info);
    void releasePropInfo() { setPropInfo(nullptr); }

    ~MiniGameSharedService() override;
    // Tests: the globals and the offer back to their start values.
    static void resetForTests();

private:
    eng::Ref* propInfo_ = nullptr;
};
