#include "eng/RenderTarget.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Renderer.h"
#include "eng/Sprite.h"
#include "eng/Texture2D.h"

namespace eng {

namespace {
// Limit for each side separately, in pixels: 8192 is accepted, 8193 is refused.
constexpr int kMaxTargetSize = 8192;
}

// The result is autoreleased, so a caller that keeps it must retain it. A failed init is deleted
// at once, which the destructor allows for by testing each member.
RenderTarget* RenderTarget::create(int widthPixels, int heightPixels) {
    auto* target = new RenderTarget();
    if (target->initWithSize(widthPixels, heightPixels)) return static_cast<RenderTarget*>(target->autorelease());
    delete target;
    return nullptr;
}

RenderTarget::RenderTarget() { anchor_ = Vec2(0.5f, 0.5f); }

RenderTarget::~RenderTarget() {
    // A target still open is closed first, while its handle is valid.
    if (begun_) end();
    // Through the texture's renderer, not the director: a target may go
    // after the director (and its renderer) did, and then has nothing left
    // to free.
    if (target_ && texture_ && texture_->getOwner()) texture_->getOwner()->deleteRenderTarget(target_);
    target_ = 0;
    if (sprite_) sprite_->release();
    if (texture_) texture_->release();
}

bool RenderTarget::initWithSize(int widthPixels, int heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0 || widthPixels > kMaxTargetSize || heightPixels > kMaxTargetSize) {
        ENG_WARN("RenderTarget: size %dx%d is out of range", widthPixels, heightPixels);
        return false;
    }
    if (!Node::init()) return false;
    width_ = widthPixels;
    height_ = heightPixels;
    // The texture starts transparent (a null pixel pointer clears it).
    Texture2D* texture = Texture2D::createWithPixels(nullptr, width_, height_);
    if (!texture) return false;
    texture->setDebugName("render target");
    // This reference is balanced in the destructor. Storing the pointer before the later steps
    // means that a failure further down still frees the texture.
    texture->retain();
    texture_ = texture;

    Renderer& renderer = Director::getInstance()->getRenderer();
    // A renderer that stores no pixels gets no target, yet init succeeds; drawing calls still work
    // on it, while newImage returns null.
    if (renderer.storesPixels()) {
        target_ = renderer.createRenderTarget(texture_->getName(), width_, height_);
        if (!target_) {
            ENG_ERROR("RenderTarget: the renderer could not make a %dx%d target", width_, height_);
            return false;
        }
    }

    sprite_ = Sprite::createWithTexture(texture_);
    if (!sprite_) return false;
    sprite_->retain();
    // Framebuffer rows start at the bottom; the sprite shows them upright.
    sprite_->setTextureRowsBottomUp(true);
    sprite_->setAnchorPoint(Vec2(0.5f, 0.5f));
    // A 256x128 target puts the sprite's centre at (128, 64), so the picture covers the node's
    // content area exactly from (0, 0).
    sprite_->setPosition(Vec2(width_ * 0.5f, height_ * 0.5f));
    setContentSize(Size(static_cast<float>(width_), static_cast<float>(height_)));
    addChild(sprite_);
    return true;
}

Renderer* RenderTarget::ownRenderer() const {
    Renderer& renderer = Director::getInstance()->getRenderer();
    // This test comes before the ownership test, so a renderer without pixel storage is accepted
    // whatever the texture's owner is.
    if (!renderer.storesPixels()) return &renderer;
    // Made under a renderer that has gone (or another one): nothing to draw.
    if (!texture_ || texture_->getOwner() != &renderer) return nullptr;
    return &renderer;
}

Texture2D* RenderTarget::getTexture() const { return texture_; }

void RenderTarget::begin() {
    if (begun_) {
        ENG_WARN("RenderTarget: begin while already begun");
        return;
    }
    Renderer* r = ownRenderer();
    if (!r) {
        ENG_WARN("RenderTarget: its renderer has gone; begin ignored");
        return;
    }
    // The renderer's answer decides: if it refuses, begun_ stays false and the matching end does
    // nothing.
    begun_ = r->beginRenderTarget(target_, width_, height_);
}

void RenderTarget::beginWithClear(float r, float g, float b, float a) {
    begin();
    // Tests the state and not the call: if the target was already open, begin only warns and the
    // clear still goes to it.
    if (begun_) clear(r, g, b, a);
}

void RenderTarget::end() {
    if (!begun_) return;
    begun_ = false;
    Renderer& renderer = Director::getInstance()->getRenderer();
    Rect box;
    bool cleared = false;
    if (renderer.targetPaintedBox(box, cleared)) {
        if (cleared) painted_ = Rect();
        paint(box);
    } else {
        paint(Rect(0, 0, static_cast<float>(width_), static_cast<float>(height_)));
    }
    renderer.endRenderTarget();
}

void RenderTarget::paint(const Rect& box) {
    if (box.size.width <= 0 || box.size.height <= 0) return;
    // Whole texels, within the target.
    const float x0 = std::max(0.f, std::floor(box.getMinX())), y0 = std::max(0.f, std::floor(box.getMinY()));
    const float x1 = std::min(float(width_), std::ceil(box.getMaxX()));
    const float y1 = std::min(float(height_), std::ceil(box.getMaxY()));
    if (x1 <= x0 || y1 <= y0) return;
    const Rect texels(x0, y0, x1 - x0, y1 - y0);
    painted_ = isBlank() ? texels : painted_.unionWith(texels);
}

void RenderTarget::clear(float r, float g, float b, float a) {
    Renderer* renderer = ownRenderer();
    if (!renderer) return;
    const Color4F color(r, g, b, a);
    if (begun_) {
        // The renderer keeps the box while begun.
        renderer->clearTarget(color);
        return;
    }
    renderer->clearRenderTarget(target_, width_, height_, color);
    painted_ = Rect();
    if (r != 0 || g != 0 || b != 0 || a != 0) paint(Rect(0, 0, static_cast<float>(width_), static_cast<float>(height_)));
}

void RenderTarget::visit(Renderer& renderer, const AffineTransform& parentWorld) {
    // A transparent (all zero, premultiplied) source changes nothing when
    // the destination keeps its factor of one; other blends (multiplying
    // by the source) darken, so the whole picture draws.
    drawPart_ = false;
    bool hide = false;
    if (sprite_ && sprite_->isVisible()) {
        const uint32_t dst = sprite_->getBlendFunc().dst;
        const bool keepsUnderClear = dst == kBlendOne || dst == kBlendOneMinusSrcAlpha || dst == kBlendOneMinusSrcColor;
        if (keepsUnderClear && isBlank()) {
            hide = true;
        } else if (keepsUnderClear) {
            // Two texels of margin: a filtered sample reaches one texel out.
            const float x0 = std::max(0.f, painted_.getMinX() - 2), y0 = std::max(0.f, painted_.getMinY() - 2);
            const float x1 = std::min(float(width_), painted_.getMaxX() + 2);
            const float y1 = std::min(float(height_), painted_.getMaxY() + 2);
            const Rect part(x0, y0, x1 - x0, y1 - y0);
            if (drawsPart(part)) {
                hide = drawPart_ = true;
                drawnPart_ = part;
            }
        }
    }
    if (hide) sprite_->setVisible(false);
    Node::visit(renderer, parentWorld);
    if (hide) sprite_->setVisible(true);
    drawPart_ = false;
}

bool RenderTarget::drawsPart(const Rect& part) const {
    // Worth it when the part is well short of the whole, and the picture
    // sprite shows the whole texture as made (no rectangle, turn or offset
    // of its own), so its texels are its points, at its own depth (drawn
    // where the target draws itself, it keeps its place among the children).
    if (part.size.width * part.size.height > 0.75f * float(width_) * float(height_)) return false;
    if (sprite_->getZOrder() != 0) return false;
    const Texture2D* texture = sprite_->getTexture();
    if (!texture || texture != texture_ || sprite_->isTextureRectRotated()) return false;
    const Rect& rect = sprite_->getTextureRect();
    return rect.origin.x == 0 && rect.origin.y == 0 && rect.size.width == float(width_) &&
           rect.size.height == float(height_) && sprite_->getOffsetPosition() == Vec2();
}

void RenderTarget::draw(Renderer& renderer, const AffineTransform& world) {
    if (!drawPart_ || !sprite_) return;
    // Drawn here, in the picture sprite's place (before the children of
    // zero and above; the sprite is the first of them), with its look.
    const AffineTransform spriteWorld = world * sprite_->nodeToParentTransform();
    Quad quad;
    sprite_->computeQuad(spriteWorld, quad);
    const float x0 = drawnPart_.getMinX(), y0 = drawnPart_.getMinY();
    const float x1 = drawnPart_.getMaxX(), y1 = drawnPart_.getMaxY();
    const float tw = float(width_), th = float(height_);
    // Rows are bottom-up: texel (x, y) is at (x / w, y / h).
    quad.bl.position = spriteWorld.apply(Vec2(x0, y0));
    quad.br.position = spriteWorld.apply(Vec2(x1, y0));
    quad.tl.position = spriteWorld.apply(Vec2(x0, y1));
    quad.tr.position = spriteWorld.apply(Vec2(x1, y1));
    quad.bl.u = quad.tl.u = x0 / tw;
    quad.br.u = quad.tr.u = x1 / tw;
    quad.bl.v = quad.br.v = y0 / th;
    quad.tl.v = quad.tr.v = y1 / th;
    renderer.drawQuads(texture_, &quad, 1, sprite_->getBlendFunc());
}

void RenderTarget::setNearestFilter(bool nearest) {
    if (!texture_) return;
    if (nearest)
        texture_->setAliasTexParameters();
    else
        texture_->setAntiAliasTexParameters();
}

void RenderTarget::setBlendFunc(const BlendFunc& blend) {
    if (sprite_) sprite_->setBlendFunc(blend);
}

const BlendFunc& RenderTarget::getBlendFunc() const {
    // Static because a reference is returned, which must outlive the call.
    static const BlendFunc kDefault;
    return sprite_ ? sprite_->getBlendFunc() : kDefault;
}

void RenderTarget::setOpacity(uint8_t opacity) {
    if (sprite_) sprite_->setOpacity(opacity);
}
uint8_t RenderTarget::getOpacity() const { return sprite_ ? sprite_->getOpacity() : 255; }
void RenderTarget::setColor(const Color3B& color) {
    if (sprite_) sprite_->setColor(color);
}
Color3B RenderTarget::getColor() const { return sprite_ ? sprite_->getColor() : Color3B::WHITE; }

// Reads the pixels back into a new image. The caller owns one reference and must release it, as
// saveToFile does.
Image* RenderTarget::newImage() {
    Renderer* r = ownRenderer();
    if (!r || !r->storesPixels() || !target_) return nullptr;
    std::vector<uint8_t> pixels;
    if (!r->readRenderTargetPixels(target_, width_, height_, pixels)) return nullptr;
    Image* image = Image::createWithRGBA(width_, height_, std::move(pixels), true);
    if (image) image->retain();
    return image;
}

bool RenderTarget::saveToFile(const std::string& path, bool keepAlpha) {
    // Any name not recognised as JPEG is saved as PNG.
    const ImageFormat format =
        Image::formatForFileName(path) == Image::Format::JPEG ? ImageFormat::JPEG : ImageFormat::PNG;
    return saveToFile(path, format, keepAlpha);
}

bool RenderTarget::saveToFile(const std::string& path, ImageFormat format, bool keepAlpha) {
    Image* image = newImage();
    if (!image) {
        ENG_WARN("RenderTarget: nothing to save to '%s'", path.c_str());
        return false;
    }
    const bool ok =
        image->saveToFile(path, format == ImageFormat::JPEG ? Image::Format::JPEG : Image::Format::PNG, keepAlpha);
    image->release();
    return ok;
}

}  // namespace eng
