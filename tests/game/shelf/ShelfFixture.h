#pragma once
// Shared set-up of the shelf and draggable-sprite tests: the generated
// placeholder art as the resource root with the test's own folder searched
// first (so a test can override or add a picture with writePicture), the
// layout globals as start-up leaves them, and small helpers to send touches
// through the director's real touch dispatcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../GameFixture.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Node.h"
#include "eng/Settings.h"
#include "eng/Sprite.h"
#include "eng/Texture2D.h"

namespace shelftest {

class ShelfTest : public gametest::GameTest {
protected:
    void SetUp() override {
        gametest::GameTest::SetUp();
        eng::FileUtils& files = eng::FileUtils::getInstance();
        files.setResourceRoot(HOSPITAL_RESOURCES_DIR);
        files.setSearchPaths({resources_});
        sizeScale = 0.5f;
    }

    // A running scene with one plain layer in it (the returned layer).
    eng::Layer* runSceneWithLayer() {
        eng::Scene* scene = eng::Scene::create();
        eng::Layer* layer = eng::Layer::create();
        scene->addChild(layer);
        harness_->run(scene);
        return layer;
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

    // The centre of a node's content in window points.
    static eng::Vec2 centreOf(const eng::Node* node) {
        const eng::Size size = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
    }

    // The file a sprite's texture came from, without folders.
    static std::string pictureOf(const eng::Node* node) {
        const auto* sprite = dynamic_cast<const eng::Sprite*>(node);
        if (!sprite || !sprite->getTexture()) return "";
        const std::string& name = sprite->getTexture()->getDebugName();
        const size_t slash = name.find_last_of('/');
        return slash == std::string::npos ? name : name.substr(slash + 1);
    }

    static void storeBool(const char* key, bool value) {
        eng::Settings::getInstance().setBool(key, value);
        eng::Settings::getInstance().flush();
    }
    static int stored(const std::string& key, int fallback = 0) {
        return eng::Settings::getInstance().getInteger(key, fallback);
    }

    eng::TouchDispatcher* touches() { return director()->getTouchDispatcher(); }
};

}  // namespace shelftest
