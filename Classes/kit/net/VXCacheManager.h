#pragma once
// Downloaded files kept in the writable folder, one per address, named by
// the 32 lower-case hex digits of the MD5 digest of the address (no
// extension, no sub-folder), so no address can name a file outside the
// cache folder. The same digest names the address's texture in the
// engine's texture cache. Every failure answers false or null, silently.
#include <string>

namespace eng {
class Image;
class Texture2D;
}  // namespace eng

namespace VXSupports {

class VXCacheManager {
public:
    static VXCacheManager* shareManager();

    // The folder, ending in "/". Starts as the engine's writable folder.
    virtual std::string getCachePath() const;
    // A folder given without a closing "/" gains one, so the files land in
    // the folder and not beside it. "" keeps the files relative.
    virtual void setCachePath(const std::string& path);

    // A null address is treated as "".
    std::string keyForURL(const char* url) const;
    std::string fullFilePathForURL(const char* url) const;

    // True when the cached file was there and is gone.
    bool deleteDataForKey(const char* url);
    // Creates or replaces the file with the bytes (the old file stays whole
    // until the new one is complete). True when all bytes were written.
    bool writeDataForKey(const char* url, const char* data, unsigned length);
    bool writeDataForKey(const char* url, const std::string& data);
    // The bytes in a new buffer the caller frees with delete[], their count
    // in `size` (when given); null (size 0) when nothing can be read.
    unsigned char* getDataForKey(const char* url, unsigned long* size);
    // Appends the bytes to `out`; true when at least one byte was read.
    bool getDataForKey(const char* url, std::string& out);

    // Writes the picture as PNG without alpha to the address's file.
    bool saveImageByUrl(eng::Image* image, const char* url);
    // The cached file decoded (PNG, JPEG or TIFF), autoreleased; null when it is
    // missing, empty or not a picture.
    eng::Image* imageForUrl(const char* url);
    // The texture cached under the key, else the decoded file added to the
    // texture cache under the key; null when there is no picture.
    eng::Texture2D* texture2DForURL(const char* url);

    // Tests: point the cache at the engine's current writable folder.
    static void resetForTests();

protected:
    VXCacheManager();

private:
    static VXCacheManager* m_pInstance;
    std::string cachePath_;
};

}  // namespace VXSupports
