#pragma once
// Shared set-up of the hall's tests: the generated placeholder art as the
// resource root, with the test's own folder searched first (so a test can
// override a picture with writePicture), the layout globals as start-up
// leaves them, and a clock that stands still.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/GameFixture.h"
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

    // Re-creates the engine with other options (EGL, window size), keeping
    // the art set-up.
    void restart(eng::testing::HarnessOptions options) {
        start(options);
        useGeneratedArt();
        sizeScale = 0.5f;
        eng::Clock::setFixedTime(kNow);
    }

    // What a picture label draws now (a formatted label may still be
    // counting towards its target).
    static std::string shown(const TZImageLabelSprite* label) {
        return label ? label->TZImageLabelSprite::getText() : std::string("<none>");
    }

    // Ten digit pictures of the given width (overriding the generated ones).
    void writeDigits(int width) {
        for (int d = 0; d <= 9; ++d) writePicture(std::to_string(d) + ".png", width, 32);
    }

};

}  // namespace halltest
