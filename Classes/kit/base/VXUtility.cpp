/*
 * Holds independent helpers for colours, scales, versions, file names, stacked sprites and a text
 * digest. None keeps state between calls. Bad input yields a neutral value rather than an error: a
 * scale of 1, a version of 0.0.0, an empty string or a null sprite. The digest helper chains the
 * kit's SHA1 and web-safe base64 classes.
 */
#include "kit/base/VXUtility.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "eng/Log.h"
#include "kit/codecs/VXCodecs.h"
#include "kit/base/VXLanguages.h"

namespace VXSupports {

const char* const kTimeUnitNames[6] = {"Years", "Months", "Weeks", "Days", "Hours", "Mins"};

// 0xFF8000 becomes (255, 128, 0). Bits above 23 are ignored.
eng::Color3B VXUtility::intToccc3(unsigned value) {
    return eng::Color3B(static_cast<uint8_t>((value >> 16) & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF),
                        static_cast<uint8_t>(value & 0xFF));
}

// Undoes intToccc3: (255, 128, 0) gives 16744448, which is 0xFF8000.
unsigned VXUtility::ccc3ToInt(const eng::Color3B& colour) {
    return static_cast<unsigned>(colour.r) * 65536u + static_cast<unsigned>(colour.g) * 256u + colour.b;
}

float VXUtility::scaleFit(const eng::Size& source, const eng::Size& target) {
    // A zero source side would divide by zero; that axis sets no limit.
    const bool hasX = source.width > 0;
    const bool hasY = source.height > 0;
    if (!hasX && !hasY) return 1.0f;
    const float sx = hasX ? target.width / source.width : 0;
    const float sy = hasY ? target.height / source.height : 0;
    if (!hasX) return sy;
    if (!hasY) return sx;
    // When both ratios shrink, the larger covers the target: 200 x 100 into 100 x 80 gives 0.5 and
    // 0.8, so 0.8, and the 160 wide result overhangs. In the other cases the smaller keeps the
    // source inside: ratios 2 and 1.5 give 1.5.
    if (sx < 1 && sy < 1) return std::max(sx, sy);
    return std::min(sx, sy);
}

namespace {

struct Version {
    long parts[3] = {0, 0, 0};
};

// Parts that are absent stay 0, so "1.2" equals "1.2.0". An empty part between two dots is passed
// over without using a slot: "1..2" reads as 1, 2, 0.
Version parseVersion(const char* text) {
    Version version;
    if (!text) return version;
    std::string copy(text, strnlen(text, 99));
    int filled = 0;
    size_t start = 0;
    while (filled < 3 && start <= copy.size()) {
        size_t dot = copy.find('.', start);
        if (dot == std::string::npos) dot = copy.size();
        if (dot > start) {
            // Leading digits only; a part without digits reads as 0.
            const std::string part = copy.substr(start, dot - start);
            // At most nine digits are read, which keeps each part below 10^9. It then fits a
            // 32-bit long, and the difference of two parts fits the int that the comparison
            // returns.
            size_t digits = 0;
            while (digits < part.size() && part[digits] >= '0' && part[digits] <= '9' && digits < 9) ++digits;
            version.parts[filled++] = digits ? std::strtol(part.substr(0, digits).c_str(), nullptr, 10) : 0;
        }
        // After the last part this lies one past the end, which stops the loop.
        start = dot + 1;
    }
    return version;
}

}  // namespace

int VXUtility::compareVerstionString(const char* a, const char* b) {
    const Version va = parseVersion(a), vb = parseVersion(b);
    // The first part that differs decides, and it does so as a number: "1.10" against "1.9" gives
    // 1, where a text comparison would put "1.10" first.
    for (int i = 0; i < 3; ++i)
        if (va.parts[i] != vb.parts[i]) return static_cast<int>(va.parts[i] - vb.parts[i]);
    return 0;
}

std::string VXUtility::localizedString(const char* key) {
    if (!key) return "";
    return VXLanguages::curLanguages()->valueForString(key);
}

eng::Sprite* VXUtility::mergeSprites(const char* baseImage, std::initializer_list<const char*> overlays) {
    eng::Sprite* base = baseImage ? eng::Sprite::create(baseImage) : nullptr;
    if (!base) {
        ENG_WARN("merged sprite: base picture '%s' is missing", baseImage ? baseImage : "(none)");
        return nullptr;
    }
    const eng::Size size = base->getContentSize();
    for (const char* picture : overlays) {
        if (!picture) break;
        eng::Sprite* overlay = eng::Sprite::create(picture);
        if (!overlay) {
            ENG_WARN("merged sprite: picture '%s' is missing; skipped", picture);
            continue;
        }
        overlay->setPosition(eng::Vec2(size.width / 2, size.height / 2));
        base->addChild(overlay);
    }
    return base;
}

std::string VXUtility::fileExtention(const std::string& path) {
    // The folder is cut off first so that its dots don't count: "v1.2/readme" has no extension,
    // and "a/b.tar.GZ" gives ".gz".
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return "";
    std::string extension = name.substr(dot);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

std::string VXUtility::sha1StringBase64Encoded(const char* text, const char* prefix) {
    SHA1 digest;
    // The prefix is hashed first although it is the second parameter; swapping them changes the
    // digest.
    digest << prefix << text;
    unsigned words[5] = {0, 0, 0, 0, 0};
    if (!digest.Result(words)) return "";
    std::string bytes;
    bytes.reserve(20);
    // Each word is written from its highest byte down, which restores the digest's own byte order
    // on any processor.
    for (unsigned word : words)
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((word >> shift) & 0xFF));
    return VXBase64::base64EncodeWebSafe(bytes);
}

}  // namespace VXSupports
