// Headless GLES 2 on EGL. On Mesa the surfaceless platform needs no display
// server; we make the context current without a surface when the driver
// allows it (else with a 1x1 pbuffer) and let the renderer draw the screen
// into its own framebuffer object.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "eng/GLRenderer.h"
#include "eng/Log.h"

namespace eng {

namespace {

// Matches whole names in a space-separated list. Looking for "EGL_KHR_image" in
// "EGL_KHR_image_base EGL_KHR_image", the first hit is followed by '_' and rejected, and the
// search goes on to the second, which ends the string and counts. A null list, which
// eglQueryString may return, gives false.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// eglTerminate ends a display for every user at once, so the display stays
// initialised while any of our contexts is alive (a new renderer is often
// made before the old one goes).
EGLDisplay g_display = EGL_NO_DISPLAY;
// Number of contexts holding the display. g_display means something only while this is above zero.
int g_displayUsers = 0;

// Takes one use of the shared display, initialising it for the first user. Each success must be
// paired with one releaseDisplay(); a failure leaves the count alone, so the next caller tries
// again from the start.
EGLDisplay acquireDisplay() {
    if (g_displayUsers > 0) {
        ++g_displayUsers;
        return g_display;
    }
    // Asking with EGL_NO_DISPLAY returns the client extensions, which can be read before there is
    // a display to choose.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    EGLDisplay display = EGL_NO_DISPLAY;
    if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    // Reached with no display both when the surfaceless platform is absent and when asking for it
    // gave nothing.
    if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY) {
        ENG_WARN("EGL: no display available");
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        ENG_WARN("EGL: eglInitialize failed (0x%x)", eglGetError());
        return EGL_NO_DISPLAY;
    }
    g_display = display;
    g_displayUsers = 1;
    return display;
}

// The last user shuts the display down and drops this thread's EGL state; a call with no users
// left does nothing.
void releaseDisplay() {
    if (g_displayUsers <= 0) return;
    if (--g_displayUsers == 0) {
        eglTerminate(g_display);
        eglReleaseThread();
        g_display = EGL_NO_DISPLAY;
    }
}

class HeadlessEGLContext : public GLContext {
public:
    // Also cleans up after an init() that stopped halfway. Surface and context go before
    // releaseDisplay(), which may terminate the display they belong to. Without a display no use
    // was counted, so none is given back.
    ~HeadlessEGLContext() override {
        if (display_ == EGL_NO_DISPLAY) return;
        // EGL puts off destroying a context while it is current, so it is unbound first.
        if (eglGetCurrentContext() == context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
        releaseDisplay();
    }

    // Call once per object, since each call takes another use of the display. On failure whatever
    // was already acquired is left for the destructor.
    bool init(int width, int height) {
        width_ = width;
        height_ = height;
        display_ = acquireDisplay();
        if (display_ == EGL_NO_DISPLAY) return false;
        if (!eglBindAPI(EGL_OPENGL_ES_API)) {
            ENG_WARN("EGL: OpenGL ES is not available");
            return false;
        }
        const char* extensions = eglQueryString(display_, EGL_EXTENSIONS);
        const bool surfaceless = hasExtension(extensions, "EGL_KHR_surfaceless_context");

        const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                        EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!eglChooseConfig(display_, configAttribs, &config, 1, &count)) count = 0;
        const bool configless = hasExtension(extensions, "EGL_KHR_no_config_context") ||
                                hasExtension(extensions, "EGL_MESA_configless_context");
        // Going on without a config takes both extensions: one to create the context without it,
        // the other because a pbuffer could not be created without a config either.
        if (count == 0 && !(configless && surfaceless)) {
            ENG_WARN("EGL: no GLES 2 configuration");
            return false;
        }
        const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        context_ = eglCreateContext(display_, count ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
        if (context_ == EGL_NO_CONTEXT) {
            ENG_WARN("EGL: eglCreateContext failed (0x%x)", eglGetError());
            return false;
        }
        // The pbuffer is there just to satisfy eglMakeCurrent, so one pixel is enough whatever the
        // frame size.
        if (!surfaceless) {
            const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
            surface_ = eglCreatePbufferSurface(display_, config, pbufferAttribs);
            if (surface_ == EGL_NO_SURFACE) {
                ENG_WARN("EGL: eglCreatePbufferSurface failed (0x%x)", eglGetError());
                return false;
            }
        }
        return makeCurrent();
    }

    // On a surfaceless driver surface_ is still EGL_NO_SURFACE, which is what eglMakeCurrent is
    // then given for drawing and reading.
    bool makeCurrent() override {
        if (!eglMakeCurrent(display_, surface_, surface_, context_)) {
            ENG_WARN("EGL: eglMakeCurrent failed (0x%x)", eglGetError());
            return false;
        }
        return true;
    }
    void present() override {}  // the renderer finishes the frame itself
    // Reports the size passed to init(), not that of the 1x1 surface; GLRenderer sizes its first
    // framebuffer from it.
    void framebufferSize(int& width, int& height) const override {
        width = width_;
        height = height_;
    }
    bool hasDefaultFramebuffer() const override { return false; }
    RendererKind kind() const override { return RendererKind::EGL; }

private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLSurface surface_ = EGL_NO_SURFACE;
    int width_ = 0, height_ = 0;
};

}  // namespace

// Returns null on failure, and the half-built context is destroyed on the way out.
std::unique_ptr<GLContext> createHeadlessEGLContext(int widthPixels, int heightPixels) {
    auto context = std::make_unique<HeadlessEGLContext>();
    if (!context->init(widthPixels, heightPixels)) {
        ENG_WARN("EGL: headless context unavailable");
        return nullptr;
    }
    return context;
}

std::unique_ptr<Renderer> createEGLRenderer(int widthPixels, int heightPixels) {
    auto context = createHeadlessEGLContext(widthPixels, heightPixels);
    if (!context) return nullptr;
    return createGLRenderer(std::move(context));
}

}  // namespace eng
