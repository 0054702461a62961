/*
 * Builds a frame list with a delay per unit and a loop count, either from ready frames or from
 * picture names. Each listed frame carries one reference, taken in addSpriteFrame and given back
 * in the destructor. Null frames are skipped with a warning, so the list can be shorter than the
 * input, or even empty, and creation still succeeds.
 */
#include "eng/Animation.h"

#include <cmath>

#include "eng/Log.h"
#include "eng/SpriteFrame.h"

namespace eng {

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    auto* animation = new Animation();
    if (animation->init(frames, delayPerUnit, loops)) return static_cast<Animation*>(animation->autorelease());
    delete animation;
    return nullptr;
}

Animation* Animation::fromFiles(const std::vector<std::string>& names, float delay) {
    std::vector<SpriteFrame*> frames;
    frames.reserve(names.size());
    for (const std::string& name : names) {
        SpriteFrame* frame = SpriteFrame::createWithFile(name);  // logs a missing picture itself
        if (frame)
            frames.push_back(frame);
        else
            ENG_WARN("Animation: frame picture '%s' left out", name.c_str());
    }
    // Skipped pictures leave no gap: with three names and the second one missing, the third
    // picture becomes frame 1 of two.
    return create(frames, delay, 1);
}

Animation::~Animation() {
    for (SpriteFrame* frame : frames_) frame->release();
}

bool Animation::init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    // A negative or non-finite delay would give a negative or endless run.
    if (!std::isfinite(delayPerUnit) || delayPerUnit < 0) {
        ENG_WARN("Animation: delay %g is not usable; using 0", static_cast<double>(delayPerUnit));
        delayPerUnit = 0;
    }
    delayPerUnit_ = delayPerUnit;
    loops_ = loops;
    for (SpriteFrame* frame : frames) addSpriteFrame(frame);
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        ENG_WARN("Animation: null frame left out");
        return;
    }
    frame->retain();
    frames_.push_back(frame);
}

}  // namespace eng
