/*
 * Draws a picture cut into a three by three grid, so that it can be resized while its corners keep
 * their size. The factories end in initWithTexture, which stores the texture, the region and the
 * cap insets; setSpriteFrame can swap the picture later. When drawing, the insets are worked out
 * afresh from the stored values and turned into at most nine quads. Picture coordinates run down
 * from the top-left, node coordinates run up from the bottom-left.
 */
#include "eng/NineSliceSprite.h"

#include <algorithm>

#include "eng/Log.h"
#include "eng/SpriteFrame.h"
#include "eng/Texture2D.h"
#include "eng/TextureCache.h"

namespace eng {

namespace {
// Shared tail of the factories: a sprite whose init step succeeds is handed to the autorelease
// pool, so a caller that wants to keep it must retain it. On failure the sprite is deleted and the
// caller gets null.
template <class Init>
NineSliceSprite* build(Init init) {
    auto* sprite = new NineSliceSprite();
    if (init(sprite)) return static_cast<NineSliceSprite*>(sprite->autorelease());
    delete sprite;
    return nullptr;
}
}  // namespace

NineSliceSprite* NineSliceSprite::create() { return build([](NineSliceSprite* s) { return s->init(); }); }

// Empty rectangles act as defaults further down: an empty region selects the whole texture, and
// empty insets cut the picture into thirds.
NineSliceSprite* NineSliceSprite::create(const std::string& file) { return create(file, Rect(), Rect()); }

NineSliceSprite* NineSliceSprite::create(const std::string& file, const Rect& rect) {
    return create(file, rect, Rect());
}

NineSliceSprite* NineSliceSprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    return build([&](NineSliceSprite* s) { return s->initWithFile(file, rect, capInsets); });
}

NineSliceSprite* NineSliceSprite::create(const Rect& capInsets, const std::string& file) {
    return create(file, Rect(), capInsets);
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return build([&](NineSliceSprite* s) { return s->initWithSpriteFrame(frame, capInsets); });
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return build([&](NineSliceSprite* s) { return s->initWithSpriteFrameName(name, capInsets); });
}

NineSliceSprite* NineSliceSprite::createWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets) {
    return build([&](NineSliceSprite* s) { return s->initWithTexture(texture, rect, false, capInsets); });
}

NineSliceSprite::NineSliceSprite() { anchor_ = Vec2(0.5f, 0.5f); }

NineSliceSprite::~NineSliceSprite() {
    if (texture_) texture_->release();
}

bool NineSliceSprite::init() { return Node::init(); }

bool NineSliceSprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) {
        ENG_WARN("NineSliceSprite: no picture \"%s\"", file.c_str());
        return false;
    }
    return initWithTexture(texture, rect, false, capInsets);
}

bool NineSliceSprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame || !frame->getTexture()) {
        ENG_WARN("NineSliceSprite: no sprite frame");
        return false;
    }
    // A trimmed frame is sliced as its trimmed rectangle.
    return initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated(), capInsets);
}

bool NineSliceSprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
    if (!frame) {
        ENG_WARN("NineSliceSprite: no sprite frame \"%s\"", name.c_str());
        return false;
    }
    return initWithSpriteFrame(frame, capInsets);
}

bool NineSliceSprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Rect& capInsets) {
    if (!texture) {
        ENG_WARN("NineSliceSprite: no texture");
        return false;
    }
    if (!init()) return false;
    // Retained before the old texture is released, so that initialising again with the same
    // texture cannot drop its last reference in between.
    texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
    // The region is taken as given only when both sides are positive; otherwise the whole texture
    // is used.
    rect_ = (rect.size.width > 0 && rect.size.height > 0) ? rect : Rect(Vec2(), texture->getContentSize());
    rotated_ = rotated;
    originalSize_ = rect_.size;
    capInsets_ = capInsets;
    setContentSize(originalSize_);
    return true;
}

// Unlike initWithTexture, this leaves the content size and the cap insets alone: a sprite
// stretched to 200x80 stays that size with the new picture. The stored insets are then applied to
// the new picture's size. A null frame, or one without a texture, changes nothing and returns
// false.
bool NineSliceSprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame || !frame->getTexture()) {
        ENG_WARN("NineSliceSprite: setSpriteFrame(null) ignored");
        return false;
    }
    // Holds the frame until the swap is done, because its rectangle and rotation are still read
    // after the old texture is released.
    RefPtr<SpriteFrame> keep(frame);
    Texture2D* texture = frame->getTexture();
    texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
    rect_ = frame->getRect();
    rotated_ = frame->isRotated();
    originalSize_ = rect_.size;
    return true;
}

void NineSliceSprite::setCapInsets(const Rect& capInsets) { capInsets_ = capInsets; }

// Gives the middle cell in picture coordinates. Without a positive inset width and height it is
// the central third: a 30x60 picture gives x 10, y 20, width 10, height 20. The stored insets are
// not altered, so they can fit again after a later change of picture.
Rect NineSliceSprite::getEffectiveCapInsets() const {
    const float w = originalSize_.width, h = originalSize_.height;
    if (capInsets_.size.width <= 0 || capInsets_.size.height <= 0) return Rect(w / 3, h / 3, w / 3, h / 3);
    // Keep the middle inside the picture.
    const float x0 = std::clamp(capInsets_.getMinX(), 0.f, w), x1 = std::clamp(capInsets_.getMaxX(), x0, w);
    // The far edge is clamped from y0 upwards, so the height cannot become negative. With h = 60,
    // insets from 50 to 80 give y0 = 50, y1 = 60 and a height of 10.
    const float y0 = std::clamp(capInsets_.getMinY(), 0.f, h), y1 = std::clamp(capInsets_.getMaxY(), y0, h);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

float NineSliceSprite::getInsetLeft() const { return getEffectiveCapInsets().getMinX(); }
float NineSliceSprite::getInsetRight() const { return originalSize_.width - getEffectiveCapInsets().getMaxX(); }
float NineSliceSprite::getInsetTop() const { return getEffectiveCapInsets().getMinY(); }
float NineSliceSprite::getInsetBottom() const { return originalSize_.height - getEffectiveCapInsets().getMaxY(); }

// Maps a point of the upright picture to texture coordinates. rect_ keeps the upright size even
// for a rotated frame, so on the texture that region is rect_.size.height wide and
// rect_.size.width high. The lower bound of 1 avoids a division by zero for a missing or empty
// texture.
void NineSliceSprite::pictureToUV(float px, float py, float& u, float& v) const {
    const float tw = texture_ ? static_cast<float>(std::max(1, texture_->getPixelsWide())) : 1.f;
    const float th = texture_ ? static_cast<float>(std::max(1, texture_->getPixelsHigh())) : 1.f;
    if (!rotated_) {
        u = (rect_.origin.x + px) / tw;
        v = (rect_.origin.y + py) / th;
    } else {
        // The packer turned the picture a quarter clockwise: the picture's
        // top-left is the region's top-right.
        u = (rect_.origin.x + (rect_.size.height - py)) / tw;
        // Example: a 30x20 picture stored at (100, 50) has its top-left (0, 0) at texel (120, 50),
        // and its bottom-left (0, 20) at texel (100, 50).
        v = (rect_.origin.y + px) / th;
    }
}

// Writes the visible cells to quads, which must have room for nine, and returns how many were
// written. The vertices are already in world space. An empty picture or a content size that is not
// positive gives 0.
int NineSliceSprite::buildQuads(const AffineTransform& world, Quad* quads) const {
    const float w0 = originalSize_.width, h0 = originalSize_.height;
    const float w = contentSize_.width, h = contentSize_.height;
    if (w0 <= 0 || h0 <= 0 || w <= 0 || h <= 0) return 0;
    const Rect ci = getEffectiveCapInsets();
    float left = ci.getMinX(), right = w0 - ci.getMaxX();
    float top = ci.getMinY(), bottom = h0 - ci.getMaxY();

    // Caps that do not fit shrink together; the middle then has no width.
    float capL = left, capR = right, capB = bottom, capT = top;
    if (left + right > w) {
        // Example: caps of 10 and 30 in a width of 20 give k = 0.5, so they are drawn 5 and 15
        // wide. Only the drawn size shrinks; left and right still mark the full caps in the
        // picture.
        const float k = w / (left + right);
        capL = left * k;
        capR = right * k;
    }
    if (top + bottom > h) {
        const float k = h / (top + bottom);
        capT = top * k;
        capB = bottom * k;
    }
    // Node-space edges (y up) and the matching picture edges (y down).
    const float xs[4] = {0, capL, w - capR, w};
    const float cols[4] = {0, left, w0 - right, w0};
    const float ys[4] = {0, capB, h - capT, h};
    // Runs from the picture's bottom edge to its top, since ys starts at the node's bottom edge.
    // Reversing one without the other would flip the picture.
    const float rows[4] = {h0, h0 - bottom, top, 0};

    const Color4B color = premultipliedColor(color_, opacity_);
    int n = 0;
    for (int j = 0; j < 3; ++j) {
        // A strip with no height on screen or in the picture is left out, for example the bottom
        // row when the bottom inset is 0.
        if (ys[j + 1] - ys[j] <= 0 || rows[j] - rows[j + 1] <= 0) continue;
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] - xs[i] <= 0 || cols[i + 1] - cols[i] <= 0) continue;
            // n moves on only for cells that are kept, so the quads lie next to each other in the
            // array without gaps.
            Quad& q = quads[n++];
            auto corner = [&](QuadVertex& vtx, int xi, int yi) {
                vtx.position = world.apply(Vec2(xs[xi], ys[yi]));
                vtx.color = color;
                pictureToUV(cols[xi], rows[yi], vtx.u, vtx.v);
            };
            corner(q.bl, i, j);
            corner(q.br, i + 1, j);
            corner(q.tl, i, j + 1);
            corner(q.tr, i + 1, j + 1);
        }
    }
    return n;
}

void NineSliceSprite::draw(Renderer& renderer, const AffineTransform& world) {
    // A sprite made by create() without a picture has no texture yet and draws nothing.
    if (!texture_) return;
    Quad quads[9];
    const int n = buildQuads(world, quads);
    if (n > 0) renderer.drawQuads(texture_, quads, static_cast<size_t>(n), blend_);
}

}  // namespace eng
