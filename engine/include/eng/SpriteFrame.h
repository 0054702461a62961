#pragma once
// A sprite frame is a rectangle of a texture (possibly rotated by 90 degrees
// in a sheet, possibly trimmed: offset and original size say where the
// rectangle sits inside the untrimmed picture). Frames retain their texture.
#include <map>
#include <string>
#include <vector>

#include "eng/Ref.h"
#include "eng/Types.h"

namespace eng {

class Texture2D;

class SpriteFrame : public Ref {
public:
    // rect in texture pixels, origin top-left of the picture.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect);
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);
    // The whole picture of a file (through the texture cache); nullptr + log
    // when it can't be loaded.
    static SpriteFrame* createWithFile(const std::string& file);

    ~SpriteFrame() override;
    bool init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize);

    Texture2D* getTexture() const { return texture_; }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    // Centre of the trimmed rectangle relative to the centre of the original
    // picture, in points, y up.
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }

    SpriteFrame* clone() const;  // autoreleased

private:
    Texture2D* texture_ = nullptr;  // retained
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

// Named frames from sheets (XML property lists as written by the common
// sheet packers: formats 0 to 3) and frames added by hand.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();  // tests: drops every frame

    // The texture is the one named in the sheet's metadata (textureFileName
    // or realTextureFileName, relative to the sheet), else the sheet's name
    // with ".png". A missing or corrupt sheet logs and adds nothing. Answers
    // whether frames were added.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Removes the frames that the sheet named.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();
    // Drops frames whose only holder is the cache.
    void removeUnusedSpriteFrames();

    // nullptr and a log line when missing.
    SpriteFrame* spriteFrameByName(const std::string& name) const;
    SpriteFrame* getSpriteFrameByName(const std::string& name) const { return spriteFrameByName(name); }
    bool hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0; }
    size_t count() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();
    std::map<std::string, SpriteFrame*> frames_;                   // retained
    std::map<std::string, std::vector<std::string>> sheetFrames_;  // sheet full path -> frame names
};

}  // namespace eng
