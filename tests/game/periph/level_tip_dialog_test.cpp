// The level tip: its frame (unanchored shield, 0.3 s pop-in), the board's
// pictures and buttons, both buttons closing it with one click sound, the
// shield swallowing every other touch, and missing art.
#include <cmath>
#include <string>

#include "PeriphFixture.h"
#include "dialogs/UI_LevelTipDialog.h"
#include "eng/Menu.h"
#include "eng/Renderer.h"
#include "kit/base/VXPopLayer.h"

namespace {

// Despite its name it counts nothing. It overrides no method and serves only as a non-null
// delegate for the dialog to hold while a button closes it.
class CountingListener : public UI_LevelTipDialogDelegate {};

// A test has to call open(), or set scene_ itself, before it uses onStage(), because scene_ and
// beneath_ start out null.
class LevelTip : public periphtest::PeriphTest {
protected:
    // A scene with a counting layer beneath and the tip over it at z 100.
    UI_LevelTipDialog* open() {
        scene_ = eng::Scene::create();
        beneath_ = gametest::Beneath::create();
        scene_->addChild(beneath_, 0);
        harness_->run(scene_);
        UI_LevelTipDialog* dialog = UI_LevelTipDialog::create();
        if (dialog) scene_->addChild(dialog, 100);
        // One frame is enough to put the tip on the running scene, but the pop-in has barely begun
        // when open() returns. Tests that tap a button or read settled pixels first run 0.4 s
        // more.
        director()->stepFrame();
        return dialog;
    }
    // Only addresses are compared and the dialog is never dereferenced, so this can be asked after
    // the tip has left the scene. It looks at direct children of the scene, which is where open()
    // puts the tip.
    bool onStage(const UI_LevelTipDialog* dialog) const {
        for (eng::Node* child : scene_->getChildren())
            if (child == dialog) return true;
        return false;
    }
    // Board children that are plain sprites, by picture.
    std::vector<std::string> boardPictures(UI_LevelTipDialog* dialog) {
        std::vector<std::string> names;
        for (eng::Sprite* sprite : findAll<eng::Sprite>(dialog->getBoard())) names.push_back(pictureOf(sprite));
        return names;
    }
    eng::Scene* scene_ = nullptr;
    gametest::Beneath* beneath_ = nullptr;
};

TEST_F(LevelTip, BoardCarriesItsPicturesAndButtonsInOneMenuOkFirst) {
    UI_LevelTipDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLevelTipDelegate(), nullptr);
    eng::Sprite* board = dialog->getBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(pictureOf(board), "ui_tck_3t.png");
    EXPECT_EQ(board->getParent(), dialog->getPopLayer());
    EXPECT_EQ(board->getPosition(), eng::Vec2(160, 216));
    EXPECT_EQ(board->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));

    const eng::Size size = board->getContentSize();
    const std::vector<std::string> pictures = boardPictures(dialog);
    // The whole list is compared, so an extra sprite, a missing one or a changed order fails here.
    // The indexed reads of sprites below rely on this assertion having stopped the test otherwise.
    ASSERT_EQ(pictures, (std::vector<std::string>{"ui_jbuz_3.png", "ui_tips_t.png"}));
    auto sprites = findAll<eng::Sprite>(board);
    EXPECT_EQ(sprites[0]->getPosition(), eng::Vec2(0.5f * size.width, 130));
    EXPECT_EQ(sprites[1]->getPosition(), eng::Vec2(0.5f * size.width, 202));

    auto menus = findAll<eng::Menu>(board);
    ASSERT_EQ(menus.size(), 1u);
    // With the menu at the board's origin, the item positions below are plain board coordinates.
    EXPECT_EQ(menus[0]->getPosition(), eng::Vec2(0, 0));
    ASSERT_EQ(menus[0]->getChildrenCount(), 2u);
    EXPECT_EQ(menus[0]->getChildren()[0], dialog->getOkItem());
    EXPECT_EQ(menus[0]->getChildren()[1], dialog->getCloseItem());
    EXPECT_EQ(normalPictureOf(dialog->getOkItem()), "ui_un_3 2.png");
    EXPECT_EQ(selectedPictureOf(dialog->getOkItem()), "ui_un_4 2.png");
    EXPECT_EQ(normalPictureOf(dialog->getCloseItem()), "ui_gban_1.png");
    EXPECT_EQ(selectedPictureOf(dialog->getCloseItem()), "ui_gban_2.png");
    EXPECT_EQ(dialog->getOkItem()->getPosition(), eng::Vec2(0.5f * size.width, 62));
    // The close button sits just inside the board's top right corner and follows its size: a board
    // of 300 x 200 would put it at (291, 194). The OK button follows only the width.
    EXPECT_EQ(dialog->getCloseItem()->getPosition(), eng::Vec2(0.97f * size.width, 0.97f * size.height));
}

TEST_F(LevelTip, ShieldStaysUnanchoredOnTallWindowsAndBoardPopsInOverThreeTenths) {
    // The restart has to come before open(), since the scene must run on the harness that has the
    // tall window.
    restart(640, 1136);  // design area 320 x 568: an anchored shield would move
    UI_LevelTipDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    VXUI::VXPopLayer* shield = dialog->getPopLayer();
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->getParent(), dialog);
    EXPECT_FALSE(shield->getIsSelfDismiss());
    EXPECT_EQ(shield->getPosition(), eng::Vec2(0, 0));
    EXPECT_FLOAT_EQ(shield->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(shield->getScaleY(), 1.0f);

    eng::Sprite* board = dialog->getBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_LT(board->getScaleX(), 0.4f);
    // About two thirds of the 0.3 s have passed, so the scale must lie between its small start and
    // full size. Both bounds are needed: the upper one catches a pop-in that is too quick, the
    // lower one a pop-in that hangs.
    director()->runSeconds(0.2);
    EXPECT_LT(board->getScaleX(), 0.95f);  // the frame's usual 0.2 s would be done by now
    EXPECT_GT(board->getScaleX(), 0.6f);
    // This makes 0.35 s in all, a little past the end, so the scale can be compared with exactly
    // 1.
    director()->runSeconds(0.15);
    EXPECT_FLOAT_EQ(board->getScaleX(), 1.0f);
}

enum class Button { Ok, Close };
// The fixture is already a test class, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class LevelTipButtons : public LevelTip, public ::testing::WithParamInterface<Button> {};

TEST_P(LevelTipButtons, ClosesWithOneClickTellingNobodyAndTheNextTapReachesBeneath) {
    UI_LevelTipDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    CountingListener listener;
    dialog->setLevelTipDelegate(&listener);
    // Closing takes the dialog out of the scene, which may hold the last reference. This one keeps
    // the object alive to the end of the test.
    eng::RefPtr<UI_LevelTipDialog> keep(dialog);
    director()->runSeconds(0.4);
    eng::MenuItem* button = GetParam() == Button::Ok ? dialog->getOkItem() : dialog->getCloseItem();
    ASSERT_NE(button, nullptr);
    // The point is worked out while the button is still on stage and at its final scale, and is
    // used again for the second tap after the tip has gone.
    const eng::Vec2 where = centreOf(button);
    // Whatever opening the tip recorded is dropped, so the checks below count only what the tap
    // causes.
    harness_->sound().clear();
    hostCalls().clear();

    director()->tap(where);
    EXPECT_FALSE(onStage(dialog));
    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"sub_button.wav"}));
    EXPECT_TRUE(hostCalls().methodNames().empty());
    EXPECT_EQ(beneath_->began, 0);

    // The same point now reaches the layer beneath, which shows that the shield went with the
    // board. The sound count stays at one although keep still holds the dialog, so its button no
    // longer reacts.
    director()->tap(where);
    EXPECT_EQ(beneath_->began, 1);
    EXPECT_EQ(effectsPlayed().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Both, LevelTipButtons, ::testing::Values(Button::Ok, Button::Close),
                         [](const auto& info) { return info.param == Button::Ok ? "Ok" : "Close"; });

TEST_F(LevelTip, TouchesBesideTheButtonsAreSwallowedWhileItIsOpen) {
    UI_LevelTipDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    director()->runSeconds(0.4);
    harness_->sound().clear();
    // Two spots lie near opposite corners of the window, beside the board, and the third is the
    // middle of the board, away from both buttons.
    const eng::Vec2 spots[] = {eng::Vec2(10, 10), eng::Vec2(300, 470), centreOf(dialog->getBoard())};
    for (const eng::Vec2& spot : spots) director()->tap(spot);
    EXPECT_TRUE(onStage(dialog));
    EXPECT_EQ(beneath_->began, 0);
    EXPECT_TRUE(effectsPlayed().empty());
}

TEST_F(LevelTip, MissingArtStillGivesAShieldThatCanBeBuilt) {
    // The art has to be gone before open(), because the dialog looks up its pictures while it is
    // being created.
    useNoArt();
    UI_LevelTipDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->getBoard(), nullptr);
    EXPECT_TRUE(boardPictures(dialog).empty());
    EXPECT_EQ(dialog->getOkItem(), nullptr);
    EXPECT_EQ(dialog->getCloseItem(), nullptr);
    director()->runSeconds(0.4);
    // This is the point where the board is placed. Even without a picture there, the tap must not
    // get through to the layer beneath.
    director()->tap(eng::Vec2(160, 216));
    EXPECT_TRUE(onStage(dialog));
    EXPECT_EQ(beneath_->began, 0);
}

TEST_F(LevelTip, DimsTheWindowAroundTheBoardUntilItCloses) {
    eng::testing::HarnessOptions options;
    // This test reads drawn pixels, so it needs a real GL context and skips itself where there is
    // none.
    options.egl = true;
    start(options);
    useGeneratedArt();
    sizeScale = 0.5f;
    if (!harness_->hasGL()) GTEST_SKIP() << "no EGL here";
    scene_ = eng::Scene::create();
    scene_->addChild(eng::ColorLayer::create(eng::Color4B(255, 255, 255, 255)), 0);
    harness_->run(scene_);
    // Gives the red byte of one pixel, with y counted from the top. Each pixel takes four bytes,
    // so (10, 10) in a frame 320 wide starts at byte (10 * 320 + 10) * 4 = 12840. An empty read
    // gives 0, which matches neither 105 nor 255.
    auto red = [&](int x, int yFromTop) {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        EXPECT_TRUE(director()->getRenderer().readPixels(rgba, width, height));
        return rgba.empty() ? 0 : static_cast<int>(rgba[(static_cast<size_t>(yFromTop) * width + x) * 4]);
    };
    UI_LevelTipDialog* dialog = UI_LevelTipDialog::create();
    ASSERT_NE(dialog, nullptr);
    scene_->addChild(dialog, 100);
    director()->runSeconds(0.4);
    // 150 / 255 of black over white leaves about 105.
    EXPECT_NEAR(red(10, 10), 105, 4);
    EXPECT_NEAR(red(310, 470), 105, 4);
    // The board's y of 216 counts from the bottom and the pixel rows from the top, hence row 480 -
    // 216 = 264.
    EXPECT_NE(red(160, 480 - 216), 105) << "the board is drawn over the dim";

    ASSERT_NE(dialog->getOkItem(), nullptr);
    tapOn(dialog->getOkItem());
    // A frame has to be drawn without the tip before the pixels are read again; then the plain
    // white layer shows at its full 255.
    director()->stepFrame();
    EXPECT_EQ(red(10, 10), 255);
}

}  // namespace
