// The message bubble and the alert board, on the real touch dispatcher.
#include <string>
#include <vector>

#include "support/GameFixture.h"
#include "eng/Director.h"
#include "kit/popups/VXAlertView.h"
#include "kit/base/VXPopLayer.h"
#include "widgets/TZMessageSprite.h"

namespace {

using gametest::Beneath;

class Bubble : public gametest::GameTest {};

TEST_F(Bubble, ShowsTheTranslationOrTheKeyAndWrapsInsideItsBox) {
    // The size matters: the label's box and position checked below belong to a bubble of 200 x
    // 100, whose middle is (100, 50).
    writePicture("bubble.png", 200, 100);
    // The table holds just this one key, so any other text passed to the bubble comes back
    // unchanged.
    writeResource("en.txt", "\"HELLO_KEY\" = \"Hello doctor\";\n");
    eng::Scene* scene = eng::Scene::create();
    harness_->run(scene);

    TZMessageSprite* bubble = TZMessageSprite::spriteWithImageAndText("bubble.png", "HELLO_KEY");
    ASSERT_NE(bubble, nullptr);
    scene->addChild(bubble);
    eng::TextLabel* label = bubble->getTextLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getParent(), bubble);
    EXPECT_EQ(label->getString(), "Hello doctor");
    EXPECT_EQ(label->getDimensions().width, 140);
    EXPECT_EQ(label->getDimensions().height, 80);
    EXPECT_FLOAT_EQ(label->getPosition().x, 100);
    EXPECT_FLOAT_EQ(label->getPosition().y, 50);
    EXPECT_EQ(label->getColor(), eng::Color3B(104, 81, 51));
    EXPECT_EQ(label->getFontSize(), 20);

    bubble->setText("NO_SUCH_KEY");
    EXPECT_EQ(label->getString(), "NO_SUCH_KEY") << "an untranslated key shows as itself";
    EXPECT_EQ(label->getDimensions().width, 140) << "the box stays";

    bubble->setText("a rather long sentence that cannot possibly fit on one line of this bubble");
    EXPECT_GT(label->getLines().size(), 1u);
    // Each wrapped line has to stay inside the 140 wide box; the extra half unit allows for
    // rounding in the measured widths.
    for (const eng::Rect& line : label->getLineRects()) EXPECT_LE(line.size.width, 140.5f);

    EXPECT_EQ(TZMessageSprite::spriteWithImageAndText("missing.png", "HELLO_KEY"), nullptr);
}

TEST_F(Bubble, FadesOutAndInWithoutLeaving) {
    writePicture("bubble.png", 200, 100);
    eng::Scene* scene = eng::Scene::create();
    harness_->run(scene);
    TZMessageSprite* bubble = TZMessageSprite::spriteWithImageAndText("bubble.png", "x");
    ASSERT_NE(bubble, nullptr);
    scene->addChild(bubble);

    bubble->fadeOut();
    // Partway through the fade the opacity must lie strictly between the ends, which rules out a
    // bubble that vanishes at once. After 0.4 s in all it has to be exactly 0.
    director()->runSeconds(0.15);
    EXPECT_GT(bubble->getOpacity(), 0);
    EXPECT_LT(bubble->getOpacity(), 255);
    director()->runSeconds(0.25);
    EXPECT_EQ(bubble->getOpacity(), 0);
    // The label is a node of its own, so its opacity is checked apart from the bubble's.
    EXPECT_EQ(bubble->getTextLabel()->getOpacity(), 0);
    EXPECT_EQ(bubble->getParent(), scene) << "fading out does not remove the bubble";

    bubble->fadeIn();
    director()->runSeconds(0.4);
    EXPECT_EQ(bubble->getOpacity(), 255);
    EXPECT_EQ(bubble->getTextLabel()->getOpacity(), 255);
}

// ---------------------------------------------------------------- alert

struct Listener : VXAlertViewDelegate {
    void alertViewDidClickButtonAtIndex(VXAlertView* view, int index) override {
        // The index is stored before either flag acts, so it is recorded even when the callback
        // takes the view off the stage.
        indices.push_back(index);
        if (removeHolder) view->getParent()->removeFromParentAndCleanup(true);
        if (dropListener) view->listener = nullptr;
    }
    std::vector<int> indices;
    // Both flags are off by default, so a plain Listener only records.
    bool removeHolder = false;
    bool dropListener = false;
};

class Alert : public gametest::GameTest {
protected:
    // Builds the alert inside its holder but leaves the holder off the scene, so that a test can
    // set messages or a listener before the pop-in starts. show() adds it.
    void SetUp() override {
        GameTest::SetUp();
        // The pictures must exist before the alert is created, and the tap points below are worked
        // out from these sizes.
        writePicture("board.png", 260, 160);
        writePicture("ui_gb.png", 36, 36);
        writePicture("ui_gb1.png", 36, 36);
        writePicture("ui_sth_btn.png", 90, 40);
        writePicture("ui_sth_btn1.png", 90, 40);
        scene = eng::Scene::create();
        beneath = Beneath::create();
        scene->addChild(beneath);
        harness_->run(scene);
        pop = VXUI::VXPopLayer::create();
        pop->setIsSelfDismiss(false);
        alert = VXAlertView::spriteWithFileName("board.png");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use alert
        // without checking it.
        ASSERT_NE(alert, nullptr);
        alert->setPosition(eng::Vec2(160, 240));
        pop->addChild(alert);
    }
    void show() {
        scene->addChild(pop, 10);
        director()->runSeconds(0.4);  // popped in
    }
    // Board (260 x 160) centred on (160, 240): origin (30, 160).
    eng::Vec2 closePoint() const { return {30 + 260 - 18, 160 + 160 - 18}; }
    // Comes to about (171.4, 195): 3/7 of the board's width plus half the 90 wide button, less 15,
    // and 15 above the button row's base of 20. The close point is (272, 302). Both hold only
    // while the board stays at (160, 240) at full scale.
    eng::Vec2 offerPoint() const { return {30 + 3.f / 7.f * 260 + 45 - 15, 160 + 20 + 15}; }

    eng::Scene* scene = nullptr;
    Beneath* beneath = nullptr;
    VXUI::VXPopLayer* pop = nullptr;
    VXAlertView* alert = nullptr;
};

TEST_F(Alert, PopsInAndBlocksTouchesBeneath) {
    alert->setTextMessage("first");
    alert->setTextMessage("second");  // ignored: a message is held
    // The holder is added directly and not through show(), which would run past the pop-in that is
    // measured here.
    scene->addChild(pop, 10);
    EXPECT_FLOAT_EQ(alert->getScale(), 0.1f);
    director()->runSeconds(0.2);
    // The board grows from 0.1 past its full size to about 1.1 and then settles at 1, so the
    // middle reading lies above the final one.
    EXPECT_NEAR(alert->getScale(), 1.1f, 0.02f);
    director()->runSeconds(0.2);
    EXPECT_FLOAT_EQ(alert->getScale(), 1.0f);

    int labels = 0;
    // The alert has other children besides its message, so the labels are picked out by type.
    // Exactly one may exist, and it must carry the first text.
    for (eng::Node* child : alert->getChildren())
        if (auto* label = dynamic_cast<eng::TextLabel*>(child)) {
            ++labels;
            EXPECT_EQ(label->getString(), "first");
            EXPECT_FLOAT_EQ(label->getPosition().y, 90);
        }
    EXPECT_EQ(labels, 1);
    // Entering the scene releases the held message, so the alert takes another, which it refused
    // before.
    alert->setTextMessage("after entering");  // one more is allowed now
    EXPECT_NE(alert->getMessageLabel(), nullptr);

    // One tap lands beside the board and one on its middle; neither may reach the layer beneath.
    director()->tap(eng::Vec2(10, 10));
    director()->tap(eng::Vec2(160, 240));
    EXPECT_EQ(beneath->began, 0);
}

struct ButtonCase {
    const char* name;
    bool close;
    int index;
};

class AlertButtons : public Alert, public ::testing::WithParamInterface<ButtonCase> {};

// The listener hears of the press at once, while the removal waits for the shrink. The board first
// swells to about 1.1 and then shrinks, and the holder leaves the scene at the end.
TEST_P(AlertButtons, ReportTheIndexAndShrinkAwayWithTheHolder) {
    Listener listener;
    alert->listener = &listener;
    show();
    director()->tap(GetParam().close ? closePoint() : offerPoint());
    ASSERT_EQ(listener.indices, std::vector<int>{GetParam().index});
    EXPECT_EQ(pop->getParent(), scene) << "the holder waits for the shrink";
    director()->runSeconds(0.1);
    EXPECT_NEAR(alert->getScale(), 1.1f, 0.03f);
    director()->runSeconds(0.3);
    EXPECT_EQ(scene->getChildrenCount(), 1u) << "only the layer beneath is left";
    director()->tap(eng::Vec2(10, 10));
    EXPECT_EQ(beneath->began, 1) << "touches reach the scene again";
}

// The second button reports 2, not 1, so the indices are not simply the buttons counted in order.
INSTANTIATE_TEST_SUITE_P(Both, AlertButtons,
                         ::testing::Values(ButtonCase{"close", true, 0}, ButtonCase{"freeCoins", false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Alert, WithoutListenerItOnlyCloses) {
    // The listener is still null here, so the press must close the alert without calling anybody.
    show();
    director()->tap(closePoint());
    director()->runSeconds(0.4);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(Alert, ASecondPressRestartsTheShrinkAndTheHolderGoesWithTheLast) {
    Listener listener;
    alert->listener = &listener;
    show();
    director()->tap(closePoint());
    director()->runSeconds(0.1);  // shrinking, still large enough to hit
    director()->tap(closePoint());
    // Each press is reported, even one that arrives while the alert is already closing.
    EXPECT_EQ(listener.indices, (std::vector<int>{0, 0}));
    // This is 0.35 s after the first press but only 0.25 s after the second. The holder is still
    // there, so the second press must have started the timing afresh.
    director()->runSeconds(0.25);
    EXPECT_EQ(pop->getParent(), scene) << "the first shrink no longer removes the holder";
    director()->runSeconds(0.3);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(Alert, AListenerThatRemovesTheAlertInItsCallbackIsSafe) {
    Listener listener;
    // The harshest callback: it takes the holder, and the alert with it, off the scene and clears
    // the listener while the alert is still handling the press.
    listener.removeHolder = true;
    listener.dropListener = true;
    alert->listener = &listener;
    show();
    director()->tap(offerPoint());
    EXPECT_EQ(listener.indices, std::vector<int>{2});
    // The holder is gone straight away, without waiting for a shrink.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    // Runs well past the length of the shrink, so an action left over from the removed alert would
    // have had time to do harm.
    director()->runSeconds(0.5);
    director()->tap(eng::Vec2(10, 10));
    EXPECT_EQ(beneath->began, 1);
}

TEST_F(Alert, MissingBoardAndHolderlessCloseAreHandled) {
    EXPECT_EQ(VXAlertView::spriteWithFileName("missing.png"), nullptr);
    VXAlertView* lone = VXAlertView::spriteWithFileName("board.png");
    ASSERT_NE(lone, nullptr);
    // The alert has no parent yet, so closing must cope with a null one. It also stays usable, as
    // it is added to the scene next.
    lone->closeMenu();  // no holder at all: nothing to do
    scene->addChild(lone);
    // Normally the parent is the holder and leaves together with the alert. Here the parent is the
    // running scene itself, which has to stay.
    lone->closeMenu();  // the scene is not removed; the view itself leaves
    EXPECT_EQ(lone->getParent(), nullptr);
    EXPECT_EQ(director()->getRunningScene(), scene);
}

}  // namespace
