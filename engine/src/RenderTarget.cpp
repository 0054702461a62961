#include "eng/RenderTarget.h"

#include <vector>

#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Renderer.h"
#include "eng/Sprite.h"
#include "eng/Texture2D.h"

namespace eng {

namespace {
constexpr int kMaxTargetSize = 8192;
}

RenderTarget* RenderTarget::create(int widthPixels, int heightPixels) {
    auto* target = new RenderTarget();
    if (target->initWithSize(widthPixels, heightPixels)) return static_cast<RenderTarget*>(target->autorelease());
    delete target;
    return nullptr;
}

RenderTarget::RenderTarget() { anchor_ = Vec2(0.5f, 0.5f); }

RenderTarget::~RenderTarget() {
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
    texture->retain();
    texture_ = texture;

    Renderer& renderer = Director::getInstance()->getRenderer();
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
    sprite_->setPosition(Vec2(width_ * 0.5f, height_ * 0.5f));
    setContentSize(Size(static_cast<float>(width_), static_cast<float>(height_)));
    addChild(sprite_);
    return true;
}

Renderer* RenderTarget::ownRenderer() const {
    Renderer& renderer = Director::getInstance()->getRenderer();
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
    begun_ = r->beginRenderTarget(target_, width_, height_);
    // Whatever is drawn now may show: no longer known to be blank.
    if (begun_) blank_ = false;
}

void RenderTarget::beginWithClear(float r, float g, float b, float a) {
    begin();
    if (begun_) clear(r, g, b, a);
}

void RenderTarget::end() {
    if (!begun_) return;
    begun_ = false;
    Renderer& renderer = Director::getInstance()->getRenderer();
    renderer.endRenderTarget();
}

void RenderTarget::clear(float r, float g, float b, float a) {
    Renderer* renderer = ownRenderer();
    if (!renderer) return;
    const Color4F color(r, g, b, a);
    if (begun_) {
        // Draws may follow before the end: not known to stay blank.
        renderer->clearTarget(color);
    } else {
        renderer->clearRenderTarget(target_, width_, height_, color);
        blank_ = r == 0 && g == 0 && b == 0 && a == 0;
    }
}

void RenderTarget::visit(Renderer& renderer, const AffineTransform& parentWorld) {
    // A transparent (all zero, premultiplied) source changes nothing when
    // the destination keeps its factor of one; other blends (multiplying
    // by the source) do darken and so draw.
    bool skip = false;
    if (blank_ && sprite_ && sprite_->isVisible()) {
        const uint32_t dst = sprite_->getBlendFunc().dst;
        skip = dst == kBlendOne || dst == kBlendOneMinusSrcAlpha || dst == kBlendOneMinusSrcColor;
    }
    if (skip) sprite_->setVisible(false);
    Node::visit(renderer, parentWorld);
    if (skip) sprite_->setVisible(true);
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
