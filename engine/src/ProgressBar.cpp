/*
 * Shows part of a sprite according to a percentage, as a single cropped quad. The setters store
 * clamped values, visibleRect() turns them into a rectangle in unit coordinates, and
 * computeBarQuad() intersects that with the picture and cuts the sprite's own quad to match. The
 * cut is worked out on every draw, so a new percentage needs no further call. The bar holds a
 * reference to its sprite and leaves colour, opacity and blending to it.
 */
#include "eng/ProgressBar.h"

#include <algorithm>
#include <cmath>

#include "eng/Log.h"
#include "eng/Sprite.h"
#include "eng/Texture2D.h"

namespace eng {

namespace {
// Infinity gives 0, not 1, the same as NaN.
float clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f; }

// Position and texture coordinates are blended; everything else, the colour included, is taken
// from a.
QuadVertex lerpVertex(const QuadVertex& a, const QuadVertex& b, float t) {
    QuadVertex v = a;
    v.position = a.position + (b.position - a.position) * t;
    v.u = a.u + (b.u - a.u) * t;
    v.v = a.v + (b.v - a.v) * t;
    return v;
}
// A point of the quad at parameters (s, t), s along bl->br and t along
// bl->tl. The quad is a parallelogram (an affine image of a rectangle), so
// this is exact for positions and texture coordinates, rotated frames too.
QuadVertex at(const Quad& q, float s, float t) {
    const QuadVertex bottom = lerpVertex(q.bl, q.br, s);
    const QuadVertex top = lerpVertex(q.tl, q.tr, s);
    return lerpVertex(bottom, top, t);
}
}  // namespace

ProgressBar* ProgressBar::create(Sprite* sprite) {
    auto* bar = new ProgressBar();
    if (bar->initWithSprite(sprite)) return static_cast<ProgressBar*>(bar->autorelease());
    delete bar;
    return nullptr;
}

ProgressBar::ProgressBar() { anchor_ = Vec2(0.5f, 0.5f); }

ProgressBar::~ProgressBar() {
    if (sprite_) sprite_->release();
}

bool ProgressBar::initWithSprite(Sprite* sprite) {
    if (!sprite) {
        ENG_WARN("ProgressBar: no sprite");
        return false;
    }
    if (!Node::init()) return false;
    setSprite(sprite);
    return true;
}

// Null leaves the current sprite in place, so a bar that was initialised keeps having one. The
// content size is copied at this point, and setting the same sprite again returns early without
// refreshing it.
void ProgressBar::setSprite(Sprite* sprite) {
    if (!sprite) {
        ENG_WARN("ProgressBar: setSprite(null) ignored");
        return;
    }
    if (sprite == sprite_) return;
    sprite->retain();
    if (sprite_) sprite_->release();
    sprite_ = sprite;
    setContentSize(sprite_->getContentSize());
}

void ProgressBar::setPercentage(float percentage) {
    percentage_ = std::isfinite(percentage) ? std::clamp(percentage, 0.f, 100.f) : 0.f;
}

void ProgressBar::setMidpoint(const Vec2& midpoint) { midpoint_ = Vec2(clamp01(midpoint.x), clamp01(midpoint.y)); }

void ProgressBar::setBarChangeRate(const Vec2& rate) { rate_ = Vec2(clamp01(rate.x), clamp01(rate.y)); }

// A rate of 1 makes an axis follow the percentage and 0 keeps it at full length; the midpoint is
// the spot the bar grows from. At 25 percent with rate (1, 0) and midpoint x 0 the result is x 0,
// width 0.25, height 1; midpoint x 1 moves it to x 0.75, filling from the right.
Rect ProgressBar::visibleRect() const {
    const float alpha = percentage_ / 100.f;
    const float ax = (1 - rate_.x) + rate_.x * alpha;
    const float ay = (1 - rate_.y) + rate_.y * alpha;
    const float minX = midpoint_.x * (1 - ax);
    const float minY = midpoint_.y * (1 - ay);
    return Rect(minX, minY, ax, ay);
}

// Returns false when there is nothing to draw and leaves quad untouched. The size checks also keep
// the divisions by w and h below away from zero.
bool ProgressBar::computeBarQuad(const AffineTransform& world, Quad& quad) const {
    if (!sprite_ || !sprite_->getTexture()) return false;
    const Rect& texRect = sprite_->getTextureRect();
    if (texRect.size.width <= 0 || texRect.size.height <= 0) return false;
    const Size content = getContentSize();
    if (content.width <= 0 || content.height <= 0) return false;

    const Rect visible = visibleRect();
    // The visible part in node space, cut to where the (possibly trimmed)
    // picture actually lies, then expressed in the picture quad's own
    // parameters.
    const Vec2 off = sprite_->getOffsetPosition();
    const float px0 = off.x, px1 = off.x + texRect.size.width;
    const float py0 = off.y, py1 = off.y + texRect.size.height;
    // With content width 100, a picture from 10 to 90 and the left half visible, x runs from 10 to
    // 50, which makes s0 = 0 and s1 = 40 / 80 = 0.5.
    const float x0 = std::max(px0, visible.getMinX() * content.width);
    const float x1 = std::min(px1, visible.getMaxX() * content.width);
    const float y0 = std::max(py0, visible.getMinY() * content.height);
    const float y1 = std::min(py1, visible.getMaxY() * content.height);
    // Happens for an empty bar, and also when the visible part covers only the trimmed margin
    // beside the picture.
    if (x1 <= x0 || y1 <= y0) return false;

    Quad full;
    sprite_->computeQuad(world, full);  // node space of the bar, as the sprite would draw there
    const float w = px1 - px0, h = py1 - py0;
    const float s0 = (x0 - px0) / w, s1 = (x1 - px0) / w;
    const float t0 = (y0 - py0) / h, t1 = (y1 - py0) / h;
    // Positions and texture coordinates come from the same parameters, so the picture is cropped
    // and not squeezed.
    quad.bl = at(full, s0, t0);
    quad.br = at(full, s1, t0);
    quad.tl = at(full, s0, t1);
    quad.tr = at(full, s1, t1);
    return true;
}

// Opacity and colour live in the sprite, not in the bar, so replacing the sprite brings in the new
// one's values.
void ProgressBar::setOpacity(uint8_t opacity) {
    if (sprite_) sprite_->setOpacity(opacity);
}
uint8_t ProgressBar::getOpacity() const { return sprite_ ? sprite_->getOpacity() : 255; }
void ProgressBar::setColor(const Color3B& color) {
    if (sprite_) sprite_->setColor(color);
}
Color3B ProgressBar::getColor() const { return sprite_ ? sprite_->getColor() : Color3B::WHITE; }

void ProgressBar::draw(Renderer& renderer, const AffineTransform& world) {
    Quad quad;
    if (!computeBarQuad(world, quad)) return;
    renderer.drawQuads(sprite_->getTexture(), &quad, 1, sprite_->getBlendFunc());
}

}  // namespace eng
