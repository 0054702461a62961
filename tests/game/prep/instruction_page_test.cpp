// The instruction page between the hall and the tool preparation: the room's
// pictures and the corner buttons, start (once, after 0.6 s) and back, and
// the ready tip that the preparation opens.
#include <string>

#include "PrepFixture.h"
#include "dialogs/UI_PrepareOkTip.h"
#include "hospital/KR_HallScene.h"
#include "hospital/KR_PrepareToolsScene.h"
#include "hospital/KR_SelectLevelTipLayer.h"
#include "kit/base/VXBgLayer.h"

namespace {

// The helpers here are shared by the plain tests and, through inheritance, by the suites that take
// a door or a tip variant as parameter.
class InstructionPage : public preptest::PrepTest {
protected:
    // Puts a fresh scene for the door on stage, then looks the page up by its type. Callers assert
    // the result before using it.
    KR_SelectLevelTipLayer* showPage(int door) {
        harness_->run(KR_SelectLevelTipLayer::scene(door));
        return running<KR_SelectLevelTipLayer>();
    }
    // Counts the recorded host calls that carry exactly two arguments, the given flag and the
    // number 2. The size is tested first so that a shorter call is skipped instead of being
    // indexed out of range.
    int stickeeCalls(bool show) {
        int n = 0;
        for (const auto& call : hostCalls().callsTo("showMCAdStickee"))
            if (call.args.size() == 2 && call.args[0].b() == show && call.args[1].i() == 2) ++n;
        return n;
    }
};

class InstructionPageRoom : public InstructionPage, public ::testing::WithParamInterface<int> {};

TEST_P(InstructionPageRoom, ShowsTheRoomsPicturesUnderTheCornerButtons) {
    const int door = GetParam();
    KR_SelectLevelTipLayer* page = showPage(door);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getDoor(), door);
    // The door number is part of both file names: door 3 expects shuom3_1.png and shuom3_2.png.
    const std::string n = std::to_string(door);
    EXPECT_EQ(pictureOf(page->getTitlePicture()), "shuom" + n + "_1.png");
    EXPECT_EQ(pictureOf(page->getInstructionPicture()), "shuom" + n + "_2.png");
    EXPECT_EQ(page->getInstructionPicture()->getParent(), page->getMiddleBottomLayer());
    EXPECT_FLOAT_EQ(page->getInstructionPicture()->getScale(), 0.9f);
    EXPECT_EQ(normalPictureOf(page->getStartItem()), "right1.png");
    EXPECT_EQ(normalPictureOf(page->getBackItem()), "lift1.png");

    // Scene: background, page, then the three corner layers.
    eng::Scene* scene = director()->getRunningScene();
    // Fatal on a wrong count, because the next checks index the first two children.
    ASSERT_EQ(scene->getChildrenCount(), 5u);
    EXPECT_NE(dynamic_cast<VXBgLayer*>(scene->getChildren()[0]), nullptr);
    EXPECT_EQ(scene->getChildren()[1], page);
    // One node lies between each button and its corner layer, so the layer is two parents up.
    EXPECT_EQ(page->getStartItem()->getParent()->getParent(), page->getRightTopLayer());
    EXPECT_EQ(page->getBackItem()->getParent()->getParent(), page->getLeftTopLayer());

    // The title's centre is level with the back button's; the buttons sit in
    // the top corners.
    const eng::Size win = director()->getWinSize();
    EXPECT_NEAR(centreOf(page->getTitlePicture()).y, centreOf(page->getBackItem()).y, 0.5f);
    const eng::Size back = page->getBackItem()->getContentSize();
    // A centre half a width from the edge means the button touches it: an 80 wide button is
    // centred at 40 on the left, and at the window's width minus 40 on the right.
    EXPECT_NEAR(centreOf(page->getBackItem()).x, back.width / 2, 0.5f);
    EXPECT_NEAR(centreOf(page->getStartItem()).x, win.width - page->getStartItem()->getContentSize().width / 2, 0.5f);

    EXPECT_EQ(stickeeCalls(false), 1) << "the page hides the sticker ad";
}

INSTANTIATE_TEST_SUITE_P(Rooms, InstructionPageRoom, ::testing::Values(1, 2, 3, 4));

TEST_F(InstructionPage, TheTopStripSpansTheWindowWhateverItsPicture) {
    // The widths call for different stretches. In a window 320 wide, 100 needs a scale of 3.2, 320
    // needs 1, and 900 needs about 0.36.
    for (int width : {100, 320, 900}) {
        writePicture("dbar.png", width, 30);
        // The file keeps its name while its size changes, so a cached texture would let later
        // rounds measure the first picture.
        eng::TextureCache::getInstance()->removeAllTextures();
        KR_SelectLevelTipLayer* page = KR_SelectLevelTipLayer::create(1);
        ASSERT_NE(page, nullptr);
        eng::Sprite* strip = page->getTopStrip();
        ASSERT_NE(strip, nullptr);
        EXPECT_NEAR(strip->getContentSize().width * strip->getScaleX(), director()->getWinSize().width, 0.01f) << width;
        EXPECT_FLOAT_EQ(strip->getScaleY(), 1.0f);
    }
}

TEST_F(InstructionPage, StartLeavesForThePreparationOnceAfterAPause) {
    // This test really reaches the preparation, which reads the tool data and the current door, so
    // both are set before the page starts.
    loadShippedData();
    setDoor(1);
    KR_SelectLevelTipLayer* page = showPage(1);
    ASSERT_NE(page, nullptr);
    tapOn(page->getStartItem());
    EXPECT_FALSE(page->getStartItem()->isEnabled()) << "a second tap does nothing";
    // Sent although the button is already off; if it queued a second start, the last second of the
    // test would give that one time to fire.
    tapOn(page->getStartItem());
    EXPECT_EQ(effects("sub_button.wav"), 0) << "start plays no sound";
    director()->runSeconds(0.5);
    EXPECT_EQ(running<KR_SelectLevelTipLayer>(), page);
    // Brings the wait to 0.7 s, just past the pause, after the check at 0.5 s found the page still
    // there.
    director()->runSeconds(0.2);
    EXPECT_NE(running<KR_PrepareToolsScene>(), nullptr);
    // A single scene shows that the page was replaced and not left underneath the preparation.
    EXPECT_EQ(director()->getSceneCount(), 1u);
    director()->runSeconds(1.0);
    EXPECT_NE(running<KR_PrepareToolsScene>(), nullptr) << "left once, not twice";
}

TEST_F(InstructionPage, BackReturnsToANewHallAlsoDuringTheStartPause) {
    KR_SelectLevelTipLayer* page = showPage(2);
    ASSERT_NE(page, nullptr);
    tapOn(page->getStartItem());
    director()->runSeconds(0.3);
    EXPECT_TRUE(page->getBackItem()->isEnabled());
    tapOn(page->getBackItem());
    EXPECT_EQ(effects("sub_button.wav"), 1);
    EXPECT_NE(running<KR_HallScene>(), nullptr);
    // Runs well beyond the moment the start would have fired, so a timer that outlived the page
    // would show up as a change of scene.
    director()->runSeconds(1.0);
    EXPECT_NE(running<KR_HallScene>(), nullptr) << "the page's timer went with the page";
    EXPECT_EQ(running<KR_PrepareToolsScene>(), nullptr);
}

// Covers the tightest case of back against start. A first run measures the pause in frames, and a
// second run replays it with the release placed on the last frame, so no frame count is written
// into the test.
TEST_F(InstructionPage, BackReleasedAsTheStartPauseRunsOutStaysInTheHall) {
    loadShippedData();
    setDoor(1);
    // How many frames after the start tap the page leaves by itself.
    KR_SelectLevelTipLayer* page = showPage(1);
    ASSERT_NE(page, nullptr);
    tapOn(page->getStartItem());
    int framesToLeave = 0;
    // The limit of 120 frames makes a page that never leaves fail the assertion below instead of
    // looping forever.
    while (running<KR_PrepareToolsScene>() == nullptr && framesToLeave < 120) {
        director()->stepFrame();
        ++framesToLeave;
    }
    ASSERT_NE(running<KR_PrepareToolsScene>(), nullptr);
    // Two frames are subtracted from this count later, which must not go negative.
    ASSERT_GE(framesToLeave, 2);

    // Again, with the back button let go in exactly that frame.
    page = showPage(1);
    ASSERT_NE(page, nullptr);
    tapOn(page->getStartItem());
    // Leaves two frames over, one for the press and one for the release. If the page left after 36
    // frames, 34 run here and the release falls on the 36th.
    director()->runFrames(framesToLeave - 2);
    // Read once while the page is still up, so the release uses the same point as the press.
    const eng::Vec2 back = centreOf(page->getBackItem());
    down(back);
    EXPECT_EQ(running<KR_SelectLevelTipLayer>(), page) << "the pause has not run out yet";
    up(back);
    EXPECT_EQ(effects("sub_button.wav"), 1);
    EXPECT_NE(running<KR_HallScene>(), nullptr);
    EXPECT_EQ(running<KR_PrepareToolsScene>(), nullptr);
    director()->runSeconds(1.0);
    EXPECT_NE(running<KR_HallScene>(), nullptr) << "back dropped the pending start";
    EXPECT_EQ(director()->getSceneCount(), 1u);
}

// --- the ready tip --------------------------------------------------------------------------

class TipListener : public UI_PrepareOkTipDelegate {
public:
    // Keeps each answer in order, so a test can check how often the tip answered as well as what
    // it said.
    void prepareOkTipAlert(bool flag) override { answers.push_back(flag); }
    std::vector<bool> answers;
};

// One look of the tip: the flag that selects it, the pictures expected for it, and whether the
// extra tips picture exists at all.
struct TipCase {
    bool flag;
    const char* board;
    const char* title;
    const char* button;
    bool tipsPicture;
};
// GoogleTest finds this by argument type and prints the flag for a parameter instead of its raw
// bytes.
void PrintTo(const TipCase& c, std::ostream* os) { *os << "flag " << c.flag; }

class ReadyTip : public InstructionPage, public ::testing::WithParamInterface<TipCase> {};

TEST_P(ReadyTip, ShowsItsVariantAndAnswersOkWithItsFlag) {
    const TipCase& c = GetParam();
    harness_->run(eng::Scene::create());
    // The tip gets a pointer to this local object, so the listener has to outlive the tip's
    // answer.
    TipListener listener;
    UI_PrepareOkTip* tip = UI_PrepareOkTip::create(&listener, c.flag);
    ASSERT_NE(tip, nullptr);
    director()->getRunningScene()->addChild(tip, 150);
    EXPECT_EQ(pictureOf(tip->getBoard()), c.board);
    EXPECT_EQ(pictureOf(tip->getTitle()), c.title);
    EXPECT_EQ(normalPictureOf(tip->getOkItem()), c.button);
    EXPECT_EQ(tip->getTipsPicture() != nullptr, c.tipsPicture);
    EXPECT_FALSE(tip->getPopLayer()->getIsSelfDismiss());

    // During the pop-in a tap beside the button, on the dimmed area, does nothing.
    director()->runSeconds(0.1);
    director()->tap(eng::Vec2(10, 10));
    EXPECT_TRUE(listener.answers.empty());
    EXPECT_EQ(tip->getParent(), director()->getRunningScene());
    // OK during the pop-in works where the button is drawn now.
    tapOn(tip->getOkItem());
    // Fatal, since the next line reads the first answer. It also catches a tap that is answered
    // twice.
    ASSERT_EQ(listener.answers.size(), 1u);
    EXPECT_EQ(listener.answers[0], c.flag);
    EXPECT_EQ(effects("sub_button.wav"), 1);
    // The scene was empty before the tip was added, so no children means the tip removed itself.
    EXPECT_EQ(director()->getRunningScene()->getChildrenCount(), 0u) << "the tip closed";
}

INSTANTIATE_TEST_SUITE_P(Variants, ReadyTip,
                         ::testing::Values(TipCase{false, "banzi5.png", "zix_1.png", "anniu5.png", false},
                                           TipCase{true, "banzi4.png", "zix_2.png", "anniu4.png", true}));

// With a null delegate the OK button has nobody to tell, yet it still has to take the tip off the
// scene.
TEST_F(InstructionPage, ATipWithoutListenerOnlyCloses) {
    harness_->run(eng::Scene::create());
    UI_PrepareOkTip* tip = UI_PrepareOkTip::create(nullptr, false);
    ASSERT_NE(tip, nullptr);
    director()->getRunningScene()->addChild(tip);
    director()->runSeconds(0.3);
    tapOn(tip->getOkItem());
    EXPECT_EQ(director()->getRunningScene()->getChildrenCount(), 0u);
    // The page itself ignores the tip's answer.
    KR_SelectLevelTipLayer* page = KR_SelectLevelTipLayer::create(1);
    ASSERT_NE(page, nullptr);
    // Nothing is checked afterwards; the test only requires that the call returns normally on a
    // page that was never put on stage.
    page->prepareOkTipAlert(false);
}

}  // namespace
