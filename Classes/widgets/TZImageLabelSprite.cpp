/*
 * Draws a text as a row of pictures, one for each mapped character, and can count from one number
 * to another. Pictures must be mapped before a text is set, since setting it looks up each
 * character and rebuilds the whole row. The formatted label keeps two texts apart: targetText_ is
 * what was last asked for, text_ what was last drawn. During a count the action passes values in
 * between to displayString, so only text_ changes.
 */
#include "widgets/TZImageLabelSprite.h"

#include <cinttypes>
#include <cstdio>

#include "eng/Log.h"
#include "eng/Ref.h"
#include "kit/base/VXUtilities.h"

TZImageLabelSprite* TZImageLabelSprite::node() { return eng::createAutoreleased<TZImageLabelSprite>(); }

bool TZImageLabelSprite::init() { return eng::Node::init(); }

TZImageLabelSprite::~TZImageLabelSprite() { clearImageLabels(); }

// Gives back just the references taken by retain in setTextWithSpace. Sprites that are still
// children stay on show until they are removed as well.
void TZImageLabelSprite::clearImageLabels() {
    for (eng::Sprite* s : imageLabels_) s->release();
    imageLabels_.clear();
}

void TZImageLabelSprite::mapTextWithImageName(const std::string& character, const std::string& imageName) {
    characterMap_[character] = imageName;
}

void TZImageLabelSprite::setText(const std::string& text) { setTextWithSpace(text, space_, fileType_, alignment_); }

void TZImageLabelSprite::setTextWithSpace(const std::string& text, float space, TZImageLabelSpriteFileType fileType,
                                          TZImageLabelSpriteTextAlignment alignment) {
    space_ = space;
    text_ = text;
    if (text.size() < 2) space_ = 0;

    clearImageLabels();
    removeAllChildrenWithCleanup(true);

    float total = 0;
    // Characters are looked up byte by byte, so a key of more than one byte, such as a non-ASCII
    // letter in UTF-8, is never found.
    for (char c : text) {
        const std::string key(1, c);
        auto it = characterMap_.find(key);
        if (it == characterMap_.end()) {
            ENG_WARN("image label: no picture for character '%s'", key.c_str());
            // A skipped character leaves no gap, because places are counted over the loaded
            // pictures and not over the text.
            continue;
        }
        eng::Sprite* sprite = fileType == 0 ? eng::Sprite::create(it->second)
                                            : eng::Sprite::createWithSpriteFrameName(it->second);
        if (!sprite) {
            ENG_WARN("image label: picture %s could not be loaded", it->second.c_str());
            continue;
        }
        sprite->retain();
        imageLabels_.push_back(sprite);
        total += space + sprite->getContentSize().width;
    }

    // Three pictures 20 wide with a space of 2 give a total of 66. Alignment 0 starts at 0, 1 at
    // -33 and any other value at -66; centred, the pictures stand at -33, -11 and 11.
    float offset = 0;
    if (alignment == 1)
        offset = -0.5f * total;
    else if (alignment != 0)
        offset = -total;

    for (size_t i = 0; i < imageLabels_.size(); ++i) {
        eng::Sprite* s = imageLabels_[i];
        s->setAnchorPoint(characterAnchorPoint_);
        s->setPosition(eng::Vec2(static_cast<float>(i) * (space + s->getContentSize().width) + offset, 0));
        addChild(s);
    }
}

// --- formatted label -------------------------------------------------------------

TZImageLabelSpriteFormated* TZImageLabelSpriteFormated::create(TZImageLabelSpriteFileType fileType,
                                                               TZImageLabelSpriteTextAlignment alignment,
                                                               unsigned maxLength, unsigned remainder) {
    return eng::createAutoreleased<TZImageLabelSpriteFormated>(fileType, alignment, maxLength, remainder);
}

bool TZImageLabelSpriteFormated::init(TZImageLabelSpriteFileType fileType, TZImageLabelSpriteTextAlignment alignment,
                                      unsigned maxLength, unsigned remainder) {
    if (!TZImageLabelSprite::init()) return false;
    setFileType(fileType);
    setAlignment(alignment);
    setMaxLength(maxLength);
    setRemainder(remainder);
    return true;
}

void TZImageLabelSpriteFormated::setText(const std::string& text) {
    // Compared with the target and not the drawn text, so asking again for the number being
    // counted to lets the count run on.
    if (text == targetText_) return;
    stopActionByTag(kCountUpTag);
    targetText_ = text;
    displayString(text);
}

void TZImageLabelSpriteFormated::setText(const std::string& text, float duration) {
    if (text == targetText_) return;
    if (duration == 0) {
        setText(text);
        return;
    }
    // A new count starts from the last target, not from the number on show: if a count to 100 is
    // cut short by a call for 200, the next one runs from 100. The first count starts from 0.
    const std::string from = targetText_.empty() ? "0" : targetText_;
    stopActionByTag(kCountUpTag);
    if (auto* count = TZImageLabelSpriteFromTo::create(duration, parseLabelNumber(from), parseLabelNumber(text))) {
        count->setTag(kCountUpTag);
        runAction(count);
    }
    targetText_ = text;
}

void TZImageLabelSpriteFormated::displayString(const std::string& text) {
    // Several frames of a slow count can give the same whole number; this test spares rebuilding
    // the sprites for them.
    if (text == text_) return;
    TZImageLabelSprite::setText(text);
}

// --- count-up action -------------------------------------------------------------

TZImageLabelSpriteFromTo* TZImageLabelSpriteFromTo::create(float duration, int64_t from, int64_t to) {
    return eng::createAutoreleased<TZImageLabelSpriteFromTo>(duration, from, to);
}

bool TZImageLabelSpriteFromTo::init(float duration, int64_t from, int64_t to) {
    from_ = from;
    to_ = to;
    return initWithDuration(duration);
}

TZImageLabelSpriteFromTo* TZImageLabelSpriteFromTo::clone() const { return create(getDuration(), from_, to_); }

TZImageLabelSpriteFromTo* TZImageLabelSpriteFromTo::reverse() const { return create(getDuration(), to_, from_); }

void TZImageLabelSpriteFromTo::update(float t) {
    auto* label = dynamic_cast<TZImageLabelSpriteFormated*>(getTarget());
    if (!label) return;
    // The fraction is cut off: from 10 to 20 at t = 0.55 the step is 5.5, which becomes 5 and
    // shows 15.
    const float diff = static_cast<float>(to_ - from_);
    const int64_t value = from_ + static_cast<int64_t>(diff * t);
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    // setText would not do here: it would stop this very action by its tag and overwrite the
    // target.
    label->displayString(text);
}

// Reads an optional sign and the digits up to the first other character: "12a3" gives 12, and an
// empty text or a lone sign gives 0.
int64_t parseLabelNumber(const std::string& text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (v > (INT64_MAX - 9) / 10) break;  // clamp absurdly long texts instead of overflowing
        v = v * 10 + (text[i] - '0');
    }
    return negative ? -v : v;
}

// The kit's digit-label builder lives with the label it builds, so the kit
// stays below the widgets.
TZImageLabelSpriteFormated* VXUtilities::font_gk_number(int fileType, int alignment, unsigned maxLength,
                                                        unsigned remainder) {
    TZImageLabelSpriteFormated* label = TZImageLabelSpriteFormated::create(fileType, alignment, maxLength, remainder);
    if (!label) return nullptr;
    // Only the digits are mapped. A caller that wants to show anything else, such as a minus sign,
    // must map it before setting the text.
    for (int d = 0; d <= 9; ++d) label->mapTextWithImageName(std::to_string(d), std::to_string(d) + ".png");
    return label;
}
