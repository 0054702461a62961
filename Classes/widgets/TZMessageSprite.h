#pragma once
// A speech bubble: a bubble picture with a localised text inside it. The
// text sits in a box 60 points narrower and 20 points lower than the bubble,
// centred on it, and wraps inside that box. The bubble can fade in and out;
// fading never removes it.
#include <string>

#include "eng/Sprite.h"
#include "eng/TextLabel.h"

class TZMessageSprite : public eng::Sprite {
public:
    // Null (logged) when the bubble picture cannot be loaded. `text` is a
    // language key; a key without a translation is shown as it is.
    static TZMessageSprite* spriteWithImageAndText(const char* image, const char* text);

    bool initWithText(const char* text);
    void setText(const char* text);
    void fadeIn();
    void fadeOut();

    eng::TextLabel* getTextLabel() const { return textLabel; }

    static constexpr float kFadeSeconds = 0.3f;

private:
    eng::TextLabel* textLabel = nullptr;  // child of the bubble
};
