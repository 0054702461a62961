#pragma once
// Textures by key: a file's full path, or a key given with an image. The
// cache holds one reference to each texture.
//
// Pictures loaded by file name that are small enough are packed into shared
// atlas pages as they load (under a renderer that keeps pixels), so the
// sprites of a screen share a few textures and batch into a few draws. Each
// still answers its own Texture2D (size, debug name, parameters); the page
// is an implementation detail the renderer maps into (see Texture2D). Large
// opaque pictures (backgrounds) stay alone so they draw without blending;
// asking a packed picture for REPEAT, other filters or its GL name moves it
// into a texture of its own.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "eng/RectPacker.h"
#include "eng/Ref.h"

namespace eng {

class Image;
class Texture2D;

class TextureCache {
public:
    static TextureCache* getInstance();
    static void destroyInstance();  // tests: drops every texture

    // Resolves the name through the resource root, decodes (under the null
    // renderer reads only the header) and caches by full path. nullptr and
    // a missing-resource report when the picture can't be loaded.
    Texture2D* addImage(const std::string& path);
    // Caches a texture made from an image under `key` (an existing texture
    // of that key is answered as it is).
    Texture2D* addImage(Image* image, const std::string& key);
    // By key as given, else by the key's full path; nullptr when absent.
    Texture2D* textureForKey(const std::string& key) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Drops every texture whose only holder is the cache.
    void removeUnusedTextures();
    size_t count() const { return textures_.size(); }

    // Premultiplied RGBA rows (top row first) packed into an atlas page
    // as a texture of their own size (autoreleased, not cached under any
    // key); nullptr when they don't fit a page or the atlas is off. Labels
    // use this for their text.
    Texture2D* packPixels(const uint8_t* premultipliedRGBA, int width, int height);
    // A packed picture going: its region of the page is free again, and the
    // page goes once nothing else holds it.
    static void pictureLeavesPage(Texture2D* page, int x, int y, int width, int height);

    // Atlas pages: a page starts at the first side in texels and grows
    // (wider, then taller) up to the largest side the renderer allows, at
    // most kAtlasPageSide, before another page opens; the largest picture
    // side packed; the number of pages held now.
    static constexpr int kAtlasFirstPageSide = 1024;
    static constexpr int kAtlasPageSide = 2048;
    static constexpr int kAtlasLargestSide = 512;
    size_t atlasPageCount() const { return pages_.size(); }
    // Off: every picture gets a texture of its own (tests, comparisons).
    void setAtlasEnabled(bool enabled) { atlasEnabled_ = enabled; }
    bool isAtlasEnabled() const { return atlasEnabled_; }

    // The full path the cache uses for a name.
    static std::string fullPath(const std::string& name);

private:
    TextureCache() = default;
    ~TextureCache();
    struct Page {
        Texture2D* texture = nullptr;  // retained
        RectPacker space;
    };
    Texture2D* packIntoAtlas(Image* image);
    bool place(Page& page, int width, int height, int largestSide, RectPacker::Box& placed);
    void freeRegion(Texture2D* page, int x, int y, int width, int height);
    void dropUnusedPages();

    std::map<std::string, Texture2D*> textures_;  // retained
    std::vector<Page> pages_;
    bool atlasEnabled_ = true;
};

}  // namespace eng
