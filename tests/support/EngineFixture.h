#pragma once
// Base fixture for engine tests: a fresh director with the null renderer for
// every test, torn down afterwards.
#include <gtest/gtest.h>

#include "eng/Director.h"

namespace testsupport {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::destroyInstance();
        director = eng::Director::getInstance();
        director->setFrameSize(320, 480);
    }
    void TearDown() override { eng::Director::destroyInstance(); }

    // Runs a new empty scene and enters it.
    eng::Scene* runEmptyScene() {
        eng::Scene* scene = eng::Scene::create();
        director->runWithScene(scene);
        director->stepFrame();
        return scene;
    }

    eng::Director* director = nullptr;
};

}  // namespace testsupport
