#pragma once
// Shared set-up of the shelf and draggable-sprite tests: the generated
// placeholder art as the resource root with the test's own folder searched
// first (so a test can override or add a picture with writePicture), the
// layout globals as start-up leaves them, and small helpers to send touches
// through the director's real touch dispatcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/GameFixture.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Node.h"
#include "eng/Settings.h"
#include "eng/Sprite.h"
#include "eng/Texture2D.h"

namespace shelftest {

class ShelfTest : public gametest::GameTest {
protected:
    // An owned count the shelf never wrote reads as 0 here.
    static int stored(const std::string& key, int fallback = 0) {
        return eng::Settings::getInstance().getInteger(key, fallback);
    }

    void SetUp() override {
        gametest::GameTest::SetUp();
        eng::FileUtils& files = eng::FileUtils::getInstance();
        files.setResourceRoot(HOSPITAL_RESOURCES_DIR);
        files.setSearchPaths({resources_});
        sizeScale = 0.5f;
    }

    eng::TouchDispatcher* touches() { return director()->getTouchDispatcher(); }
};

}  // namespace shelftest
