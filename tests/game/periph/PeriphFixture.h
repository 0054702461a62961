#pragma once
// Shared set-up of the kit-and-hospital odds and ends: the generated
// placeholder art as the resource root (the test's own folder searched
// first), the layout globals as start-up leaves them, and a few lookups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/GameFixture.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/MenuItem.h"
#include "eng/Sound.h"
#include "eng/Sprite.h"
#include "eng/Texture2D.h"

namespace periphtest {

class PeriphTest : public gametest::GameTest {
protected:
    void SetUp() override {
        gametest::GameTest::SetUp();
        useGeneratedArt();
        sizeScale = 0.5f;
    }

    void restart(int width, int height) {
        eng::testing::HarnessOptions options;
        options.frameWidth = width;
        options.frameHeight = height;
        start(options);
        useGeneratedArt();
        sizeScale = 0.5f;
    }

};

}  // namespace periphtest
