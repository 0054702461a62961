/*
 * Shows a rectangle of a texture as one quad. Setting a texture, picture or sprite frame ends up
 * in the shared rectangle code, which derives the content size and the offset of the visible
 * pixels; drawing later reads only that stored state. The sprite holds one reference to its
 * texture. Drawing first tries a special path for long strips of a repeated texture and otherwise
 * sends the whole rectangle.
 */
#include "eng/Sprite.h"

#include <algorithm>
#include <cmath>

#include "eng/Log.h"
#include "eng/SpriteFrame.h"
#include "eng/Texture2D.h"
#include "eng/TextureCache.h"

namespace eng {

namespace {
// Shared by the create functions: the new sprite goes to the autorelease pool if the given init
// step succeeds and is deleted if it fails, so callers get a usable sprite or null. A caller that
// wants to keep it must retain it.
template <class Init>
Sprite* build(Init init) {
    Sprite* sprite = new Sprite();
    if (init(sprite)) return static_cast<Sprite*>(sprite->autorelease());
    delete sprite;
    return nullptr;
}

Rect fullRect(const Texture2D* texture) {
    return texture ? Rect(Vec2(), texture->getContentSize()) : Rect();
}
}  // namespace

Sprite* Sprite::create() { return build([](Sprite* s) { return s->init(); }); }
Sprite* Sprite::create(const std::string& file) { return build([&](Sprite* s) { return s->initWithFile(file); }); }
Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return build([&](Sprite* s) { return s->initWithFile(file, rect); });
}
Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return build([&](Sprite* s) { return s->initWithTexture(texture); });
}
Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return build([&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return build([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}
Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return build([&](Sprite* s) { return s->initWithSpriteFrameName(name); });
}

Sprite::Sprite() { anchor_ = Vec2(0.5f, 0.5f); }

Sprite::~Sprite() {
    // Gives back the reference taken in setTexture.
    if (texture_) texture_->release();
}

bool Sprite::init() { return Node::init(); }

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    return texture && initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    return texture && initWithTexture(texture, rect);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) {
        ENG_WARN("Sprite: no texture");
        return false;
    }
    return initWithTexture(texture, fullRect(texture));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture) {
        ENG_WARN("Sprite: no texture");
        return false;
    }
    if (!init()) return false;
    setTexture(texture);
    // setTexture may just have chosen the full texture as the rectangle, so the requested one is
    // applied after it.
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !frame->getTexture()) {
        ENG_WARN("Sprite: no sprite frame");
        return false;
    }
    if (!init()) return false;
    setDisplayFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
    return frame && initWithSpriteFrame(frame);
}

// --- texture and rectangle -----------------------------------------------------

void Sprite::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    // The new texture is retained before the old one is released, so it cannot be destroyed in
    // between if the old one holds its last reference.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
    // Only a sprite without a rectangle takes the full texture. A later change of texture keeps
    // the current rectangle; setPicture is the call that resets it.
    if (texture_ && !hasRect_) setTextureRect(fullRect(texture_));
}

bool Sprite::setPicture(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    // If loading fails, the sprite keeps the picture it has.
    if (!texture) return false;
    setPicture(texture);
    return true;
}

void Sprite::setPicture(Texture2D* texture) {
    setTexture(texture);
    if (texture) setTextureRect(fullRect(texture));
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rect_ = rect;
    rectRotated_ = rotated;
    hasRect_ = true;
    // Cleared here, so setDisplayFrame has to set the frame's offset after this call, not before.
    frameOffset_ = Vec2();
    untrimmedSize_ = untrimmedSize;
    // Centres the trimmed picture in its untrimmed size: a 40x30 rectangle in 60x50 starts at (10,
    // 10). The content size is the untrimmed one, so trimming does not shift the anchor or the
    // layout.
    offsetPosition_ = Vec2((untrimmedSize.width - rect.size.width) * 0.5f,
                           (untrimmedSize.height - rect.size.height) * 0.5f);
    setContentSize(untrimmedSize);
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) {
        ENG_WARN("Sprite: setDisplayFrame(null) ignored");
        return;
    }
    RefPtr<SpriteFrame> keep(frame);  // the frame may be the last holder of its texture
    setTexture(frame->getTexture());
    const Size original = (frame->getOriginalSize().width > 0 || frame->getOriginalSize().height > 0)
                              ? frame->getOriginalSize()
                              : frame->getRect().size;
    setTextureRect(frame->getRect(), frame->isRotated(), original);
    frameOffset_ = frame->getOffset();
    // Added to the centring offset: with (10, 10) from above and a frame offset of (5, -3), the
    // picture starts at (15, 7).
    offsetPosition_ += frameOffset_;
}

void Sprite::setDisplayFrameWithName(const std::string& name) {
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name)) setDisplayFrame(frame);
}

SpriteFrame* Sprite::displayFrame() const {
    if (!texture_) return nullptr;
    // Passes frameOffset_ and not offsetPosition_, which already contains the centring; otherwise
    // showing the returned frame would add the centring twice. Each call creates a new
    // autoreleased frame.
    return SpriteFrame::create(texture_, rect_, rectRotated_, frameOffset_, untrimmedSize_);
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    // Compares contents, not frame pointers, so a different frame object with the same texture,
    // rectangle and rotation also counts. Offset and original size are ignored.
    return frame && texture_ && frame->getTexture() == texture_ && frame->getRect() == rect_ &&
           frame->isRotated() == rectRotated_;
}

// --- drawing --------------------------------------------------------------------------

void Sprite::computeQuad(const AffineTransform& world, Quad& quad) const {
    const float x0 = offsetPosition_.x, y0 = offsetPosition_.y;
    const float x1 = x0 + rect_.size.width, y1 = y0 + rect_.size.height;
    quad.bl.position = world.apply(Vec2(x0, y0));
    quad.br.position = world.apply(Vec2(x1, y0));
    quad.tl.position = world.apply(Vec2(x0, y1));
    quad.tr.position = world.apply(Vec2(x1, y1));
    const Color4B color = premultipliedColor(color_, opacity_);
    quad.bl.color = quad.br.color = quad.tl.color = quad.tr.color = color;

    // At least 1, so a texture that reports no pixels cannot cause a division by zero.
    const float tw = texture_ ? std::max(1, texture_->getPixelsWide()) : 1.f;
    const float th = texture_ ? std::max(1, texture_->getPixelsHigh()) : 1.f;
    // Texture rows are stored top row first, so v grows downwards in the
    // picture; a bottom-up texture (render targets) flips that.
    auto v = [&](float pictureRow) { return rowsBottomUp_ ? 1.f - pictureRow / th : pictureRow / th; };
    if (!rectRotated_) {
        // For a region at (32, 0) of 32x64 in a 128x64 texture, u runs from 0.25 to 0.5 and v from
        // 0 at the top to 1 at the bottom; with rowsBottomUp_ the two v values swap.
        const float left = rect_.origin.x / tw, right = (rect_.origin.x + rect_.size.width) / tw;
        const float top = v(rect_.origin.y), bottom = v(rect_.origin.y + rect_.size.height);
        quad.bl.u = left;  quad.bl.v = bottom;
        quad.br.u = right; quad.br.v = bottom;
        quad.tl.u = left;  quad.tl.v = top;
        quad.tr.u = right; quad.tr.v = top;
    } else {
        // A packer turned the picture a quarter clockwise: its bottom-left is
        // now the region's top-left, its top-right the region's bottom-right.
        const float left = rect_.origin.x / tw, right = (rect_.origin.x + rect_.size.height) / tw;
        // rect_ holds the upright size, so width and height trade places in the texture. A 30x50
        // picture at (10, 20) in a 100x100 texture covers u 0.1 to 0.6 and v 0.2 to 0.5.
        const float top = v(rect_.origin.y), bottom = v(rect_.origin.y + rect_.size.width);
        quad.bl.u = left;  quad.bl.v = top;
        quad.br.u = left;  quad.br.v = bottom;
        quad.tl.u = right; quad.tl.v = top;
        quad.tr.u = right; quad.tr.v = bottom;
    }
}

// A strip much longer than its repeated texture: draw only the part that can
// land on the target, and shift the texture coordinates by whole repeats so
// they stay small (mediump keeps about 11 bits; coordinates near 10^4 would
// smear the picture).
bool Sprite::drawRepeatedStrip(Renderer& renderer, const AffineTransform& world) {
    // Returning true means the sprite is dealt with, even if nothing was drawn; false sends draw
    // on to the ordinary quad. Doubles are used because the unshifted coordinates can be large.
    const double tw = texture_->getPixelsWide(), th = texture_->getPixelsHigh();
    const bool longS = texture_->repeatsS() && rect_.size.width > tw;
    const bool longT = texture_->repeatsT() && rect_.size.height > th;
    if (!longS && !longT) return false;

    const double det = double(world.a) * world.d - double(world.b) * world.c;
    // Must come before the inverse, which does not exist for a transform that flattens the sprite.
    if (std::fabs(det) < 1e-12) return true;  // collapsed: nothing to see
    const AffineTransform inverse = world.inverse();
    const Rect visible = renderer.visibleWorldRect();
    const Vec2 corners[4] = {inverse.apply(Vec2(visible.getMinX(), visible.getMinY())),
                             inverse.apply(Vec2(visible.getMaxX(), visible.getMinY())),
                             inverse.apply(Vec2(visible.getMinX(), visible.getMaxY())),
                             inverse.apply(Vec2(visible.getMaxX(), visible.getMaxY()))};
    // Under rotation any corner can be the outermost, so the box in local space is taken over all
    // four.
    double vx0 = corners[0].x, vx1 = corners[0].x, vy0 = corners[0].y, vy1 = corners[0].y;
    for (const Vec2& c : corners) {
        vx0 = std::min<double>(vx0, c.x); vx1 = std::max<double>(vx1, c.x);
        vy0 = std::min<double>(vy0, c.y); vy1 = std::max<double>(vy1, c.y);
    }
    // One extra point each side keeps the edge pixels covered.
    vx0 -= 1; vy0 -= 1; vx1 += 1; vy1 += 1;

    const double x0 = offsetPosition_.x, y0 = offsetPosition_.y;
    const double x1 = x0 + rect_.size.width, y1 = y0 + rect_.size.height;
    // Clipping applies only along an axis that is long; the other one keeps its full extent.
    const double cx0 = longS ? std::max(x0, vx0) : x0, cx1 = longS ? std::min(x1, vx1) : x1;
    const double cy0 = longT ? std::max(y0, vy0) : y0, cy1 = longT ? std::min(y1, vy1) : y1;
    if (cx0 >= cx1 || cy0 >= cy1) return true;  // off the target

    // Texel columns and picture rows of the clipped corners.
    double u0 = (rect_.origin.x + (cx0 - x0)) / tw, u1 = (rect_.origin.x + (cx1 - x0)) / tw;
    // Rows count down from the top of the picture while local y counts up, so the upper edge cy1
    // gives the smaller row.
    double rowTop = rect_.origin.y + (y1 - cy1), rowBottom = rect_.origin.y + (y1 - cy0);
    double vt = rowTop / th, vb = rowBottom / th;
    if (rowsBottomUp_) { vt = 1 - vt; vb = 1 - vb; }
    // A repeating texture looks the same after a whole number of repeats. With a 64 wide texture,
    // columns 6432 to 6944 give 100.5 to 108.5; subtracting 100 leaves 0.5 to 8.5. Both ends move
    // by the same amount, so the picture is not stretched.
    const double shiftU = std::floor(std::min(u0, u1)), shiftV = std::floor(std::min(vt, vb));
    u0 -= shiftU; u1 -= shiftU; vt -= shiftV; vb -= shiftV;

    Quad quad;
    quad.bl.position = world.apply(Vec2(float(cx0), float(cy0)));
    quad.br.position = world.apply(Vec2(float(cx1), float(cy0)));
    quad.tl.position = world.apply(Vec2(float(cx0), float(cy1)));
    quad.tr.position = world.apply(Vec2(float(cx1), float(cy1)));
    const Color4B color = premultipliedColor(color_, opacity_);
    quad.bl.color = quad.br.color = quad.tl.color = quad.tr.color = color;
    quad.bl.u = float(u0); quad.bl.v = float(vb);
    quad.br.u = float(u1); quad.br.v = float(vb);
    quad.tl.u = float(u0); quad.tl.v = float(vt);
    quad.tr.u = float(u1); quad.tr.v = float(vt);
    renderer.drawQuads(texture_, &quad, 1, blend_);
    return true;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& world) {
    if (!texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return;
    // The strip path maps the region upright, so rotated frames always take the ordinary quad.
    if (!rectRotated_ && drawRepeatedStrip(renderer, world)) return;
    Quad quad;
    computeQuad(world, quad);
    renderer.drawQuads(texture_, &quad, 1, blend_);
}

}  // namespace eng
