/*
 * Holds a picture's size, opacity and sampling parameters, with its pixels in a renderer texture
 * of its own, in a region of a shared atlas page, or nowhere when only the size is known. Drawing
 * takes drawName together with mapToPage, which work for both kinds of storage. Asking for the raw
 * name, or for parameters other than the page's, moves a packed picture out through leaveAtlas. A
 * page is itself a Texture2D that its pictures retain, and a registry of live textures lets
 * forgetRenderer clear them when a renderer goes.
 */
#include "eng/Texture2D.h"

#include <unordered_set>
#include <vector>

#include "eng/Director.h"
#include "eng/Image.h"
#include "eng/Log.h"
#include "eng/Renderer.h"
#include "eng/TextureCache.h"

namespace eng {

namespace {
// Every live texture, so a renderer that goes can cut its textures loose.
std::unordered_set<Texture2D*>& liveTextures() {
    static std::unordered_set<Texture2D*> textures;
    return textures;
}

// Clearing the lowest set bit leaves 0 for a power of two: 64 & 63 is 0, while 96 & 95 is 64. Zero
// would pass that test, hence v > 0.
bool isPow2(int v) { return v > 0 && (v & (v - 1)) == 0; }
}  // namespace

Texture2D* Texture2D::createWithImage(Image* image) { return createAutoreleased<Texture2D>(image); }

// Null pixels are accepted, which is how the texture cache starts an empty page. The result is
// autoreleased, so a caller that keeps it must retain it.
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
    // A packed picture has an owner but no name of its own, so the page's texture isn't deleted
    // here.
    if (owner_ && name_) owner_->deleteTexture(name_);
    if (page_) {
        // Must come before the release: the cache reads a retain count of 2 as itself plus this
        // picture, and drops the page then.
        TextureCache::pictureLeavesPage(page_, pageX_, pageY_, width_, height_);
        page_->release();
    }
}

bool Texture2D::allOpaque(const uint8_t* rgba, int width, int height) {
    if (!rgba) return false;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // Alpha is every fourth byte: a 2x1 picture has 8 bytes, and 3 and 7 are checked.
    for (size_t i = 3; i < n; i += 4)
        if (rgba[i] != 255) return false;
    return true;
}

// The page's name would stand for the whole page, so a packed picture gets its own texture first.
// If that fails, name_ is returned unchanged.
uint32_t Texture2D::getName() const {
    if (page_) const_cast<Texture2D*>(this)->leaveAtlas();
    return name_;
}

uint32_t Texture2D::drawName() const { return page_ ? page_->name_ : name_; }

// A picture 64 wide at pageX_ 1 in a page 512 wide maps u 0 to 1/512 and u 1 to 65/512. The
// divisor is the page's current size, so coordinates mapped before growPage are stale after it.
void Texture2D::mapToPage(float& u, float& v) const {
    if (!page_) return;
    u = (static_cast<float>(pageX_) + u * static_cast<float>(width_)) / static_cast<float>(page_->width_);
    v = (static_cast<float>(pageY_) + v * static_cast<float>(height_)) / static_cast<float>(page_->height_);
}

bool Texture2D::initInPage(Texture2D* page, int x, int y, int width, int height, bool opaque) {
    if (!page || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > page->width_ ||
        y + height > page->height_) {
        ENG_WARN("Texture2D: bad atlas region %dx%d at %d,%d", width, height, x, y);
        return false;
    }
    // Retained before the old page is released, in case both are the same page.
    page->retain();
    if (page_) page_->release();
    page_ = page;
    pageX_ = x;
    pageY_ = y;
    width_ = width;
    height_ = height;
    opaque_ = opaque;
    owner_ = page->owner_;
    params_ = page->params_;
    return true;
}

// Everything that can fail runs before a field changes, so on false the picture is still in its
// page and can be drawn from there.
bool Texture2D::leaveAtlas() {
    if (!page_) return true;
    Texture2D* page = page_;
    Renderer* renderer = page->owner_;
    std::vector<uint8_t> pixels;
    if (!renderer || !page->name_ ||
        !renderer->readTexturePixels(page->name_, page->width_, page->height_, pageX_, pageY_, width_, height_,
                                     pixels)) {
        ENG_WARN("Texture2D: '%s' could not leave its atlas page", debugName_.c_str());
        return false;
    }
    const uint32_t name = renderer->createTexture(width_, height_, pixels.data(), params_);
    if (!name) {
        ENG_ERROR("Texture2D: the renderer could not create a %dx%d texture", width_, height_);
        return false;
    }
    name_ = name;
    owner_ = renderer;
    page_ = nullptr;
    // The region is reported while pageX_ and pageY_ still hold it, and before this picture's hold
    // on the page ends, as in the destructor.
    TextureCache::pictureLeavesPage(page, pageX_, pageY_, width_, height_);
    pageX_ = pageY_ = 0;
    page->release();
    return true;
}

// Never shrinks, and refuses a texture that is itself packed. Pictures in the page read its name
// and size through page_, so they follow the change.
bool Texture2D::growPage(int width, int height) {
    if (page_ || !owner_ || !name_ || width < width_ || height < height_) return false;
    if (width == width_ && height == height_) return true;
    const uint32_t grown = owner_->growTexture(name_, width_, height_, width, height, params_);
    if (!grown) return false;
    name_ = grown;
    width_ = width;
    height_ = height;
    return true;
}

// Clearing both fields keeps later destructors from calling a renderer that is gone. Packed
// pictures copied their owner from the page, so they are cleared too but keep page_.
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
    opaque_ = allOpaque(premultipliedRGBA, width, height);
    Renderer& renderer = Director::getInstance()->getRenderer();
    // Without stored pixels the texture is still valid: size and opacity are already set, only
    // name and owner stay unset.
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
    // Only a warning; the parameters are still applied.
    if ((params.wrapS == kTexRepeat && !isPow2(width_)) || (params.wrapT == kTexRepeat && !isPow2(height_)))
        ENG_WARN("Texture2D: REPEAT on a %dx%d texture that is not a power of two ('%s')", width_, height_,
                 debugName_.c_str());
    // A page is shared: other parameters need a texture of its own.
    if (page_ && !(params == params_) && !leaveAtlas()) return;
    // Stored even without a name, since upload passes params_ on when it creates the texture.
    params_ = params;
    if (owner_ && name_) owner_->setTextureParameters(name_, params_);
}

// Wrap modes are kept. On a page filtered linearly this differs from the page's parameters, so the
// picture leaves the atlas.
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
