#pragma once
// A counter drawn with one picture per character (coins, gems, levels,
// prices). Each text is rebuilt as a row of sprites; the formatted variant
// keeps a target number and can count up or down to it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "eng/Actions.h"
#include "eng/Node.h"
#include "eng/Sprite.h"

// 0: the mapped name is a picture file; anything else: a sprite-frame name.
using TZImageLabelSpriteFileType = int;
// 0: starts at the origin; 1: centred on it; anything else: ends at it.
using TZImageLabelSpriteTextAlignment = int;

class TZImageLabelSprite : public eng::Node {
public:
    static TZImageLabelSprite* node();
    bool init() override;
    ~TZImageLabelSprite() override;

    virtual std::string getText() const { return text_; }
    virtual void setText(const std::string& text);
    virtual float getSpace() const { return space_; }
    virtual void setSpace(float space) { space_ = space; }
    virtual TZImageLabelSpriteFileType getFileType() const { return fileType_; }
    virtual void setFileType(TZImageLabelSpriteFileType t) { fileType_ = t; }
    virtual TZImageLabelSpriteTextAlignment getAlignment() const { return alignment_; }
    virtual void setAlignment(TZImageLabelSpriteTextAlignment a) { alignment_ = a; }

    void mapTextWithImageName(const std::string& character, const std::string& imageName);
    // Draws `text`; `fileType` and `alignment` count for this drawing only,
    // `space` is kept (and reset to 0 for texts shorter than two characters).
    void setTextWithSpace(const std::string& text, float space, TZImageLabelSpriteFileType fileType,
                          TZImageLabelSpriteTextAlignment alignment);
    // The anchor of every character sprite from the next drawing on; the
    // label's own anchor is left alone.
    void setAnchorPoint(const eng::Vec2& point) override { characterAnchorPoint_ = point; }
    const eng::Vec2& getCharacterAnchorPoint() const { return characterAnchorPoint_; }
    size_t getImageLabelCount() const { return imageLabels_.size(); }
    const std::vector<eng::Sprite*>& getImageLabels() const { return imageLabels_; }

protected:
    void clearImageLabels();

    std::vector<eng::Sprite*> imageLabels_;  // retained
    std::map<std::string, std::string> characterMap_;
    eng::Vec2 characterAnchorPoint_{0, 0};
    float space_ = 0;
    TZImageLabelSpriteFileType fileType_ = 0;
    TZImageLabelSpriteTextAlignment alignment_ = 0;
    std::string text_;
};

class TZImageLabelSpriteFormated : public TZImageLabelSprite {
public:
    static TZImageLabelSpriteFormated* create(TZImageLabelSpriteFileType fileType,
                                              TZImageLabelSpriteTextAlignment alignment, unsigned maxLength,
                                              unsigned remainder);
    bool init(TZImageLabelSpriteFileType fileType, TZImageLabelSpriteTextAlignment alignment, unsigned maxLength,
              unsigned remainder);

    std::string getText() const override { return targetText_; }
    // Shows `text` at once; a running count-up is stopped so it cannot end
    // on its old target.
    void setText(const std::string& text) override;
    // Counts to `text` over `duration` seconds (0: at once).
    virtual void setText(const std::string& text, float duration);
    virtual unsigned getMaxLength() const { return maxLength_; }
    virtual void setMaxLength(unsigned v) { maxLength_ = v; }
    virtual unsigned getRemainder() const { return remainder_; }
    virtual void setRemainder(unsigned v) { remainder_ = v; }

    // Draws `text` unless it is already drawn.
    void displayString(const std::string& text);

    static constexpr int kCountUpTag = 1;

private:
    std::string targetText_;
    unsigned maxLength_ = 0;
    unsigned remainder_ = 0;
};

// Counts a formatted label from one number to another.
class TZImageLabelSpriteFromTo : public eng::ActionInterval {
public:
    static TZImageLabelSpriteFromTo* create(float duration, int64_t from, int64_t to);
    bool init(float duration, int64_t from, int64_t to);
    TZImageLabelSpriteFromTo* clone() const override;
    TZImageLabelSpriteFromTo* reverse() const override;
    void update(float t) override;

    int64_t getFrom() const { return from_; }
    int64_t getTo() const { return to_; }

private:
    int64_t to_ = 0;
    int64_t from_ = 0;
};

// An optional sign and decimal digits; the first other character ends the
// number; no digits read as 0.
int64_t parseLabelNumber(const std::string& text);
