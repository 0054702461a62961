/*
 * Gives the time in seconds from the system clock or from an injected source. The source sits in
 * one function-local static: the setters write it, now() reads it, and time() builds on now().
 */
#include "eng/Clock.h"

#include <chrono>
#include <cmath>

namespace eng {

namespace {
std::function<double()>& source() {
    static std::function<double()> s;
    return s;
}
double systemNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

double Clock::now() {
    const auto& s = source();
    return s ? s() : systemNow();
}

int64_t Clock::time() {
    double t = now();
    if (!std::isfinite(t)) return 0;
    // An injected source may answer anything; keep the conversion defined.
    constexpr double kLimit = 9.0e18;
    if (t > kLimit) return int64_t(kLimit);
    if (t < -kLimit) return -int64_t(kLimit);
    // Floor rounds down below zero too: -0.5 gives -1, where a plain cast would give 0.
    return int64_t(std::floor(t));
}

void Clock::setTimeSource(std::function<double()> s) { source() = std::move(s); }
void Clock::setFixedTime(double seconds) {
    source() = [seconds] { return seconds; };
}
void Clock::resetTimeSource() { source() = nullptr; }

}  // namespace eng
