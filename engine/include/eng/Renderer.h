#pragma once
// The drawing seam. Nodes compute their world transform while visiting and
// hand the renderer quads whose vertices are already in world points. The
// renderer batches consecutive quads that share texture and blend state.
// Implementations: null (no GL at all) and GLES 2 (on an EGL or window
// context, see GLRenderer.h).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "eng/Types.h"

namespace eng {

class Texture2D;
struct TexParams;

struct QuadVertex {
    Vec2 position;  // world points
    Color4B color;  // premultiplied: (r*o, g*o, b*o, o)
    float u = 0, v = 0;
};

// Corners in the order bottom-left, bottom-right, top-left, top-right.
struct Quad {
    QuadVertex bl, br, tl, tr;
};

enum class RendererKind { Null, EGL, Window };

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual RendererKind kind() const = 0;
    bool isNull() const { return kind() == RendererKind::Null; }

    // Frame: viewport in pixels, projection over the design size in points.
    // The screen is cleared to the clear colour.
    virtual void beginFrame(const Size& framePixels, const Size& designPoints) = 0;
    virtual void endFrame() = 0;  // flush; the context presents or finishes
    virtual void setClearColor(const Color4F& color) { clearColor_ = color; }
    const Color4F& getClearColor() const { return clearColor_; }
    // The part of the screen the design size is drawn into, in pixels with
    // the origin bottom-left; the rest of the frame shows the clear colour.
    // An empty rectangle (the default) is the whole frame. Read at each
    // beginFrame.
    void setScreenViewport(const Rect& pixels) { screenViewport_ = pixels; }
    const Rect& getScreenViewport() const { return screenViewport_; }

    // Texture null draws solid colour.
    virtual void drawQuads(Texture2D* texture, const Quad* quads, size_t count, const BlendFunc& blend) = 0;
    virtual void flush() = 0;

    // Scissor by a rectangle in world points of the current target; nests by
    // intersection.
    virtual void pushScissor(const Rect& worldRect) = 0;
    virtual void popScissor() = 0;

    // Multiplies every vertex alpha (and premultiplied colour) submitted while
    // set; used by the cross-fade transition.
    virtual void setGlobalOpacity(float opacity) = 0;
    virtual float getGlobalOpacity() const { return 1.f; }

    virtual int drawCallsLastFrame() const = 0;
    virtual int drawCallsThisFrame() const = 0;
    // What the last frame handed the rasteriser: quads, and the pixels they
    // cover (the sum of their areas on the target, overlaps counted again).
    virtual int quadsLastFrame() const { return 0; }
    virtual double coveredPixelsLastFrame() const { return 0; }
    // The same, and what was drawn into targets between the frame before and
    // it (a stroke painted as touches arrive): all the work the frame shows.
    struct FrameWork {
        int draws = 0, quads = 0;
        double coveredPixels = 0;
    };
    virtual FrameWork workLastFrame() const {
        return FrameWork{drawCallsLastFrame(), quadsLastFrame(), coveredPixelsLastFrame()};
    }
    // While on, each draw call of a frame is described (the texture's debug
    // name, or its atlas page's, the quads, blended or opaque, and its own
    // time: traced, every draw is waited for before and after, so frames
    // are slower): a tool for finding what splits a screen's batches and
    // what its fill costs. Empty when off.
    virtual void setDrawTrace(bool on) {}
    virtual std::vector<std::string> drawTraceLastFrame() const { return {}; }

    // The area of world points that lands on the current target (the design
    // rectangle for the screen, the texel rectangle for a render target).
    // Long repeated strips draw only this span.
    virtual Rect visibleWorldRect() const = 0;

    // The largest texture side this renderer can hold (pixels). Pictures
    // larger than this are refused by the decoders before they allocate.
    virtual int maxTextureSize() const { return kDefaultMaxTextureSize; }
    static constexpr int kDefaultMaxTextureSize = 4096;

    // --- textures -------------------------------------------------------------
    // Handles are GL texture names; the null renderer keeps no pixels and
    // answers 0. Pixels are premultiplied RGBA rows, top row first, or null
    // for a transparent texture.
    virtual bool storesPixels() const { return false; }
    virtual uint32_t createTexture(int width, int height, const uint8_t* premultipliedRGBA, const TexParams& params) {
        return 0;
    }
    virtual void setTextureParameters(uint32_t texture, const TexParams& params) {}
    // Replaces a region of a texture (atlas pages); rows top row first.
    virtual bool updateTexture(uint32_t texture, int x, int y, int width, int height, const uint8_t* premultipliedRGBA) {
        return false;
    }
    // Reads a region of a texture of the given size back, rows top row first
    // (a picture leaving its atlas page).
    virtual bool readTexturePixels(uint32_t texture, int textureWidth, int textureHeight, int x, int y, int width,
                                   int height, std::vector<uint8_t>& premultipliedRGBA) {
        return false;
    }
    virtual void deleteTexture(uint32_t texture) {}
    // A larger texture holding the old one's texels at the same places (the
    // rest transparent); the old texture is deleted. 0, with the old one
    // kept, when it can't be made. Atlas pages grow this way.
    virtual uint32_t growTexture(uint32_t texture, int width, int height, int newWidth, int newHeight,
                                 const TexParams& params) {
        return 0;
    }

    // --- render targets ---------------------------------------------------------
    // A target draws into a texture of the same size. Begin flushes the
    // batch and saves the framebuffer, viewport, projection and scissor; end
    // restores them. World (x, y) maps to texel (x, y), origin lower left.
    // Only one target is begun at a time: a second begin answers false.
    virtual uint32_t createRenderTarget(uint32_t texture, int width, int height) { return 0; }
    virtual void deleteRenderTarget(uint32_t target) {}
    virtual bool beginRenderTarget(uint32_t target, int width, int height) = 0;
    virtual void endRenderTarget() = 0;
    // While a target is begun: the box of its texels drawn into since it
    // was begun or last cleared (empty when nothing was), and whether it was
    // cleared meanwhile (then the box is all it holds; a clear to a colour
    // paints it all). False when the renderer keeps no box: then the target
    // counts as painted all over.
    virtual bool targetPaintedBox(Rect& box, bool& cleared) const { return false; }
    virtual bool isRenderTargetActive() const = 0;
    // Clears the whole current target (ignores the scissor).
    virtual void clearTarget(const Color4F& color) = 0;
    // A target that need not be the begun one: cleared or read at once,
    // leaving the current target, its viewport and scissor as they were.
    virtual void clearRenderTarget(uint32_t target, int width, int height, const Color4F& color) {}
    virtual bool readRenderTargetPixels(uint32_t target, int width, int height, std::vector<uint8_t>& rgbaTopDown) {
        return false;
    }

    // Reads the current target (a begun render target, else the screen)
    // flipped to rows top-down, premultiplied RGBA.
    virtual bool readPixels(std::vector<uint8_t>& rgbaTopDown, int& width, int& height) { return false; }

protected:
    Color4F clearColor_{0, 0, 0, 1};
    Rect screenViewport_;
};

std::unique_ptr<Renderer> createNullRenderer();

}  // namespace eng
