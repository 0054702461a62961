// The add-shortcut dialog through the real engine: its layout, the host
// calls of its OK button, closing, and the shield that keeps every touch
// from the screen beneath it (a plain layer and a menu of that screen).
#include <filesystem>
#include <string>
#include <vector>

#include "PortalFixture.h"
#include "eng/Director.h"
#include "kit/offers/VXAddShortcutLayer.h"
#include "kit/base/VXPopLayer.h"

namespace {

using portaltest::PortalTest;

// A screen beneath the dialog: a touch-counting layer and a menu with a
// button under the dialog's OK button and one under its board's corner.
struct Screen {
    // These pointers own nothing: makeScreen hangs the layers and the menu under scene, so they
    // are good only while that scene is alive.
    eng::Scene* scene = nullptr;
    portaltest::Beneath* beneath = nullptr;
    portaltest::Receiver* receiver = nullptr;
    // Both items report to receiver, so a press on either one raises the same receiver->presses
    // count.
    eng::MenuItem* underOk = nullptr;
    eng::MenuItem* underBoard = nullptr;
};

// Base fixture for the dialog's tests. makeScreen builds a screen that can tell when a touch gets
// through, open runs it and puts a fully grown dialog on top, and dialogOnStage tells whether the
// dialog is still there.
class ShortcutDialog : public PortalTest {
protected:
    // The pictures must be on disk before a test creates the dialog, because create gives null
    // when the board or close picture is missing. The offsets the tests expect (82.5, 118, 134)
    // hold for sizeScale 0.5.
    void SetUp() override {
        PortalTest::SetUp();
        writeShortcutPictures();
        writePicture("button.png", 60, 60);
        sizeScale = 0.5f;
    }

    // Only builds the screen; the caller still has to run s.scene, through open or harness_->run,
    // before anything can be tapped.
    Screen makeScreen() {
        Screen s;
        s.scene = eng::Scene::create();
        s.beneath = portaltest::Beneath::create();
        s.scene->addChild(s.beneath, 0);
        s.receiver = portaltest::Receiver::create();
        s.scene->addChild(s.receiver, 1);
        const eng::Size win = director()->getWinSize();
        s.underOk = eng::ImageMenuItem::create("button.png", "button.png", s.receiver,
                                               ENG_MENU(portaltest::Receiver::pressed));
        s.underBoard = eng::ImageMenuItem::create("button.png", "button.png", s.receiver,
                                                  ENG_MENU(portaltest::Receiver::pressed));
        // OK sits 82.5 points below the window centre; the board reaches 140 left of it.
        s.underOk->setPosition(eng::Vec2(win.width / 2, win.height / 2 - 82.5f));
        // The 60 x 60 button spans 140 to 80 left of the centre and 70 to 130 above it, so the 280
        // x 300 board covers it completely and a tap on its middle must land on the board.
        s.underBoard->setPosition(eng::Vec2(win.width / 2 - 110, win.height / 2 + 100));
        eng::Menu* menu = eng::Menu::create(s.underOk, s.underBoard);
        // With the menu at the origin, the item positions set above count from the window's
        // corner.
        menu->setPosition(eng::Vec2(0, 0));
        s.receiver->addChild(menu);
        return s;
    }

    // The screen runs; the dialog is added over it as the start scene does
    // (z 100 on the running scene) and has finished growing.
    VXAddShortcutLayer* open(Screen& s) {
        // The scene has to run first, since the dialog is added to whatever scene the director
        // reports as running.
        harness_->run(s.scene);
        VXAddShortcutLayer* dialog = VXAddShortcutLayer::create();
        // Null goes back to the test, which asserts on it before using the dialog.
        if (!dialog) return nullptr;
        director()->getRunningScene()->addChild(dialog, 100);
        director()->runSeconds(0.25);
        return dialog;
    }

    // Looks for the type among the running scene's direct children rather than comparing a
    // pointer, so it can be asked after the dialog has been removed and perhaps freed.
    bool dialogOnStage() {
        for (eng::Node* child : director()->getRunningScene()->getChildren())
            if (dynamic_cast<VXAddShortcutLayer*>(child)) return true;
        return false;
    }
};

// --- layout ----------------------------------------------------------------------------------

class ShortcutLayout : public ShortcutDialog, public ::testing::WithParamInterface<int> {
protected:
    // The base set-up has already started an engine with the default window. start() replaces it
    // with one of the parameter's height, and the pictures and sizeScale are then put in place
    // again for that engine.
    void SetUp() override {
        ShortcutDialog::SetUp();
        eng::testing::HarnessOptions options;
        options.frameHeight = GetParam();
        start(options);
        writeShortcutPictures();
        writePicture("button.png", 60, 60);
        sizeScale = 0.5f;
    }
};

// Adds the dialog by hand instead of calling open, because the scale 0 and opacity 0 checks need
// the state before any frame has advanced the animations.
TEST_P(ShortcutLayout, BoardAtTheWindowCentreWithCloseTopRightAndOkBelow) {
    Screen s = makeScreen();
    harness_->run(s.scene);
    VXAddShortcutLayer* dialog = VXAddShortcutLayer::create();
    ASSERT_NE(dialog, nullptr);
    director()->getRunningScene()->addChild(dialog, 100);
    const eng::Size win = director()->getWinSize();
    EXPECT_EQ(dialog->getWindowSize(), win);

    eng::Sprite* board = dialog->getBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getPosition(), eng::Vec2(win.width / 2, win.height / 2));
    EXPECT_EQ(board->getScale(), 0) << "the board grows from nothing";

    // Children in order: the dim layer, the modal layer, the board.
    ASSERT_EQ(dialog->getChildrenCount(), 3u);
    auto* dim = dynamic_cast<eng::ColorLayer*>(dialog->getChildren()[0]);
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->getContentSize(), win);
    EXPECT_EQ(dim->getOpacity(), 0);
    EXPECT_EQ(dialog->getChildren()[1], dialog->getModalLayer());
    // The modal layer must not dismiss itself; a touch beside the board is swallowed and the
    // dialog stays.
    EXPECT_FALSE(dialog->getModalLayer()->getIsSelfDismiss());
    EXPECT_EQ(dialog->getChildren()[2], board);

    // The button offsets are measured only after the growth: the buttons are descendants of the
    // board and scale with it, so at scale 0 they would all collapse onto its centre.
    director()->runSeconds(0.25);
    EXPECT_FLOAT_EQ(board->getScale(), 1.0f);
    EXPECT_EQ(dim->getOpacity(), 150);

    // With sizeScale 0.5: close 118 right of and 134 above the board's
    // centre, OK 82.5 below it, both on the board.
    const eng::Vec2 centre = centreOf(board);
    // The item's parent is its menu, and the menu's parent must be the board.
    EXPECT_EQ(dialog->getCloseItem()->getParent()->getParent(), board);
    EXPECT_EQ(dialog->getOkItem()->getParent()->getParent(), board);
    const eng::Vec2 close = centreOf(dialog->getCloseItem());
    const eng::Vec2 ok = centreOf(dialog->getOkItem());
    EXPECT_NEAR(close.x - centre.x, 118, 1e-3);
    EXPECT_NEAR(close.y - centre.y, 134, 1e-3);
    EXPECT_NEAR(ok.x - centre.x, 0, 1e-3);
    EXPECT_NEAR(ok.y - centre.y, -82.5, 1e-3);
    EXPECT_NEAR(centre.x, win.width / 2, 1e-3);
    EXPECT_NEAR(centre.y, win.height / 2, 1e-3);
}

// The suffix becomes part of the test name, such as Height480, and so may hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Windows, ShortcutLayout, ::testing::Values(480, 568, 640),
                         [](const auto& info) { return "Height" + std::to_string(info.param); });

// --- the buttons --------------------------------------------------------------------------------

TEST_F(ShortcutDialog, OkLogsTheEventThenAsksTheHostAndIsGoneInTheSameFrame) {
    Screen s = makeScreen();
    VXAddShortcutLayer* dialog = open(s);
    ASSERT_NE(dialog, nullptr);
    // Holds a reference across the tap. Removal from the scene could otherwise free the dialog,
    // and the getParent, getBoard and getOkItem calls below would read freed memory.
    eng::RefPtr<VXAddShortcutLayer> keep(dialog);
    // Drops calls logged during set-up and opening, since the full list of method names is
    // compared below.
    hostCalls().clear();

    director()->tap(centreOf(dialog->getOkItem()));
    const std::vector<std::string> expected = {"logFlurryEvent", "addToScreen"};
    // Comparing the whole list checks the order and also that no other host call was made.
    EXPECT_EQ(hostCalls().methodNames(), expected);
    const auto events = hostCalls().callsTo("logFlurryEvent");
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].args.size(), 1u);
    EXPECT_EQ(events[0].args[0].str(), "ClickzintuOK");
    // This is the JNI signature of a method that takes nothing and returns void.
    EXPECT_EQ(hostCalls().callsTo("addToScreen")[0].signature, "()V");

    EXPECT_EQ(dialog->getParent(), nullptr) << "removed in the frame of the tap";
    EXPECT_FALSE(dialogOnStage());
    EXPECT_EQ(dialog->getBoard(), nullptr) << "no member points at a removed node";
    EXPECT_EQ(dialog->getOkItem(), nullptr);
    EXPECT_EQ(s.receiver->presses, 0) << "the button beneath OK did not fire";
    EXPECT_EQ(s.beneath->began, 0);

    // The same spot now presses the button, which shows that the zero count above came from the
    // shield and not from a badly placed tap.
    director()->tap(centreOf(s.underOk));
    EXPECT_EQ(s.receiver->presses, 1) << "the screen beneath works again";
    EXPECT_EQ(hostCalls().countOf("addToScreen"), 1);
}

TEST_F(ShortcutDialog, CloseAsksTheHostNothingAndRemovesTheDialog) {
    Screen s = makeScreen();
    VXAddShortcutLayer* dialog = open(s);
    ASSERT_NE(dialog, nullptr);
    hostCalls().clear();

    director()->tap(centreOf(dialog->getCloseItem()));
    EXPECT_TRUE(hostCalls().calls().empty());
    EXPECT_FALSE(dialogOnStage());
    // Leaves time for anything still pending after the close, then taps a corner that neither
    // button of the screen covers, so the touch can reach the counting layer.
    director()->runSeconds(0.5);
    director()->tap(eng::Vec2(10, 10));
    EXPECT_EQ(s.beneath->began, 1) << "the shield went with the dialog";
}

// --- the shield ---------------------------------------------------------------------------------

TEST_F(ShortcutDialog, TouchesBesideTheButtonsDoNothingAndReachNothingBeneath) {
    Screen s = makeScreen();
    VXAddShortcutLayer* dialog = open(s);
    ASSERT_NE(dialog, nullptr);
    hostCalls().clear();
    const eng::Size win = director()->getWinSize();

    // The last point is 40 above the centre, between OK's centre at 82.5 below and the close
    // button's at 134 above and 118 to the right.
    const std::vector<eng::Vec2> taps = {
        {5, 5},                                   // far beside the board
        {win.width - 5, win.height - 5},          // the other corner
        centreOf(s.underBoard),                   // on the board, on a button of the screen beneath
        {win.width / 2, win.height / 2 + 40},     // on the board between its buttons
    };
    for (const eng::Vec2& at : taps) director()->tap(at);
    // A drag that starts beside the buttons and ends on OK fires nothing.
    director()->touchDown(0, eng::Vec2(20, 20));
    // A frame runs after each phase, so down, move and up of touch 0 fall in separate frames like
    // a real drag.
    director()->stepFrame();
    director()->touchMove(0, centreOf(dialog->getOkItem()));
    director()->stepFrame();
    director()->touchUp(0, centreOf(dialog->getOkItem()));
    director()->stepFrame();

    EXPECT_TRUE(dialogOnStage());
    EXPECT_TRUE(hostCalls().calls().empty());
    EXPECT_EQ(s.beneath->began, 0);
    EXPECT_EQ(s.receiver->presses, 0);
}

// No frame runs between adding the dialog and the tap, so the board starts at scale 0 and OK is
// not yet at its place. The shield must therefore work from the moment the dialog is added,
// without relying on the board's size; the dialog staying on stage shows that OK did not fire
// either.
TEST_F(ShortcutDialog, ATapWhileTheBoardIsStillGrowingReachesNothingBeneath) {
    Screen s = makeScreen();
    harness_->run(s.scene);
    VXAddShortcutLayer* dialog = VXAddShortcutLayer::create();
    ASSERT_NE(dialog, nullptr);
    director()->getRunningScene()->addChild(dialog, 100);
    director()->tap(centreOf(s.underOk));
    EXPECT_EQ(s.receiver->presses, 0);
    EXPECT_EQ(s.beneath->began, 0);
    EXPECT_TRUE(dialogOnStage());
}

// --- builders and missing pictures ------------------------------------------------------------------

TEST_F(ShortcutDialog, SceneHoldsOneDialog) {
    eng::Scene* scene = VXAddShortcutLayer::scene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<VXAddShortcutLayer*>(scene->getChildren()[0]), nullptr);
    EXPECT_EQ(scene->getChildren()[0]->getZOrder(), 0);
}

// name becomes the test's suffix, picture is the file removed from the shortcut folder, and made
// says whether create should still return a dialog.
struct MissingCase {
    const char* name;
    const char* picture;
    bool made;  // a dialog that could not be closed is not made
};

class ShortcutMissing : public ShortcutDialog, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(ShortcutMissing, APictureThatCannotBeLoadedIsLoggedAndNeverDereferenced) {
    // SetUp wrote all four pictures; one is taken away before the first create of the test, so the
    // load really fails.
    std::filesystem::remove(resources_ + "shortcut/" + GetParam().picture);
    Screen s = makeScreen();
    harness_->run(s.scene);
    VXAddShortcutLayer* dialog = VXAddShortcutLayer::create();
    // Checked before the branch, so a log entry is required in both outcomes; either the picture's
    // name or the dialog's own message will do.
    EXPECT_TRUE(harness_->log().contains(GetParam().picture) || harness_->log().contains("shortcut dialog"));
    if (!GetParam().made) {
        EXPECT_EQ(dialog, nullptr);
        // The scene builder must pass the failure on as null rather than hand out an empty scene.
        EXPECT_EQ(VXAddShortcutLayer::scene(), nullptr);
        return;
    }
    ASSERT_NE(dialog, nullptr);
    director()->getRunningScene()->addChild(dialog, 100);
    director()->runSeconds(0.25);
    // Even with an OK picture missing, the close button must work, and its tap must not leak to
    // the layer beneath.
    director()->tap(centreOf(dialog->getCloseItem()));
    EXPECT_FALSE(dialogOnStage());
    EXPECT_EQ(s.beneath->began, 0);
}

// The board and the close picture are essential, so losing either means no dialog; losing one of
// OK's two pictures still gives a dialog that can be closed.
INSTANTIATE_TEST_SUITE_P(Pictures, ShortcutMissing,
                         ::testing::Values(MissingCase{"Board", "ui_tkt.png", false},
                                           MissingCase{"Close", "ui_gb.png", false},
                                           MissingCase{"OkNormal", "ui_btn_1.png", true},
                                           MissingCase{"OkPressed", "ui_btn_2.png", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
