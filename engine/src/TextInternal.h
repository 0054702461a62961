#pragma once
// Engine-private text helpers shared by the font registry and the labels.
#include <cstdint>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace eng {

struct FontFace {
    FT_Face face = nullptr;
    std::string path;
};

namespace text {

// UTF-8 to code points. A malformed or truncated sequence becomes U+FFFD and
// decoding carries on with the next byte, so bad input never stops a label.
std::vector<char32_t> decodeUtf8(const std::string& s);
std::string encodeUtf8(const std::vector<char32_t>& cps, size_t begin, size_t end);

}  // namespace text
}  // namespace eng
