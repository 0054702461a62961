// The renderer for logic-only runs: no GL at all. It still counts draw
// calls the way the GL renderer batches them, and keeps render-target and
// scissor bookkeeping, so layout and batching can be checked without a GPU.
#include <algorithm>
#include <vector>

#include "eng/Log.h"
#include "eng/Renderer.h"
#include "eng/Texture2D.h"

namespace eng {

namespace {

// At most one batch is open at a time: drawQuads opens it, and flush closes and counts it. Quads
// drawn with textures A, A, B make two calls: B closes A's batch, and endFrame closes B's.
class NullRenderer : public Renderer {
public:
    ~NullRenderer() override { Texture2D::forgetRenderer(this); }
    RendererKind kind() const override { return RendererKind::Null; }

    void beginFrame(const Size& framePixels, const Size& designPoints) override {
        design_ = designPoints;
        drawCalls_ = 0;
        // A batch still open from before is discarded here, not counted in the new frame.
        batchOpen_ = false;
    }
    void endFrame() override {
        // Must come before the copy, or the frame's last batch would be missing from the total.
        flush();
        lastDrawCalls_ = drawCalls_;
    }

    void drawQuads(Texture2D* texture, const Quad* quads, size_t count, const BlendFunc& blend) override {
        // An empty draw returns before the state comparison, so it can't split the open batch.
        if (!quads || count == 0) return;
        if (!batchOpen_ || texture != batchTexture_ || blend != batchBlend_) {
            flush();
            batchOpen_ = true;
            batchTexture_ = texture;
            batchBlend_ = blend;
        }
    }
    void flush() override {
        // With no batch open nothing is counted, so repeated flushes are harmless to the total.
        if (batchOpen_) ++drawCalls_;
        batchOpen_ = false;
    }

    void pushScissor(const Rect& worldRect) override {
        // Quads drawn before and after a scissor change can't share a batch. The rectangle is
        // stored as given, not intersected with the one below it.
        flush();
        scissors_.push_back(worldRect);
    }
    void popScissor() override {
        if (scissors_.empty()) {
            ENG_WARN("Renderer: popScissor without a push");
            return;
        }
        flush();
        scissors_.pop_back();
    }

    void setGlobalOpacity(float opacity) override { opacity_ = opacity; }
    float getGlobalOpacity() const override { return opacity_; }
    int drawCallsLastFrame() const override { return lastDrawCalls_; }
    // Leaves out the batch still open, which is counted only once flushed.
    int drawCallsThisFrame() const override { return drawCalls_; }

    Rect visibleWorldRect() const override {
        if (targetActive_) return Rect(0, 0, targetSize_.width, targetSize_.height);
        return Rect(0, 0, design_.width, design_.height);
    }

    bool beginRenderTarget(uint32_t target, int width, int height) override {
        // There is a single slot for the saved scissors, so targets can't nest; a refused begin
        // leaves the batch and scissors untouched.
        if (targetActive_) {
            ENG_WARN("RenderTarget: begin while another target is begun");
            return false;
        }
        flush();
        targetActive_ = true;
        targetSize_ = Size(static_cast<float>(width), static_cast<float>(height));
        // Sets the outer scissors aside so the target starts with none.
        savedScissors_.swap(scissors_);
        scissors_.clear();
        return true;
    }
    void endRenderTarget() override {
        if (!targetActive_) return;
        flush();
        targetActive_ = false;
        // Brings the outer scissors back; any pushed inside the target and not popped land in the
        // saved list and are cleared with it.
        scissors_.swap(savedScissors_);
        savedScissors_.clear();
    }
    bool isRenderTargetActive() const override { return targetActive_; }
    void clearTarget(const Color4F&) override {}

private:
    // Reported by visibleWorldRect until the first beginFrame replaces it.
    Size design_{320, 480};
    int drawCalls_ = 0, lastDrawCalls_ = 0;
    bool batchOpen_ = false;
    Texture2D* batchTexture_ = nullptr;
    BlendFunc batchBlend_;
    float opacity_ = 1.f;
    std::vector<Rect> scissors_, savedScissors_;
    bool targetActive_ = false;
    Size targetSize_;
};

}  // namespace

std::unique_ptr<Renderer> createNullRenderer() { return std::make_unique<NullRenderer>(); }

}  // namespace eng
