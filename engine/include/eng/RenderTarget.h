#pragma once
// An offscreen picture to draw into (RGBA8888, no depth or stencil, starts
// transparent). Works outside the frame's draw pass too: begin() saves the
// framebuffer, viewport and projection, end() restores them. While begun,
// world (x, y) is texel (x, y), origin lower left, one point per pixel;
// node->visit() draws a node there from its own local transform.
//
// The target is an ordinary node: it shows its picture sprite centred on
// its position, upright. Under the null renderer every operation is a no-op
// that keeps the sizes.
#include <string>

#include "eng/Node.h"

namespace eng {

class Image;
class Sprite;
class Texture2D;

class RenderTarget : public Node {
public:
    enum class ImageFormat { PNG, JPEG };

    static RenderTarget* create(int widthPixels, int heightPixels);
    RenderTarget();
    ~RenderTarget() override;
    bool initWithSize(int widthPixels, int heightPixels);

    void begin();  // keeps the contents
    void beginWithClear(float r, float g, float b, float a);
    void end();
    bool isBegun() const { return begun_; }
    // Clears now (inside or outside begin...end).
    void clear(float r, float g, float b, float a);

    Sprite* getSprite() const { return sprite_; }
    Texture2D* getTexture() const;
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // Linear by default; nearest for pixel-exact copies.
    void setNearestFilter(bool nearest);

    // The contents, rows top-down, premultiplied. The caller owns the image
    // (release it). nullptr under the null renderer.
    Image* newImage();
    // PNG or JPEG by the name; keepAlpha = false writes RGB.
    bool saveToFile(const std::string& path, bool keepAlpha = true);
    bool saveToFile(const std::string& path, ImageFormat format, bool keepAlpha = true);

private:
    int width_ = 0, height_ = 0;
    uint32_t target_ = 0;
    Sprite* sprite_ = nullptr;  // also a child
    bool begun_ = false;
};

}  // namespace eng
