#pragma once
// Frame-by-frame picture animations of the games: a list of picture files
// shown one after the other. A picture that cannot be loaded is logged by
// the loader and left out; with none left there is no animation (null),
// and callers then simply do not run one.
#include <string>
#include <vector>

#include "eng/Actions.h"
#include "eng/Animation.h"
#include "eng/SpriteFrame.h"

namespace minigames {

inline eng::Animate* flipBook(const std::vector<std::string>& files, float delayPerFrame, unsigned loops = 1,
                              bool restoreOriginalFrame = false) {
    std::vector<eng::SpriteFrame*> frames;
    for (const std::string& file : files)
        if (eng::SpriteFrame* frame = eng::SpriteFrame::createWithFile(file)) frames.push_back(frame);
    if (frames.empty()) return nullptr;
    eng::Animation* animation = eng::Animation::create(frames, delayPerFrame, loops);
    return animation ? eng::Animate::create(animation, restoreOriginalFrame) : nullptr;
}

}  // namespace minigames
