/*
 * Reads text font descriptions, lays strings out with them and draws the result as textured quads.
 * A parsed font is kept in a cache under its full path and shared by the labels that use it, while
 * each label retains the page textures itself. initWithString must succeed first: it sets the font
 * and pages, then layout turns the string into placed rectangles, which draw transforms and sends
 * page by page. Changing the string only repeats the layout.
 */
#include "eng/BitmapFontLabel.h"

#include <algorithm>
#include <sstream>

#include "TextInternal.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/Texture2D.h"
#include "eng/TextureCache.h"

namespace eng {

namespace {

constexpr int kMaxMetric = 8192;

// Values are shared pointers to const data, so a label's font outlives its cache entry and one
// label can't alter it for another.
std::map<std::string, std::shared_ptr<const BitmapFontData>>& fontCache() {
    static std::map<std::string, std::shared_ptr<const BitmapFontData>> cache;
    return cache;
}

// key=value pairs of one line; values may be quoted.
std::map<std::string, std::string> fields(const std::string& line, std::string& tag) {
    std::map<std::string, std::string> out;
    size_t i = 0;
    const size_t n = line.size();
    while (i < n && line[i] == ' ') ++i;
    const size_t tagEnd = line.find_first_of(" \t\r", i);
    tag = line.substr(i, tagEnd == std::string::npos ? std::string::npos : tagEnd - i);
    i = tagEnd == std::string::npos ? n : tagEnd;
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // Text after the last pair that has no '=' ends the scan and is dropped.
        const size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        const std::string key = line.substr(i, eq - i);
        i = eq + 1;
        std::string value;
        if (i < n && line[i] == '"') {
            // A missing closing quote takes the rest of the line as the value. There are no
            // escapes, so the next quote always closes.
            const size_t close = line.find('"', i + 1);
            value = line.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
            i = close == std::string::npos ? n : close + 1;
        } else {
            const size_t end = line.find_first_of(" \t\r", i);
            value = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
            i = end == std::string::npos ? n : end;
        }
        out[key] = value;
    }
    return out;
}

// A missing key or a value without leading digits gives 0; anything else is clamped, not rejected.
// With the default limits 20000 becomes 8192, and a page id of 70 with a limit of 63 becomes 63.
int intField(const std::map<std::string, std::string>& f, const char* key, int lo = -kMaxMetric, int hi = kMaxMetric) {
    auto it = f.find(key);
    if (it == f.end()) return 0;
    const long v = std::strtol(it->second.c_str(), nullptr, 10);
    return int(std::clamp<long>(v, lo, hi));
}

}  // namespace

bool BitmapFontData::parse(const std::string& text, const std::string& folder) {
    std::istringstream in(text);
    std::string line;
    bool sawCommon = false;
    while (std::getline(in, line)) {
        std::string tag;
        const auto f = fields(line, tag);
        if (tag == "common") {
            sawCommon = true;
            lineHeight = intField(f, "lineHeight", 0);
            base = intField(f, "base", 0);
        } else if (tag == "page") {
            const int id = intField(f, "id", 0, 63);
            auto it = f.find("file");
            if (it == f.end()) continue;
            // Pages may come in any order. If id 2 comes first, the list grows to three and
            // entries 0 and 1 stay empty until their own lines fill them.
            if (int(pageFiles.size()) <= id) pageFiles.resize(size_t(id) + 1);
            pageFiles[size_t(id)] = folder + it->second;
        } else if (tag == "char") {
            const int id = intField(f, "id", 0, 0x10FFFF);
            Glyph g;
            g.x = intField(f, "x", 0);
            g.y = intField(f, "y", 0);
            g.width = intField(f, "width", 0);
            g.height = intField(f, "height", 0);
            g.xOffset = intField(f, "xoffset");
            g.yOffset = intField(f, "yoffset");
            g.xAdvance = intField(f, "xadvance");
            g.page = intField(f, "page", 0, 63);
            // A repeated id replaces the earlier glyph.
            glyphs[char32_t(id)] = g;
        } else if (tag == "kerning") {
            // The key is ordered left character, then right, as layout looks it up.
            kerning[{char32_t(intField(f, "first", 0, 0x10FFFF)), char32_t(intField(f, "second", 0, 0x10FFFF))}] =
                intField(f, "amount");
        }
    }
    if (!sawCommon || glyphs.empty()) {
        ENG_WARN("BitmapFontLabel: not a text .fnt file (no common line or no glyphs)");
        return false;
    }
    return true;
}

BitmapFontLabel* BitmapFontLabel::create(const std::string& text, const std::string& fntFile) {
    auto* label = new BitmapFontLabel();
    if (label->initWithString(text, fntFile)) return static_cast<BitmapFontLabel*>(label->autorelease());
    delete label;
    return nullptr;
}

BitmapFontLabel::BitmapFontLabel() { anchor_ = Vec2(0.5f, 0.5f); }

BitmapFontLabel::~BitmapFontLabel() {
    for (Texture2D* page : pages_)
        if (page) page->release();
}

// Existing labels keep their font through font_; the next label made for a path parses the file
// again.
void BitmapFontLabel::purgeCache() { fontCache().clear(); }

bool BitmapFontLabel::initWithString(const std::string& text, const std::string& fntFile) {
    if (!Node::init()) return false;
    FileUtils& files = FileUtils::getInstance();
    const std::string path = files.fullPathForFilename(fntFile);
    auto cached = fontCache().find(path);
    if (cached != fontCache().end()) {
        font_ = cached->second;
    } else {
        std::vector<uint8_t> bytes;
        if (fntFile.empty() || !files.isFileExist(fntFile) || !files.getFileData(fntFile, bytes)) {
            reportMissingResource("bitmap font " + fntFile);
            return false;
        }
        auto data = std::make_shared<BitmapFontData>();
        const size_t slash = fntFile.find_last_of('/');
        // Page names are taken relative to the font file: "fonts/a.fnt" gives "fonts/", and a name
        // without a slash gives no prefix.
        const std::string folder = slash == std::string::npos ? "" : fntFile.substr(0, slash + 1);
        if (!data->parse(std::string(bytes.begin(), bytes.end()), folder)) return false;
        font_ = data;
        // Stored only after a successful parse, so a failed file is tried again next time.
        fontCache()[path] = font_;
    }
    for (const std::string& file : font_->pageFiles) {
        Texture2D* page = file.empty() ? nullptr : TextureCache::getInstance()->addImage(file);  // reports
        if (page) page->retain();
        // A page that failed to load is kept as null, because glyphs refer to pages by index and
        // skipping it would shift the later ones.
        pages_.push_back(page);
    }
    text_ = text;
    layout();
    return true;
}

void BitmapFontLabel::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    layout();
}

// Works in two passes. The first moves a pen along the characters and records tops measured
// downward from the first line; the second flips them to y upward, which needs the total height
// and so the final line count. With a line height of 20 and two lines, the height is 40; a glyph
// on line two with yOffset 3 and height 10 has its top at 23 and its bottom edge at 40 - 33 = 7.
void BitmapFontLabel::layout() {
    placed_.clear();
    if (!font_) return;
    const std::vector<char32_t> cps = text::decodeUtf8(text_);
    // At least 1, so lines still advance when the font gives a height of 0.
    const int lineH = std::max(1, font_->lineHeight);
    struct Pending {
        int x, top, w, h;
        const BitmapFontData::Glyph* g;
    };
    std::vector<Pending> pending;
    // An empty string has no lines and a zero size, while a trailing newline counts as one more
    // line.
    int lines = cps.empty() ? 0 : 1, pen = 0, widest = 0;
    char32_t previous = 0;
    for (char32_t c : cps) {
        if (c == U'\n') {
            widest = std::max(widest, pen);
            pen = 0;
            ++lines;
            // Kerning must not reach across a line break.
            previous = 0;
            continue;
        }
        auto it = font_->glyphs.find(c);
        if (it == font_->glyphs.end()) it = font_->glyphs.find(U'?');
        // With neither the glyph nor '?' in the font, the character takes no space and previous
        // stays, so its neighbours are kerned as a pair.
        if (it == font_->glyphs.end()) continue;
        if (previous) {
            auto k = font_->kerning.find({previous, c});
            if (k != font_->kerning.end()) pen += k->second;
        }
        const BitmapFontData::Glyph& g = it->second;
        pending.push_back({pen + g.xOffset, (lines - 1) * lineH + g.yOffset, g.width, g.height, &g});
        pen += g.xAdvance;
        previous = c;
    }
    // The last line has no newline to record its width.
    widest = std::max(widest, pen);
    const float height = float(lines * lineH);
    setContentSize(Size(float(widest), height));
    for (const Pending& p : pending) {
        // Glyphs without an area, such as a typical space, have already moved the pen and need no
        // quad.
        if (p.w <= 0 || p.h <= 0) continue;
        placed_.push_back({Rect(float(p.x), height - float(p.top + p.h), float(p.w), float(p.h)),
                           Rect(float(p.g->x), float(p.g->y), float(p.w), float(p.h)), p.g->page});
    }
}

// Goes through the placed glyphs once per page, so each page with visible glyphs costs a single
// drawQuads call. Glyphs on a null page, or on one beyond the list, are left out.
void BitmapFontLabel::draw(Renderer& renderer, const AffineTransform& world) {
    if (placed_.empty()) return;
    const Color4B color = premultipliedColor(color_, opacity_);
    for (size_t page = 0; page < pages_.size(); ++page) {
        Texture2D* texture = pages_[page];
        if (!texture) continue;
        // At least 1, to keep the divisions below away from zero.
        const float tw = float(std::max(1, texture->getPixelsWide()));
        const float th = float(std::max(1, texture->getPixelsHigh()));
        quads_.clear();
        for (const PlacedGlyph& g : placed_) {
            if (size_t(g.page) != page) continue;
            Quad q;
            q.bl.position = world.apply(Vec2(g.rect.getMinX(), g.rect.getMinY()));
            q.br.position = world.apply(Vec2(g.rect.getMaxX(), g.rect.getMinY()));
            q.tl.position = world.apply(Vec2(g.rect.getMinX(), g.rect.getMaxY()));
            q.tr.position = world.apply(Vec2(g.rect.getMaxX(), g.rect.getMaxY()));
            q.bl.color = q.br.color = q.tl.color = q.tr.color = color;
            const float u0 = g.texRect.getMinX() / tw, u1 = g.texRect.getMaxX() / tw;
            const float v0 = g.texRect.getMinY() / th, v1 = g.texRect.getMaxY() / th;
            // Texture rows count downward while label y goes up, so the bottom corners take the
            // larger v. A glyph at y 32 with height 16 in a 64 pixel high page has v0 = 0.5 at its
            // top and v1 = 0.75 at its bottom.
            q.bl.u = u0; q.bl.v = v1;
            q.br.u = u1; q.br.v = v1;
            q.tl.u = u0; q.tl.v = v0;
            q.tr.u = u1; q.tr.v = v0;
            quads_.push_back(q);
        }
        if (!quads_.empty()) renderer.drawQuads(texture, quads_.data(), quads_.size(), blend_);
    }
}

}  // namespace eng
