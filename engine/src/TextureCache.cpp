#include "eng/TextureCache.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Image.h"
#include "eng/Log.h"
#include "eng/Renderer.h"
#include "eng/Texture2D.h"

namespace eng {

namespace {
TextureCache* g_textureCache = nullptr;
}

TextureCache* TextureCache::getInstance() {
    if (!g_textureCache) {
        g_textureCache = new TextureCache();
        // Outlives the instance, so a cache made again after destroyInstance doesn't add a second
        // hook.
        static bool hooked = false;
        if (!hooked) {
            hooked = true;
            Director::addTeardownHook([] { TextureCache::destroyInstance(); });
        }
    }
    return g_textureCache;
}

void TextureCache::destroyInstance() {
    // Gone first, so pictures released while it goes don't call back.
    TextureCache* cache = g_textureCache;
    g_textureCache = nullptr;
    delete cache;
}

TextureCache::~TextureCache() {
    // Releases the map's textures before the pages, because each packed picture holds its page.
    removeAllTextures();
    // Pictures still held elsewhere keep their page alive themselves.
    for (Page& page : pages_) page.texture->release();
    pages_.clear();
}

namespace {
constexpr int kGutter = 1;  // texels around each packed picture, copies of its edge

// The picture with its edge texels repeated once around it: filtering at the
// picture's edge then reads what clamping a lone texture would read.
std::vector<uint8_t> withGutter(const uint8_t* rgba, int width, int height) {
    const int pw = width + 2 * kGutter, ph = height + 2 * kGutter;
    std::vector<uint8_t> out(static_cast<size_t>(pw) * ph * 4);
    for (int y = 0; y < ph; ++y) {
        // Clamping repeats the edge: for a picture 2 high, output rows 0 to 3 read source rows 0,
        // 0, 1, 1. Columns work the same way, so a 2x2 picture becomes 4x4.
        const int sy = std::clamp(y - kGutter, 0, height - 1);
        for (int x = 0; x < pw; ++x) {
            const int sx = std::clamp(x - kGutter, 0, width - 1);
            std::memcpy(&out[(static_cast<size_t>(y) * pw + x) * 4], &rgba[(static_cast<size_t>(sy) * width + sx) * 4], 4);
        }
    }
    return out;
}
}  // namespace

bool TextureCache::place(Page& page, int width, int height, int largestSide, RectPacker::Box& placed) {
    // Where it fits now, else in the page grown (wider first, so a page
    // stays about square), up to the largest side.
    while (!page.space.insert(width, height, placed)) {
        const int w = page.space.width(), h = page.space.height();
        const int nw = w <= h ? std::min(largestSide, w * 2) : w;
        const int nh = w <= h ? h : std::min(largestSide, h * 2);
        if (nw == w && nh == h) return false;
        if (!page.texture->growPage(nw, nh)) return false;
        page.space.grow(nw, nh);
    }
    return true;
}

Texture2D* TextureCache::packIntoAtlas(Image* image) {
    if (!atlasEnabled_ || !image) return nullptr;
    const int w = image->getWidth(), h = image->getHeight();
    // Null here means "not packed", not an error; addImage then makes a separate texture.
    if (w <= 0 || h <= 0 || w > kAtlasLargestSide || h > kAtlasLargestSide) return nullptr;
    // withGutter reads w * h * 4 bytes without further checks, so the data must have exactly that
    // size.
    if (static_cast<size_t>(w) * h * 4 != image->getData().size()) return nullptr;
    image->premultiply();
    // Big opaque pictures draw faster alone, without blending.
    if (w * h >= 128 * 128 && Texture2D::allOpaque(image->getData().data(), w, h)) return nullptr;
    return packPixels(image->getData().data(), w, h);
}

Texture2D* TextureCache::packPixels(const uint8_t* rgba, int w, int h) {
    if (!atlasEnabled_ || !rgba || w <= 0 || h <= 0 || w > kAtlasLargestSide || h > kAtlasLargestSide)
        return nullptr;
    Renderer& renderer = Director::getInstance()->getRenderer();
    if (!renderer.storesPixels() || renderer.maxTextureSize() < kAtlasFirstPageSide) return nullptr;
    const bool opaque = Texture2D::allOpaque(rgba, w, h);

    // Pages of another renderer (a test switched) can't take pictures.
    for (auto it = pages_.begin(); it != pages_.end();) {
        if (it->texture->getOwner() != &renderer) {
            it->texture->release();
            it = pages_.erase(it);
        } else {
            ++it;
        }
    }
    const int pw = w + 2 * kGutter, ph = h + 2 * kGutter;
    const int largestSide = std::min(kAtlasPageSide, renderer.maxTextureSize());
    RectPacker::Box box;
    // The newest page first: the pictures a screen loads together then
    // share a page (older pages' gaps are left to later screens).
    Page* page = nullptr;
    for (auto p = pages_.rbegin(); p != pages_.rend(); ++p)
        if (place(*p, pw, ph, largestSide, box)) {
            page = &*p;
            break;
        }
    if (!page) {
        const int side = std::min(kAtlasFirstPageSide, largestSide);
        Texture2D* pageTexture = Texture2D::createWithPixels(nullptr, side, side);
        if (!pageTexture) return nullptr;
        pageTexture->setDebugName("(atlas page " + std::to_string(pages_.size()) + ")");
        pageTexture->retain();
        pages_.push_back(Page{pageTexture, RectPacker(side, side)});
        page = &pages_.back();
        if (!place(*page, pw, ph, largestSide, box)) return nullptr;
    }
    const int x = box.x, y = box.y;
    const std::vector<uint8_t> padded = withGutter(rgba, w, h);
    // A region nothing took goes back to the page.
    if (!renderer.updateTexture(page->texture->drawName(), x, y, pw, ph, padded.data())) {
        page->space.release(box);
        return nullptr;
    }
    auto* texture = new Texture2D();
    if (!texture->initInPage(page->texture, x + kGutter, y + kGutter, w, h, opaque)) {
        delete texture;
        page->space.release(box);
        return nullptr;
    }
    return static_cast<Texture2D*>(texture->autorelease());
}

// Turns the picture's rectangle back into the region that packPixels reserved, border included, so
// it lines up with the shelf and its neighbours. The caller must still hold the page.
void TextureCache::pictureLeavesPage(Texture2D* page, int x, int y, int width, int height) {
    if (g_textureCache && page)
        g_textureCache->freeRegion(page, x - kGutter, y - kGutter, width + 2 * kGutter, height + 2 * kGutter);
}

void TextureCache::freeRegion(Texture2D* texture, int x, int y, int width, int height) {
    auto page = std::find_if(pages_.begin(), pages_.end(), [texture](const Page& p) { return p.texture == texture; });
    if (page == pages_.end()) return;
    // Held by the cache and the picture going only: the page goes too.
    if (texture->retainCount() <= 2) {
        texture->release();
        pages_.erase(page);
        return;
    }
    page->space.release(RectPacker::Box{x, y, width, height});
}

void TextureCache::dropUnusedPages() {
    for (auto it = pages_.begin(); it != pages_.end();) {
        // Finds pages that freeRegion had to leave: a page made this frame also has the pool's
        // hold, so its last picture can go while the count is still three.
        if (it->texture->retainCount() == 1) {
            it->texture->release();
            it = pages_.erase(it);
        } else {
            ++it;
        }
    }
}

std::string TextureCache::fullPath(const std::string& name) {
    return FileUtils::getInstance().fullPathForFilename(name);
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) {
        reportMissingResource("(empty picture name)");
        return nullptr;
    }
    // The map is keyed by the resolved path, so different names for the same file share one
    // texture.
    const std::string full = fullPath(path);
    Renderer& renderer = Director::getInstance()->getRenderer();
    auto it = textures_.find(full);
    if (it != textures_.end()) {
        // A texture made under another renderer (the null one before a test
        // switched to GL) can't be drawn: load it again.
        Texture2D* cached = it->second;
        // A size-only texture has no owner, so it fails this test once the renderer stores pixels
        // and is loaded properly.
        if (!renderer.storesPixels() || cached->getOwner() == &renderer) return cached;
        cached->release();
        textures_.erase(it);
    }

    Texture2D* texture = nullptr;
    if (!renderer.storesPixels()) {
        int w = 0, h = 0;
        if (!Image::readSize(full, w, h)) {
            reportMissingResource(path);
            return nullptr;
        }
        // Without stored pixels the size is all that is needed, so no image is created.
        texture = Texture2D::createWithSizeOnly(w, h);
    } else {
        Image* image = Image::createWithFile(full);  // reports a missing file itself
        if (!image) {
            // Covers a file that exists but gave no image; a missing one has been reported
            // already, and this avoids a second report.
            if (FileUtils::getInstance().isFileExist(full)) reportMissingResource(path);
            return nullptr;
        }
        texture = packIntoAtlas(image);
        if (!texture) texture = Texture2D::createWithImage(image);
    }
    if (!texture) return nullptr;
    texture->setDebugName(full);
    // This hold belongs to the map. The caller gets none of its own and must retain the texture to
    // keep it after it leaves the cache.
    texture->retain();
    textures_[full] = texture;
    return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (!image) {
        ENG_WARN("TextureCache: no image for key '%s'", key.c_str());
        return nullptr;
    }
    auto it = textures_.find(key);
    // An existing key wins and the given image is ignored. The key is used as it stands, without
    // path lookup, and the picture is not packed.
    if (it != textures_.end()) return it->second;
    Texture2D* texture = Texture2D::createWithImage(image);
    if (!texture) return nullptr;
    texture->setDebugName(key);
    texture->retain();
    textures_[key] = texture;
    return texture;
}

Texture2D* TextureCache::textureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    // The exact key comes first for textures added from an image; the resolved path then finds
    // those loaded from files.
    if (it != textures_.end()) return it->second;
    it = textures_.find(fullPath(key));
    return it != textures_.end() ? it->second : nullptr;
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    for (auto it = textures_.begin(); it != textures_.end();) {
        // Goes on after a match, so a texture stored under several keys loses every entry and one
        // hold for each.
        if (it->second == texture) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = textures_.find(key);
    if (it == textures_.end()) it = textures_.find(fullPath(key));
    if (it == textures_.end()) return;
    it->second->release();
    textures_.erase(it);
}

void TextureCache::removeAllTextures() {
    std::map<std::string, Texture2D*> textures;
    // Emptied before the releases, so code run by a texture's destruction finds no entries that
    // are about to go.
    textures.swap(textures_);
    for (auto& [key, texture] : textures) texture->release();
    dropUnusedPages();
}

void TextureCache::removeUnusedTextures() {
    // A texture loaded this frame still has the pool's hold as well, so a
    // count of exactly one means the cache is alone.
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->retainCount() == 1) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    // Comes after the textures, whose release may have removed the last pictures on a page.
    dropUnusedPages();
}

}  // namespace eng
