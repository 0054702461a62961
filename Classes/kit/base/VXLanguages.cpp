#include "kit/base/VXLanguages.h"

#include <cstring>
#include <memory>
#include <vector>

#include "eng/FileUtils.h"
#include "eng/Platform.h"

namespace VXSupports {

namespace {
std::unique_ptr<VXLanguages>& instanceSlot() {
    static std::unique_ptr<VXLanguages> instance;
    return instance;
}
}  // namespace

VXLanguages::VXLanguages() { initCurLanguage(); }

VXLanguages* VXLanguages::curLanguages() {
    auto& slot = instanceSlot();
    if (!slot) slot.reset(new VXLanguages());
    return slot.get();
}

void VXLanguages::resetForTests() { instanceSlot().reset(); }

const char* VXLanguages::valueForString(const char* key) const {
    if (!key) return key;
    auto it = table_.find(key);
    if (it == table_.end() || it->second.empty()) return key;
    return it->second.c_str();
}

void VXLanguages::initCurLanguage() {
    const char* file = eng::getCurrentLanguage() == eng::LanguageType::Japanese ? "jp.txt" : "en.txt";
    eng::FileUtils& files = eng::FileUtils::getInstance();
    // A missing language file is not worth a message: every key is its own text.
    const bool popup = files.isPopupNotify();
    files.setPopupNotify(false);
    std::vector<uint8_t> bytes = files.getFileData(files.fullPathForFilename(file));
    files.setPopupNotify(popup);
    if (bytes.empty()) return;
    parse(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void VXLanguages::resetCurrentLanguage() {
    table_.clear();
    initCurLanguage();
}

void VXLanguages::parse(const char* data, size_t size) {
    if (!data) return;
    // One entry buffer, cleared before each entry; a longer entry is cut to
    // fit with its terminating zero and the rest up to the semicolon skipped.
    std::vector<char> entry(kEntryBufferSize, '\0');
    size_t pos = 0;
    while (pos < size) {
        const void* q = std::memchr(data + pos, '"', size - pos);
        if (!q) break;
        const size_t start = static_cast<size_t>(static_cast<const char*>(q) - data) + 1;
        if (start >= size || data[start] == ';') {
            pos = start + 1;
            continue;
        }
        const void* semi = std::memchr(data + start, ';', size - start);
        const size_t end = semi ? static_cast<size_t>(static_cast<const char*>(semi) - data) : size;
        std::fill(entry.begin(), entry.end(), '\0');
        const size_t len = std::min(end - start, kEntryBufferSize - 1);
        std::memcpy(entry.data(), data + start, len);
        pos = end + 1;

        // Split at quotes, dropping empty pieces: key, separator, text.
        std::vector<std::string> pieces;
        std::string cur;
        for (size_t i = 0; i < len; ++i) {
            if (entry[i] == '"') {
                if (!cur.empty()) pieces.push_back(cur);
                cur.clear();
            } else {
                cur += entry[i];
            }
        }
        if (!cur.empty()) pieces.push_back(cur);
        if (pieces.size() < 3) continue;
        table_[pieces[0]] = pieces[2];
    }
}

}  // namespace VXSupports
