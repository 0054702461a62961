#pragma once
// The game's random numbers, independent of the C library so that one seed
// reproduces a run on every machine.
//
// Two sources:
//  - the 48-bit linear congruential stream of POSIX lrand48 (our own copy of
//    the formula): srand48 / lrand48 / drand48, and rand31, the game's
//    "rand()", which draws from the same stream;
//  - u32(), standing in for arc4random, from a separate generator that is
//    seeded on its own, so drawing from one never shifts the other.
//
// Tests can seed either source or script it: scripted values come out first,
// in order, without advancing the real generator.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace eng {

class Random {
public:
    static Random& getInstance();

    // --- the 48-bit stream ------------------------------------------------
    // Only the low 32 bits of the seed count (as in POSIX):
    // state = (seed << 16) | 0x330E.
    void srand48(long seed);
    // Next state = (0x5DEECE66D * state + 0xB) mod 2^48; answers the top 31
    // bits, 0 .. 2^31 - 1.
    long lrand48();
    // state / 2^48, in [0, 1). A scripted value v gives v / 2^31.
    double drand48();
    // The game's rand(): the next lrand48 value (RAND_MAX is 2^31 - 1).
    int rand31();
    static constexpr int kRand31Max = 0x7fffffff;
    uint64_t state48() const { return state48_; }

    // --- the independent 32-bit source ----------------------------------------
    uint32_t u32();
    void seedU32(uint64_t seed);

    // --- scripting for tests ---------------------------------------------------
    // Values for lrand48 / rand31 / drand48 (taken modulo 2^31).
    void scriptLrand48(const std::vector<long>& values);
    void scriptU32(const std::vector<uint32_t>& values);
    size_t scriptedLrand48Left() const { return scripted48_.size(); }
    size_t scriptedU32Left() const { return scriptedU32_.size(); }

    // Start state: the 48-bit state is 0 (as an unseeded C library starts),
    // u32 seeded with kDefaultU32Seed, no scripts. Play code seeds both at
    // start-up (from Clock::time()).
    void resetForTests();
    static constexpr uint64_t kDefaultU32Seed = 0x9E3779B97F4A7C15ULL;

private:
    Random();
    uint64_t next48();

    uint64_t state48_ = 0;
    uint64_t stateU32_ = kDefaultU32Seed;
    std::deque<long> scripted48_;
    std::deque<uint32_t> scriptedU32_;
};

}  // namespace eng
