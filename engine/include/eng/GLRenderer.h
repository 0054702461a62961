#pragma once
// The GLES 2 renderer and its context seam. The renderer draws through
// whatever GL context it is given: the headless EGL one here, a window's
// later (the window backend supplies its own GLContext; the core never
// links a window library).
#include <memory>

#include "eng/Renderer.h"

namespace eng {

class GLContext {
public:
    virtual ~GLContext() = default;
    virtual bool makeCurrent() = 0;
    // Shows the finished frame (swap) or, headless, waits for it (finish).
    virtual void present() = 0;
    // The framebuffer the context draws to, in pixels.
    virtual void framebufferSize(int& width, int& height) const = 0;
    // False when the context has no usable default framebuffer (surfaceless
    // EGL): the renderer then draws the screen into its own offscreen one.
    virtual bool hasDefaultFramebuffer() const = 0;
    virtual RendererKind kind() const = 0;
};

// A headless GLES 2 context on EGL (Mesa surfaceless platform, else a
// pbuffer). nullptr, logged, when EGL is unavailable.
std::unique_ptr<GLContext> createHeadlessEGLContext(int widthPixels, int heightPixels);

// nullptr, logged, when the context can't be made current or the shaders
// don't build.
std::unique_ptr<Renderer> createGLRenderer(std::unique_ptr<GLContext> context);

// Headless EGL context plus GL renderer; nullptr, logged, when EGL is
// unavailable (tests skip then).
std::unique_ptr<Renderer> createEGLRenderer(int widthPixels, int heightPixels);

}  // namespace eng
