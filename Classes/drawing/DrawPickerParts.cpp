/*
 * Builds sheet-frame pictures for the pickers so that a missing frame costs a log line and a null
 * pointer instead of stopping the layout.
 */
#include "drawing/DrawPickerParts.h"

#include "eng/Log.h"
#include "kit/base/VXLanguages.h"

namespace BriselDraw {
namespace picker {

eng::NineSliceSprite* background(const std::string& frame) {
    eng::NineSliceSprite* bg = eng::NineSliceSprite::createWithSpriteFrameName(frame);
    if (!bg) ENG_WARN("colouring book: frame '%s' is missing", frame.c_str());
    return bg;
}

eng::Sprite* addCentred(eng::Node* parent, const std::string& frame, float scale, float down) {
    // A null parent is accepted quietly, so the result of background can be passed straight in.
    if (!parent) return nullptr;
    eng::Sprite* picture = eng::Sprite::createWithSpriteFrameName(frame);
    if (!picture) {
        ENG_WARN("colouring book: frame '%s' is missing", frame.c_str());
        return nullptr;
    }
    const eng::Size size = parent->getContentSize();
    // For a parent of 100 by 60 and down 10, the position is (50, 20).
    picture->setPosition(eng::Vec2(size.width * 0.5f, size.height * 0.5f - down));
    picture->setScale(scale);
    parent->addChild(picture);
    return picture;
}

std::string text(const char* key) { return VXSupports::VXLanguages::curLanguages()->valueForString(key); }

}  // namespace picker
}  // namespace BriselDraw
