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
    return int64_t(std::floor(t));
}

void Clock::setTimeSource(std::function<double()> s) { source() = std::move(s); }
void Clock::setFixedTime(double seconds) {
    source() = [seconds] { return seconds; };
}
void Clock::resetTimeSource() { source() = nullptr; }

}  // namespace eng
