/*
 * Replaces the engine's time source with a clock that moves only through advance; the source
 * captures this, so the object must stay in place until destroyed.
 */
#include "runner/FrameClock.h"

#include <cmath>

#include "eng/Clock.h"

namespace runner {

FrameClock::FrameClock(double startSeconds) : start_(std::isfinite(startSeconds) ? std::floor(startSeconds) : 0) {
    eng::Clock::setTimeSource([this] { return now(); });
}

FrameClock::~FrameClock() { eng::Clock::resetTimeSource(); }

void FrameClock::advance(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return;
    elapsed_ += seconds;
    ++frames_;
}

double FrameClock::now() const { return start_ + elapsed_; }

}  // namespace runner
