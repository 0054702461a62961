// The whack wave planner: the stage books, the rows of its tables and how a
// wave is written into the slots. Every draw is scripted through the shared
// 48-bit stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/Random.h"
#include "minigames/whack/MiniGameWhackPlanner.h"

namespace {

using P = MiniGameWhackPlanner;

// The slots as a string of kind digits, "." for the end: "01." is coins1 and
// coinsx2.
std::string wave(const P& p) {
    std::string s;
    for (const whackSelectState& slot : p.slots) {
        // Reading stops at the first empty slot, so anything left in later slots would not show in
        // the string.
        if (slot.kind == kWhackNoKind) break;
        // Works because the kinds run from 0 to 4, one digit each: 3 is the clock and 4 the bomb.
        s += static_cast<char>('0' + slot.kind);
    }
    return s;
}

// Gives each test a clean shared random stream and a way to script it. The planner's choices
// depend on the numbers it draws and on its own books, so scripted draws on a new planner fix the
// result, and the count of unread draws shows whether it took a different path than expected.
class Planner : public ::testing::Test {
protected:
    void SetUp() override { eng::Random::getInstance().resetForTests(); }
    // The stream is shared by the whole process, so unread scripted values must not reach the next
    // test.
    void TearDown() override { eng::Random::getInstance().resetForTests(); }
    static void script(const std::vector<long>& values) { eng::Random::getInstance().scriptLrand48(values); }
    static size_t left() { return eng::Random::getInstance().scriptedLrand48Left(); }
};

// A stage takes two steps. Its first wave draws quotas while stageSet equals nextStage and moves
// nextStage on; the second wave brings stageSet up to it, so the books are ready to draw again
// when the next stage starts.
TEST_F(Planner, StageBooksDrawQuotasOnTheFirstWaveAndReadyTheNextOnTheSecond) {
    P p;
    script({2});  // coinsx2 quota 3 + 2
    p.updateCurrentStep(1);
    EXPECT_EQ(p.quota[P::kX2], 5);
    // -1 marks a kind that has no quota in this stage, as opposed to 0, which is a quota with
    // nothing due.
    EXPECT_EQ(p.quota[P::kBag], -1);
    EXPECT_EQ(p.nextStage, 2);
    EXPECT_EQ(p.stageSet, 1);
    EXPECT_EQ(p.waveCounter, 1);
    // No draws are scripted here: a second wave inside a stage leaves the quotas alone and only
    // moves the counters.
    p.updateCurrentStep(2);
    EXPECT_EQ(p.stageSet, 2);
    EXPECT_EQ(p.waveCounter, 2);
    // Set by hand so that the reset at the start of stage 2 has something to clear.
    p.placed[P::kX2] = 3;
    script({1, 2});  // stage 2: coinsx2 3 + 1, coins2 1 + 2
    p.updateCurrentStep(6);
    EXPECT_EQ(p.quota[P::kX2], 4);
    EXPECT_EQ(p.quota[P::kBag], 3);
    EXPECT_EQ(p.placed[P::kX2], 0) << "placed counts start again with the stage";
    EXPECT_EQ(p.waveCounter, 1);
    EXPECT_EQ(left(), 0u);
}

TEST_F(Planner, EachStageDrawsItsOwnQuotas) {
    struct Case {
        // Each second given in the table lies in its stage: 1, then 6, then steps of ten up to 46.
        int stage, seconds;
        std::vector<long> draws;
        int x2, bag, clock, bomb;
    } cases[] = {
        {1, 1, {0}, 3, -1, -1, -1},
        {2, 6, {2, 0}, 5, 1, -1, -1},
        {3, 16, {1, 1}, 4, 2, 1, -1},
        {4, 26, {2}, -1, -1, -1, 3},
        {5, 36, {1, 3}, -1, 3, 1, 3},
        {6, 46, {1}, -1, -1, -1, 4},
    };
    for (const Case& c : cases) {
        P p;
        // Equal values put the planner at the point where a stage draws, so each stage is tested
        // without playing through those before it.
        p.stageSet = p.nextStage = c.stage;
        script(c.draws);
        p.updateCurrentStep(c.seconds);
        EXPECT_EQ(p.quota[P::kX2], c.x2) << c.seconds;
        EXPECT_EQ(p.quota[P::kBag], c.bag) << c.seconds;
        EXPECT_EQ(p.quota[P::kClock], c.clock) << c.seconds;
        EXPECT_EQ(p.quota[P::kBomb], c.bomb) << c.seconds;
        // All draws must be used. In stage 3, two draws give three quotas, so not every quota
        // takes a number of its own.
        EXPECT_EQ(left(), 0u) << c.seconds;
    }
}

TEST_F(Planner, SecondZeroAndLateSecondsKeepTheBooks) {
    P p;
    script({100, 95});  // table 6, four coins1
    // Second 0 belongs to no stage, so a wave is planned without touching the counters. Stage 1
    // therefore still draws its quotas at second 1.
    p.planWave(0);
    EXPECT_EQ(wave(p), "0000");
    EXPECT_EQ(p.stageSet, 1);
    EXPECT_EQ(p.nextStage, 1);
    EXPECT_EQ(p.waveCounter, 0);
    // Past the last stage the call changes nothing either, so the wave counter stays at 0.
    p.updateCurrentStep(56);
    EXPECT_EQ(p.waveCounter, 0);
}

TEST_F(Planner, WritingAWaveStopsAtANegativeCountButCountsItAsPlaced) {
    P p;
    // The counts come in the order coins1, coinsx2, coins2, clock, bomb, so 2, 1, 0, 1, 1 fills
    // the slots as 0, 0, 1, 3, 4.
    p.resetCardTypeInfo(2, 1, 0, 1, 1);
    EXPECT_EQ(wave(p), "00134");
    P q;
    q.resetCardTypeInfo(1, -1, 2, 0, 1);
    // The -1 for coinsx2 ends the writing after one coin, so the two bags and the bomb get no
    // slot.
    EXPECT_EQ(wave(q), "0");
    // The placed counts take every argument as given, even the negative one, so they can differ
    // from what stands in the slots.
    EXPECT_EQ(q.placed[P::kX2], -1);
    EXPECT_EQ(q.placed[P::kBag], 2);
    EXPECT_EQ(q.placed[P::kBomb], 1);
}

// One row of a table: what is due, the draws and the wave.
struct Row {
    const char* name;
    int table;  // 1 .. 6
    // What is due of a kind is its quota less what has been placed. A quota of 3 with 1 placed
    // leaves 2 double coins.
    int x2Quota, x2Placed, bagQuota, bagPlaced, clock, bomb;  // clock and bomb: amount due
    // The tables also look at how far the stage has come: with 5 double coins and 3 bags due, wave
    // 7 gives one of each beside a coin.
    int waveCounter;
    // The first draw picks the number of items, and later ones pick the kinds. In table 1, 100
    // gives one item and 700 a pair.
    std::vector<long> draws;
    const char* wave;
};

// Calls a table directly, without the stage books, so the quotas and the wave counter must be set
// beforehand. Any number outside 1 to 5 runs table 6.
void runTable(P& p, int table) {
    switch (table) {
        case 1: p.init10To20Info(); break;
        case 2: p.init20To30Info(); break;
        case 3: p.init30To40Info(); break;
        case 4: p.init40To50Info(); break;
        case 5: p.init50To60Info(); break;
        default: p.init60To70Info(); break;
    }
}

// Rows often come in twos on either side of a limit, such as e 49 and e 50. For two double coins,
// 2 are due: 700 picks a pair, 60 fails the first choice and 29 gives "11". With 1 due, the same
// 60 ends in "00" without a third draw.
TEST_F(Planner, TableRows) {
    const Row rows[] = {
        // table 1
        {"one coin, nothing due", 1, 3, 3, -1, 0, -1, -1, 1, {100}, "0"},
        {"one double coin while due", 1, 3, 0, -1, 0, -1, -1, 1, {100, 49}, "1"},
        {"one coin on a high e", 1, 3, 0, -1, 0, -1, -1, 1, {100, 50}, "0"},
        {"pair with a double coin", 1, 3, 0, -1, 0, -1, -1, 1, {700, 10}, "01"},
        {"two double coins when two are due", 1, 3, 1, -1, 0, -1, -1, 1, {700, 60, 29}, "11"},
        {"one due: never two double coins", 1, 3, 2, -1, 0, -1, -1, 1, {700, 60}, "00"},
        {"pair, nothing due", 1, 3, 3, -1, 0, -1, -1, 1, {700}, "00"},
        // table 2
        {"three, nothing due", 2, 3, 3, 1, 1, -1, -1, 1, {100}, "000"},
        {"three, shares make exactly 3: empty", 2, 5, 0, 5, 5, -1, -1, 0, {100}, ""},
        {"three, big shares, e 39", 2, 10, 0, 10, 0, -1, -1, 1, {100, 39}, "012"},
        {"three, small shares, a 1", 2, 2, 0, -1, 0, -1, -1, 1, {100, 10}, "001"},
        {"three, late in the stage, both due", 2, 5, 0, 3, 0, -1, -1, 7, {100, 10}, "012"},
        {"three, late in the stage, one due", 2, 5, 0, -1, 0, -1, -1, 7, {100, 10}, "000"},
        {"two, both due, e 49", 2, 3, 0, 2, 0, -1, -1, 1, {400, 49}, "01"},
        {"two, both due, e 50", 2, 3, 0, 2, 0, -1, -1, 1, {400, 50}, "02"},
        {"two, only bags due", 2, 3, 3, 2, 0, -1, -1, 1, {400}, "02"},
        {"one, first double coin always", 2, 3, 0, -1, 0, -1, -1, 1, {700, 99}, "1"},
        {"one, later double coin on a high e", 2, 3, 1, -1, 0, -1, -1, 1, {700, 99}, "0"},
        {"one, both due, e 40", 2, 3, 0, 2, 0, -1, -1, 1, {700, 40}, "2"},
        // table 3
        {"four with the clock", 3, 3, 3, -1, 0, 1, -1, 1, {10, 49}, "0003"},
        {"four, coins only on e 39 brings three", 3, 10, 0, 10, 0, 0, -1, 1, {10, 39}, "012"},
        {"four, halves make exactly 3: empty", 3, 4, 0, 2, 0, 0, -1, 1, {10}, ""},
        {"three, small halves, hx 1", 3, 2, 0, -1, 0, 0, -1, 1, {100, 10}, "001"},
        {"two with the clock", 3, 3, 3, -1, 0, 1, -1, 1, {300, 10}, "03"},
        {"two, only bags", 3, 3, 3, 2, 0, 0, -1, 1, {300}, "02"},
        {"one clock", 3, 3, 3, -1, 0, 1, -1, 1, {700, 10}, "3"},
        // table 4
        {"four with a bomb", 4, -1, 0, -1, 0, -1, 2, 1, {10, 29}, "0004"},
        {"four, no bomb due, e 90", 4, -1, 0, -1, 0, -1, 0, 1, {10, 90}, "1112"},
        {"three, bomb on f", 4, -1, 0, -1, 0, -1, 1, 1, {100, 90, 10}, "004"},
        {"three, bomb due, high e and f: empty", 4, -1, 0, -1, 0, -1, 1, 1, {100, 90, 60}, ""},
        {"two, no bomb due, e 70", 4, -1, 0, -1, 0, -1, 0, 1, {300, 70}, "01"},
        {"one bomb", 4, -1, 0, -1, 0, -1, 1, 1, {700, 10}, "4"},
        // table 5
        {"four, clock and bomb", 5, -1, 0, 0, 0, 1, 1, 1, {100, 10}, "0034"},
        {"four, small bag count", 5, -1, 0, 2, 0, 0, 0, 1, {100, 60}, "0022"},
        {"three, many bags due, e 85", 5, -1, 0, 5, 0, 0, 0, 1, {500, 85}, "111"},
        {"two, many bags due, e 75: empty", 5, -1, 0, 5, 0, 0, 0, 1, {900, 75}, ""},
        {"one clock", 5, -1, 0, 0, 0, 1, 0, 1, {990, 10}, "3"},
        {"one double coin", 5, -1, 0, 0, 0, 0, 0, 1, {990, 50}, "1"},
        // table 6
        {"four with a bomb", 6, -1, 0, -1, 0, -1, 1, 1, {100, 10}, "0004"},
        {"four, no bomb, e 85", 6, -1, 0, -1, 0, -1, 0, 1, {100, 85}, "0122"},
        {"three, no bomb, e 80", 6, -1, 0, -1, 0, -1, 0, 1, {600, 80}, "122"},
        {"two, double coin and bomb", 6, -1, 0, -1, 0, -1, 1, 1, {800, 60}, "14"},
        {"one, bomb", 6, -1, 0, -1, 0, -1, 1, 1, {950, 10}, "4"},
        {"one, bomb due and e 50-69: double coin and bomb", 6, -1, 0, -1, 0, -1, 1, 1, {950, 60}, "14"},
        {"one, no bomb, e 50", 6, -1, 0, -1, 0, -1, 0, 1, {950, 50}, "1"},
    };
    for (const Row& r : rows) {
        // A new planner per row keeps placed counts and slots of one row out of the next.
        P p;
        p.quota[P::kX2] = r.x2Quota;
        p.placed[P::kX2] = r.x2Placed;
        p.quota[P::kBag] = r.bagQuota;
        p.placed[P::kBag] = r.bagPlaced;
        // The placed counts of clock and bomb stay at their start, so the quota alone is the
        // amount due.
        p.quota[P::kClock] = r.clock;
        p.quota[P::kBomb] = r.bomb;
        p.waveCounter = r.waveCounter;
        script(r.draws);
        runTable(p, r.table);
        EXPECT_EQ(wave(p), r.wave) << "table " << r.table << ": " << r.name;
        // A leftover draw means that the row took a shorter path, which the wave alone may not
        // reveal.
        EXPECT_EQ(left(), 0u) << "table " << r.table << ": " << r.name << " drew fewer numbers than scripted";
        // Clears leftovers, so one failing row does not upset those after it.
        eng::Random::getInstance().resetForTests();
    }
}

// 950 falls in the one-item range of this table, yet with a bomb due and 55 drawn the wave holds
// two items. Both must be booked, or the stage would later place too many.
TEST_F(Planner, TheOpenRowOfTheLastTableCountsBothItsItems) {
    P p;
    p.quota[P::kBomb] = 3;
    script({950, 55});
    p.init60To70Info();
    EXPECT_EQ(wave(p), "14");
    EXPECT_EQ(p.placed[P::kX2], 1);
    EXPECT_EQ(p.placed[P::kBomb], 1);
}

TEST_F(Planner, AWholeSeededGameKeepsWavesToFourItemsAndBombsToLateStages) {
    // A real seeded stream replaces the scripts here, so the checks are limits that hold over 122
    // waves and not exact results.
    eng::Random::getInstance().srand48(12345);
    P p;
    for (int second = 0; second <= 60; ++second) {
        for (int w = 0; w < 2; ++w) {
            p.planWave(second);
            const std::string got = wave(p);
            EXPECT_LE(got.size(), 4u) << second;
            // Second 0 is left out, because its waves come from the last table and may hold four
            // items.
            if (second >= 1 && second <= 5) EXPECT_LE(got.size(), 2u) << second;
            if (second >= 1 && second <= 25) EXPECT_EQ(got.find('4'), std::string::npos) << second;
            if (second >= 26 && second <= 35) EXPECT_EQ(got.find('3'), std::string::npos) << second;
        }
    }
}

}  // namespace
