#pragma once
// A picture in video memory. Every texture holds premultiplied alpha. The
// size in pixels is the content size in points (one texel per point). Under
// the null renderer a texture keeps only its size.
#include <cstdint>
#include <string>

#include "eng/Ref.h"
#include "eng/Types.h"

namespace eng {

class Image;
class Renderer;

// GL values (so headers need no GL include).
enum : uint32_t {
    kTexNearest = 0x2600,
    kTexLinear = 0x2601,
    kTexRepeat = 0x2901,
    kTexClampToEdge = 0x812F,
};

struct TexParams {
    uint32_t minFilter = kTexLinear;
    uint32_t magFilter = kTexLinear;
    uint32_t wrapS = kTexClampToEdge;
    uint32_t wrapT = kTexClampToEdge;
    constexpr bool operator==(const TexParams& o) const {
        return minFilter == o.minFilter && magFilter == o.magFilter && wrapS == o.wrapS && wrapT == o.wrapT;
    }
};

class Texture2D : public Ref {
public:
    // Premultiplies the image unless it already is. Answers nullptr for a
    // missing image.
    static Texture2D* createWithImage(Image* image);
    // Raw premultiplied RGBA rows, top row first; pixels may be null (the
    // texture is then cleared to transparent; render targets use this).
    static Texture2D* createWithPixels(const uint8_t* premultipliedRGBA, int width, int height);
    // Size only, without pixels: used by the null renderer, which reads the
    // picture's header instead of decoding it.
    static Texture2D* createWithSizeOnly(int width, int height);

    Texture2D();
    ~Texture2D() override;
    bool init(Image* image);  // for the builder
    bool initWithImage(Image* image);
    bool initWithPixels(const uint8_t* premultipliedRGBA, int width, int height);
    bool initWithSizeOnly(int width, int height);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    Size getContentSizeInPixels() const { return getContentSize(); }
    bool hasPremultipliedAlpha() const { return true; }
    bool isPowerOfTwo() const;

    // LINEAR or NEAREST filters; CLAMP_TO_EDGE or REPEAT wraps. REPEAT on a
    // texture whose size is not a power of two is logged (GLES 2 samples it
    // as black).
    void setTexParameters(const TexParams& params);
    void setTexParameters(uint32_t minFilter, uint32_t magFilter, uint32_t wrapS, uint32_t wrapT) {
        setTexParameters(TexParams{minFilter, magFilter, wrapS, wrapT});
    }
    void setAliasTexParameters();      // NEAREST, keeps the wraps
    void setAntiAliasTexParameters();  // LINEAR, keeps the wraps
    const TexParams& getTexParameters() const { return params_; }
    bool repeatsS() const { return params_.wrapS == kTexRepeat; }
    bool repeatsT() const { return params_.wrapT == kTexRepeat; }

    // The renderer's handle (a GL texture name; 0 under the null renderer or
    // after the renderer that made it has gone).
    uint32_t getName() const { return name_; }
    Renderer* getOwner() const { return owner_; }

    // Where the texture came from (the cache key), for logs.
    const std::string& getDebugName() const { return debugName_; }
    void setDebugName(const std::string& name) { debugName_ = name; }

    // Renderers call this when they go, so their textures stop pointing at
    // them (the objects may outlive the renderer).
    static void forgetRenderer(Renderer* renderer);

private:
    bool upload(const uint8_t* premultipliedRGBA, int width, int height);

    int width_ = 0, height_ = 0;
    uint32_t name_ = 0;
    Renderer* owner_ = nullptr;
    TexParams params_;
    std::string debugName_;
};

}  // namespace eng
