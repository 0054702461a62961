#pragma once
// The one fixture every game test area extends: a fresh engine and game
// state per test (the harness, null renderer unless asked; a recording host;
// the shared game state and the language table forgotten; the layout globals
// back to their load-time values; the routes between rooms registered; a
// resource folder of the test's own), and the helpers the areas share:
// art set-ups, node lookups, touches stepped through the real dispatcher,
// settings, host calls and a checked screenshot.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "eng/FileUtils.h"
#include "eng/Director.h"
#include "eng/Image.h"
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/Settings.h"
#include "eng/Sound.h"
#include "eng/Sprite.h"
#include "eng/Texture2D.h"
#include "eng/TextureCache.h"
#include "eng/Touch.h"
#include "eng/testing/Harness.h"
#include "app/GameRoutes.h"
#include "state/GameSharedService.h"
#include "host/HostBackend.h"
#include "host/HostCallbacks.h"
#include "host/RecordingHost.h"
#include "kit/base/VXLanguages.h"
#include "shell/Globals.h"

namespace gametest {

inline std::string gameDataDir() { return std::string(TEST_DATA_DIR) + "/game/"; }

class GameTest : public ::testing::Test {
protected:
    void SetUp() override { start({}); }

    void start(eng::testing::HarnessOptions options) {
        harness_.reset();
        resetGame();
        harness_ = std::make_unique<eng::testing::Harness>(options);
        resources_ = harness_->writablePath() + "res/";
        std::filesystem::create_directories(resources_);
        eng::FileUtils::getInstance().setResourceRoot(resources_);
        host_ = &host::installRecordingHost();
        registerGameRoutes();
    }

    void TearDown() override {
        harness_.reset();
        resetGame();
    }

    static void resetGame() {
        GameSharedService::resetForTests();
        VXSupports::VXLanguages::resetForTests();
        host::HostCallbacks::instance().clearAll();
        host::setBackend(nullptr);
        kSizeDevice = eng::Size(320, 480);
        kMiniGameSizeDevice = eng::Size(320, 480);
        sizeScale = 1.0f;
    }

    // Copies a fixture file from tests/data/game into the resource folder,
    // optionally under another name.
    void useFixture(const std::string& fixture, const std::string& as = "") {
        std::filesystem::copy_file(gameDataDir() + fixture, resources_ + (as.empty() ? fixture : as),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void writeResource(const std::string& name, const std::string& contents) {
        std::filesystem::path p(resources_ + name);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << contents;
    }
    // A plain opaque picture of the given size.
    void writePicture(const std::string& name, int w, int h) {
        std::filesystem::path p(resources_ + name);
        std::filesystem::create_directories(p.parent_path());
        std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4), 200);
        eng::Image* img = eng::Image::createWithRGBA(w, h, rgba);
        ASSERT_NE(img, nullptr);
        ASSERT_TRUE(img->saveToFile(p.string(), true));
    }

    eng::Director* director() { return harness_->director(); }
    host::RecordingHost& hostCalls() { return *host_; }

    // --- Art -------------------------------------------------------------

    // The generated placeholder art as the resource root, the test's own
    // folder searched first (so writePicture can override or add a picture).
    void useGeneratedArt() {
        eng::FileUtils& files = eng::FileUtils::getInstance();
        files.setResourceRoot(HOSPITAL_RESOURCES_DIR);
        files.setSearchPaths({resources_});
    }
    // Only the test's own (empty) folder: every picture is missing.
    void useNoArt() {
        eng::FileUtils& files = eng::FileUtils::getInstance();
        files.setResourceRoot(resources_);
        files.setSearchPaths({});
    }
    static eng::testing::HarnessOptions windowOf(int width, int height, bool egl = false) {
        eng::testing::HarnessOptions options;
        options.frameWidth = width;
        options.frameHeight = height;
        options.egl = egl;
        return options;
    }

    // --- Nodes -----------------------------------------------------------

    // A running scene with one plain layer in it (the returned layer).
    eng::Layer* runSceneWithLayer() {
        eng::Scene* scene = eng::Scene::create();
        eng::Layer* layer = eng::Layer::create();
        scene->addChild(layer);
        harness_->run(scene);
        return layer;
    }
    // The first direct child of `parent` of type T.
    template <class T>
    static T* find(eng::Node* parent) {
        if (!parent) return nullptr;
        for (eng::Node* child : parent->getChildren())
            if (T* t = dynamic_cast<T*>(child)) return t;
        return nullptr;
    }
    // Every direct child of `parent` of type T, in order.
    template <class T>
    static std::vector<T*> findAll(eng::Node* parent) {
        std::vector<T*> found;
        if (!parent) return found;
        for (eng::Node* child : parent->getChildren())
            if (T* t = dynamic_cast<T*>(child)) found.push_back(t);
        return found;
    }
    // The running scene's first direct child of type T.
    template <class T>
    T* running() {
        return find<T>(director()->getRunningScene());
    }
    // The centre of a node's content in window points.
    static eng::Vec2 centreOf(const eng::Node* node) {
        const eng::Size cs = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(cs.width / 2, cs.height / 2));
    }
    // The file a sprite's texture came from, without folders.
    static std::string pictureOf(const eng::Node* node) {
        const auto* sprite = dynamic_cast<const eng::Sprite*>(node);
        if (!sprite || !sprite->getTexture()) return "";
        const std::string& name = sprite->getTexture()->getDebugName();
        const size_t slash = name.find_last_of('/');
        return slash == std::string::npos ? name : name.substr(slash + 1);
    }
    static std::string normalPictureOf(const eng::MenuItem* item) {
        const auto* image = dynamic_cast<const eng::ImageMenuItem*>(item);
        return image ? pictureOf(image->getNormalImage()) : "";
    }
    static std::string selectedPictureOf(const eng::MenuItem* item) {
        const auto* image = dynamic_cast<const eng::ImageMenuItem*>(item);
        return image ? pictureOf(image->getSelectedImage()) : "";
    }

    // --- Input (each step runs one frame) ----------------------------------

    void tapOn(const eng::Node* node) {
        ASSERT_NE(node, nullptr);
        director()->tap(centreOf(node));
    }
    void down(eng::Vec2 point, int pointer = 0) {
        director()->touchDown(pointer, point);
        director()->stepFrame();
    }
    void move(eng::Vec2 point, int pointer = 0) {
        director()->touchMove(pointer, point);
        director()->stepFrame();
    }
    void up(eng::Vec2 point, int pointer = 0) {
        director()->touchUp(pointer, point);
        director()->stepFrame();
    }
    void cancel(eng::Vec2 point, int pointer = 0) {
        director()->touchCancel(pointer, point);
        director()->stepFrame();
    }
    // Down at `from`, `steps` equal moves to `to`, up at `to`.
    void drag(eng::Vec2 from, eng::Vec2 to, int steps) {
        down(from);
        for (int i = 1; i <= steps; ++i) move(from + (to - from) * (static_cast<float>(i) / steps));
        up(to);
    }
    void sample(double x, double y, double z) {
        eng::Acceleration acceleration;
        acceleration.x = x;
        acceleration.y = y;
        acceleration.z = z;
        director()->queueAcceleration(acceleration);
        director()->stepFrame();
    }

    // --- Settings, host, sound ----------------------------------------------

    static void store(const char* key, int value) {
        eng::Settings::getInstance().setInteger(key, value);
        eng::Settings::getInstance().flush();
    }
    static void storeBool(const char* key, bool value) {
        eng::Settings::getInstance().setBool(key, value);
        eng::Settings::getInstance().flush();
    }
    static int stored(const char* key, int fallback = -1) {
        return eng::Settings::getInstance().getInteger(key, fallback);
    }
    int hostCallCount(const std::string& method) { return static_cast<int>(hostCalls().callsTo(method).size()); }
    bool loggedEvent(const std::string& name) {
        for (const auto& call : hostCalls().callsTo("logFlurryEvent"))
            if (!call.args.empty() && call.args[0].str() == name) return true;
        return false;
    }
    std::vector<std::string> effectsPlayed() { return harness_->sound().effectsPlayed(); }

    // Writes what the window shows now to `folder` + `name` and checks it is
    // a real picture of `width` x `height`: mostly not black, and at least
    // 1 / `variedPart` of it unlike the first pixel.
    void checkedScreenshot(const std::string& folder, const std::string& name, long variedPart, int width = 360,
                           int height = 640) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(director()->getRenderer().readPixels(rgba, w, h));
        ASSERT_EQ(w, width);
        ASSERT_EQ(h, height);
        long differing = 0, nonBlack = 0;
        const long total = static_cast<long>(w) * h;
        for (long i = 0; i < total; ++i) {
            const uint8_t* p = &rgba[static_cast<size_t>(i) * 4];
            if (p[0] != rgba[0] || p[1] != rgba[1] || p[2] != rgba[2]) ++differing;
            if (p[0] > 16 || p[1] > 16 || p[2] > 16) ++nonBlack;
        }
        EXPECT_GT(differing, total / variedPart) << name << " is one flat colour";
        EXPECT_GT(nonBlack, total / 2) << name << " is mostly black";
        eng::Image* image = eng::Image::createWithRGBA(w, h, rgba, true);
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->saveToFile(folder + name, false)) << folder + name;
    }

    std::unique_ptr<eng::testing::Harness> harness_;
    std::string resources_;
    host::RecordingHost* host_ = nullptr;
};

// A full-screen layer at the bottom of a scene that claims and counts the
// touches that reach it (at priority 0, beneath every menu and dialog).
class Beneath : public eng::Layer {
public:
    static Beneath* create() { return eng::createAutoreleased<Beneath>(); }
    bool init() override {
        if (!eng::Layer::init()) return false;
        setTouchMode(eng::TouchMode::Targeted);
        setTouchPriority(0);
        setTouchEnabled(true);
        return true;
    }
    bool onTouchBegan(eng::Touch*) override {
        ++began;
        return true;
    }
    int began = 0;
};

// Target of menu callbacks; counts them.
class Receiver : public eng::Layer {
public:
    static Receiver* create() { return eng::createAutoreleased<Receiver>(); }
    void pressed(eng::Ref*) { ++presses; }
    int presses = 0;
};

}  // namespace gametest
