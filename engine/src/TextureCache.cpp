#include "eng/TextureCache.h"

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
        static bool hooked = false;
        if (!hooked) {
            hooked = true;
            Director::addTeardownHook([] { TextureCache::destroyInstance(); });
        }
    }
    return g_textureCache;
}

void TextureCache::destroyInstance() {
    delete g_textureCache;
    g_textureCache = nullptr;
}

TextureCache::~TextureCache() { removeAllTextures(); }

std::string TextureCache::fullPath(const std::string& name) {
    return FileUtils::getInstance().fullPathForFilename(name);
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) {
        reportMissingResource("(empty picture name)");
        return nullptr;
    }
    const std::string full = fullPath(path);
    Renderer& renderer = Director::getInstance()->getRenderer();
    auto it = textures_.find(full);
    if (it != textures_.end()) {
        // A texture made under another renderer (the null one before a test
        // switched to GL) can't be drawn: load it again.
        Texture2D* cached = it->second;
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
        texture = Texture2D::createWithSizeOnly(w, h);
    } else {
        Image* image = Image::createWithFile(full);  // reports a missing file itself
        if (!image) {
            if (FileUtils::getInstance().isFileExist(full)) reportMissingResource(path);
            return nullptr;
        }
        texture = Texture2D::createWithImage(image);
    }
    if (!texture) return nullptr;
    texture->setDebugName(full);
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
    if (it != textures_.end()) return it->second;
    it = textures_.find(fullPath(key));
    return it != textures_.end() ? it->second : nullptr;
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    for (auto it = textures_.begin(); it != textures_.end();) {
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
    textures.swap(textures_);
    for (auto& [key, texture] : textures) texture->release();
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
}

}  // namespace eng
