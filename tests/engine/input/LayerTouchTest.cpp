// Layers that change their own touch registration from inside a touch, run
// through the director with stepped frames.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TouchProbe.h"
#include "eng/Director.h"
#include "support/EngineFixture.h"

using namespace eng;
using inputtest::Journal;
using inputtest::ProbeLayer;

namespace {

// A probe layer that can run a hook inside its handlers.
class HookLayer : public ProbeLayer {
public:
    // The creation reference goes to the autorelease pool, so the pointer stays good after the
    // pool drains only if a parent has taken the layer by then.
    static HookLayer* create(const std::string& name, Journal& journal) {
        auto* layer = new HookLayer(name, journal);
        layer->init();
        layer->autorelease();
        return layer;
    }
    using ProbeLayer::ProbeLayer;
    bool onTouchBegan(Touch* t) override {
        // The base journals the call and settles the claim before the hook runs, so whatever the
        // hook does to the layer cannot change the answer returned.
        bool claim = ProbeLayer::onTouchBegan(t);
        if (onBegan) onBegan();
        return claim;
    }
    void onTouchMoved(Touch* t) override {
        ProbeLayer::onTouchMoved(t);
        if (onMoved) onMoved();
    }
    void onTouchesBegan(const TouchSet& s) override {
        ProbeLayer::onTouchesBegan(s);
        if (onBegan) onBegan();
    }
    // One onBegan hook serves both the targeted and the standard handler; an empty hook is
    // skipped.
    std::function<void()> onBegan, onMoved;
};

class LayerTouchTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runEmptyScene();
        canvas = ProbeLayer::create("canvas", journal);
        canvas->setTouchEnabled(true);  // standard, priority 0
        scene->addChild(canvas);
    }
    // Mode, priority and swallowing are set before touch is enabled and the layer joins the
    // running scene, so it registers with its final settings.
    HookLayer* targeted(const std::string& name, int priority, bool swallows) {
        HookLayer* layer = HookLayer::create(name, journal);
        layer->setTouchMode(TouchMode::Targeted);
        layer->setTouchPriority(priority);
        layer->setSwallowsTouches(swallows);
        layer->setTouchEnabled(true);
        scene->addChild(layer);
        return layer;
    }
    void drag() {
        director->touchDown(0, {50, 50});
        director->stepFrame();
        director->touchMove(0, {60, 60});
        director->stepFrame();
        // The last move and the lift share one frame, and both are delivered: an undisturbed drag
        // journals began, two moves and an end.
        director->touchMove(0, {70, 70});
        director->touchUp(0, {70, 70});
        director->stepFrame();
    }

    Scene* scene = nullptr;
    ProbeLayer* canvas = nullptr;
    Journal journal;
};

TEST_F(LayerTouchTest, TurningTouchOffInsideAMoveEndsTheDragWithoutAnEnd) {
    HookLayer* sprite = targeted("sprite", 1, true);
    // The hook runs in the first of the two moves, so the second move and the lift find the sprite
    // unregistered.
    sprite->onMoved = [&] { sprite->setTouchEnabled(false); };
    drag();
    // The swallowed touch never surfaces at the canvas, not even after the
    // sprite let go of it.
    EXPECT_EQ(journal, (Journal{"sprite began 0", "sprite moved 0"}));
    EXPECT_EQ(director->getTouchDispatcher()->activeTouchCount(), 0u);
}

TEST_F(LayerTouchTest, AnOverlayOpenedOnTouchDownSeesOnlyLaterTouches) {
    HookLayer* board = targeted("board", 0, false);
    HookLayer* overlay = nullptr;
    board->onBegan = [&] {
        if (overlay) return;
        overlay = HookLayer::create("overlay", journal);
        overlay->setTouchMode(TouchMode::Targeted);
        // At -128 the overlay would be asked before the board at 0, so its silence during the
        // first drag comes from its late registration and not from its place in the order.
        overlay->setTouchPriority(-128);
        overlay->setTouchEnabled(true);
        scene->addChild(overlay);  // registers in the middle of the dispatch
    };
    drag();
    EXPECT_EQ(journal, (Journal{"board began 0", "canvas began 0", "board moved 0", "canvas moved 0",
                                "board moved 0", "canvas moved 0", "board ended 0", "canvas ended 0"}));
    journal.clear();
    director->tap({50, 50});
    // Ids count touches and not fingers, so this second touch is number 1. The overlay was not
    // told to swallow, so the test relies on that being a targeted layer's default.
    EXPECT_EQ(journal, (Journal{"overlay began 1", "overlay ended 1"}));
}

TEST_F(LayerTouchTest, AModalThatClosesOnTouchDownStillSwallowsThatTouch) {
    HookLayer* modal = targeted("modal", -128, true);
    // The hook is stored in the layer it removes, so the layer has to outlive this call for the
    // handler to return its claim.
    modal->onBegan = [&] { modal->removeFromParent(); };  // its last reference goes here
    drag();
    // Being unregistered, the modal hears no move or end; the canvas hears nothing because the
    // claim still swallowed the touch.
    EXPECT_EQ(journal, Journal{"modal began 0"});
    journal.clear();
    director->tap({50, 50});
    EXPECT_EQ(journal, (Journal{"canvas began 1", "canvas ended 1"}));
}

}  // namespace
