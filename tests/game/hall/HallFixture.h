#pragma once
// Shared set-up of the hall's tests: the generated placeholder art as the
// resource root, with the test's own folder searched first (so a test can
// override a picture with writePicture), the layout globals as start-up
// leaves them, and a clock that stands still.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../GameFixture.h"
#include "eng/Clock.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Image.h"
#include "eng/MenuItem.h"
#include "eng/Settings.h"
#include "eng/Sprite.h"
#include "eng/Texture2D.h"
#include "widgets/TZImageLabelSprite.h"

namespace halltest {

inline constexpr double kNow = 1800000123.0;

// The 48-bit stream of lrand48, written out again so tests check the game's
// draws against the formula rather than against the engine's own copy.
class ReferenceLcg {
public:
    explicit ReferenceLcg(long seed)
        : state_(((static_cast<uint64_t>(static_cast<uint32_t>(seed))) << 16) | 0x330E) {}
    long next() {
        state_ = (0x5DEECE66DULL * state_ + 0xB) & ((1ULL << 48) - 1);
        return static_cast<long>(state_ >> 17);
    }

private:
    uint64_t state_;
};

class HallTest : public gametest::GameTest {
protected:
    void SetUp() override {
        gametest::GameTest::SetUp();
        useGeneratedArt();
        sizeScale = 0.5f;
        eng::Clock::setFixedTime(kNow);
    }

    static eng::testing::HarnessOptions windowOf(int width, int height, bool egl = false) {
        eng::testing::HarnessOptions options;
        options.frameWidth = width;
        options.frameHeight = height;
        options.egl = egl;
        return options;
    }

    // Re-creates the engine with other options (EGL, window size), keeping
    // the art set-up.
    void restart(eng::testing::HarnessOptions options) {
        start(options);
        useGeneratedArt();
        sizeScale = 0.5f;
        eng::Clock::setFixedTime(kNow);
    }

    void useGeneratedArt() {
        eng::FileUtils& files = eng::FileUtils::getInstance();
        files.setResourceRoot(HOSPITAL_RESOURCES_DIR);
        files.setSearchPaths({resources_});
    }

    // The first child of `scene` of type T.
    template <class T>
    static T* find(eng::Node* scene) {
        if (!scene) return nullptr;
        for (eng::Node* child : scene->getChildren())
            if (T* t = dynamic_cast<T*>(child)) return t;
        return nullptr;
    }
    template <class T>
    T* running() {
        return find<T>(director()->getRunningScene());
    }

    // The centre of a node's content in window points.
    static eng::Vec2 centreOf(const eng::Node* node) {
        const eng::Size cs = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(cs.width / 2, cs.height / 2));
    }
    void tapOn(const eng::Node* node) {
        ASSERT_NE(node, nullptr);
        director()->tap(centreOf(node));
    }

    // What a picture label draws now (a formatted label may still be
    // counting towards its target).
    static std::string shown(const TZImageLabelSprite* label) {
        return label ? label->TZImageLabelSprite::getText() : std::string("<none>");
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

    // Ten digit pictures of the given width (overriding the generated ones).
    void writeDigits(int width) {
        for (int d = 0; d <= 9; ++d) writePicture(std::to_string(d) + ".png", width, 32);
    }

    // Writes what the 360 x 640 window shows now to `folder` + `name` and
    // checks it is a real picture: mostly not black, and at least
    // 1 / `variedPart` of it unlike the first pixel.
    void checkedScreenshot(const std::string& folder, const std::string& name, long variedPart) {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        ASSERT_TRUE(director()->getRenderer().readPixels(rgba, width, height));
        ASSERT_EQ(width, 360);
        ASSERT_EQ(height, 640);
        long differing = 0, nonBlack = 0;
        const long total = static_cast<long>(width) * height;
        for (long i = 0; i < total; ++i) {
            const uint8_t* p = &rgba[static_cast<size_t>(i) * 4];
            if (p[0] != rgba[0] || p[1] != rgba[1] || p[2] != rgba[2]) ++differing;
            if (p[0] > 16 || p[1] > 16 || p[2] > 16) ++nonBlack;
        }
        EXPECT_GT(differing, total / variedPart) << name << " is one flat colour";
        EXPECT_GT(nonBlack, total / 2) << name << " is mostly black";
        eng::Image* image = eng::Image::createWithRGBA(width, height, rgba, true);
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->saveToFile(folder + name, false)) << folder + name;
    }

    size_t hostCallCount(const std::string& method) { return hostCalls().callsTo(method).size(); }
    bool loggedEvent(const std::string& name) {
        for (const auto& call : hostCalls().callsTo("logFlurryEvent"))
            if (!call.args.empty() && call.args[0].str() == name) return true;
        return false;
    }
};

}  // namespace halltest
