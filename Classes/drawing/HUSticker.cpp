/*
 * Puts a baked outline and a drop shadow beneath a sprite. Creation and the setters store their
 * value and then call reload(), which takes the parts off, bakes the outline, bakes the shadow
 * from it, works out the sticker's size and stacks the parts again. The order inside reload()
 * matters because the shadow is cut from the outline when there is one. Sprite, outline and shadow
 * are retained by the sticker itself, so they outlive being taken off between two rebuilds.
 */
#include "drawing/HUSticker.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "eng/Log.h"

namespace BriselDraw {

namespace {

// Exact float comparison is enough here: it serves to skip a rebuild when the same colour is set
// again.
bool same(const eng::Color4F& a, const eng::Color4F& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// The node's shape filled with one colour, transparent elsewhere: the
// texture is cleared to the colour and the node drawn over it keeping
// only as much of the colour as the node covers (blend ZERO, SRC_ALPHA).
eng::RenderTarget* createSilhouetteTexture(eng::Node* node, const eng::Color4F& colour) {
    // The node may be in use elsewhere, so whatever is changed for the drawing is noted first and
    // put back after end().
    const bool ignore = node->isIgnoreAnchorPointForPosition();
    const eng::Vec2 anchor = node->getAnchorPoint();
    const eng::Vec2 position = node->getPosition();
    const bool visible = node->isVisible();
    auto* sprite = dynamic_cast<eng::Sprite*>(node);
    auto* target = dynamic_cast<eng::RenderTarget*>(node);
    const eng::BlendFunc blend = sprite ? sprite->getBlendFunc() : target ? target->getBlendFunc() : eng::BlendFunc();
    const eng::Size size = node->getContentSize();

    // Sizes are cut to whole pixels, so a width of 100.7 gives 100. A failure returns before the
    // node has been altered, which leaves nothing to restore.
    eng::RenderTarget* texture = eng::RenderTarget::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!texture) return nullptr;
    texture->beginWithClear(colour.r, colour.g, colour.b, colour.a);
    // Centring makes the node fill the texture whatever its own anchor: a 200 by 80 node is drawn
    // at (100, 40). Scale and rotation are not reset.
    node->setIgnoreAnchorPointForPosition(false);
    node->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    node->setPosition(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
    // If a hidden node drew nothing, the texture would stay a full rectangle of the clear colour.
    node->setVisible(true);
    // The result is the cleared colour times the node's alpha. Opaque red (1, 0, 0, 1) under alpha
    // 0.5 becomes (0.5, 0, 0, 0.5), and under alpha 0 it vanishes.
    const eng::BlendFunc keep{eng::kBlendZero, eng::kBlendSrcAlpha};
    if (sprite) sprite->setBlendFunc(keep);
    if (target) target->setBlendFunc(keep);
    node->visit();
    texture->end();

    node->setIgnoreAnchorPointForPosition(ignore);
    node->setAnchorPoint(anchor);
    node->setPosition(position);
    node->setVisible(visible);
    if (sprite) sprite->setBlendFunc(blend);
    if (target) target->setBlendFunc(blend);
    texture->setPosition(position);
    // A hidden node gives a hidden silhouette. reload() turns the outline's stamp visible again
    // before drawing with it, while the shadow keeps the state of its shape.
    texture->setVisible(visible);
    return texture;
}

}  // namespace

HUSticker* HUSticker::create(eng::Sprite* sprite, float borderWidth, const eng::Color4F& borderColor,
                             const eng::Size& shadowOffset, const eng::Color4F& shadowColor) {
    auto* sticker = new (std::nothrow) HUSticker();
    // A null sprite is no failure and gives an empty sticker. The result is autoreleased, so the
    // caller has to retain it or add it to a parent.
    if (sticker && sticker->initWithSprite(sprite, borderWidth, borderColor, shadowOffset, shadowColor))
        return static_cast<HUSticker*>(sticker->autorelease());
    delete sticker;
    return nullptr;
}

HUSticker::~HUSticker() {
    if (sprite_) sprite_->release();
    if (border_) border_->release();
    if (shadow_) shadow_->release();
}

bool HUSticker::initWithSprite(eng::Sprite* sprite, float borderWidth, const eng::Color4F& borderColor,
                               const eng::Size& shadowOffset, const eng::Color4F& shadowColor) {
    if (!eng::Sprite::init()) return false;
    if (sprite) sprite->retain();
    sprite_ = sprite;
    borderWidth_ = borderWidth;
    borderColor_ = borderColor;
    shadowOffset_ = shadowOffset;
    shadowColor_ = shadowColor;
    // The members are assigned directly rather than through the setters, so five values cost one
    // rebuild.
    reload();
    return true;
}

// The new texture is retained before the old one is given up, and null just empties the slot.
void HUSticker::replace(eng::RenderTarget*& slot, eng::RenderTarget* texture) {
    if (slot == texture) return;
    if (texture) texture->retain();
    if (slot) slot->autorelease();
    slot = texture;
}

void HUSticker::setSprite(eng::Sprite* sprite) {
    if (sprite != sprite_) {
        if (sprite) sprite->retain();
        if (sprite_) {
            // The old sprite has to come off here, since reload() looks at the current sprite_
            // alone. One that has meanwhile moved to another parent stays there.
            if (sprite_->getParent() == this) sprite_->removeFromParentAndCleanup(false);
            sprite_->release();
        }
        sprite_ = sprite;
    }
    reload();
}

void HUSticker::setBorderWidth(float width) {
    if (width == borderWidth_) return;
    borderWidth_ = width;
    reload();
}

void HUSticker::setBorderColor(const eng::Color4F& color) {
    if (same(color, borderColor_)) return;
    borderColor_ = color;
    reload();
}

void HUSticker::setShadowOffset(const eng::Size& offset) {
    if (offset.width == shadowOffset_.width && offset.height == shadowOffset_.height) return;
    shadowOffset_ = offset;
    reload();
}

void HUSticker::setShadowColor(const eng::Color4F& color) {
    if (same(color, shadowColor_)) return;
    shadowColor_ = color;
    reload();
}

void HUSticker::setColor(const eng::Color3B& color) {
    eng::Sprite::setColor(color);
    if (sprite_) sprite_->setColor(color);
    if (border_) border_->setColor(color);
    if (shadow_) shadow_->setColor(color);
}

void HUSticker::reload() {
    // Taking the parts off does not destroy them, because the sticker holds its own reference to
    // each.
    for (eng::Node* part : {static_cast<eng::Node*>(sprite_), static_cast<eng::Node*>(border_),
                            static_cast<eng::Node*>(shadow_)})
        if (part && part->getParent()) part->removeFromParentAndCleanup(false);

    const float bw = borderWidth_;
    if (bw == 0 || !sprite_) {
        setBorderRenderTexture(nullptr);
    } else {
        eng::RenderTarget* outline = nullptr;
        if (eng::RenderTarget* silhouette = createSilhouetteTexture(sprite_, borderColor_)) {
            silhouette->setVisible(true);
            const float w = static_cast<float>(silhouette->getPixelsWide());
            const float h = static_cast<float>(silhouette->getPixelsHigh());
            // The ring needs room on both sides: a 200 by 80 sprite with a border of 4 gets a 208
            // by 88 texture.
            outline = eng::RenderTarget::create(static_cast<int>(w + 2 * bw), static_cast<int>(h + 2 * bw));
            if (outline) {
                outline->begin();
                for (int k = 0; k < 18; ++k) {
                    // Steps of 20 degrees run from 0 to 340 and close the circle. In the 208 by 88
                    // example the centre is (104, 44) and the first copy, at angle 0, lands at
                    // (104, 48).
                    const double a = 20.0 * k * M_PI / 180.0;
                    silhouette->setPosition(eng::Vec2(bw + w * 0.5f + bw * static_cast<float>(std::sin(a)),
                                                      bw + h * 0.5f + bw * static_cast<float>(std::cos(a))));
                    silhouette->visit();
                }
                outline->end();
                outline->setPosition(sprite_->getPosition());
                outline->setVisible(sprite_->isVisible());
            }
        }
        if (!outline) ENG_WARN("sticker: no texture for the outline");
        setBorderRenderTexture(outline);
    }

    const float dx = shadowOffset_.width, dy = shadowOffset_.height;
    if ((dx == 0 && dy == 0) || !sprite_) {
        setShadowRenderTexture(nullptr);
    } else {
        // border_ was renewed just above. It is null for width 0 or after a failed bake, and then
        // the bare sprite casts the shadow.
        eng::Node* shape = border_ ? static_cast<eng::Node*>(border_) : static_cast<eng::Node*>(sprite_);
        setShadowRenderTexture(createSilhouetteTexture(shape, shadowColor_));
    }

    eng::Size size;
    if (shadow_)
        size = eng::Size(static_cast<float>(shadow_->getPixelsWide()) + std::abs(static_cast<int>(dx)),
                         static_cast<float>(shadow_->getPixelsHigh()) + std::abs(static_cast<int>(dy)));
    else if (border_)
        size = eng::Size(static_cast<float>(border_->getPixelsWide()), static_cast<float>(border_->getPixelsHigh()));
    else if (sprite_)
        size = sprite_->getContentSize();
    setContentSize(size);

    // Each picture moves half the offset away from the centre, in opposite directions. For 211 by
    // 91 and (3, -3) the shadow goes to (107, 44) and the sprite to (104, 47), exactly the offset
    // apart, and both fit inside the sticker.
    const eng::Vec2 under((size.width + dx) * 0.5f, (size.height + dy) * 0.5f);
    const eng::Vec2 over((size.width - dx) * 0.5f, (size.height - dy) * 0.5f);
    if (shadow_) {
        shadow_->setPosition(under);
        addChild(shadow_, 1);
    }
    if (border_) {
        border_->setPosition(over);
        addChild(border_, 2);
    }
    if (sprite_) {
        sprite_->setPosition(over);
        addChild(sprite_, 3);
    }
}

}  // namespace BriselDraw
