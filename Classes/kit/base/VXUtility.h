#pragma once
// Small static helpers of the kit, beside the layout helpers of
// VXUtilities: colour packing, a fit scale, version comparison, a localised
// string, a sprite built from stacked pictures and a file extension.
#include <initializer_list>
#include <string>

#include "eng/Sprite.h"
#include "eng/Types.h"

namespace VXSupports {

// Names of time units, kept for callers of the kit; nothing here reads them.
extern const char* const kTimeUnitNames[6];

class VXUtility {
public:
    // red = bits 16-23, green = bits 8-15, blue = bits 0-7.
    static eng::Color3B intToccc3(unsigned value);
    static unsigned ccc3ToInt(const eng::Color3B& colour);

    // With sx, sy the target / source ratios: the larger when both are
    // below 1, otherwise the smaller. A source side of 0 counts as no limit
    // on that axis (ratio 1 when the other axis has none either).
    static float scaleFit(const eng::Size& source, const eng::Size& target);

    // major.minor.patch of each text (first 99 characters) compared in
    // order: negative when `a` is older, 0 when equal, positive when newer.
    static int compareVerstionString(const char* a, const char* b);

    // The text of `key` in the device's language (the key when untranslated).
    static std::string localizedString(const char* key);

    // A sprite of `baseImage` with each further picture centred on it as a
    // child, in order. A missing further picture is logged and skipped; a
    // missing base gives null. The list may also end at a null.
    static eng::Sprite* mergeSprites(const char* baseImage, std::initializer_list<const char*> overlays = {});
    template <class... More>
    static eng::Sprite* mergeSprites(const char* baseImage, const char* first, More... more) {
        return mergeSprites(baseImage, {first, static_cast<const char*>(more)...});
    }

    // The file name's extension from its last "." (dot included), lower
    // case; empty when the file name has no dot.
    static std::string fileExtention(const std::string& path);

    // The SHA-1 digest of `prefix` then `text` (each up to its first zero
    // byte; a null one adds nothing), its 20 bytes in web-safe base64 (28
    // characters ending in "="). Empty when the digest is corrupted.
    static std::string sha1StringBase64Encoded(const char* text, const char* prefix);
};

}  // namespace VXSupports
