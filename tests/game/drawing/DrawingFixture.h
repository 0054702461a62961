#pragma once
// Shared set-up of the colouring book's tests: the result scene's fixture
// (generated art, layout globals, album folder) on the EGL renderer with a
// 320 x 480 window, the book's sheets, a delegate that records the
// hand-over, and read-back of render textures and of the screen in GL
// coordinates (origin lower left).
#include <filesystem>
#include <string>
#include <vector>

#include "../result/ResultFixture.h"
#include "drawing/Brush.h"
#include "drawing/DrawPenCanvas.h"
#include "drawing/DrawScene.h"
#include "drawing/ResourcesLoader.h"
#include "eng/Image.h"
#include "eng/Random.h"
#include "eng/RenderTarget.h"
#include "eng/SpriteFrame.h"

namespace drawingtest {

// The pixels of a picture, addressed with y up.
struct Texels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top-down
    bool empty() const { return rgba.empty(); }
    eng::Color4B at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return eng::Color4B(0, 0, 0, 0);
        const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
        return eng::Color4B(p[0], p[1], p[2], p[3]);
    }
    long opaqueCount() const {
        long n = 0;
        for (size_t i = 3; i < rgba.size(); i += 4)
            if (rgba[i] != 0) ++n;
        return n;
    }
    bool operator==(const Texels& o) const { return width == o.width && height == o.height && rgba == o.rgba; }
};

inline Texels texelsOf(eng::RenderTarget* target) {
    Texels t;
    if (!target) return t;
    eng::Image* image = target->newImage();
    if (!image) return t;
    t.width = image->getWidth();
    t.height = image->getHeight();
    t.rgba = image->getData();
    image->release();
    return t;
}

inline std::string describe(const eng::Color4B& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

inline bool near(const eng::Color4B& a, const eng::Color4B& b, int tolerance) {
    auto close = [tolerance](int x, int y) { return x - y <= tolerance && y - x <= tolerance; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b) && close(a.a, b.a);
}

// Lends a picture of the design size and keeps what comes back, writing
// down every call; answers `cover` (null at first) as the earlier drawing.
class RecordingDelegate : public BriselDraw::DrawSceneDelegate {
public:
    RecordingDelegate() {
        holder = eng::Node::create();
        holder->retain();
        background = eng::Node::create();
        background->setContentSize(eng::Size(320, 480));
        background->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        holder->addChild(background);
    }
    ~RecordingDelegate() {
        holder->release();
        if (cover) cover->release();
    }
    eng::Node* backgroundNode(eng::Layer*) override {
        calls.push_back("backgroundNode");
        return background;
    }
    eng::Node* coverDoodleNode(eng::Layer*) override {
        calls.push_back("coverDoodleNode");
        return cover;
    }
    void didDoodleFinish(eng::Node* returned, eng::Node* doodle) override {
        calls.push_back("didDoodleFinish");
        // Taken back into its own tree, as the result scene does.
        if (returned && returned->getParent() != holder) {
            returned->retain();
            returned->removeFromParentAndCleanup(true);
            holder->addChild(returned);
            returned->release();
        }
        if (doodle) doodle->retain();
        if (cover) cover->release();
        cover = doodle;
    }

    eng::Node* holder = nullptr;
    eng::Node* background = nullptr;
    eng::Node* cover = nullptr;  // retained
    std::vector<std::string> calls;
};

// A pencil as the book makes it.
inline BriselDraw::NormalPen* pencil(eng::Color3B colour, float scale = 1) {
    BriselDraw::NormalPen* pen = BriselDraw::NormalPen::create();
    pen->setColor(colour);
    pen->setScale(scale);
    return pen;
}

class DrawingTest : public resulttest::ResultTest {
protected:
    void SetUp() override {
        ResultTest::SetUp();
        restart(windowOf(320, 480, true));
        useAlbum();
        output_ = std::string(DRAWING_TEST_OUTPUT_DIR) + "/";
        std::filesystem::create_directories(output_);
    }
    void TearDown() override {
        eng::Random::getInstance().scriptLrand48({});
        ResultTest::TearDown();
    }

    bool gl() const { return harness_->hasGL(); }

    // A canvas of w x h on stage with its lower left corner at the origin,
    // and the stamp sheet loaded.
    BriselDraw::DrawPenCanvas* stageCanvas(int w = 320, int h = 423) {
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("DrawResources/stamp/stamp.plist");
        eng::Layer* layer = runSceneWithLayer();
        BriselDraw::DrawPenCanvas* canvas = BriselDraw::DrawPenCanvas::create(w, h);
        if (!canvas) return nullptr;
        canvas->setPosition(eng::Vec2(w / 2.0f, h / 2.0f));
        layer->addChild(canvas);
        return canvas;
    }

    // One touch: down at p, up at once (no move).
    static void tapCanvas(BriselDraw::DrawPenCanvas* canvas, const eng::Vec2& p) {
        canvas->touchBeganAtPoint(p);
        canvas->onTouchesEnded(eng::TouchSet());
    }

    // The book pushed over a plain scene for `delegate`.
    BriselDraw::DrawScene* pushBook(BriselDraw::DrawSceneDelegate* delegate) {
        harness_->run(eng::Scene::create());
        eng::Scene* book = BriselDraw::DrawScene::scene(delegate);
        if (!book) return nullptr;
        director()->pushScene(book);
        director()->stepFrame();
        return running<BriselDraw::DrawScene>();
    }
    BriselDraw::DrawScene* book() { return running<BriselDraw::DrawScene>(); }

    Texels screen() {
        Texels t;
        if (!director()->getRenderer().readPixels(t.rgba, t.width, t.height)) t = Texels();
        return t;
    }

    std::string output_;
};

}  // namespace drawingtest
