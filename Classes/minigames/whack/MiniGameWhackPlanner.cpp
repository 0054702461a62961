/*
 * Decides which kinds rise in each wave, from the seconds played and random draws. planWave clears
 * the slots, lets updateCurrentStep roll quotas when a new stage begins, then runs one of six
 * tables. A table weighs what is due against its draws and hands its counts to the five-number
 * resetCardTypeInfo, which fills the slots and adds to placed. Quotas and placed counts live on
 * between waves until the next stage is rolled, while the slots last for one wave.
 */
#include "minigames/whack/MiniGameWhackPlanner.h"

#include "eng/Random.h"

// The argument has no effect on the draw. The quotas and the layer's choice of hole both draw from
// here.
long MiniGameWhackPlanner::do_lrand48(int) { return eng::Random::getInstance().lrand48(); }

// The bounds below pick the table, not the numbers in the table names: n = 20 falls in 16-25 and
// runs init30To40Info. A table that returns without setting counts leaves the slots as cleared
// here, and that wave raises nothing.
void MiniGameWhackPlanner::planWave(int n) {
    resetCardTypeInfo();
    updateCurrentStep(n);
    if (n >= 1 && n <= 5)
        init10To20Info();
    else if (n >= 6 && n <= 15)
        init20To30Info();
    else if (n >= 16 && n <= 25)
        init30To40Info();
    else if (n >= 26 && n <= 35)
        init40To50Info();
    else if (n >= 36 && n <= 45)
        init50To60Info();
    else
        init60To70Info();  // second 0 too: nothing is due yet, so plain coins
}

// Rolls each stage once, in two steps. On the first wave of stage k both markers equal k, so
// quotas are drawn and nextStage moves on; on the second, stageSet follows and arms the next
// stage. For k = 2 the pair (stageSet, nextStage) goes (2, 2), (2, 3), (3, 3). A stage therefore
// needs two waves, or no later one is rolled; with at least 5 s a stage and a wave every 1.2 s it
// gets them.
void MiniGameWhackPlanner::updateCurrentStep(int n) {
    int k = 0;
    if (n >= 1 && n <= 5)
        k = 1;
    else if (n >= 6 && n <= 15)
        k = 2;
    else if (n >= 16 && n <= 25)
        k = 3;
    else if (n >= 26 && n <= 35)
        k = 4;
    else if (n >= 36 && n <= 45)
        k = 5;
    else if (n >= 46 && n <= 55)
        k = 6;
    else
        return;

    if (stageSet == k && nextStage == k) {
        nextStage = k + 1;
        resetStepNum();
        auto r = [] { return do_lrand48(); };
        // Kinds a case does not name keep the -1 from resetStepNum. 3 + r % 3 gives 3 to 5 and 1 +
        // r % 3 gives 1 to 3, while r % 4 can give 0, so stage 5 may owe no coin bag.
        switch (k) {
            case 1:
                quota[kX2] = 3 + static_cast<int>(r() % 3);
                break;
            case 2:
                quota[kX2] = 3 + static_cast<int>(r() % 3);
                quota[kBag] = 1 + static_cast<int>(r() % 3);
                break;
            case 3:
                quota[kX2] = 3 + static_cast<int>(r() % 3);
                quota[kBag] = 1 + static_cast<int>(r() % 3);
                quota[kClock] = 1;
                break;
            case 4:
                quota[kBomb] = 1 + static_cast<int>(r() % 3);
                break;
            case 5:
                quota[kBomb] = 2 + static_cast<int>(r() % 3);
                quota[kClock] = 1;
                quota[kBag] = static_cast<int>(r() % 4);
                break;
            default:
                quota[kBomb] = 3 + static_cast<int>(r() % 2);
                break;
        }
    } else if (nextStage == k + 1) {
        stageSet = k + 1;
    }
    // The roll above sets this to 0, so the first wave of a stage counts as 1. Second 0 and
    // seconds past 55 return earlier and leave it unchanged.
    ++waveCounter;
}

// Whatever the last stage still owed is dropped here, not carried over.
void MiniGameWhackPlanner::resetStepNum() {
    waveCounter = 0;
    for (int i = 0; i < 4; ++i) {
        quota[i] = -1;
        placed[i] = 0;
    }
}

void MiniGameWhackPlanner::resetCardTypeInfo() {
    for (whackSelectState& slot : slots) slot = whackSelectState{};
}

// Fills the slots from the front in kind order: (2, 0, 1, 0, 0) puts plain coins in slots 0 and 1
// and a coin bag in slot 2. It does not clear old slots, so planWave has to do that first. placed
// grows by the full counts, whether or not they all find a slot.
void MiniGameWhackPlanner::resetCardTypeInfo(int coins1, int coinsx2, int coins2, int clock, int bomb) {
    placed[kX2] += coinsx2;
    placed[kBag] += coins2;
    placed[kClock] += clock;
    placed[kBomb] += bomb;
    const int counts[5] = {coins1, coinsx2, coins2, clock, bomb};
    size_t slot = 0;
    for (int kind = 0; kind < 5; ++kind) {
        if (counts[kind] < 0) break;  // this group and every later one stay out
        for (int i = 0; i < counts[kind] && slot < slots.size(); ++i) slots[slot++].kind = kind;
    }
}

// Table 1 (seconds 1-5): one or two items, double coins while due.
void MiniGameWhackPlanner::init10To20Info() {
    // d up to 649 gives one item, above that two. With d = 700 and X = 3, draws of 60 and then 20
    // give two double coins; that pair asks for X >= 2 so that it does not exceed what is due.
    const int X = due(kX2);
    const int d = draw1000();
    if (d <= 649) {
        if (X > 0 && draw100() <= 49)
            resetCardTypeInfo(0, 1, 0, 0, 0);
        else
            resetCardTypeInfo(1, 0, 0, 0, 0);
        return;
    }
    if (X > 0) {
        if (draw100() <= 49)
            resetCardTypeInfo(1, 1, 0, 0, 0);
        else if (X >= 2 && draw100() <= 29)
            resetCardTypeInfo(0, 2, 0, 0, 0);
        else
            resetCardTypeInfo(2, 0, 0, 0, 0);
    } else {
        resetCardTypeInfo(2, 0, 0, 0, 0);
    }
}

// Table 2 (seconds 6-15): one to three items, double coins and coin bags.
void MiniGameWhackPlanner::init20To30Info() {
    const int X = due(kX2), K = due(kBag);
    const int d = draw1000();
    const int w = waveCounter;
    if (d <= 350) {
        if (X <= 0 && K <= 0) return resetCardTypeInfo(3, 0, 0, 0, 0);
        // The share of due items shrinks as the stage goes on, and from wave 6 it is 0 or less,
        // which the range tests below turn away. With X = 4, K = 2 and w = 2, a is 16 / 10 = 1 and
        // b is 8 / 10 = 0: e = 30 gives two plain and one double coin, while e = 60 fails both
        // tests and gives one of each coin kind.
        const int a = X * (6 - w) / 10;
        const int b = (6 - w) * K / 10;
        const int s = a + b;
        if (s > 3) {
            const int e = draw100();
            if (e <= 39) return resetCardTypeInfo(1, 1, 1, 0, 0);
            if (e <= 59 && a >= 1 && a <= 3) return resetCardTypeInfo(3 - a, a, 0, 0, 0);
            if (e <= 79 && b >= 1 && b <= 3) return resetCardTypeInfo(3 - b, 0, b, 0, 0);
            if (b > 0) return resetCardTypeInfo(2, 0, 1, 0, 0);
            if (a > 0) return resetCardTypeInfo(2, 1, 0, 0, 0);
            return;
        }
        if (s == 3) return;
        const int e = draw100();
        if (e <= 39 && a >= 1 && a <= 2) return resetCardTypeInfo(3 - a, a, 0, 0, 0);
        if (e <= 79 && b >= 1 && b <= 2) return resetCardTypeInfo(3 - b, 0, b, 0, 0);
        if (X > 0 && K > 0) return resetCardTypeInfo(1, 1, 1, 0, 0);
        return resetCardTypeInfo(3, 0, 0, 0, 0);
    }
    // A wave of two: one is a plain coin, and the other is a double coin or coin bag whenever one
    // is due.
    if (d <= 683) {
        if (X <= 0 && K <= 0) return resetCardTypeInfo(2, 0, 0, 0, 0);
        if (X > 0 && K > 0) {
            if (draw100() <= 49) return resetCardTypeInfo(1, 1, 0, 0, 0);
            return resetCardTypeInfo(1, 0, 1, 0, 0);
        }
        if (X > 0) return resetCardTypeInfo(1, 1, 0, 0, 0);
        return resetCardTypeInfo(1, 0, 1, 0, 0);
    }
    const int e = draw100();
    if (X <= 0 && K <= 0) return resetCardTypeInfo(1, 0, 0, 0, 0);
    if (X > 0 && K > 0) {
        if (e <= 32) return resetCardTypeInfo(0, 1, 0, 0, 0);
        if (e <= 65) return resetCardTypeInfo(0, 0, 1, 0, 0);
        return resetCardTypeInfo(1, 0, 0, 0, 0);
    }
    if (X > 0) {
        // While the whole quota is still due the double coin comes whatever e is; after that e
        // decides. The coin bag below works the same way.
        if (e <= 49 || X == quota[kX2]) return resetCardTypeInfo(0, 1, 0, 0, 0);
        return resetCardTypeInfo(1, 0, 0, 0, 0);
    }
    if (e <= 49 || K == quota[kBag]) return resetCardTypeInfo(0, 0, 1, 0, 0);
    return resetCardTypeInfo(1, 0, 0, 0, 0);
}

// Table 3 (seconds 16-25): one to four items, the first clock.
void MiniGameWhackPlanner::init30To40Info() {
    const int X = due(kX2), K = due(kBag), T = due(kClock);
    const int d = draw1000();
    // Half of what is due, rounded down, is the share tried first. X = 3 and K = 1 give hx = 1 and
    // hc = 0; with k = 4 and no clock, e = 20 then gives three plain and one double coin, while e
    // = 60 fails both range tests and gives two plain, one double and one bag.
    const int hx = X / 2, hc = K / 2, s = hx + hc;
    // d sets the wave size: up to 52 four items, 53-262 three, 263-630 two, above that one.
    const int k = d <= 52 ? 4 : d <= 262 ? 3 : d <= 630 ? 2 : 1;
    if (k >= 3) {
        // The clock has a draw of its own, ahead of the other kinds, and takes the place of one
        // plain coin.
        if (T > 0 && draw100() <= 49) return resetCardTypeInfo(k - 1, 0, 0, 1, 0);
        if (X <= 0 && K <= 0) return resetCardTypeInfo(k, 0, 0, 0, 0);
        if (s > 3) {
            const int e = draw100();
            if (e <= 39) return resetCardTypeInfo(1, 1, 1, 0, 0);
            if (e <= 59 && hx >= 1 && hx <= 3) return resetCardTypeInfo(k - hx, hx, 0, 0, 0);
            if (e <= 79 && hc >= 1 && hc <= 3) return resetCardTypeInfo(k - hc, 0, hc, 0, 0);
            if (hc > 0) return resetCardTypeInfo(k - 1, 0, 1, 0, 0);
            if (hx > 0) return resetCardTypeInfo(k - 1, 1, 0, 0, 0);
            return;
        }
        if (s == 3) return;
        const int e = draw100();
        if (e <= 39 && hx >= 1 && hx <= 2) return resetCardTypeInfo(k - hx, hx, 0, 0, 0);
        if (e <= 79 && hc >= 1 && hc <= 2) return resetCardTypeInfo(k - hc, 0, hc, 0, 0);
        if (X > 0 && K > 0) return resetCardTypeInfo(k - 2, 1, 1, 0, 0);
        return resetCardTypeInfo(k, 0, 0, 0, 0);
    }
    if (k == 2) {
        if (T > 0 && draw100() <= 49) return resetCardTypeInfo(1, 0, 0, 1, 0);
        if (X <= 0 && K <= 0) return resetCardTypeInfo(2, 0, 0, 0, 0);
        if (K > 0 && X <= 0) return resetCardTypeInfo(1, 0, 1, 0, 0);
        if (X > 0 && K > 0) {
            if (draw100() <= 49) return resetCardTypeInfo(1, 1, 0, 0, 0);
            return resetCardTypeInfo(1, 0, 1, 0, 0);
        }
        return resetCardTypeInfo(1, 1, 0, 0, 0);
    }
    // One draw serves all the tests here. While a clock is due, e is above 49 after the next line,
    // so where both other kinds are due the double coin is out of reach and the coin bag gets only
    // 50-65.
    const int e = draw100();
    if (e <= 49 && T > 0) return resetCardTypeInfo(0, 0, 0, 1, 0);
    if (X <= 0 && K <= 0) return resetCardTypeInfo(1, 0, 0, 0, 0);
    if (X > 0 && K > 0) {
        if (e <= 32) return resetCardTypeInfo(0, 1, 0, 0, 0);
        if (e <= 65) return resetCardTypeInfo(0, 0, 1, 0, 0);
        return resetCardTypeInfo(1, 0, 0, 0, 0);
    }
    if (X > 0) {
        if (e <= 49 || X == quota[kX2]) return resetCardTypeInfo(0, 1, 0, 0, 0);
        return resetCardTypeInfo(1, 0, 0, 0, 0);
    }
    if (e <= 49 || K == quota[kBag]) return resetCardTypeInfo(0, 0, 1, 0, 0);
    return resetCardTypeInfo(1, 0, 0, 0, 0);
}

// Table 4 (seconds 26-35): the first bombs.
void MiniGameWhackPlanner::init40To50Info() {
    // Stage 4 rolls a quota for bombs only, so the double coins and coin bags below depend on the
    // draws alone.
    const int B = due(kBomb);
    const int d = draw1000();
    const int e = draw100();
    if (d <= 52) {
        // With a bomb due, e up to 79 ends in these three lines, and a higher e goes to the last
        // one of this block: three double coins and a coin bag.
        if (B > 0 && e <= 29) return resetCardTypeInfo(3, 0, 0, 0, 1);
        if (B > 0 && e <= 59) return resetCardTypeInfo(2, 1, 0, 0, 1);
        if (B > 0 && e <= 79) return resetCardTypeInfo(1, 1, 1, 0, 1);
        if (e <= 39) return resetCardTypeInfo(2, 1, 1, 0, 0);
        if (e <= 59) return resetCardTypeInfo(3, 0, 1, 0, 0);
        if (e <= 79) return resetCardTypeInfo(3, 1, 0, 0, 0);
        return resetCardTypeInfo(0, 3, 1, 0, 0);
    }
    if (d <= 157) {
        if (B > 0) {
            // Two separate draws: this one decides on plain coins with the bomb, and only if it
            // misses does e pick. A miss here with e at 80 or more leaves the wave empty.
            if (draw100() <= 49) return resetCardTypeInfo(2, 0, 0, 0, 1);
            if (e <= 59) return resetCardTypeInfo(1, 1, 0, 0, 1);
            if (e <= 79) return resetCardTypeInfo(0, 1, 1, 0, 1);
            return;
        }
        if (e <= 29) return resetCardTypeInfo(1, 1, 1, 0, 0);
        if (e <= 49) return resetCardTypeInfo(2, 0, 1, 0, 0);
        if (e >= 70) return resetCardTypeInfo(0, 2, 1, 0, 0);
        return resetCardTypeInfo(2, 1, 0, 0, 0);
    }
    if (d <= 631) {
        if (B > 0) {
            if (draw100() <= 49) return resetCardTypeInfo(1, 0, 0, 0, 1);
            if (e <= 59) return resetCardTypeInfo(0, 1, 0, 0, 1);
            if (e <= 79) return resetCardTypeInfo(0, 0, 1, 0, 1);
            return;
        }
        if (e <= 32) return resetCardTypeInfo(0, 1, 1, 0, 0);
        if (e <= 65) return resetCardTypeInfo(1, 0, 1, 0, 0);
        return resetCardTypeInfo(1, 1, 0, 0, 0);
    }
    // With a bomb due, e is at least 50 after this line, so no plain coin comes: up to 65 gives a
    // coin bag, above that a double coin.
    if (e <= 49 && B > 0) return resetCardTypeInfo(0, 0, 0, 0, 1);
    if (e <= 32) return resetCardTypeInfo(1, 0, 0, 0, 0);
    if (e <= 65) return resetCardTypeInfo(0, 0, 1, 0, 0);
    return resetCardTypeInfo(0, 1, 0, 0, 0);
}

// Table 5 (seconds 36-45): bombs, the second clock, coin bags.
void MiniGameWhackPlanner::init50To60Info() {
    const int T = due(kClock), B = due(kBomb), K = due(kBag);
    const int d = draw1000();
    const int e = draw100();
    // With both due and room for two, clock and bomb share a wave at e up to 49; with one due it
    // comes without the other. From e = 50 on neither comes.
    const bool both = T > 0 && B > 0;
    const bool smallK = K >= 1 && K <= 3;
    if (d <= 435) {
        if (!both && e <= 49 && B > 0) return resetCardTypeInfo(3, 0, 0, 0, 1);
        if (!both && e <= 49 && T > 0) return resetCardTypeInfo(3, 0, 0, 1, 0);
        if (both && e <= 49) return resetCardTypeInfo(2, 0, 0, 1, 1);
        if (e <= 39 && K <= 0) return resetCardTypeInfo(3, 1, 0, 0, 0);
        // With no clock or bomb due and K = 0, plain and double coins come as 3 + 1 up to e = 39,
        // 2 + 2 from 40, 1 + 3 from 80 and 4 + 0 from 90. With K = 2, e up to 39 gives two plain,
        // one double and one bag, 40-79 two plain and 4 - K = 2 bags filling the four, and 80 up
        // three plain and one bag.
        if ((e <= 39 || e >= 80 || K > 0) && (smallK || e >= 50)) {
            if (!smallK) {
                if (e >= 90) return resetCardTypeInfo(4, 0, 0, 0, 0);
                if (e >= 80) return resetCardTypeInfo(1, 3, 0, 0, 0);
                return resetCardTypeInfo(3, 1, 0, 0, 0);
            }
            if (e <= 39) return resetCardTypeInfo(2, 1, 1, 0, 0);
            if (e >= 80) return resetCardTypeInfo(3, 0, 1, 0, 0);
            return resetCardTypeInfo(4 - K, 0, K, 0, 0);
        }
        return resetCardTypeInfo(2, 2, 0, 0, 0);
    }
    if (d <= 819) {
        if (!both && e <= 49 && B > 0) return resetCardTypeInfo(2, 0, 0, 0, 1);
        if (!both && e <= 49 && T > 0) return resetCardTypeInfo(2, 0, 0, 1, 0);
        if (both && e <= 49) return resetCardTypeInfo(1, 0, 0, 1, 1);
        if (e <= 39 && K <= 0) return resetCardTypeInfo(2, 1, 0, 0, 0);
        // The same scheme for three items. K = 0 gives 2 + 1 up to e = 39, 1 + 2 from 40 and three
        // plain from 90. K = 2 gives one of each coin kind below 60, one plain and two bags from
        // 60, and two plain and one bag from 80.
        if ((e <= 39 || e >= 90 || K > 0) && (smallK || e >= 50)) {
            if (!smallK) {
                if (e <= 79) return resetCardTypeInfo(2, 1, 0, 0, 0);
                if (e >= 90) return resetCardTypeInfo(3, 0, 0, 0, 0);
                return resetCardTypeInfo(0, 3, 0, 0, 0);
            }
            if (e >= 80) return resetCardTypeInfo(2, 0, 1, 0, 0);
            if (e >= 60) return resetCardTypeInfo(3 - K, 0, K, 0, 0);
            return resetCardTypeInfo(1, 1, 1, 0, 0);
        }
        return resetCardTypeInfo(1, 2, 0, 0, 0);
    }
    if (d <= 973) {
        if (!both && e <= 49 && B > 0) return resetCardTypeInfo(1, 0, 0, 0, 1);
        if (!both && e <= 49 && T > 0) return resetCardTypeInfo(1, 0, 0, 1, 0);
        if (both && e <= 49) return resetCardTypeInfo(0, 0, 0, 1, 1);
        // With K = 0, e from 40 up gives two double coins. With K from 1 to 3 one item is a coin
        // bag, and the other is a double coin from e = 60, a plain one below.
        if (e >= 40 || K > 0) {
            if (e >= 40 && e <= 89 && K <= 0) return resetCardTypeInfo(0, 2, 0, 0, 0);
            if (smallK) {
                if (e >= 60) return resetCardTypeInfo(0, 1, 1, 0, 0);
                return resetCardTypeInfo(1, 0, 1, 0, 0);
            }
            if (e <= 69) return resetCardTypeInfo(2, 0, 0, 0, 0);
            if (e >= 90) return resetCardTypeInfo(0, 2, 0, 0, 0);
            return;  // many coin bags due and e 70-89: the list names nothing
        }
        return resetCardTypeInfo(1, 1, 0, 0, 0);
    }
    // The bomb is tested first, so when both are due the clock waits for a later wave.
    if (e <= 49 && B > 0) return resetCardTypeInfo(0, 0, 0, 0, 1);
    if (e <= 49 && T > 0) return resetCardTypeInfo(0, 0, 0, 1, 0);
    // With K = 0, e of 60-79 gives a plain coin and 80 up gives nothing. With K from 1 to 3 it is
    // a coin bag up to 69 and a plain coin above.
    if (e >= 60 || K > 0) {
        if (e <= 79 && K <= 0) return resetCardTypeInfo(1, 0, 0, 0, 0);
        if (smallK && e <= 69) return resetCardTypeInfo(0, 0, 1, 0, 0);
        if (smallK || e <= 69) return resetCardTypeInfo(1, 0, 0, 0, 0);
        return;
    }
    return resetCardTypeInfo(0, 1, 0, 0, 0);
}

// Table 6 (second 0, and 46 on): the last bombs.
void MiniGameWhackPlanner::init60To70Info() {
    // With no bomb due the lines below still bring double coins and coin bags, at second 0 too: d
    // = 300 and e = 30 give one plain, two double and one bag. Past second 55 no new quota is
    // rolled, so only bombs left from stage 6 can come.
    const int B = due(kBomb);
    const int d = draw1000();
    const int e = draw100();
    if (d <= 567) {
        // A due bomb uses up e to 79, so only the last two outcomes of this block remain: e = 85
        // gives one plain, one double and two bags.
        if (B > 0 && e <= 49) return resetCardTypeInfo(3, 0, 0, 0, 1);
        if (B > 0 && e <= 79) return resetCardTypeInfo(2, 1, 0, 0, 1);
        if (e <= 49) return resetCardTypeInfo(1, 2, 1, 0, 0);
        if (e <= 79) return resetCardTypeInfo(2, 1, 1, 0, 0);
        if (e <= 89) return resetCardTypeInfo(1, 1, 2, 0, 0);
        return resetCardTypeInfo(4, 0, 0, 0, 0);
    }
    if (d <= 794) {
        if (B > 0 && e <= 49) return resetCardTypeInfo(2, 0, 0, 0, 1);
        if (B > 0 && e <= 79) return resetCardTypeInfo(1, 1, 0, 0, 1);
        if (e <= 39) return resetCardTypeInfo(0, 2, 1, 0, 0);
        if (e <= 69) return resetCardTypeInfo(1, 1, 1, 0, 0);
        // Tested ahead of the last line, which is thereby left with e of 70-89.
        if (e >= 90) return resetCardTypeInfo(3, 0, 0, 0, 0);
        return resetCardTypeInfo(0, 1, 2, 0, 0);
    }
    if (d <= 930) {
        if (B > 0 && e <= 49) return resetCardTypeInfo(1, 0, 0, 0, 1);
        if (B > 0 && e <= 69) return resetCardTypeInfo(0, 1, 0, 0, 1);
        if (e <= 42) return resetCardTypeInfo(1, 0, 1, 0, 0);
        // A due bomb has used up e to 69 by now, so with one due this plain and double pair is the
        // only outcome left.
        if (e >= 66) return resetCardTypeInfo(1, 1, 0, 0, 0);
        return resetCardTypeInfo(0, 1, 1, 0, 0);
    }
    if (B > 0 && e <= 49) return resetCardTypeInfo(0, 0, 0, 0, 1);
    // One double coin and one bomb (a wave of two, though the draw was for one).
    if (B > 0 && e <= 69) return resetCardTypeInfo(0, 1, 0, 0, 1);
    if (e <= 42) return resetCardTypeInfo(1, 0, 0, 0, 0);
    if (e <= 65) return resetCardTypeInfo(0, 1, 0, 0, 0);
    return resetCardTypeInfo(0, 0, 1, 0, 0);
}

// A number outside 0-4 is worth 0. The order is the one in which resetCardTypeInfo counts kinds.
int whackPointsOf(int kind) {
    static const int points[5] = {40, 200, 100, 5, -5};
    return kind >= 0 && kind < 5 ? points[kind] : 0;
}

// Keeps the same kind order as whackPointsOf and the layer's picName, so a new or moved kind has
// to change in all three.
const char* whackPictureOf(int kind) {
    static const char* const pictures[5] = {"coins1.png", "coinsx2.png", "coins2.png", "time.png", "bomb.png"};
    return kind >= 0 && kind < 5 ? pictures[kind] : "";
}
