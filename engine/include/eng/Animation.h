#pragma once
// Frame-by-frame animation data: frames shown one after another, each for
// delayPerUnit seconds, the whole run repeated `loops` times. The Animate
// action plays it on a sprite.
#include <string>
#include <vector>

#include "eng/Ref.h"

namespace eng {

class SpriteFrame;

class Animation : public Ref {
public:
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops = 1);
    // One whole-picture frame per file. Files that can't be loaded are left
    // out (each logged).
    static Animation* fromFiles(const std::vector<std::string>& names, float delay);

    ~Animation() override;
    bool init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops);

    const std::vector<SpriteFrame*>& getFrames() const { return frames_; }  // retained by the animation
    void addSpriteFrame(SpriteFrame* frame);
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setDelayPerUnit(float delay) { delayPerUnit_ = delay; }
    unsigned getLoops() const { return loops_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    // One pass over the frames: frame count x delayPerUnit. A player runs
    // getDuration() x getLoops() in all.
    float getDuration() const { return static_cast<float>(frames_.size()) * delayPerUnit_; }
    // Whether the sprite gets back the frame it showed before the animation.
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }

private:
    std::vector<SpriteFrame*> frames_;
    float delayPerUnit_ = 0;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

}  // namespace eng
