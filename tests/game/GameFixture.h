#pragma once
// A fresh engine and game state per test: the harness (null renderer unless
// asked), a recording host, the shared game state and the language table
// forgotten, the layout globals back to their load-time values, and a
// resource folder of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "eng/FileUtils.h"
#include "eng/Image.h"
#include "eng/Node.h"
#include "eng/TextureCache.h"
#include "eng/testing/Harness.h"
#include "hospital/GameSharedService.h"
#include "host/HostBackend.h"
#include "host/HostCallbacks.h"
#include "host/RecordingHost.h"
#include "kit/VXLanguages.h"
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
