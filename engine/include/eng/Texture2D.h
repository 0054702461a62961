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
    // after the renderer that made it has gone). A picture kept in an atlas
    // page first moves into a texture of its own: whoever binds the name
    // sees exactly this picture.
    uint32_t getName() const;
    Renderer* getOwner() const { return owner_; }

    // No texel with alpha below 255 (known from the pixels it was made
    // from): the renderer may draw it without blending.
    bool isOpaque() const { return opaque_; }

    // --- atlas pages ----------------------------------------------------------------
    // The texture cache packs small pictures into shared pages. Such a
    // picture keeps its own size, name and parameters; its texture
    // coordinates (0..1 over the picture) are mapped into the page by the
    // renderer, so sprites, frames and flips work unchanged. Asking for
    // REPEAT wrap, other filters or the GL name moves it out of the page
    // into a texture of its own first.
    bool isInAtlas() const { return page_ != nullptr; }
    Texture2D* getAtlasPage() const { return page_; }
    // The picture's texels inside its page (x, y of the top-left texel).
    int getAtlasX() const { return pageX_; }
    int getAtlasY() const { return pageY_; }
    // The GL name to draw with: the page's, or the texture's own.
    uint32_t drawName() const;
    // Maps the picture's own texture coordinates into the page.
    void mapToPage(float& u, float& v) const;
    // Makes this texture a view of a page region already holding its
    // pixels (the cache does this); retains the page.
    bool initInPage(Texture2D* page, int x, int y, int width, int height, bool opaque);
    // Copies the picture out of its page into a texture of its own (no-op
    // when it has one); false when the renderer can't read the page.
    bool leaveAtlas();
    // An atlas page (a texture not itself in a page) made larger, its texels
    // kept where they are: the pictures in it map into the new size from the
    // next draw on. False, unchanged, when the renderer can't.
    bool growPage(int width, int height);

    // Where the texture came from (the cache key), for logs.
    const std::string& getDebugName() const { return debugName_; }
    void setDebugName(const std::string& name) { debugName_ = name; }

    // Renderers call this when they go, so their textures stop pointing at
    // them (the objects may outlive the renderer).
    static void forgetRenderer(Renderer* renderer);

    // True when every alpha byte of the RGBA rows is 255.
    static bool allOpaque(const uint8_t* rgba, int width, int height);

private:
    bool upload(const uint8_t* premultipliedRGBA, int width, int height);

    int width_ = 0, height_ = 0;
    uint32_t name_ = 0;
    bool opaque_ = false;
    Texture2D* page_ = nullptr;  // retained while the picture lives in a page
    int pageX_ = 0, pageY_ = 0;
    Renderer* owner_ = nullptr;
    TexParams params_;
    std::string debugName_;
};

}  // namespace eng
