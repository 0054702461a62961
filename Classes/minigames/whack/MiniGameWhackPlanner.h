#pragma once
// Which items a whack wave brings.
//
// The seconds of play fall into six stages (1-5, 6-15, 16-25, 26-35, 36-45,
// 46-55). The first wave of a stage draws the stage's quotas for the rarer
// kinds (double coins, coin bags, clocks, bombs) and the second makes the
// next stage ready. Every wave then draws its size and its kinds from the
// table of its seconds, steered by how much of each quota is still due
// (quota - placed; it can go below 0: quotas are targets, not limits).
// Plain coins fill the rest. Some rows bring nothing: that wave is empty.
//
// All draws come from the shared 48-bit stream (eng::Random::lrand48), so a
// seed replays a game.
#include <array>

// Kinds of whack items, in the order of their pictures.
enum whackType { kWhackCoins1 = 0, kWhackCoinsX2 = 1, kWhackCoins2 = 2, kWhackTime = 3, kWhackBomb = 4 };
inline constexpr int kWhackNoKind = 255;

// One slot of a wave: the kind planned and whether it was handed to an item.
struct whackSelectState {
    int kind = kWhackNoKind;
    bool taken = false;
};

class MiniGameWhackPlanner {
public:
    static constexpr int kSlots = 9;
    // Quota and placed-count indexes.
    enum { kX2 = 0, kBag = 1, kClock = 2, kBomb = 3 };

    // One wave for `seconds` of play: empties the slots, keeps the stage
    // books, then fills slots 0, 1, ... from the table of those seconds.
    void planWave(int seconds);

    void updateCurrentStep(int seconds);
    void resetStepNum();
    void init10To20Info();
    void init20To30Info();
    void init30To40Info();
    void init40To50Info();
    void init50To60Info();
    void init60To70Info();
    // Writes a wave: the placed counts go up by the four rare counts, then
    // the slots get coins1, coinsx2, coins2, clock and bomb in that order. A
    // group is written only while every count before it is 0 or more.
    void resetCardTypeInfo(int coins1, int coinsx2, int coins2, int clock, int bomb);
    void resetCardTypeInfo();  // every slot empty and free

    // A non-negative 31-bit number from the shared stream (the argument is unused).
    static long do_lrand48(int unused = 0);

    // Still due: quota - placed.
    int due(int which) const { return quota[which] - placed[which]; }

    std::array<whackSelectState, kSlots> slots{};
    int stageSet = 1;
    int nextStage = 1;
    int waveCounter = 0;
    int quota[4] = {-1, -1, -1, -1};
    int placed[4] = {0, 0, 0, 0};

private:
    static int draw1000() { return static_cast<int>(do_lrand48() % 1000); }
    static int draw100() { return static_cast<int>(do_lrand48() % 100); }
};

// Points and picture of a kind (0 and "" for no kind).
int whackPointsOf(int kind);
const char* whackPictureOf(int kind);
