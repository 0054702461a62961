// The GLES 2 renderer. One shader (texel x premultiplied vertex colour),
// one blend function per batch, quads streamed through one vertex buffer
// with a fixed index buffer. Consecutive quads that share texture, blend
// and scissor go out in one draw call; pictures packed into one atlas page
// share its texture, so they batch too.
//
// The vertex buffer is a ring: each draw writes its quads after the last
// draw's and points the attributes there, and the buffer is orphaned only
// when it wraps. (Orphaning before every draw cost about 12 us a draw on a
// software rasteriser, and exact-size uploads per draw were slower still.)
//
// Opaque pictures (no texel below full alpha) drawn fully opaque with the
// premultiplied blend are drawn with blending off: the pixels are the same
// (source alpha 1 leaves nothing of the destination) and the rasteriser
// skips reading the target.
#include "eng/GLRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "eng/Log.h"
#include "eng/Texture2D.h"

namespace eng {

namespace {

// The streamed bytes go to GL exactly as they lie in memory: 8 of position, 4 of colour and 8 of
// texture coordinates make 20. Any padding or added field would shift what the shader reads, so
// the layout is checked when compiling.
static_assert(sizeof(QuadVertex) == 20, "vertex layout is streamed as is");
// A quad must be four vertices with nothing between them, 80 bytes in all. The code that takes the
// address of bl and steps on with v[1] to v[3] depends on this, as do the byte offsets into the
// ring.
static_assert(sizeof(Quad) == 4 * sizeof(QuadVertex), "quads are streamed as is");

constexpr size_t kMaxQuadsPerDraw = 4096;  // 16384 vertices: 16-bit indices
constexpr int kBlankBandBytes = 256 * 1024;    // zeros uploaded at once for a blank texture
// The ring holds 16384 quads, or 1310720 bytes. It must be at least as large as one full batch,
// since a draw is written in one piece; at four times that size, the storage is orphaned at most
// once in every four full draws.
constexpr size_t kRingQuads = 4 * kMaxQuadsPerDraw;  // the vertex ring, in quads

const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform vec4 u_projection;  // xy: scale, zw: offset (points to clip space)
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* kFragmentShader = R"(
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// Returns 0 after logging when the source does not compile. GL never hands out 0 as a shader name,
// so the caller can test for it. On success the caller owns the shader and deletes it.
GLuint compileShader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {0};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        ENG_ERROR("GL: shader does not compile: %s", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The context whose GL state is current on this thread; a renderer makes its
// own current again when another one (a new renderer made before the old
// went) took over.
GLContext* g_currentContext = nullptr;

// Everything needed to point GL at one destination again: framebuffer, sizes, projection and its
// own scissor stack. Switching between the screen and an offscreen target is then a matter of
// passing the other one to bindTarget.
struct Target {
    GLuint framebuffer = 0;
    int width = 0, height = 0;       // pixels
    // Where the points land inside the pixels (the whole target unless the
    // screen is letterboxed).
    int viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    Size points;                     // projection extent
    std::vector<Rect> scissors;      // world points, already intersected
};

class GLRenderer : public Renderer {
public:
    explicit GLRenderer(std::unique_ptr<GLContext> context) : context_(std::move(context)) {}

    // The names are tested one by one because init may have stopped half way. The context is a
    // member, so it is destroyed only after this body has run and is still there for the GL calls.
    ~GLRenderer() override {
        Texture2D::forgetRenderer(this);
        if (bind()) {
            if (screenFramebuffer_) glDeleteFramebuffers(1, &screenFramebuffer_);
            if (screenTexture_) glDeleteTextures(1, &screenTexture_);
            if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
            if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
            if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
            if (program_) glDeleteProgram(program_);
            glFinish();
        }
        // Without this, a later context allocated at the same address would compare equal in bind
        // and be taken for current without makeCurrent having been called.
        if (g_currentContext == context_.get()) g_currentContext = nullptr;
    }

    // Sets up everything that stays fixed for the renderer's life: program, buffers, attribute
    // arrays, white texture and base state. Draws rely on it and set only what differs from batch
    // to batch. On false the object must not be used, only destroyed.
    bool init() {
        if (!bind()) return false;
        GLuint vs = compileShader(GL_VERTEX_SHADER, kVertexShader);
        GLuint fs = compileShader(GL_FRAGMENT_SHADER, kFragmentShader);
        if (!vs || !fs) return false;
        program_ = glCreateProgram();
        glAttachShader(program_, vs);
        glAttachShader(program_, fs);
        // Attribute locations take effect at link time, so they are bound before glLinkProgram.
        // The numbers 0, 1 and 2 are the ones pointAttributesAt uses.
        glBindAttribLocation(program_, 0, "a_position");
        glBindAttribLocation(program_, 1, "a_color");
        glBindAttribLocation(program_, 2, "a_texCoord");
        glLinkProgram(program_);
        // The shaders are attached, so GL only marks them for deletion here and frees them
        // together with the program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &ok);
        if (!ok) {
            ENG_ERROR("GL: shader program does not link");
            return false;
        }
        // Uniform calls act on the program in use, so this comes before any of them. No other
        // program is ever put in use here, which is why neither flush nor bindTarget selects it
        // again.
        glUseProgram(program_);
        GLint maxSide = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
        maxTextureSize_ = maxSide > 0 ? static_cast<int>(maxSide) : kDefaultMaxTextureSize;
        projectionLocation_ = glGetUniformLocation(program_, "u_projection");
        glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);

        std::vector<uint16_t> indices(kMaxQuadsPerDraw * 6);
        for (size_t q = 0; q < kMaxQuadsPerDraw; ++q) {
            // bl, br, tl, tr -> two triangles
            const uint16_t b = static_cast<uint16_t>(q * 4);
            uint16_t* i = &indices[q * 6];
            i[0] = b; i[1] = static_cast<uint16_t>(b + 1); i[2] = static_cast<uint16_t>(b + 2);
            i[3] = static_cast<uint16_t>(b + 2); i[4] = static_cast<uint16_t>(b + 1); i[5] = static_cast<uint16_t>(b + 3);
        }
        glGenBuffers(1, &indexBuffer_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &vertexBuffer_);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        // Only the storage is reserved here, with no data. Later draws fill parts of it with
        // glBufferSubData, which cannot enlarge a buffer.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kRingQuads * sizeof(Quad)), nullptr, GL_STREAM_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        pointAttributesAt(0);

        const uint8_t white[4] = {255, 255, 255, 255};
        // A single white texel leaves the vertex colour unchanged when multiplied, so untextured
        // quads go through the same shader and the same batching as pictures.
        whiteTexture_ = makeTexture(1, 1, white, TexParams{});

        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DITHER);
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        batch_.reserve(kMaxQuadsPerDraw);

        int w = 0, h = 0;
        context_->framebufferSize(w, h);
        screen_.width = std::max(1, w);
        screen_.height = std::max(1, h);
        // Until the first beginFrame gives a design size, one point is one pixel.
        screen_.points = Size(static_cast<float>(screen_.width), static_cast<float>(screen_.height));
        // A context without a framebuffer of its own gets a texture-backed one, and it has to
        // exist before bindTarget can bind it.
        if (!context_->hasDefaultFramebuffer() && !resizeScreen(screen_.width, screen_.height)) return false;
        bindTarget(screen_);
        if (glGetError() != GL_NO_ERROR) ENG_WARN("GL: error while setting up the renderer");
        return true;
    }

    RendererKind kind() const override { return context_->kind(); }

    // --- frames -------------------------------------------------------------------

    void beginFrame(const Size& framePixels, const Size& designPoints) override {
        if (!bind()) return;
        if (targetActive_) {
            ENG_WARN("Renderer: a render target was still begun at the start of a frame; ended");
            endRenderTarget();
        }
        flush();
        // Sizes are rounded and kept at 1 or more, so an empty frame, such as that of a minimised
        // window, becomes 1 x 1 and the later divisions and clamps stay valid.
        const int w = std::max(1, static_cast<int>(std::lround(framePixels.width)));
        const int h = std::max(1, static_cast<int>(std::lround(framePixels.height)));
        if (!context_->hasDefaultFramebuffer() && (w != screen_.width || h != screen_.height)) resizeScreen(w, h);
        screen_.width = w;
        screen_.height = h;
        screen_.points = (designPoints.width > 0 && designPoints.height > 0) ? designPoints : framePixels;
        fitScreenViewport();
        if (!screen_.scissors.empty()) {
            ENG_WARN("Renderer: %zu scissor(s) left from the last frame; dropped", screen_.scissors.size());
            screen_.scissors.clear();
        }
        bindTarget(screen_);
        // What was drawn into targets since the frame before (a stroke
        // painted as touches arrive) is kept apart from the frame's counts.
        between_ = FrameWork{drawCalls_, quads_, coveredPixels_};
        drawCalls_ = 0;
        quads_ = 0;
        coveredPixels_ = 0;
        clearCurrent(clearColor_);
    }

    void endFrame() override {
        if (!bind()) return;
        // The last batch has to go out before the counts are copied, since flush is what raises
        // drawCalls_ and adds the trace line for that batch.
        flush();
        if (!context_->hasDefaultFramebuffer()) glFinish();
        context_->present();
        lastDrawCalls_ = drawCalls_;
        lastQuads_ = quads_;
        lastCoveredPixels_ = coveredPixels_;
        // The swap hands the finished trace over without copying its strings; what trace_ receives
        // in return is the trace of the frame before, which is then cleared.
        lastTrace_.swap(trace_);
        trace_.clear();
        lastBetween_ = between_;
        between_ = FrameWork{};
        drawCalls_ = 0;
        quads_ = 0;
        coveredPixels_ = 0;
    }

    void setDrawTrace(bool on) override {
        tracing_ = on;
        trace_.clear();
        lastTrace_.clear();
    }
    std::vector<std::string> drawTraceLastFrame() const override { return lastTrace_; }

    // --- quads ----------------------------------------------------------------------

    void drawQuads(Texture2D* texture, const Quad* quads, size_t count, const BlendFunc& blend) override {
        if (!quads || count == 0) return;
        GLuint name = whiteTexture_;
        const Texture2D* mapped = nullptr;
        if (texture) {
            if (texture->getOwner() == this && texture->drawName()) {
                name = texture->drawName();
                // A picture in an atlas draws with the page's texture, but its coordinates still
                // refer to the picture alone. Remembering it here lets the copies be mapped to the
                // page below.
                if (texture->isInAtlas()) mapped = texture;
            } else {
                if (!warnedForeignTexture_)
                    ENG_WARN("Renderer: texture '%s' was not made by this renderer; drawn white",
                             texture->getDebugName().c_str());
                warnedForeignTexture_ = true;
            }
        }
        // Decided for the whole call: a single vertex with alpha below 255 keeps blending on for
        // all quads passed. Pictures in an atlas and white fallbacks are always blended.
        const bool opaque = texture && !mapped && name != whiteTexture_ && drawsOpaque(*texture, quads, count, blend);
        // The batch goes on only while texture, blend and opaque state all match. A fully opaque
        // picture followed by the same picture at alpha 128 therefore makes two draws, since
        // GL_BLEND cannot change within one.
        if (batch_.empty() || batchTexture_ != name || batchBlend_ != blend || batchOpaque_ != opaque) {
            flush();
            batchTexture_ = name;
            batchBlend_ = blend;
            batchOpaque_ = opaque;
            if (tracing_) {
                const Texture2D* shown = mapped ? mapped->getAtlasPage() : texture;
                batchLabel_ = shown ? shown->getDebugName() : std::string("(white)");
                if (mapped) batchLabel_ += " <- " + texture->getDebugName();
                if (targetActive_) batchLabel_ += " [render target]";
                batchLabel_ += opaque ? " opaque" : " blend " + std::to_string(blend.src) + "," + std::to_string(blend.dst);
            }
        }
        countCover(quads, count);
        // The box grows by the corners as given, before any clipping, so it can reach past the
        // scissor or the target's edges. It is updated when quads are queued, so it already
        // includes quads that have not been flushed.
        if (targetActive_) {
            for (size_t i = 0; i < count; ++i)
                for (const QuadVertex* v : {&quads[i].bl, &quads[i].br, &quads[i].tl, &quads[i].tr})
                    paintBox(v->position.x, v->position.y, v->position.x, v->position.y);
        }
        // Large calls are split to fit the index buffer. With 1000 quads waiting and 10000 passed,
        // 3096 fill the batch, 4096 make a full one and 2808 stay queued. The batch key stays the
        // same throughout, as flush empties only the quads.
        while (count > 0) {
            size_t room = kMaxQuadsPerDraw - batch_.size();
            if (room == 0) {
                flush();
                room = kMaxQuadsPerDraw;
            }
            const size_t n = std::min(room, count);
            const size_t first = batch_.size();
            batch_.insert(batch_.end(), quads, quads + n);
            // Opacity is baked into the colours on queueing, so setGlobalOpacity needs no flush
            // and quads of different opacity can share a draw.
            if (globalOpacity_ < 1.f) {
                for (size_t i = first; i < batch_.size(); ++i) {
                    QuadVertex* v = &batch_[i].bl;
                    for (int k = 0; k < 4; ++k) scaleColor(v[k].color);
                }
            }
            if (mapped) {
                for (size_t i = first; i < batch_.size(); ++i) {
                    QuadVertex* v = &batch_[i].bl;
                    for (int k = 0; k < 4; ++k) mapped->mapToPage(v[k].u, v[k].v);
                }
            }
            quads += n;
            count -= n;
        }
    }

    // Sends the waiting quads as one draw into whatever framebuffer is bound. Code that changes GL
    // state the draw depends on, such as target, scissor or texture contents, must call this
    // first, or quads queued earlier would be drawn under the new state.
    void flush() override {
        if (batch_.empty()) return;
        // With no context there is nowhere to draw, so the quads are dropped rather than left to
        // pile up.
        if (!bind()) {
            batch_.clear();
            return;
        }
        if (boundTexture_ != batchTexture_) {
            glBindTexture(GL_TEXTURE_2D, batchTexture_);
            boundTexture_ = batchTexture_;
        }
        // blendOn_ should be the opposite of batchOpaque_, so equal values mean that GL is in the
        // wrong state. With blending on and an opaque batch both are true, and blending is
        // switched off.
        if (blendOn_ == batchOpaque_) {
            if (batchOpaque_) glDisable(GL_BLEND);
            else glEnable(GL_BLEND);
            blendOn_ = !batchOpaque_;
        }
        // The blend function is left alone for an opaque batch, because it has no effect with
        // blending off. appliedBlend_ keeps the last function set, ready for the next blended
        // batch.
        if (!batchOpaque_ && appliedBlend_ != batchBlend_) {
            glBlendFunc(batchBlend_.src, batchBlend_.dst);
            appliedBlend_ = batchBlend_;
        }
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        const size_t n = batch_.size();
        // A batch is never split over the end of the ring. With ringNext_ at 14000 and 3000 quads
        // waiting, 17000 is past 16384, so writing starts again at 0 and the last 2384 places go
        // unused this round.
        if (ringNext_ + n > kRingQuads) {
            // Wrapped: orphan once so the driver need not wait for the
            // draws still reading the old storage.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kRingQuads * sizeof(Quad)), nullptr, GL_STREAM_DRAW);
            ringNext_ = 0;
        }
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(ringNext_ * sizeof(Quad)),
                        static_cast<GLsizeiptr>(n * sizeof(Quad)), batch_.data());
        // The index buffer counts from vertex 0 and glDrawElements in GLES 2 takes no base vertex,
        // so the attribute pointers are moved to the batch's first quad instead.
        pointAttributesAt(ringNext_);
        // Traced, each draw is waited for alone, so its own cost shows.
        using TraceClock = std::chrono::steady_clock;
        TraceClock::time_point started;
        if (tracing_) {
            // Earlier work is finished first, so that the time measured does not include it. These
            // waits make a traced frame slower than an ordinary one.
            glFinish();
            started = TraceClock::now();
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT, nullptr);
        ringNext_ += n;
        ++drawCalls_;
        if (tracing_) {
            glFinish();
            const long us = static_cast<long>(
                std::chrono::duration_cast<std::chrono::microseconds>(TraceClock::now() - started).count());
            trace_.push_back(std::to_string(n) + " quads, " + std::to_string(us) + " us: " + batchLabel_);
        }
        batch_.clear();
    }

    // --- scissor ---------------------------------------------------------------------

    void pushScissor(const Rect& worldRect) override {
        flush();
        Target& t = current();
        Rect r = worldRect;
        if (!t.scissors.empty()) r = intersect(t.scissors.back(), r);
        t.scissors.push_back(r);
        applyScissor(t);
    }

    void popScissor() override {
        Target& t = current();
        if (t.scissors.empty()) {
            ENG_WARN("Renderer: popScissor without a push");
            return;
        }
        flush();
        t.scissors.pop_back();
        applyScissor(t);
    }

    // Takes effect for quads queued from now on. While a render target is begun, a value set here
    // lasts only until endRenderTarget, which puts back the one saved at the start.
    void setGlobalOpacity(float opacity) override { globalOpacity_ = std::clamp(opacity, 0.f, 1.f); }
    float getGlobalOpacity() const override { return globalOpacity_; }
    int drawCallsLastFrame() const override { return lastDrawCalls_; }
    int drawCallsThisFrame() const override { return drawCalls_; }
    int quadsLastFrame() const override { return lastQuads_; }
    double coveredPixelsLastFrame() const override { return lastCoveredPixels_; }
    FrameWork workLastFrame() const override {
        return FrameWork{lastBetween_.draws + lastDrawCalls_, lastBetween_.quads + lastQuads_,
                         lastBetween_.coveredPixels + lastCoveredPixels_};
    }

    Rect visibleWorldRect() const override {
        const Target& t = targetActive_ ? rt_ : screen_;
        return Rect(0, 0, t.points.width, t.points.height);
    }

    // --- textures -------------------------------------------------------------------------

    bool storesPixels() const override { return true; }

    // Returns the GL texture name, or 0 on failure. Given pixels must be width x height x 4 bytes
    // with no gaps between rows. The binding is put back afterwards, so boundTexture_ stays true.
    uint32_t createTexture(int width, int height, const uint8_t* rgba, const TexParams& params) override {
        if (!bind()) return 0;
        if (rgba) return makeTexture(width, height, rgba, params);
        // Blank: zeros uploaded a band of rows at a time, so an atlas page
        // never costs its size again in memory. (Not a clear through a
        // framebuffer: Mesa's software rasteriser then samples the texture
        // markedly slower until it is drawn into.)
        const GLuint name = makeTexture(width, height, nullptr, params);
        if (!name) return 0;
        // A texture 2048 wide takes 8192 bytes a row, so a band is 32 rows and a height of 2048
        // takes 64 uploads from the same 256 KB. A row wider than the band still gets one row at a
        // time, because the result is at least 1.
        const int band = std::max(1, std::min(height, kBlankBandBytes / (std::max(1, width) * 4)));
        const std::vector<uint8_t> zeros(static_cast<size_t>(width) * band * 4, 0);
        glBindTexture(GL_TEXTURE_2D, name);
        for (int y = 0; y < height; y += band)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, std::min(band, height - y), GL_RGBA, GL_UNSIGNED_BYTE,
                            zeros.data());
        glBindTexture(GL_TEXTURE_2D, boundTexture_);
        return name;
    }

    // Makes a larger blank texture and copies the old texels to the same offset, so the added area
    // is transparent. On success the old texture is deleted and the caller must use the returned
    // name; on 0 the old one is kept and stays valid. Texture coordinates have to be worked out
    // anew for the larger size.
    uint32_t growTexture(uint32_t texture, int width, int height, int newWidth, int newHeight,
                         const TexParams& params) override {
        if (!texture || !bind() || newWidth < width || newHeight < height) return 0;
        if (newWidth > maxTextureSize_ || newHeight > maxTextureSize_) return 0;
        // Draws waiting for the old texture go first: their coordinates were
        // mapped for its size.
        flush();
        const GLuint grown = static_cast<GLuint>(createTexture(newWidth, newHeight, nullptr, params));
        if (!grown) return 0;
        GLuint framebuffer = 0;
        bool ok = framebufferOn(texture, framebuffer) == GL_FRAMEBUFFER_COMPLETE;
        if (ok) {
            glBindTexture(GL_TEXTURE_2D, grown);
            // The copy reads from the bound framebuffer, which is the old texture, and writes to
            // the bound texture, which is the new one. The pixels never pass through main memory.
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
            ok = glGetError() == GL_NO_ERROR;
            glBindTexture(GL_TEXTURE_2D, boundTexture_);
        }
        glDeleteFramebuffers(1, &framebuffer);
        // Deleting a bound framebuffer makes GL fall back to framebuffer 0, so the current target
        // has to be bound again before anything else is drawn.
        bindTarget(current());
        deleteTexture(ok ? texture : grown);
        return ok ? grown : 0;
    }

    void setTextureParameters(uint32_t texture, const TexParams& params) override {
        if (!texture || !bind()) return;
        // Filter and wrap modes belong to the texture, not to the draw, so quads already queued
        // with it would otherwise be drawn with the new ones.
        if (texture == batchTexture_) flush();
        glBindTexture(GL_TEXTURE_2D, texture);
        applyParams(params);
        glBindTexture(GL_TEXTURE_2D, boundTexture_);
    }

    bool updateTexture(uint32_t texture, int x, int y, int width, int height, const uint8_t* rgba) override {
        if (!texture || !rgba || width <= 0 || height <= 0 || !bind()) return false;
        // Quads queued before the update must show the old texels, so they are drawn before the
        // texture changes.
        if (texture == batchTexture_) flush();
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glBindTexture(GL_TEXTURE_2D, boundTexture_);
        return glGetError() == GL_NO_ERROR;
    }

    // Through a scratch framebuffer on the texture: GLES 2 reads pixels only
    // from framebuffers. Texel row y is read first, as it was uploaded.
    bool readTexturePixels(uint32_t texture, int textureWidth, int textureHeight, int x, int y, int width, int height,
                           std::vector<uint8_t>& rgba) override {
        // The area must lie fully inside the texture, since glReadPixels leaves values outside the
        // framebuffer undefined. The output vector is touched only once the framebuffer has proved
        // complete.
        if (!texture || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > textureWidth ||
            y + height > textureHeight || !bind())
            return false;
        flush();
        GLuint fbo = 0;
        bool ok = framebufferOn(texture, fbo) == GL_FRAMEBUFFER_COMPLETE;
        if (ok) {
            rgba.resize(static_cast<size_t>(width) * height * 4);
            glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            ok = glGetError() == GL_NO_ERROR;
        }
        glDeleteFramebuffers(1, &fbo);
        bindTarget(current());
        return ok;
    }

    void deleteTexture(uint32_t texture) override {
        if (!texture || !bind()) return;
        if (texture == batchTexture_) flush();
        GLuint name = texture;
        glDeleteTextures(1, &name);
        // GL drops the binding of a deleted texture and may give its name to the next one made. A
        // stale name in boundTexture_ would then make flush skip a bind that is needed.
        if (boundTexture_ == texture) boundTexture_ = 0;
        if (batchTexture_ == texture) batchTexture_ = 0;
    }

    // --- render targets ---------------------------------------------------------------------

    uint32_t createRenderTarget(uint32_t texture, int width, int height) override {
        if (!texture || !bind()) return 0;
        flush();
        GLuint fbo = 0;
        const GLenum status = framebufferOn(texture, fbo);
        if (status == GL_FRAMEBUFFER_COMPLETE) {
            glDisable(GL_SCISSOR_TEST);
            glViewport(0, 0, width, height);
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        bindTarget(current());
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            ENG_ERROR("GL: render target %dx%d is incomplete (0x%x)", width, height, status);
            glDeleteFramebuffers(1, &fbo);
            return 0;
        }
        return fbo;
    }

    void deleteRenderTarget(uint32_t target) override {
        if (!target || !bind()) return;
        if (targetActive_ && rt_.framebuffer == target) {
            ENG_WARN("RenderTarget: deleted while begun; ended");
            endRenderTarget();
        }
        GLuint fbo = target;
        glDeleteFramebuffers(1, &fbo);
    }

    // Targets do not nest: a second begin returns false and the first stays in place. The new
    // Target has an empty scissor stack, while the screen keeps its own, which applies again once
    // the target ends.
    bool beginRenderTarget(uint32_t target, int width, int height) override {
        if (targetActive_) {
            ENG_WARN("RenderTarget: begin while another target is begun");
            return false;
        }
        if (!target || !bind()) return false;
        flush();
        rt_ = Target{};
        rt_.framebuffer = target;
        rt_.width = width;
        rt_.height = height;
        rt_.points = Size(static_cast<float>(width), static_cast<float>(height));
        savedOpacity_ = globalOpacity_;
        globalOpacity_ = 1.f;  // a cross-fade of the screen does not reach offscreen pictures
        targetActive_ = true;
        rtPainted_ = PaintedBox{};
        bindTarget(rt_);
        return true;
    }

    // The box is in points from the lower left and empty when nothing was painted. cleared tells
    // that the contents from before the begin are gone, so the box then covers everything that
    // differs from transparent. Returns false when no target is begun.
    bool targetPaintedBox(Rect& box, bool& cleared) const override {
        if (!targetActive_) return false;
        const PaintedBox& p = rtPainted_;
        box = p.any ? Rect(p.minX, p.minY, p.maxX - p.minX, p.maxY - p.minY) : Rect();
        cleared = p.cleared;
        return true;
    }

    void endRenderTarget() override {
        if (!targetActive_) return;
        // The waiting quads belong to the offscreen target, so they go out while its framebuffer
        // is still bound.
        if (bind()) flush();
        targetActive_ = false;
        globalOpacity_ = savedOpacity_;
        bindTarget(screen_);
    }

    bool isRenderTargetActive() const override { return targetActive_; }

    void clearTarget(const Color4F& color) override {
        if (!bind()) return;
        flush();
        clearCurrent(color);
        // A clear wipes what was painted, so the box starts again from nothing. Clearing to
        // transparent leaves it empty; any other colour counts as painting the whole target.
        if (targetActive_) {
            rtPainted_ = PaintedBox{};
            rtPainted_.cleared = true;
            if (color.r != 0 || color.g != 0 || color.b != 0 || color.a != 0) paintBox(0, 0, rt_.points.width, rt_.points.height);
        }
    }

    // Returns the whole current target in its own pixels, including any letterbox bars, with the
    // top row first.
    bool readPixels(std::vector<uint8_t>& rgbaTopDown, int& width, int& height) override {
        if (!bind()) return false;
        flush();
        const Target& t = current();
        width = t.width;
        height = t.height;
        return readBound(width, height, rgbaTopDown);
    }

    void clearRenderTarget(uint32_t target, int width, int height, const Color4F& c) override {
        if (!target || !bind()) return;
        // The target already begun goes through clearTarget, so that its painted box follows the
        // clear. Any other target is bound only for the clear, and the current one is bound again
        // afterwards.
        if (targetActive_ && rt_.framebuffer == target) {
            clearTarget(c);
            return;
        }
        flush();
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, width, height);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT);
        bindTarget(current());
    }

    bool readRenderTargetPixels(uint32_t target, int width, int height, std::vector<uint8_t>& rgbaTopDown) override {
        if (!target || width <= 0 || height <= 0 || !bind()) return false;
        flush();
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        const bool ok = readBound(width, height, rgbaTopDown);
        bindTarget(current());
        return ok;
    }

private:
    // Goes before GL calls in the public methods. While this context is already current it costs
    // one pointer comparison; otherwise it makes it current, and returns false if that fails, in
    // which case no GL call may follow.
    bool bind() {
        if (g_currentContext == context_.get()) return true;
        if (!context_->makeCurrent()) return false;
        g_currentContext = context_.get();
        return true;
    }

    Target& current() { return targetActive_ ? rt_ : screen_; }

    // The pointers are byte offsets into the buffer bound to GL_ARRAY_BUFFER, so the vertex buffer
    // must be bound before the call. Quad 10 starts at byte 800. Colour bytes are normalised, so
    // that 255 reaches the shader as 1.0.
    void pointAttributesAt(size_t firstQuad) {
        const GLsizei stride = sizeof(QuadVertex);
        const size_t base = firstQuad * sizeof(Quad);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(QuadVertex, position)));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(base + offsetof(QuadVertex, color)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(QuadVertex, u)));
    }

    // Blending changes nothing when every texel and vertex is fully opaque
    // and the blend keeps the source as it is at alpha 1.
    bool drawsOpaque(const Texture2D& texture, const Quad* quads, size_t count, const BlendFunc& blend) const {
        // Global opacity is checked apart from the vertex colours because these have not been
        // scaled yet at this point.
        if (!texture.isOpaque() || globalOpacity_ < 1.f) return false;
        const bool keepsSource = blend == BlendFunc::PREMULTIPLIED ||
                                 (blend.src == GL_SRC_ALPHA && blend.dst == GL_ONE_MINUS_SRC_ALPHA);
        if (!keepsSource) return false;
        for (size_t i = 0; i < count; ++i) {
            const QuadVertex* v = &quads[i].bl;
            for (int k = 0; k < 4; ++k)
                if (v[k].color.a != 255) return false;
        }
        return true;
    }

    // A new framebuffer drawing into the texture, bound; its status. The
    // caller deletes it and binds the current target again.
    GLenum framebufferOn(GLuint texture, GLuint& framebuffer) {
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER);
    }

    // The box of a begun target's texels drawn into (its world points are
    // its texels).
    struct PaintedBox {
        bool any = false, cleared = false;
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
    };
    void paintBox(float x0, float y0, float x1, float y1) {
        PaintedBox& p = rtPainted_;
        if (!p.any) {
            p.any = true;
            p.minX = x0, p.minY = y0, p.maxX = x1, p.maxY = y1;
            return;
        }
        p.minX = std::min(p.minX, x0), p.minY = std::min(p.minY, y0);
        p.maxX = std::max(p.maxX, x1), p.maxY = std::max(p.maxY, y1);
    }

    // The area is the cross product of the two edges from the bottom left corner, so rotated quads
    // count properly, and fabs takes care of mirrored ones. At 2 pixels a point, a quad of 100 x
    // 50 points adds 5000 x 4 = 20000. Overlaps count again and clipping is ignored, so this
    // measures fill work, not distinct pixels.
    void countCover(const Quad* quads, size_t count) {
        const Target& t = current();
        const double sx = viewWidthOf(t) / (t.points.width > 0 ? t.points.width : 1.f);
        const double sy = viewHeightOf(t) / (t.points.height > 0 ? t.points.height : 1.f);
        for (size_t i = 0; i < count; ++i) {
            const Quad& q = quads[i];
            const double ax = q.br.position.x - q.bl.position.x, ay = q.br.position.y - q.bl.position.y;
            const double bx = q.tl.position.x - q.bl.position.x, by = q.tl.position.y - q.bl.position.y;
            coveredPixels_ += std::fabs(ax * by - ay * bx) * sx * sy;
        }
        quads_ += static_cast<int>(count);
    }

    // Reads the bound framebuffer, turning GL's bottom-up rows top-down.
    bool readBound(int width, int height, std::vector<uint8_t>& rgbaTopDown) {
        std::vector<uint8_t> raw(static_cast<size_t>(width) * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        if (glGetError() != GL_NO_ERROR) {
            ENG_WARN("GL: reading pixels failed");
            return false;
        }
        rgbaTopDown.resize(raw.size());
        const size_t row = static_cast<size_t>(width) * 4;
        for (int y = 0; y < height; ++y)
            std::memcpy(&rgbaTopDown[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(height - 1 - y) * row], row);
        return true;
    }

    // All four channels are scaled because the colours are premultiplied; scaling alpha alone
    // would leave the colour too bright for it. At opacity 0.5, 200 becomes 100 and 255 becomes
    // 128.
    void scaleColor(Color4B& c) const {
        auto s = [this](uint8_t v) { return static_cast<uint8_t>(std::lround(v * globalOpacity_)); };
        c = Color4B(s(c.r), s(c.g), s(c.b), s(c.a));
    }

    static Rect intersect(const Rect& a, const Rect& b) {
        const float x0 = std::max(a.getMinX(), b.getMinX()), y0 = std::max(a.getMinY(), b.getMinY());
        const float x1 = std::min(a.getMaxX(), b.getMaxX()), y1 = std::min(a.getMaxY(), b.getMaxY());
        // Rectangles that do not meet give a size of 0 rather than a negative one. As a scissor,
        // that lets nothing through.
        return Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
    }

    // The texture is bound directly and boundTexture_ restored afterwards, so the cached binding
    // never needs to know about it. Null pixels reserve storage with undefined contents. Returns 0
    // on a GL error, with the name already freed.
    GLuint makeTexture(int width, int height, const uint8_t* rgba, const TexParams& params) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        applyParams(params);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glBindTexture(GL_TEXTURE_2D, boundTexture_);
        if (glGetError() != GL_NO_ERROR) {
            glDeleteTextures(1, &name);
            return 0;
        }
        return name;
    }

    static void applyParams(const TexParams& p) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(p.minFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(p.magFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(p.wrapS));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(p.wrapT));
    }

    // The headless screen is a texture-backed framebuffer of the frame size.
    bool resizeScreen(int width, int height) {
        if (screenFramebuffer_) glDeleteFramebuffers(1, &screenFramebuffer_);
        if (screenTexture_) glDeleteTextures(1, &screenTexture_);
        screenFramebuffer_ = screenTexture_ = 0;
        glGenTextures(1, &screenTexture_);
        glBindTexture(GL_TEXTURE_2D, screenTexture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, boundTexture_);
        glGenFramebuffers(1, &screenFramebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, screenFramebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, screenTexture_, 0);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            ENG_ERROR("GL: offscreen screen %dx%d is incomplete (0x%x)", width, height, status);
            return false;
        }
        screen_.framebuffer = screenFramebuffer_;
        return true;
    }

    // The screen's viewport from the one asked for, kept inside the frame;
    // the whole frame when none is asked for or it is unusable.
    void fitScreenViewport() {
        const Rect& want = screenViewport_;
        screen_.viewX = 0;
        screen_.viewY = 0;
        screen_.viewWidth = screen_.width;
        screen_.viewHeight = screen_.height;
        // The size test is written as a negation so that NaN fails it too. The edges must be
        // finite because lround has no defined result for anything else.
        if (!(want.size.width >= 1 && want.size.height >= 1) || !std::isfinite(want.getMaxX()) ||
            !std::isfinite(want.getMaxY()))
            return;
        const int x0 = std::clamp(static_cast<int>(std::lround(want.getMinX())), 0, screen_.width - 1);
        const int y0 = std::clamp(static_cast<int>(std::lround(want.getMinY())), 0, screen_.height - 1);
        // The far edge is held at least one pixel beyond the near one, so the viewport is never
        // empty. The near edge ends at width - 1 at most, which keeps the clamp's lower bound from
        // passing its upper one. On a frame 1920 wide, a request from 240 to 1680 gives viewX 240
        // and viewWidth 1440.
        const int x1 = std::clamp(static_cast<int>(std::lround(want.getMaxX())), x0 + 1, screen_.width);
        const int y1 = std::clamp(static_cast<int>(std::lround(want.getMaxY())), y0 + 1, screen_.height);
        screen_.viewX = x0;
        screen_.viewY = y0;
        screen_.viewWidth = x1 - x0;
        screen_.viewHeight = y1 - y0;
    }

    static int viewWidthOf(const Target& t) { return t.viewWidth > 0 ? t.viewWidth : t.width; }
    static int viewHeightOf(const Target& t) { return t.viewHeight > 0 ? t.viewHeight : t.height; }

    // Sets framebuffer, viewport, projection and scissor together. It does not flush, so quads
    // meant for the previous target must have been drawn already.
    void bindTarget(const Target& t) {
        glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
        glViewport(t.viewX, t.viewY, viewWidthOf(t), viewHeightOf(t));
        const float w = t.points.width > 0 ? t.points.width : 1.f;
        const float h = t.points.height > 0 ? t.points.height : 1.f;
        // Maps 0 to -1 and the full extent to 1 on both axes, with y pointing up. At a width of
        // 480 points, x = 120 becomes 120 x 2 / 480 - 1 = -0.5.
        glUniform4f(projectionLocation_, 2.f / w, 2.f / h, -1.f, -1.f);
        applyScissor(t);
    }

    void applyScissor(const Target& t) {
        if (t.scissors.empty()) {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        const Rect& r = t.scissors.back();
        const float sx = viewWidthOf(t) / (t.points.width > 0 ? t.points.width : 1.f);
        const float sy = viewHeightOf(t) / (t.points.height > 0 ? t.points.height : 1.f);
        // Edges are rounded, not sizes, so neighbouring rectangles meet without gap or overlap. At
        // 1.5 pixels a point, 0 to 33 becomes 0 to 50 and 33 to 66 becomes 50 to 99. The view
        // offset is added because glScissor counts from the framebuffer's corner, not the
        // viewport's.
        const int x0 = t.viewX + static_cast<int>(std::lround(r.getMinX() * sx));
        const int y0 = t.viewY + static_cast<int>(std::lround(r.getMinY() * sy));
        const int x1 = t.viewX + static_cast<int>(std::lround(r.getMaxX() * sx));
        const int y1 = t.viewY + static_cast<int>(std::lround(r.getMaxY() * sy));
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    }

    void clearCurrent(const Color4F& c) {
        // glClear obeys the scissor but not the viewport. With the scissor off, the whole
        // framebuffer is cleared, letterbox bars included, and the scissor in force is then put
        // back.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT);
        applyScissor(current());
    }

    std::unique_ptr<GLContext> context_;
    GLuint program_ = 0;
    GLint projectionLocation_ = -1;
    GLuint vertexBuffer_ = 0, indexBuffer_ = 0;
    GLuint whiteTexture_ = 0;
    GLuint screenFramebuffer_ = 0, screenTexture_ = 0;

    Target screen_, rt_;
    bool targetActive_ = false;

    std::vector<Quad> batch_;
    GLuint batchTexture_ = 0;
    BlendFunc batchBlend_;
    bool batchOpaque_ = false;
    // Mirrors GL_BLEND, which init enables. Code that switches blending has to keep this in step,
    // or flush will skip a change it needs.
    bool blendOn_ = true;
    size_t ringNext_ = 0;  // the next free quad in the vertex ring
    int quads_ = 0, lastQuads_ = 0;
    double coveredPixels_ = 0, lastCoveredPixels_ = 0;
    // The texture flush last bound, as GL has it. Methods that bind another one for their own work
    // bind this again before they return.
    GLuint boundTexture_ = 0;
    BlendFunc appliedBlend_;

    float globalOpacity_ = 1.f, savedOpacity_ = 1.f;
    int drawCalls_ = 0, lastDrawCalls_ = 0;
    bool warnedForeignTexture_ = false;
    PaintedBox rtPainted_;
    FrameWork between_, lastBetween_;  // drawn into targets before the frame (this one, the last)
    bool tracing_ = false;
    std::string batchLabel_;
    std::vector<std::string> trace_, lastTrace_;
    int maxTextureSize_ = kDefaultMaxTextureSize;

public:
    int maxTextureSize() const override { return maxTextureSize_; }
};

}  // namespace

// Takes over the context in every case: when init fails, the renderer is destroyed on return and
// the context goes with it. A null result means that no renderer could be made.
std::unique_ptr<Renderer> createGLRenderer(std::unique_ptr<GLContext> context) {
    if (!context) return nullptr;
    auto renderer = std::make_unique<GLRenderer>(std::move(context));
    if (!renderer->init()) {
        ENG_WARN("GL: renderer unavailable");
        return nullptr;
    }
    return renderer;
}

}  // namespace eng
