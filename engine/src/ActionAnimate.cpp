// Frame-by-frame animation on a sprite.
#include <cmath>

#include "eng/Actions.h"
#include "eng/Animation.h"
#include "eng/Log.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrame.h"

namespace eng {

namespace {
// Slack on frame boundaries, in frames: a frame boundary that the elapsed
// time reaches up to float rounding switches in that step, not the next.
constexpr double kFrameSlack = 1e-5;
}  // namespace

Animate* Animate::create(Animation* animation, bool restoreOriginalFrame) {
    if (!animation) {
        ENG_WARN("Animate::create: null animation");
        return nullptr;
    }
    return createAutoreleased<Animate>(animation, restoreOriginalFrame);
}

bool Animate::init(Animation* animation, bool restoreOriginalFrame) {
    if (!animation) return false;
    animation->retain();
    if (animation_) animation_->release();
    animation_ = animation;
    // The animation may ask for the restore itself.
    restoreOriginalFrame_ = restoreOriginalFrame || animation->getRestoreOriginalFrame();
    const double frames = static_cast<double>(animation->getFrames().size());
    const double seconds = frames * animation->getDelayPerUnit() * animation->getLoops();
    if (!(seconds >= 0)) {
        ENG_WARN("Animate: invalid animation timing, using duration 0");
        return initWithDuration(0);
    }
    initWithDuration(static_cast<float>(seconds));
    duration_ = seconds;  // keep the double value: frame boundaries are computed from it
    return true;
}

Animate::~Animate() {
    if (originalFrame_) originalFrame_->release();
    if (animation_) animation_->release();
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    shownIndex_ = -1;
    if (originalFrame_) {
        originalFrame_->release();
        originalFrame_ = nullptr;
    }
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (!sprite) {
        ENG_WARN("Animate: the target is not a sprite; no frame will change");
        return;
    }
    if (restoreOriginalFrame_) {
        // A sprite without a texture has no frame to restore.
        originalFrame_ = sprite->displayFrame();
        if (originalFrame_) originalFrame_->retain();
    }
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite || !animation_) return;
    const auto& frames = animation_->getFrames();
    const size_t n = frames.size();
    if (n == 0) return;
    size_t index = n - 1;  // t = 1 shows the last frame
    if (t < 1.f) {
        const unsigned loops = animation_->getLoops() > 0 ? animation_->getLoops() : 1;
        // Position in frames over the whole run, then within one loop.
        const double position = static_cast<double>(t) * static_cast<double>(n) * loops + kFrameSlack;
        const double inLoop = std::fmod(position, static_cast<double>(n));
        index = std::min(n - 1, static_cast<size_t>(std::max(0.0, std::floor(inLoop))));
    }
    if (static_cast<int>(index) == shownIndex_) return;
    shownIndex_ = static_cast<int>(index);
    if (SpriteFrame* frame = frames[index]) sprite->setDisplayFrame(frame);
}

void Animate::stop() {
    if (target_ && restoreOriginalFrame_ && originalFrame_) {
        if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setDisplayFrame(originalFrame_);
    }
    if (originalFrame_) {
        originalFrame_->release();
        originalFrame_ = nullptr;
    }
    ActionInterval::stop();
}

Animate* Animate::clone() const { return Animate::create(animation_, restoreOriginalFrame_); }

}  // namespace eng
