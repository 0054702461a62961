#pragma once
// A bar-type progress indicator made from a sprite. It shows the part of
// the sprite selected by `percentage` (0-100), `midpoint` and
// `barChangeRate`: with alpha = percentage / 100 and, for each axis,
// a = (1 - rate) + rate * alpha, the visible normalised rectangle runs from
// min = midpoint * (1 - a) to min + a. Both the quad and its texture
// coordinates are cut to that rectangle, so the picture is revealed, not
// squeezed.
//
// Examples: rate (1, 0) with midpoint (0, y) grows from the left; rate (0, 1)
// with midpoint (x, 1) shows the top part; midpoint (x, 0) fills from the
// bottom.
//
// The bar's content size is the sprite's. The sprite is owned by the bar
// (not a child); colour, opacity and blend function are forwarded to it.
//
// The bar answers as a progress target, so ProgressTo / ProgressFromTo move
// its percentage.
#include "eng/Actions.h"
#include "eng/Node.h"

namespace eng {

class Sprite;

class ProgressBar : public Node, public ProgressTarget {
public:
    // nullptr (and a log line) without a sprite.
    static ProgressBar* create(Sprite* sprite);

    ProgressBar();
    ~ProgressBar() override;
    bool initWithSprite(Sprite* sprite);

    // Replaces the picture; the content size follows. A null sprite is
    // logged and ignored.
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_; }

    // Clamped to 0..100 (a value that is not a number counts as 0).
    void setPercentage(float percentage) override;
    float getPercentage() const override { return percentage_; }
    // Both clamped to 0..1 on each axis.
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return rate_; }

    // The visible part as a normalised rectangle of the content.
    Rect visibleRect() const;
    // The quad drawn for a world transform, false when nothing is visible.
    bool computeBarQuad(const AffineTransform& world, Quad& quad) const;

    void setOpacity(uint8_t opacity) override;
    uint8_t getOpacity() const override;
    void setColor(const Color3B& color) override;
    Color3B getColor() const override;

    void draw(Renderer& renderer, const AffineTransform& world) override;

private:
    Sprite* sprite_ = nullptr;  // retained
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1, 1};
};

}  // namespace eng
