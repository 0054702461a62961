#pragma once
// Shared set-up of the kit-and-hospital odds and ends: the generated
// placeholder art as the resource root (the test's own folder searched
// first), the layout globals as start-up leaves them, and a few lookups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../GameFixture.h"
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

    static eng::Vec2 centreOf(const eng::Node* node) {
        const eng::Size cs = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(cs.width / 2, cs.height / 2));
    }
    void tapOn(const eng::Node* node) {
        ASSERT_NE(node, nullptr);
        director()->tap(centreOf(node));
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

    std::vector<std::string> effectsPlayed() { return harness_->sound().effectsPlayed(); }
    int hostCallCount(const std::string& method) { return hostCalls().countOf(method); }
};

}  // namespace periphtest
