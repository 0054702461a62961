// Random numbers and the wall clock: the 48-bit stream is the POSIX one bit
// for bit, seeds reproduce runs, the two sources never disturb each other,
// scripted draws come first; the clock can be pinned by tests.
#include <stdlib.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <set>
#include <vector>

#include "ServicesFixture.h"
#include "eng/Clock.h"
#include "eng/Random.h"

using eng::Clock;
using eng::Random;
using namespace services_test;

namespace {

// Compares the engine's random numbers with the C library, with hand-computed values and with
// their own repeated runs, then checks how the clock turns its source into seconds. Both are
// global: the generator is a singleton reached through this helper and the clock is a set of
// static functions. Tests therefore seed the generator, reset it or set a time source before
// relying on a value. The generator has two sources, the 48-bit stream and the 32-bit one, each
// with its own seed and its own script of prepared draws.
Random& rng() { return Random::getInstance(); }

class RandomTest : public ServicesTest {};

class Lrand48SeedTest : public RandomTest, public ::testing::WithParamInterface<long> {};

// The C library implements the same POSIX formula, so it serves as the
// reference here (the engine itself never calls it).
TEST_P(Lrand48SeedTest, MatchesThePosixGenerator) {
    const long seed = GetParam();
    rng().srand48(seed);
    ::srand48(seed);
    for (int i = 0; i < 2000; ++i) {
        long expected = ::lrand48();
        ASSERT_EQ(rng().lrand48(), expected) << "draw " << i;
    }
    // Both kinds of draw advance the same state, so the two generators are seeded again to compare
    // drand48 from the first step.
    rng().srand48(seed);
    ::srand48(seed);
    // Exact equality is fair because a 48-bit state fits in a double without rounding.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(rng().drand48(), ::drand48()) << "draw " << i;
}

// The seeds include a negative one and one wider than 32 bits, where the reference uses only the
// low 32 bits.
INSTANTIATE_TEST_SUITE_P(Seeds, Lrand48SeedTest,
                         ::testing::Values(0L, 1L, 42L, -1L, 0x7fffffffL, 1718000000L, 0x123456789abL),
                         [](const auto& info) {
                             long s = info.param;
                             // A test name may not contain a minus sign, so -1 becomes "minus1"
                             // while 42 stays "42".
                             return (s < 0 ? "minus" : "") + std::to_string(s < 0 ? -s : s);
                         });

TEST_F(RandomTest, KnownFirstValues) {
    // state = (seed << 16) | 0x330E; one step; the top 31 bits.
    rng().srand48(0);
    // For seed 0 the state before the step is just 0x330E. The step gives 48083817484545, and
    // dropping the low 17 bits leaves 366850414 as the first draw.
    const uint64_t state = (0x5DEECE66DULL * 0x330EULL + 0xB) & ((1ULL << 48) - 1);
    EXPECT_EQ(rng().lrand48(), long(state >> 17));
    // Also checks the 17 low bits, which the draw itself does not show.
    EXPECT_EQ(rng().state48(), state);
}

TEST_F(RandomTest, ValuesStayInRange) {
    rng().srand48(7);
    for (int i = 0; i < 10000; ++i) {
        int r = rng().rand31();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, Random::kRand31Max);
        double d = rng().drand48();
        ASSERT_GE(d, 0.0);
        // The upper bound is excluded here, while rand31 may return its maximum.
        ASSERT_LT(d, 1.0);
    }
}

TEST_F(RandomTest, SameSeedsReproduceAMixedRun) {
    auto run = [] {
        rng().srand48(2024);
        rng().seedU32(99);
        std::vector<uint64_t> draws;
        for (int i = 0; i < 300; ++i) {
            draws.push_back(uint64_t(rng().rand31()));
            // The uneven steps of 3 and 7 mix the two sources in a changing pattern, 443 draws in
            // all.
            if (i % 3 == 0) draws.push_back(rng().u32());
            if (i % 7 == 0) draws.push_back(uint64_t(rng().lrand48()));
        }
        return draws;
    };
    std::vector<uint64_t> first = run();
    EXPECT_EQ(run(), first);
    rng().srand48(2025);
    EXPECT_NE(rng().rand31(), long(first[0])) << "another seed, another run";
}

TEST_F(RandomTest, TheTwoSourcesAreIndependent) {
    rng().srand48(5);
    rng().seedU32(6);
    std::vector<long> stream;
    for (int i = 0; i < 50; ++i) stream.push_back(rng().lrand48());
    std::vector<uint32_t> u;
    for (int i = 0; i < 50; ++i) u.push_back(rng().u32());

    // Draws from the other source, any number of them, shift neither sequence.
    rng().srand48(5);
    rng().seedU32(6);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(rng().lrand48(), stream[size_t(i)]);
        EXPECT_EQ(rng().u32(), u[size_t(i)]);
    }
    rng().srand48(5);
    for (int i = 0; i < 50; ++i) {
        // Takes 0, 1 or 2 extra draws in turn, so a shared state would shift the sequence by a
        // varying amount.
        for (int k = 0; k < i % 3; ++k) (void)rng().u32();
        EXPECT_EQ(rng().lrand48(), stream[size_t(i)]);
    }
    rng().seedU32(6);
    for (int i = 0; i < 50; ++i) {
        for (int k = 0; k < i % 4; ++k) (void)rng().rand31();
        EXPECT_EQ(rng().u32(), u[size_t(i)]);
    }
}

TEST_F(RandomTest, U32CoversTheWholeRange) {
    rng().seedU32(1);
    std::set<uint32_t> seen;
    uint32_t high = 0;
    for (int i = 0; i < 4000; ++i) {
        uint32_t v = rng().u32();
        seen.insert(v);
        high = std::max(high, v);
    }
    // Among 4000 draws from 2^32 values even one repeat is unlikely, so 3990 leaves ample room.
    // The fixed seed makes the result the same on each run.
    EXPECT_GT(seen.size(), 3990u);
    EXPECT_GT(high, 0xF0000000u) << "top bits are used";
}

TEST_F(RandomTest, ScriptedValuesComeFirstAndLeaveTheStreamAlone) {
    rng().srand48(11);
    std::vector<long> plain;
    for (int i = 0; i < 5; ++i) plain.push_back(rng().lrand48());

    rng().srand48(11);
    // Only the low 31 bits count: -1 becomes 0x7fffffff and 0x80000005 becomes 5. The one script
    // serves rand31, lrand48 and drand48 alike, and drand48 divides its entry by 2^31.
    rng().scriptLrand48({3, 0x7fffffff, -1, 0x80000005L});
    rng().scriptU32({7, 0xffffffffu});
    EXPECT_EQ(rng().rand31(), 3);
    EXPECT_EQ(rng().lrand48(), 0x7fffffff);
    EXPECT_EQ(rng().lrand48(), 0x7fffffff) << "taken modulo 2^31";
    EXPECT_EQ(rng().drand48(), 5.0 / 2147483648.0);
    EXPECT_EQ(rng().scriptedLrand48Left(), 0u);
    EXPECT_EQ(rng().u32(), 7u);
    EXPECT_EQ(rng().u32(), 0xffffffffu);
    EXPECT_EQ(rng().scriptedU32Left(), 0u);
    for (long v : plain) EXPECT_EQ(rng().lrand48(), v) << "the real stream resumes where it was";
}

TEST_F(RandomTest, ResetStartsFromTheSameState) {
    rng().resetForTests();
    long a = rng().lrand48();
    uint32_t b = rng().u32();
    rng().srand48(77);
    // Left unused on purpose, so that the reset has pending draws to discard as well as a changed
    // seed.
    rng().scriptU32({1, 2, 3});
    rng().resetForTests();
    EXPECT_EQ(rng().scriptedU32Left(), 0u);
    EXPECT_EQ(rng().lrand48(), a);
    EXPECT_EQ(rng().u32(), b);
}

// --- clock -----------------------------------------------------------------------------

class ClockTest : public ServicesTest {};

TEST_F(ClockTest, SystemClockIsTheWallClock) {
    Clock::resetTimeSource();
    const int64_t before = int64_t(std::time(nullptr));
    const int64_t t = Clock::time();
    const double now = Clock::now();
    EXPECT_GE(t, before);
    // The slack of two seconds allows for a slow run between the two readings.
    EXPECT_LE(t, before + 2);
    EXPECT_NEAR(now, double(t), 2.0);
}

TEST_F(ClockTest, InjectedSourcesAreObeyed) {
    Clock::setFixedTime(1718000000.75);
    EXPECT_EQ(Clock::time(), 1718000000);
    EXPECT_EQ(Clock::now(), 1718000000.75);

    double t = 100.5;
    // Captures t by reference, so changing the variable moves the clock without setting a new
    // source.
    Clock::setTimeSource([&t] { return t; });
    EXPECT_EQ(Clock::time(), 100);
    t += 3600;
    EXPECT_EQ(Clock::time(), 3700) << "tests move the clock";
    EXPECT_EQ(Clock::now(), 3700.5);
}

// Rounding goes down, not toward zero: -0.5 gives -1, where a plain cast would give 0. NaN and
// infinity give 0, and huge values stop at 9.0e18 either way, because converting a double outside
// the int64_t range is undefined.
TEST_F(ClockTest, WholeSecondsRoundDownAndOddSourcesStayDefined) {
    struct Case {
        double source;
        int64_t seconds;
    } cases[] = {{0.999, 0},
                 {-0.5, -1},
                 {std::numeric_limits<double>::quiet_NaN(), 0},
                 {std::numeric_limits<double>::infinity(), 0},
                 {1e300, int64_t(9.0e18)},
                 {-1e300, -int64_t(9.0e18)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Clock::setFixedTime(c.source);
        EXPECT_EQ(Clock::time(), c.seconds);
    }
}

TEST_F(ClockTest, HarnessStartsOnTheSystemClock) {
    Clock::setFixedTime(5);
    // Destroys the old harness before the new one is built; plain assignment would have both alive
    // for a moment.
    harness.reset();
    harness = std::make_unique<eng::testing::Harness>();
    // A clock still pinned at 5 would fail here, so this shows the new harness dropped the fixed
    // time.
    EXPECT_GT(Clock::time(), 1600000000);
}

}  // namespace
