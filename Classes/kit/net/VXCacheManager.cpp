/*
 * Maps an address to one file and one texture under the same key. File access goes through
 * fullFilePathForURL, whose empty result means that no key could be made, and the callers give up
 * on it. texture2DForURL works in stages: the texture cache first, then imageForUrl, which reads
 * and decodes the file, then addImage under the key. An instance keeps only the folder, so
 * changing it redirects later calls and leaves existing files where they are.
 */
#include "kit/net/VXCacheManager.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "eng/FileUtils.h"
#include "eng/Image.h"
#include "eng/TextureCache.h"
#include "kit/codecs/VXCodecs.h"

namespace VXSupports {

VXCacheManager* VXCacheManager::m_pInstance = nullptr;

VXCacheManager::VXCacheManager() : cachePath_(eng::FileUtils::getInstance().getWritablePath()) {}

VXCacheManager* VXCacheManager::shareManager() {
    if (!m_pInstance) m_pInstance = new VXCacheManager();
    return m_pInstance;
}

// The instance itself stays, so pointers from shareManager() remain valid. Without one there is
// nothing to do, as the constructor reads the same folder.
void VXCacheManager::resetForTests() {
    if (m_pInstance) m_pInstance->cachePath_ = eng::FileUtils::getInstance().getWritablePath();
}

std::string VXCacheManager::getCachePath() const { return cachePath_; }

void VXCacheManager::setCachePath(const std::string& path) {
    cachePath_ = path;
    if (!cachePath_.empty() && cachePath_.back() != '/') cachePath_ += '/';
}

std::string VXCacheManager::keyForURL(const char* url) const {
    return VXMd5::digestOfString(url ? url : "");
}

std::string VXCacheManager::fullFilePathForURL(const char* url) const {
    const std::string key = keyForURL(url);
    if (key.empty()) return {};  // no digest, no file
    return cachePath_ + key;
}

bool VXCacheManager::deleteDataForKey(const char* url) {
    const std::string path = fullFilePathForURL(url);
    if (path.empty()) return false;
    std::error_code error;
    // remove would also delete an empty folder, so anything but a regular file is turned away
    // first. The error_code forms answer false instead of throwing.
    if (!std::filesystem::is_regular_file(path, error)) return false;
    return std::filesystem::remove(path, error);
}

bool VXCacheManager::writeDataForKey(const char* url, const char* data, unsigned length) {
    const std::string path = fullFilePathForURL(url);
    // Null with length 0 is allowed and writes an empty file, which both getDataForKey methods
    // answer like a missing one.
    if (path.empty() || (!data && length > 0)) return false;
    return eng::FileUtils::writeFileAtomically(path, data ? data : "", length);
}

bool VXCacheManager::writeDataForKey(const char* url, const std::string& data) {
    // A larger size would be cut by the cast: 4294967301 bytes would be written as 5.
    if (data.size() > 0xFFFFFFFFu) return false;
    return writeDataForKey(url, data.data(), static_cast<unsigned>(data.size()));
}

unsigned char* VXCacheManager::getDataForKey(const char* url, unsigned long* size) {
    if (size) *size = 0;
    const std::string path = fullFilePathForURL(url);
    std::vector<uint8_t> bytes;
    if (path.empty() || !eng::readWholeFile(path, bytes) || bytes.empty()) return nullptr;
    auto* buffer = new unsigned char[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), buffer);
    if (size) *size = static_cast<unsigned long>(bytes.size());
    return buffer;
}

bool VXCacheManager::getDataForKey(const char* url, std::string& out) {
    const std::string path = fullFilePathForURL(url);
    std::vector<uint8_t> bytes;
    if (path.empty() || !eng::readWholeFile(path, bytes) || bytes.empty()) return false;
    out.append(bytes.begin(), bytes.end());
    return true;
}

bool VXCacheManager::saveImageByUrl(eng::Image* image, const char* url) {
    const std::string path = fullFilePathForURL(url);
    if (!image || path.empty()) return false;
    // The file has no extension, so the format is named outright.
    return image->saveToFile(path, eng::Image::Format::PNG, false);
}

eng::Image* VXCacheManager::imageForUrl(const char* url) {
    const std::string path = fullFilePathForURL(url);
    std::vector<uint8_t> bytes;
    if (path.empty() || !eng::readWholeFile(path, bytes) || bytes.empty()) return nullptr;
    // With no extension to go by, the kind is read from the bytes themselves.
    const auto format = eng::Image::detectFormat(bytes.data(), bytes.size());
    if (format != eng::Image::Format::PNG && format != eng::Image::Format::JPEG &&
        format != eng::Image::Format::TIFF)
        return nullptr;
    return eng::Image::createWithData(bytes.data(), bytes.size());
}

eng::Texture2D* VXCacheManager::texture2DForURL(const char* url) {
    const std::string key = keyForURL(url);
    if (key.empty()) return nullptr;
    auto* cache = eng::TextureCache::getInstance();
    // A texture found here wins over the file, so replacing or deleting the file does not change
    // it.
    if (eng::Texture2D* texture = cache->textureForKey(key)) return texture;
    eng::Image* image = imageForUrl(url);
    if (!image) return nullptr;
    return cache->addImage(image, key);
}

}  // namespace VXSupports
