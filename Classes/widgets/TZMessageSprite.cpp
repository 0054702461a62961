/*
 * Builds a bubble picture with one centred text label, then changes the text or fades both
 * together. The picture has to load first, because the label's box and position are computed from
 * its size. The first text and later ones pass through the same language lookup.
 */
#include "widgets/TZMessageSprite.h"

#include "eng/Actions.h"
#include "eng/Log.h"
#include "kit/base/VXLanguages.h"
#include "kit/base/VXUtilities.h"

namespace {
// A null key never reaches the language table; it gives an empty text instead.
const char* localised(const char* key) {
    if (!key) return "";
    return VXSupports::VXLanguages::curLanguages()->valueForString(key);
}
}  // namespace

TZMessageSprite* TZMessageSprite::spriteWithImageAndText(const char* image, const char* text) {
    auto* bubble = new (std::nothrow) TZMessageSprite();
    if (bubble && image && bubble->initWithFile(image) && bubble->initWithText(text)) {
        bubble->autorelease();
        return bubble;
    }
    ENG_WARN("message bubble: picture %s cannot be loaded", image ? image : "(null)");
    delete bubble;
    return nullptr;
}

bool TZMessageSprite::initWithText(const char* text) {
    // A second call keeps the existing label and its wording; setText is the way to change it.
    if (textLabel) return true;  // built once
    const eng::Size size = getContentSize();
    const float fontSize = VXUtilities::shouldShowHighRetinaImages() ? 30.f : 20.f;
    // A 200 by 100 bubble gives a 140 by 80 box. The clamp at 0 keeps a bubble narrower than 60 or
    // lower than 20 from asking for a negative size.
    const eng::Size box(std::max(0.f, size.width - 60.f), std::max(0.f, size.height - 20.f));
    textLabel = eng::TextLabel::create(localised(text), "Aria", fontSize, box, eng::TextHAlign::Center,
                                       eng::TextVAlign::Center);
    if (!textLabel) {
        ENG_WARN("message bubble: text label could not be made");
        return false;
    }
    textLabel->setColor(eng::Color3B(104, 81, 51));
    textLabel->setPosition(eng::Vec2(0.5f * size.width, 0.5f * size.height));
    addChild(textLabel);
    return true;
}

void TZMessageSprite::setText(const char* text) {
    if (textLabel) textLabel->setString(localised(text));
}

void TZMessageSprite::fadeIn() {
    runAction(eng::FadeIn::create(kFadeSeconds));
    if (textLabel) textLabel->runAction(eng::FadeIn::create(kFadeSeconds));
}

void TZMessageSprite::fadeOut() {
    runAction(eng::FadeOut::create(kFadeSeconds));
    if (textLabel) textLabel->runAction(eng::FadeOut::create(kFadeSeconds));
}
