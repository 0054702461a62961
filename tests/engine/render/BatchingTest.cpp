// Batching: consecutive quads that share texture and blend go out in one
// draw call, on the null renderer (which counts the same way) and on EGL.
#include <gtest/gtest.h>

#include "RenderSupport.h"
#include "eng/Sprite.h"

using namespace eng;

namespace {

struct BatchCase {
    const char* what;
    int textures;      // distinct pictures
    int sprites;
    bool interleaved;  // sprite i uses picture i % textures (else grouped)
    int blendEvery;    // every n-th sprite switches to additive blending (0: never)
    int maxCalls;      // draw calls for the sprites
};
[[maybe_unused]] void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.what; }

const BatchCase kCases[] = {
    {"grouped by texture", 5, 1000, false, 0, 5},
    {"one sheet many frames", 1, 1000, false, 0, 1},
    {"alternating textures", 2, 1000, true, 0, 1000},
    {"blend runs", 1, 1000, false, 100, 20},
};

class Batching : public rendertest::HarnessTest,
                 public ::testing::WithParamInterface<std::tuple<BatchCase, bool>> {
protected:
    bool wantsGL() const override { return std::get<1>(GetParam()); }
};

TEST_P(Batching, FewDrawCallsForManySprites) {
    const BatchCase& c = std::get<0>(GetParam());
    std::vector<Texture2D*> textures;
    for (int i = 0; i < c.textures; ++i)
        textures.push_back(rendertest::solidTexture("tex" + std::to_string(i), 32, 32,
                                                    Color4B(uint8_t(40 * i), 100, 200, 255)));
    Scene* scene = Scene::create();
    const int perTexture = c.sprites / c.textures;
    for (int i = 0; i < c.sprites; ++i) {
        Texture2D* texture = textures[c.interleaved ? i % c.textures : i / perTexture];
        // Frames of one sheet: different rectangles of the same texture.
        Sprite* sprite = Sprite::createWithTexture(texture, Rect(float(i % 4) * 8, 0, 8, 8));
        sprite->setPosition(Vec2(float(i % 32) * 10, float(i / 32) * 14));
        sprite->setRotation(float(i * 7));
        sprite->setOpacity(uint8_t(100 + i % 150));
        if (c.blendEvery && (i / c.blendEvery) % 2 == 1) sprite->setBlendFunc(kBlendOne, kBlendOne);
        scene->addChild(sprite);
    }
    harness->run(scene);
    director()->stepFrame();
    const int calls = director()->getRenderer().drawCallsLastFrame();
    EXPECT_LE(calls, c.maxCalls);
    EXPECT_GE(calls, 1);
    if (c.interleaved) {
        EXPECT_EQ(calls, c.maxCalls) << "only consecutive quads share a call";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Batching, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<BatchCase, bool>>& info) {
                             return rendertest::caseName(std::get<0>(info.param).what) +
                                    (std::get<1>(info.param) ? "OnEGL" : "OnNullRenderer");
                         });

}  // namespace
