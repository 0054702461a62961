#pragma once
// Small helpers the pickers share: nine-slice backgrounds from sheet frames
// carrying centred pictures, and the text of a language key.
#include <string>
#include <vector>

#include "eng/NineSliceSprite.h"
#include "eng/Sprite.h"

namespace BriselDraw {
namespace picker {

// A nine-slice background of the frame; null (logged) when it is missing.
eng::NineSliceSprite* background(const std::string& frame);
// A picture of the frame centred on `parent`, `down` points lower, at
// `scale`; null (logged, nothing added) when the frame is missing.
eng::Sprite* addCentred(eng::Node* parent, const std::string& frame, float scale, float down = 0);
// The current language's text for a key (the key itself without one).
std::string text(const char* key);

}  // namespace picker
}  // namespace BriselDraw
