#pragma once
// An offscreen picture to draw into (RGBA8888, no depth or stencil, starts
// transparent). Works outside the frame's draw pass too: begin() saves the
// framebuffer, viewport and projection, end() restores them. While begun,
// world (x, y) is texel (x, y), origin lower left, one point per pixel;
// node->visit() draws a node there from its own local transform.
//
// The target is an ordinary node whose content size is the picture's size
// and whose anchor is its centre: it shows its picture sprite centred on its
// position, upright. Under the null renderer every operation is a no-op
// that keeps the sizes.
//
// The target keeps the box of texels drawn into since it was made or
// cleared to (0,0,0,0); outside it the picture is transparent. Shown with a
// blend that leaves the screen as it is under a transparent source, it
// draws only that box (a margin kept for filtering), or nothing when the box
// is empty: a canvas's overlay costs the fill of the stroke on it, not of
// the canvas.
#include <string>

#include "eng/Image.h"
#include "eng/Node.h"

namespace eng {

class Sprite;
class Texture2D;

class RenderTarget : public Node {
public:
    enum class ImageFormat { PNG, JPEG };

    // nullptr (logged) for a size that is not positive or too large.
    static RenderTarget* create(int widthPixels, int heightPixels);
    RenderTarget();
    ~RenderTarget() override;
    bool initWithSize(int widthPixels, int heightPixels);

    // Starts drawing into the picture, keeping its contents. Only one target
    // is begun at a time: a second begin is logged and ignored (its end too).
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void end();
    bool isBegun() const { return begun_; }
    // Clears now (inside or outside begin...end).
    void clear(float r, float g, float b, float a);
    // The texels that may not be transparent (origin lower left); empty
    // when the whole target is for certain.
    const Rect& getPaintedBox() const { return painted_; }
    bool isBlank() const { return painted_.size.width <= 0 || painted_.size.height <= 0; }

    void visit(Renderer& renderer, const AffineTransform& parentWorld) override;
    void draw(Renderer& renderer, const AffineTransform& world) override;
    using Node::visit;

    Sprite* getSprite() const { return sprite_; }
    Texture2D* getTexture() const;
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // Linear by default; nearest for pixel-exact copies.
    void setNearestFilter(bool nearest);

    // The picture sprite's look (the target forwards to the part it owns).
    void setBlendFunc(const BlendFunc& blend);
    const BlendFunc& getBlendFunc() const;
    void setOpacity(uint8_t opacity) override;
    uint8_t getOpacity() const override;
    void setColor(const Color3B& color) override;
    Color3B getColor() const override;

    // The contents, rows top-down, premultiplied. The caller owns the image
    // (release it). nullptr under the null renderer.
    Image* newImage();
    // PNG or JPEG by the name (relative names are relative to the working
    // folder); keepAlpha = false writes RGB. False when nothing was written.
    bool saveToFile(const std::string& path, bool keepAlpha = true);
    bool saveToFile(const std::string& path, ImageFormat format, bool keepAlpha = true);

private:
    Renderer* ownRenderer() const;
    void paint(const Rect& box);
    bool drawsPart(const Rect& part) const;

    int width_ = 0, height_ = 0;
    uint32_t target_ = 0;
    Texture2D* texture_ = nullptr;  // retained
    Sprite* sprite_ = nullptr;      // a child, also retained here
    bool begun_ = false;
    Rect painted_;       // see getPaintedBox
    Rect drawnPart_;     // set by visit for draw: the part of the picture shown
    bool drawPart_ = false;
};

}  // namespace eng
