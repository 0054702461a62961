/*
 * Describes regions of textures and keeps them in a cache by name, filled from plist sprite
 * sheets. Loading a sheet resolves its path, parses it, finds and loads its picture, then reads
 * each entry according to the sheet's format and stores one frame under its name and aliases.
 * Frames hold a reference to their texture, and the cache holds one reference for each name. The
 * cache also remembers which names came from which sheet, so that a sheet can be removed again.
 */
#include "eng/SpriteFrame.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/Texture2D.h"
#include "eng/TextureCache.h"

namespace eng {

// --- SpriteFrame -----------------------------------------------------------------

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
    return create(texture, rect, false, Vec2(), rect.size);
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    auto* frame = new SpriteFrame();
    if (frame->init(texture, rect, rotated, offset, originalSize)) return static_cast<SpriteFrame*>(frame->autorelease());
    delete frame;
    return nullptr;
}

SpriteFrame* SpriteFrame::createWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return nullptr;
    // The rectangle is the whole picture, so no offset or trimming is involved.
    return create(texture, Rect(Vec2(), texture->getContentSize()));
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize) {
    if (!texture) {
        ENG_WARN("SpriteFrame: no texture");
        return false;
    }
    // Retained for the frame's lifetime and released in the destructor. A null texture is refused
    // above, so a frame made by create always has one.
    texture->retain();
    texture_ = texture;
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    // A size of zero in both directions means none was given, and the rectangle's size stands in.
    // Sheet entries without a source size rely on this.
    originalSize_ = (originalSize.width > 0 || originalSize.height > 0) ? originalSize : rect.size;
    return true;
}

SpriteFrame* SpriteFrame::clone() const { return create(texture_, rect_, rotated_, offset_, originalSize_); }

// --- sheet reading ----------------------------------------------------------------------

namespace {

SpriteFrameCache* g_frameCache = nullptr;

// The value element that follows <key>name</key> in a plist <dict>.
pugi::xml_node dictValue(pugi::xml_node dict, const char* key) {
    // Keys and values are paired only by their order as siblings, and the first matching key wins.
    // A missing key gives an empty node, which the helpers below read as an empty string, 0 or
    // false, so callers need no check of their own.
    for (pugi::xml_node n = dict.first_child(); n; n = n.next_sibling()) {
        if (std::strcmp(n.name(), "key") != 0 || std::strcmp(n.child_value(), key) != 0) continue;
        pugi::xml_node value = n.next_sibling();
        while (value && value.type() != pugi::node_element) value = value.next_sibling();
        return value;
    }
    return {};
}

std::string text(pugi::xml_node value) { return value ? value.child_value() : ""; }

// Every number of a sheet is a coordinate, a size or a small code: a value
// that is not finite reads as 0 and the rest is kept within what any picture
// could use, so converting it to float or int is always defined.
constexpr double kLargestSheetNumber = 1.0e6;
// For example, 3e9 becomes 1e6, which fits an int, and infinity becomes 0.
double saneNumber(double v) {
    if (!std::isfinite(v)) return 0.0;
    return std::clamp(v, -kLargestSheetNumber, kLargestSheetNumber);
}

double number(pugi::xml_node value) { return value ? saneNumber(std::atof(value.child_value())) : 0.0; }

bool boolean(pugi::xml_node value) {
    if (!value) return false;
    // A plist writes a boolean as the element name itself. Other elements are judged by their
    // integer text, so 1 is true and 0 is false.
    if (std::strcmp(value.name(), "true") == 0) return true;
    if (std::strcmp(value.name(), "false") == 0) return false;
    return std::atoi(value.child_value()) != 0;
}

// Every number in a text form such as "{{1,2},{3,4}}" or "{5,-6}".
std::vector<double> numbersIn(const std::string& s) {
    std::vector<double> out;
    const char* p = s.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            double v = std::strtod(p, &end);
            // A lone sign or dot is no number; without this step the loop would stay on it
            // forever.
            if (end == p) {
                ++p;
                continue;
            }
            out.push_back(saneNumber(v));
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

bool parseRect(const std::string& s, Rect& r) {
    auto n = numbersIn(s);
    // Any count other than four fails and leaves r as it was.
    if (n.size() != 4) return false;
    r = Rect(float(n[0]), float(n[1]), float(n[2]), float(n[3]));
    return true;
}

bool parsePair(const std::string& s, float& a, float& b) {
    auto n = numbersIn(s);
    // On failure a and b keep their values, so callers can ignore the result and fall back to what
    // they had set.
    if (n.size() != 2) return false;
    a = float(n[0]);
    b = float(n[1]);
    return true;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    // The slash is kept, so a file name can be appended directly; a path without a folder gives an
    // empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string withPngExtension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "ui.v2/sheet" becomes "ui.v2/sheet.png",
    // while "ui/sheet.plist" becomes "ui/sheet.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".png";
    return path.substr(0, dot) + ".png";
}

}  // namespace

// --- SpriteFrameCache ----------------------------------------------------------------------

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!g_frameCache) {
        g_frameCache = new SpriteFrameCache();
        // Outlives the cache object, so a cache created again after destroyInstance does not
        // register a second hook.
        static bool hooked = false;
        if (!hooked) {
            hooked = true;
            Director::addTeardownHook([] { SpriteFrameCache::destroyInstance(); });
        }
    }
    return g_frameCache;
}

void SpriteFrameCache::destroyInstance() {
    delete g_frameCache;
    // Cleared so that the next getInstance creates a new cache instead of returning a deleted one.
    g_frameCache = nullptr;
}

SpriteFrameCache::~SpriteFrameCache() { removeSpriteFrames(); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return addSpriteFramesWithFile(plist, std::string());
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    const std::string full = FileUtils::getInstance().fullPathForFilename(plist);
    std::vector<uint8_t> bytes;
    if (!FileUtils::getInstance().getFileData(full, bytes)) {
        reportMissingResource(plist);
        return false;
    }
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
    // The dict must be a direct child of the plist element. If the document has no such element,
    // the lookups return empty nodes and the check below rejects the sheet.
    pugi::xml_node root = doc.child("plist").find_child([](pugi::xml_node n) { return std::strcmp(n.name(), "dict") == 0; });
    pugi::xml_node frames = root ? dictValue(root, "frames") : pugi::xml_node();
    if (!parsed || !frames || std::strcmp(frames.name(), "dict") != 0) {
        ENG_WARN("SpriteFrameCache: '%s' is not a sprite sheet (%s)", plist.c_str(),
                 parsed ? "no frames" : parsed.description());
        reportMissingResource(plist);
        return false;
    }
    pugi::xml_node metadata = dictValue(root, "metadata");
    // The known formats are 0..3; anything else (beyond int, not a number)
    // is an unknown format, checked before it becomes an int.
    int format = 0;
    if (pugi::xml_node written = metadata ? dictValue(metadata, "format") : pugi::xml_node()) {
        const double value = std::atof(written.child_value());
        // The range check comes before the cast: 3 stays 3, while 7 gives -1, which the loop below
        // reports. A sheet with no format entry stays at 0.
        format = std::isfinite(value) && value >= 0 && value < 4 ? static_cast<int>(value) : -1;
    }

    // The picture: given, else named in the metadata (relative to the
    // sheet), else the sheet's own name with .png.
    std::string texturePath;
    if (!textureFile.empty()) {
        texturePath = textureFile;
    } else {
        // Without metadata this searches an empty node and finds nothing, so the sheet's own name
        // decides.
        std::string named = text(dictValue(metadata, "realTextureFileName"));
        if (named.empty()) named = text(dictValue(metadata, "textureFileName"));
        if (!named.empty()) {
            const std::string beside = folderOf(full) + named;
            // A relative name is tried next to the sheet first; if no such file exists, the name
            // goes to the texture cache as written.
            texturePath = (named[0] != '/' && FileUtils::getInstance().isFileExist(beside)) ? beside : named;
        } else {
            texturePath = withPngExtension(full);
        }
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) {
        ENG_WARN("SpriteFrameCache: no picture '%s' for sheet '%s'", texturePath.c_str(), plist.c_str());
        return false;
    }

    // Keyed by the full path, the same key removeSpriteFramesFromFile looks up. Loading a sheet
    // twice lists its names twice, which is harmless because removing an absent name does nothing.
    std::vector<std::string>& names = sheetFrames_[full];
    int added = 0;
    for (pugi::xml_node key = frames.child("key"); key; key = key.next_sibling("key")) {
        const std::string name = key.child_value();
        // The frame's value is the next element after its key; an entry whose value is not a dict
        // is skipped.
        pugi::xml_node d = key.next_sibling();
        while (d && d.type() != pugi::node_element) d = d.next_sibling();
        if (!d || std::strcmp(d.name(), "dict") != 0) continue;

        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size original;
        bool ok = true;
        std::vector<std::string> aliases;
        if (format == 0) {
            rect = Rect(float(number(dictValue(d, "x"))), float(number(dictValue(d, "y"))),
                        float(number(dictValue(d, "width"))), float(number(dictValue(d, "height"))));
            offset = Vec2(float(number(dictValue(d, "offsetX"))), float(number(dictValue(d, "offsetY"))));
            // The sign is dropped, so an original width of -64 is read as 64.
            original = Size(std::fabs(float(number(dictValue(d, "originalWidth")))),
                            std::fabs(float(number(dictValue(d, "originalHeight")))));
        } else if (format == 1 || format == 2) {
            ok = parseRect(text(dictValue(d, "frame")), rect);
            // The result is ignored because offset and source size are optional. Only the
            // rectangle decides whether the entry is usable.
            parsePair(text(dictValue(d, "offset")), offset.x, offset.y);
            parsePair(text(dictValue(d, "sourceSize")), original.width, original.height);
            if (format == 2) rotated = boolean(dictValue(d, "rotated"));
        } else if (format == 3) {
            ok = parseRect(text(dictValue(d, "textureRect")), rect);
            parsePair(text(dictValue(d, "spriteOffset")), offset.x, offset.y);
            parsePair(text(dictValue(d, "spriteSourceSize")), original.width, original.height);
            rotated = boolean(dictValue(d, "textureRotated"));
            if (pugi::xml_node list = dictValue(d, "aliases"))
                for (pugi::xml_node a = list.child("string"); a; a = a.next_sibling("string")) aliases.emplace_back(a.child_value());
        } else {
            ENG_WARN("SpriteFrameCache: '%s' has unknown format %d", plist.c_str(), format);
            // The format holds for the whole sheet, so the loop ends at the first entry; nothing
            // has been added and the result is false.
            break;
        }
        if (!ok || rect.size.width < 0 || rect.size.height < 0) {
            ENG_WARN("SpriteFrameCache: frame '%s' of '%s' has no usable rectangle", name.c_str(), plist.c_str());
            continue;
        }
        SpriteFrame* frame = SpriteFrame::create(texture, rect, rotated, offset, original);
        if (!frame) continue;
        // The frame comes autoreleased, and it is the cache's own reference that keeps it. Each
        // alias below stores the same frame again with a further reference.
        addSpriteFrame(frame, name);
        names.push_back(name);
        for (const std::string& alias : aliases) {
            addSpriteFrame(frame, alias);
            names.push_back(alias);
        }
        // Counts frames, not aliases; one usable entry is enough for the load to succeed, even if
        // others were skipped.
        ++added;
    }
    if (added == 0) ENG_WARN("SpriteFrameCache: no frames in '%s'", plist.c_str());
    return added > 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) {
        ENG_WARN("SpriteFrameCache: null frame for '%s' ignored", name.c_str());
        return;
    }
    // Retained before the old frame is released: when the same frame is added again under its
    // name, releasing first could destroy it.
    frame->retain();
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        it->second->release();
        it->second = frame;
    } else {
        frames_.emplace(name, frame);
    }
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    const std::string full = FileUtils::getInstance().fullPathForFilename(plist);
    auto sheet = sheetFrames_.find(full);
    if (sheet == sheetFrames_.end()) return;
    // Names already removed one by one are passed over silently by this call.
    for (const std::string& name : sheet->second) removeSpriteFrameByName(name);
    sheetFrames_.erase(sheet);
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    it->second->release();
    frames_.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
    std::map<std::string, SpriteFrame*> frames;
    // The map is emptied before any release, so code run by a frame's destruction already finds an
    // empty cache.
    frames.swap(frames_);
    sheetFrames_.clear();
    for (auto& [name, frame] : frames) frame->release();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of 1 means the cache's reference is the only one left. The lists in sheetFrames_
        // are not updated; names that are gone are ignored when the sheet is removed.
        if (it->second->retainCount() == 1) {
            it->second->release();
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    // The caller gets no reference of its own and must retain the frame if it has to outlive its
    // place in the cache.
    if (it != frames_.end()) return it->second;
    reportMissingResource("sprite frame " + name);
    return nullptr;
}

}  // namespace eng
