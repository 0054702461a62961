#pragma once
// A picture cut into nine slices by its cap insets: the four corners keep
// their size, the edges stretch along one axis and the middle along both, so
// the picture can take any content size without its border smearing.
//
// The cap insets name the middle slice as a rectangle of the picture, in
// picture points with the origin at its top-left (like a texture
// rectangle). A zero rectangle means the middle third on each axis. When
// the content size is smaller than the two caps of an axis, the caps shrink
// in proportion and the middle vanishes.
//
// The content size starts at the picture's natural size; a preferred size
// (or a content size) stretches the middle. Children sit in the sprite's
// node space. Colour and opacity belong to the slices; they do not cascade
// to children. All nine slices go to the renderer as one batch.
#include <cstdint>
#include <string>

#include "eng/Node.h"

namespace eng {

class SpriteFrame;
class Texture2D;

class NineSliceSprite : public Node {
public:
    // nullptr (logged) when the picture or frame can't be found.
    static NineSliceSprite* create(const std::string& file);
    static NineSliceSprite* create(const std::string& file, const Rect& rect);
    static NineSliceSprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static NineSliceSprite* create(const Rect& capInsets, const std::string& file);
    static NineSliceSprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    static NineSliceSprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect());
    // `rect` in texture pixels (origin top-left); an empty rect is the whole texture.
    static NineSliceSprite* createWithTexture(Texture2D* texture, const Rect& rect = Rect(),
                                              const Rect& capInsets = Rect());
    // No picture: draws nothing but its children.
    static NineSliceSprite* create();

    NineSliceSprite();
    ~NineSliceSprite() override;
    bool init() override;
    bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Rect& capInsets);

    // Swaps the picture and keeps the current content size. Null frames are
    // logged and ignored.
    bool setSpriteFrame(SpriteFrame* frame);

    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return capInsets_; }
    // The insets in use (the middle third when none were given).
    Rect getEffectiveCapInsets() const;
    float getInsetLeft() const;
    float getInsetRight() const;
    float getInsetTop() const;
    float getInsetBottom() const;

    // The natural size of the picture.
    const Size& getOriginalSize() const { return originalSize_; }
    // The preferred size is the content size.
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }

    Texture2D* getTexture() const { return texture_; }
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rotated_; }

    void setOpacity(uint8_t opacity) override { opacity_ = opacity; }
    uint8_t getOpacity() const override { return opacity_; }
    void setColor(const Color3B& color) override { color_ = color; }
    Color3B getColor() const override { return color_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& world) override;

    // The nine quads as drawn for the current size (slices of zero area are
    // left out). Answers how many were written; `quads` holds up to nine.
    int buildQuads(const AffineTransform& world, Quad* quads) const;

private:
    // Texture coordinates of a point of the picture (picture points, origin
    // top-left), honouring a sheet's quarter-turned rectangles.
    void pictureToUV(float px, float py, float& u, float& v) const;

    Texture2D* texture_ = nullptr;  // retained
    Rect rect_;                     // in the texture, pixels, origin top-left
    bool rotated_ = false;
    Size originalSize_;
    Rect capInsets_;
    Color3B color_;
    uint8_t opacity_ = 255;
    BlendFunc blend_;
};

}  // namespace eng
