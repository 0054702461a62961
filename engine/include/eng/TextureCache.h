#pragma once
// Textures by key: a file's full path, or a key given with an image. The
// cache holds one reference to each texture.
#include <map>
#include <string>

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

    // The full path the cache uses for a name.
    static std::string fullPath(const std::string& name);

private:
    TextureCache() = default;
    ~TextureCache();
    std::map<std::string, Texture2D*> textures_;  // retained
};

}  // namespace eng
