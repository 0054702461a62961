#pragma once
// A textured quad node. Its content size is the size of its texture
// rectangle (or of the untrimmed picture for a trimmed sheet frame).
// Opacity and colour belong to the sprite alone; they do not cascade to
// children.
#include <cstdint>
#include <string>

#include "eng/Node.h"

namespace eng {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    // A sprite with no texture: it draws only its children; its content size
    // can be set.
    static Sprite* create();
    // nullptr (and a missing-resource report) when the picture can't be loaded.
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // nullptr when the frame is not in the frame cache.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    Sprite();
    ~Sprite() override;
    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithFile(const std::string& file, const Rect& rect);
    bool initWithTexture(Texture2D* texture);
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& name);

    // --- texture and rectangle ------------------------------------------------
    // Keeps the current texture rectangle (a sprite without a rectangle yet
    // takes the whole texture).
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    // Texture plus its full rectangle. The file form answers false, and keeps
    // the current picture, when the file can't be loaded.
    bool setPicture(const std::string& file);
    void setPicture(Texture2D* texture);

    // In texture pixels, origin top-left. The content size follows. Under
    // REPEAT the rectangle may be larger than the texture.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }
    // Where the trimmed rectangle sits inside the content rectangle.
    const Vec2& getOffsetPosition() const { return offsetPosition_; }

    // Texture, rectangle, offset and size of the frame.
    void setDisplayFrame(SpriteFrame* frame);
    void setSpriteFrame(SpriteFrame* frame) { setDisplayFrame(frame); }
    void setDisplayFrameWithName(const std::string& name);
    // A new frame describing what the sprite shows now (autoreleased);
    // nullptr when it has no texture.
    SpriteFrame* displayFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    // --- look -------------------------------------------------------------------
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    void setBlendFunc(uint32_t src, uint32_t dst) { blend_ = BlendFunc{src, dst}; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    void setOpacity(uint8_t opacity) override { opacity_ = opacity; }
    uint8_t getOpacity() const override { return opacity_; }
    void setColor(const Color3B& color) override { color_ = color; }
    Color3B getColor() const override { return color_; }

    // Texture rows stored bottom-up (render-target pictures): the sprite
    // still shows the picture upright.
    void setTextureRowsBottomUp(bool bottomUp) { rowsBottomUp_ = bottomUp; }
    bool textureRowsBottomUp() const { return rowsBottomUp_; }

    void draw(Renderer& renderer, const AffineTransform& world) override;

    // The quad in node space and its texture coordinates, as drawn (before
    // any clipping of long repeated strips). Exposed for widgets that draw a
    // part of a sprite.
    void computeQuad(const AffineTransform& world, Quad& quad) const;

protected:
    bool drawRepeatedStrip(Renderer& renderer, const AffineTransform& world);

    Texture2D* texture_ = nullptr;  // retained
    Rect rect_;
    bool rectRotated_ = false;
    bool hasRect_ = false;
    Vec2 offsetPosition_;
    Vec2 frameOffset_;       // as given by the frame (for displayFrame)
    Size untrimmedSize_;
    BlendFunc blend_;
    Color3B color_;
    uint8_t opacity_ = 255;
    bool rowsBottomUp_ = false;
};

}  // namespace eng
