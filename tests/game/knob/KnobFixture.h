#pragma once
// A running scene with one plain layer, pictures of known sizes in the
// test's resource folder, and helpers that send touches and accelerometer
// samples through the director and step a frame after each.
#include <cmath>
#include <string>

#include "support/GameFixture.h"
#include "eng/Director.h"
#include "eng/Node.h"
#include "eng/Touch.h"

namespace knobtest {

class KnobTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        writePicture("knob_base.png", 100, 100);
        writePicture("knob.png", 40, 40);
        writePicture("knob_tip.png", 10, 20);
        writePicture("bottle.png", 30, 60);
        writePicture("zzgc_gj_zsjt.png", 40, 40);
        writePicture("zzgc_gj_jt_1.png", 40, 40);
        writePicture("zzgc_gj_jt_2.png", 40, 40);
        eng::Scene* scene = eng::Scene::create();
        layer_ = eng::Layer::create();
        scene->addChild(layer_);
        harness_->run(scene);
    }

    // The point `radius` away from `centre` at `degrees` clockwise from the
    // right-hand horizontal (GL space, y up).
    static eng::Vec2 onCircle(eng::Vec2 centre, float degrees, float radius = 80.f) {
        const double radians = degrees * 3.14159265358979323846 / 180.0;
        return eng::Vec2(centre.x + radius * static_cast<float>(std::cos(radians)),
                         centre.y - radius * static_cast<float>(std::sin(radians)));
    }

    eng::Layer* layer_ = nullptr;
};

}  // namespace knobtest
