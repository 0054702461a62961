// Headless runner: creates the director on an offscreen GLES 2 context at the
// given window size, runs a scene for a number of frames and writes a
// screenshot PNG.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "eng/Director.h"
#include "eng/GLRenderer.h"
#include "eng/Image.h"
#include "eng/Log.h"
#include "eng/Node.h"

namespace {

struct Options {
    int width = 640;
    int height = 960;
    int frames = 120;
    std::string out = "screenshot.png";
};

void usage() {
    fprintf(stderr, "usage: hospital_runner [--width W] [--height H] [--frames N] [--out file.png]\n");
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                fprintf(stderr, "missing value for %s\n", what);
                return nullptr;
            }
            return argv[++i];
        };
        const char* v = nullptr;
        if (a == "--width" && (v = next("--width"))) o.width = std::atoi(v);
        else if (a == "--height" && (v = next("--height"))) o.height = std::atoi(v);
        else if (a == "--frames" && (v = next("--frames"))) o.frames = std::atoi(v);
        else if (a == "--out" && (v = next("--out"))) o.out = v;
        else if (a == "--help" || a == "-h") return false;
        else {
            fprintf(stderr, "unknown argument %s\n", a.c_str());
            return false;
        }
    }
    if (o.width <= 0 || o.height <= 0 || o.width > 8192 || o.height > 8192) {
        fprintf(stderr, "window size out of range\n");
        return false;
    }
    if (o.frames < 1) o.frames = 1;
    return true;
}

// The demo scene: coloured layers that turn and drift, so a screenshot shows
// the renderer, the transforms and the frame loop at work.
class DemoLayer : public eng::Layer {
public:
    static DemoLayer* create() { return eng::createAutoreleased<DemoLayer>(); }
    bool init() override {
        if (!Layer::init()) return false;
        eng::Size win = eng::Director::getInstance()->getWinSize();
        auto* bg = eng::ColorLayer::create(eng::Color4B(40, 110, 170, 255));
        addChild(bg, -1);
        const eng::Color4B colours[] = {{230, 80, 80, 255}, {250, 200, 60, 220}, {90, 200, 120, 200}, {240, 240, 240, 160}};
        for (int i = 0; i < 4; ++i) {
            auto* box = eng::ColorLayer::create(colours[i], 80, 80);
            box->setIgnoreAnchorPointForPosition(false);
            box->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            box->setPosition(win.width * (0.25f + 0.5f * (i % 2)), win.height * (0.3f + 0.4f * (i / 2)));
            addChild(box, i);
            boxes_.push_back(box);
        }
        scheduleUpdate();
        return true;
    }
    void update(float dt) override {
        t_ += dt;
        for (size_t i = 0; i < boxes_.size(); ++i) {
            boxes_[i]->setRotation(static_cast<float>(t_ * 90.0 * (i + 1)));
            boxes_[i]->setScale(1.0f + 0.25f * static_cast<float>(std::sin(t_ * 2 + i)));
        }
    }

private:
    std::vector<eng::Node*> boxes_;  // children; owned by the tree
    double t_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
    }
    eng::Director* director = eng::Director::getInstance();
    auto renderer = eng::createEGLRenderer(o.width, o.height);
    if (!renderer) {
        fprintf(stderr, "runner: no EGL context; cannot draw\n");
        return 1;
    }
    director->setRenderer(std::move(renderer));
    director->setFrameSize(static_cast<float>(o.width), static_cast<float>(o.height));
    director->setAnimationInterval(1.0 / 60);

    eng::Scene* scene = eng::Scene::create();
    if (DemoLayer* layer = DemoLayer::create()) scene->addChild(layer);
    director->runWithScene(scene);
    director->runFrames(o.frames);

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!director->getRenderer().readPixels(rgba, w, h)) {
        fprintf(stderr, "runner: could not read the frame back\n");
        eng::Director::destroyInstance();
        return 1;
    }
    eng::Image* shot = eng::Image::createWithRGBA(w, h, std::move(rgba), true);
    bool ok = shot && shot->saveToFile(o.out, false);
    printf("runner: %d frames at %dx%d, screenshot %s: %s\n", o.frames, o.width, o.height, o.out.c_str(),
           ok ? "written" : "FAILED");
    eng::Director::destroyInstance();
    return ok ? 0 : 1;
}
