/*
 * Provides two independent random streams from one shared instance: a 48-bit linear congruential
 * generator in the style of the drand48 family, and a 64-bit one for unsigned values. Each stream
 * has a queue of scripted values that is used up before its generator runs again, and scripted
 * draws don't advance the state.
 */
#include "eng/Random.h"

namespace eng {

namespace {
constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
constexpr uint64_t kIncrement = 0xBULL;
constexpr uint64_t kMask48 = (1ULL << 48) - 1;
}  // namespace

Random& Random::getInstance() {
    static Random instance;
    return instance;
}

Random::Random() { resetForTests(); }

void Random::resetForTests() {
    state48_ = 0;
    stateU32_ = kDefaultU32Seed;
    scripted48_.clear();
    scriptedU32_.clear();
}

// The low 32 bits of the seed become the high part of the state, as in the standard srand48. Seed
// 1 gives 0x1330E.
void Random::srand48(long seed) {
    state48_ = ((uint64_t(seed) & 0xFFFFFFFFULL) << 16) | 0x330EULL;
}

uint64_t Random::next48() {
    // The product may wrap at 64 bits without harm, because only its low 48 bits are kept.
    state48_ = (kMultiplier * state48_ + kIncrement) & kMask48;
    return state48_;
}

long Random::lrand48() {
    if (!scripted48_.empty()) {
        long v = scripted48_.front();
        scripted48_.pop_front();
        // The mask keeps scripted values in the generator's 31-bit range, so -1 comes out as
        // 2147483647.
        return long(uint64_t(v) & 0x7FFFFFFFULL);
    }
    return long(next48() >> 17);
}

double Random::drand48() {
    // Shares the queue with lrand48 and scales by 2 to the 31st: a scripted 1073741824 gives 0.5.
    if (!scripted48_.empty()) return double(lrand48()) / 2147483648.0;
    return double(next48()) / double(1ULL << 48);
}

int Random::rand31() { return int(lrand48()); }

void Random::seedU32(uint64_t seed) { stateU32_ = seed; }

uint32_t Random::u32() {
    if (!scriptedU32_.empty()) {
        uint32_t v = scriptedU32_.front();
        scriptedU32_.pop_front();
        return v;
    }
    // splitmix64: one 64-bit add per draw and a good mix; the high half is
    // the better half.
    uint64_t z = (stateU32_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return uint32_t(z >> 32);
}

void Random::scriptLrand48(const std::vector<long>& values) { scripted48_.insert(scripted48_.end(), values.begin(), values.end()); }

void Random::scriptU32(const std::vector<uint32_t>& values) {
    scriptedU32_.insert(scriptedU32_.end(), values.begin(), values.end());
}

}  // namespace eng
