#include "eng/Texture2D.h"

#include <unordered_set>

#include "eng/Director.h"
#include "eng/Image.h"
#include "eng/Log.h"
#include "eng/Renderer.h"

namespace eng {

namespace {
// Every live texture, so a renderer that goes can cut its textures loose.
std::unordered_set<Texture2D*>& liveTextures() {
    static std::unordered_set<Texture2D*> textures;
    return textures;
}

bool isPow2(int v) { return v > 0 && (v & (v - 1)) == 0; }
}  // namespace

Texture2D* Texture2D::createWithImage(Image* image) { return createAutoreleased<Texture2D>(image); }

Texture2D* Texture2D::createWithPixels(const uint8_t* premultipliedRGBA, int width, int height) {
    auto* texture = new Texture2D();
    if (texture->initWithPixels(premultipliedRGBA, width, height)) return static_cast<Texture2D*>(texture->autorelease());
    delete texture;
    return nullptr;
}

Texture2D* Texture2D::createWithSizeOnly(int width, int height) {
    auto* texture = new Texture2D();
    if (texture->initWithSizeOnly(width, height)) return static_cast<Texture2D*>(texture->autorelease());
    delete texture;
    return nullptr;
}

Texture2D::Texture2D() { liveTextures().insert(this); }

Texture2D::~Texture2D() {
    liveTextures().erase(this);
    if (owner_ && name_) owner_->deleteTexture(name_);
}

void Texture2D::forgetRenderer(Renderer* renderer) {
    for (Texture2D* texture : liveTextures()) {
        if (texture->owner_ != renderer) continue;
        texture->owner_ = nullptr;
        texture->name_ = 0;
    }
}

bool Texture2D::init(Image* image) { return initWithImage(image); }

bool Texture2D::initWithImage(Image* image) {
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0) {
        ENG_WARN("Texture2D: no image");
        return false;
    }
    image->premultiply();
    return upload(image->getData().data(), image->getWidth(), image->getHeight());
}

bool Texture2D::initWithPixels(const uint8_t* premultipliedRGBA, int width, int height) {
    if (width <= 0 || height <= 0) {
        ENG_WARN("Texture2D: bad size %dx%d", width, height);
        return false;
    }
    return upload(premultipliedRGBA, width, height);
}

bool Texture2D::initWithSizeOnly(int width, int height) {
    if (width <= 0 || height <= 0) {
        ENG_WARN("Texture2D: bad size %dx%d", width, height);
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

bool Texture2D::upload(const uint8_t* premultipliedRGBA, int width, int height) {
    width_ = width;
    height_ = height;
    Renderer& renderer = Director::getInstance()->getRenderer();
    if (!renderer.storesPixels()) return true;
    name_ = renderer.createTexture(width, height, premultipliedRGBA, params_);
    if (!name_) {
        ENG_ERROR("Texture2D: the renderer could not create a %dx%d texture", width, height);
        return false;
    }
    owner_ = &renderer;
    return true;
}

bool Texture2D::isPowerOfTwo() const { return isPow2(width_) && isPow2(height_); }

void Texture2D::setTexParameters(const TexParams& params) {
    auto validFilter = [](uint32_t f) { return f == kTexLinear || f == kTexNearest; };
    auto validWrap = [](uint32_t w) { return w == kTexClampToEdge || w == kTexRepeat; };
    if (!validFilter(params.minFilter) || !validFilter(params.magFilter) || !validWrap(params.wrapS) ||
        !validWrap(params.wrapT)) {
        ENG_WARN("Texture2D: unsupported texture parameters ignored");
        return;
    }
    if ((params.wrapS == kTexRepeat && !isPow2(width_)) || (params.wrapT == kTexRepeat && !isPow2(height_)))
        ENG_WARN("Texture2D: REPEAT on a %dx%d texture that is not a power of two ('%s')", width_, height_,
                 debugName_.c_str());
    params_ = params;
    if (owner_ && name_) owner_->setTextureParameters(name_, params_);
}

void Texture2D::setAliasTexParameters() {
    TexParams p = params_;
    p.minFilter = p.magFilter = kTexNearest;
    setTexParameters(p);
}

void Texture2D::setAntiAliasTexParameters() {
    TexParams p = params_;
    p.minFilter = p.magFilter = kTexLinear;
    setTexParameters(p);
}

}  // namespace eng
