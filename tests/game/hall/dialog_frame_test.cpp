// The frame every hospital dialog is built on: the touch shield, the dim
// layer, the board that pops in, the close button's inset, the number-label
// fitting, and touches going through the real dispatcher.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "HallFixture.h"
#include "dialogs/HospitalDialogFrame.h"
#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/Sound.h"
#include "kit/base/VXMenu.h"
#include "kit/base/VXPopLayer.h"

namespace {

using hospitaldialog::LabelCap;

// A full-screen handler beneath the dialog that counts the touches it gets,
// and the presses of a button of its own.
class Beneath : public gametest::Beneath {
public:
    static Beneath* create() { return eng::createAutoreleased<Beneath>(); }
    // Counted apart from the touches in `began`, so a test can tell whether a tap got through to
    // the menu button or to the full-screen layer behind it.
    void buttonPressed(eng::Ref*) { ++buttonPresses; }
    int buttonPresses = 0;
};

// A dialog as the hospital builds them: the frame, an OK button and a close
// button in one board menu, and a style row of padlocked items in a kit menu.
class FramedDialog : public eng::Layer {
public:
    // The default options give the ordinary frame; a test passes its own to switch the dimming,
    // the anchoring or the pop time.
    static FramedDialog* create(const hospitaldialog::FrameOptions& options = {}) {
        return eng::createAutoreleased<FramedDialog>(options);
    }
    // Builds from the outside in, since each step hangs on the one before: the frame gives the
    // board, the board's size gives the positions, and both menus become children of the board, so
    // they grow with it during the pop-in. A failed frame or style item makes init return false.
    bool init(const hospitaldialog::FrameOptions& options) {
        if (!eng::Layer::init()) return false;
        frame = hospitaldialog::buildFrame(this, "banzi4.png", options);
        if (!frame.valid()) return false;
        const eng::Size board = frame.board->getContentSize();
        menu = hospitaldialog::addBoardMenu(frame.board);
        // Centred across the board and 30 points above its bottom edge, as sizeScale is 0.5 in
        // these tests (60 x 0.5).
        ok = hospitaldialog::addButton(menu, "anniu5.png", "anniu5_1.png", this, ENG_MENU(FramedDialog::okPressed),
                                       eng::Vec2(0.5f * board.width, 60 * sizeScale));
        // 0.48 is the inset factor that the window test below uses again in its expected position;
        // change both together.
        close = hospitaldialog::addCloseButton(menu, frame.board, 0.48f, this, ENG_MENU(FramedDialog::closePressed));

        std::vector<eng::MenuItem*> items;
        // Two items at 0.3 and 0.7 of the board's width, on one row at 0.6 of its height.
        for (int i = 0; i < 2; ++i) {
            VXMenuLockItemImage* item = VXMenuLockItemImage::createLockItem("jia1.png", "jia2.png", "jia1.png", this,
                                                                            ENG_MENU(FramedDialog::stylePressed));
            if (!item) return false;
            item->setPosition(eng::Vec2(0.3f * board.width + i * 0.4f * board.width, 0.6f * board.height));
            items.push_back(item);
            styles.push_back(item);
        }
        // Only the second item is locked. The flag alone decides what stylePressed counts; the
        // padlock picture is decoration, and the item stays locked even if the picture can't be
        // loaded.
        styles[1]->isLocked = true;
        if (eng::Sprite* padlock = eng::Sprite::create("lock.png")) styles[1]->addChild(padlock, 1, 10000);
        styleMenu = VXMenu::createWithArray(items);
        // With the menu at the board's origin, the item positions above, worked out from the
        // board's size, hold without an offset.
        styleMenu->setPosition(eng::Vec2(0, 0));
        frame.board->addChild(styleMenu, 1);
        return true;
    }
    void okPressed(eng::Ref*) { ++oks; }
    // Counts first and closes last: closeDialog takes the dialog out of its scene, so no member is
    // touched after that call.
    void closePressed(eng::Ref*) {
        ++closes;
        hospitaldialog::closeDialog(this);
    }
    // The cast holds because only the VXMenuLockItemImage items are bound to this callback.
    // Binding it to another kind of item would make reading isLocked undefined.
    void stylePressed(eng::Ref* sender) {
        auto* item = static_cast<VXMenuLockItemImage*>(sender);
        if (item->isLocked)
            ++unlockAsks;
        else
            ++chosen;
    }

    hospitaldialog::Frame frame;
    eng::Menu* menu = nullptr;
    eng::MenuItem* ok = nullptr;
    eng::MenuItem* close = nullptr;
    VXMenu* styleMenu = nullptr;
    // In order of creation: index 0 is the free item, index 1 the padlocked one. The tests rely on
    // these indices.
    std::vector<VXMenuLockItemImage*> styles;
    // One counter for each outcome, so a test can add them up to show that a stray tap set off
    // nothing at all.
    int oks = 0, closes = 0, chosen = 0, unlockAsks = 0;
};

class DialogFrame : public halltest::HallTest {
protected:
    // A scene with a counting layer and a full-width engine button beneath,
    // and the dialog over them at z 100.
    FramedDialog* open(const hospitaldialog::FrameOptions& options = {}) {
        scene_ = eng::Scene::create();
        beneath_ = Beneath::create();
        scene_->addChild(beneath_, 0);
        auto* under = eng::ImageMenuItem::create("xbar.png", "xbar.png", beneath_, ENG_MENU(Beneath::buttonPressed));
        under->setPosition(eng::Vec2(160, 30));
        // Stretches the button to 320 points whatever the picture's own width, so taps at x = 160
        // and x = 300 on its row would both hit it if the shield let them through.
        under->setScaleX(320.0f / under->getContentSize().width);
        eng::Menu* menu = eng::Menu::createWithItem(under);
        menu->setPosition(eng::Vec2(0, 0));
        scene_->addChild(menu, 1);
        harness_->run(scene_);

        FramedDialog* dialog = FramedDialog::create(options);
        if (dialog) scene_->addChild(dialog, 100);
        // A single frame, so that the caller still finds the pop-in near its start: the window
        // test expects a scale below 0.4 right after this.
        director()->stepFrame();
        return dialog;
    }
    // Plain pointers, filled by open() or by the tests that build their own scene; null until
    // then.
    eng::Scene* scene_ = nullptr;
    Beneath* beneath_ = nullptr;
};

// --- look ------------------------------------------------------------------------------

struct WindowCase {
    int width, height;
};
// GoogleTest finds this by argument lookup and prints the size in a failure message instead of the
// struct's raw bytes.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class DialogFrameWindows : public DialogFrame, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(DialogFrameWindows, DimsTheWholeWindowAndPopsTheBoardIn) {
    // Has to come before open(), because it re-creates the engine in which the scene is going to
    // run.
    restart(windowOf(GetParam().width, GetParam().height));
    FramedDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    const eng::Size win = director()->getWinSize();

    // The shield is the dialog's child and holds the dim layer, then the board.
    ASSERT_EQ(dialog->frame.popLayer->getParent(), dialog);
    EXPECT_FALSE(dialog->frame.popLayer->getIsSelfDismiss());
    ASSERT_EQ(dialog->frame.dimLayer->getParent(), dialog->frame.popLayer);
    ASSERT_EQ(dialog->frame.board->getParent(), dialog->frame.popLayer);
    const auto& shieldChildren = dialog->frame.popLayer->getChildren();
    ASSERT_EQ(shieldChildren.size(), 2u);
    EXPECT_EQ(shieldChildren.front(), dialog->frame.dimLayer) << "the dim layer lies under the board";

    // The dim layer covers the window, from its top edge down.
    eng::ColorLayer* dim = dialog->frame.dimLayer;
    const eng::Size dimSize = dim->getContentSize();
    // The corners are compared in world space because the dim layer lies inside the shield and
    // takes on its transform; its own size need not equal the window's.
    const eng::Vec2 bottomLeft = dim->convertToWorldSpace(eng::Vec2(0, 0));
    const eng::Vec2 topRight = dim->convertToWorldSpace(eng::Vec2(dimSize.width, dimSize.height));
    EXPECT_NEAR(bottomLeft.x, 0, 0.01);
    EXPECT_NEAR(bottomLeft.y, 0, 0.01);
    EXPECT_NEAR(topRight.x, win.width, 0.01);
    EXPECT_NEAR(topRight.y, win.height, 0.01);
    EXPECT_EQ(dim->getColor(), eng::Color3B(0, 0, 0));

    // Board: at (0.5 W, 0.45 H) of the anchored shield, from 0.3 to 1 in 0.2 s;
    // the dim fades to 150 in 0.3 s at the same time.
    EXPECT_EQ(dialog->frame.board->getPosition(), eng::Vec2(160, 216));
    EXPECT_LT(dim->getOpacity(), 20);
    EXPECT_LT(dialog->frame.board->getScale(), 0.4f);
    // About halfway through the pop and a third through the fade. An even run would stand near 0.3
    // + 0.7 / 2 = 0.65 and 150 / 3 = 50; the wide bounds leave room for frame steps and easing.
    director()->runSeconds(0.1);
    EXPECT_GT(dialog->frame.board->getScale(), 0.5f);
    EXPECT_LT(dialog->frame.board->getScale(), 0.9f);
    EXPECT_GT(dim->getOpacity(), 20);
    EXPECT_LT(dim->getOpacity(), 130);
    // Now at least 0.35 s in, past both the 0.2 s pop and the 0.3 s fade, so the end values can be
    // checked exactly.
    director()->runSeconds(0.25);
    EXPECT_FLOAT_EQ(dialog->frame.board->getScale(), 1.0f);
    EXPECT_EQ(dim->getOpacity(), 150);

    // The close button sits inset by k times its own size from the top right.
    const eng::Size board = dialog->frame.board->getContentSize();
    const eng::Size closeSize = dialog->close->getContentSize();
    EXPECT_EQ(dialog->close->getParent(), dialog->menu);
    EXPECT_EQ(dialog->menu->getParent(), dialog->frame.board);
    EXPECT_NEAR(dialog->close->getPositionX(), board.width - 0.48f * closeSize.width, 1e-3);
    EXPECT_NEAR(dialog->close->getPositionY(), board.height - 0.48f * closeSize.height, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Windows, DialogFrameWindows,
                         ::testing::Values(WindowCase{320, 480}, WindowCase{360, 640}, WindowCase{480, 800}),
                         [](const ::testing::TestParamInfo<WindowCase>& i) {
                             // The result becomes part of the test's name, where GoogleTest takes
                             // only letters, digits and underscores; hence an "x" between the
                             // numbers.
                             return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

TEST_F(DialogFrame, LevelUpVariantDimsFromTheDialogLayerBeneathTheShield) {
    hospitaldialog::FrameOptions options;
    options.dimOnDialogLayer = true;
    FramedDialog* dialog = open(options);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->frame.popLayer->getIsSelfDismiss());
    // Here the dim layer is a sibling of the shield, and z -1 puts it underneath. It lies outside
    // the shield's transform, so its size is compared with the window's directly.
    ASSERT_EQ(dialog->frame.dimLayer->getParent(), dialog);
    EXPECT_EQ(dialog->frame.dimLayer->getZOrder(), -1);
    EXPECT_EQ(dialog->frame.dimLayer->getPosition(), eng::Vec2(0, 0));
    EXPECT_EQ(dialog->frame.dimLayer->getContentSize(), director()->getWinSize());
    EXPECT_EQ(dialog->frame.popLayer->getChildren().size(), 1u) << "only the board is in the shield";
    director()->runSeconds(0.35);
    EXPECT_EQ(dialog->frame.dimLayer->getOpacity(), 150);
    // A point near the window's corner. Moving the dim layer out of the shield must not open a gap
    // for touches there.
    director()->tap(eng::Vec2(10, 470));
    EXPECT_EQ(beneath_->began, 0);
}

TEST_F(DialogFrame, UnanchoredShieldWithASlowerPop) {
    hospitaldialog::FrameOptions options;
    options.anchorShield = false;
    options.popDuration = 0.3f;
    // In a window larger than the 320 x 480 layout, the shield must still stay at the origin with
    // scale 1 when anchoring is off.
    restart(windowOf(360, 640));
    FramedDialog* dialog = open(options);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->frame.popLayer->getPosition(), eng::Vec2(0, 0));
    EXPECT_FLOAT_EQ(dialog->frame.popLayer->getScale(), 1.0f);
    // 0.22 s lies between the usual pop of 0.2 s and the 0.3 s asked for, so a frame that ignored
    // popDuration would already be at full size. The next 0.1 s takes it past 0.3 s.
    director()->runSeconds(0.22);
    EXPECT_LT(dialog->frame.board->getScale(), 1.0f) << "still growing after 0.2 s";
    director()->runSeconds(0.1);
    EXPECT_FLOAT_EQ(dialog->frame.board->getScale(), 1.0f);
}

// A missing board picture is survivable: the frame is valid and its board is an empty node of size
// 0 x 0 that can still hold a menu. A null parent or a missing button picture, in contrast, yields
// an invalid frame or a null pointer, which callers have to check.
TEST_F(DialogFrame, MissingBoardPictureStillGivesAHomeForTheButtons) {
    scene_ = eng::Scene::create();
    harness_->run(scene_);
    eng::Layer* dialog = eng::Layer::create();
    hospitaldialog::Frame frame = hospitaldialog::buildFrame(dialog, "no_such_board.png");
    ASSERT_TRUE(frame.valid());
    EXPECT_EQ(frame.board->getContentSize(), eng::Size(0, 0));
    EXPECT_FALSE(hospitaldialog::buildFrame(nullptr, "banzi4.png").valid());
    EXPECT_EQ(hospitaldialog::addBoardMenu(nullptr), nullptr);
    EXPECT_EQ(hospitaldialog::addButton(hospitaldialog::addBoardMenu(frame.board), "no_such_button.png", nullptr,
                                        nullptr, nullptr, eng::Vec2()),
              nullptr);
    EXPECT_EQ(hospitaldialog::addTouchShield(nullptr), nullptr);
}

// --- touches ------------------------------------------------------------------------------

TEST_F(DialogFrame, SwallowsEveryTouchBesideItsButtonsWhileItsMenusWork) {
    FramedDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // Lets the 0.2 s pop finish, so the points tapped below refer to the board at full size.
    director()->runSeconds(0.3);

    // Beside the board, on the dimmed area over the button beneath, and on
    // the board between its buttons: nothing reacts.
    for (const eng::Vec2& point : {eng::Vec2(10, 470), eng::Vec2(160, 30), eng::Vec2(300, 30),
                                   dialog->frame.board->convertToWorldSpace(eng::Vec2(20, 20))})
        director()->tap(point);
    EXPECT_EQ(beneath_->began, 0);
    EXPECT_EQ(beneath_->buttonPresses, 0);
    EXPECT_EQ(dialog->oks + dialog->closes + dialog->chosen + dialog->unlockAsks, 0);

    // The engine menu's button and both kit-menu items (one padlocked) fire.
    tapOn(dialog->ok);
    EXPECT_EQ(dialog->oks, 1);
    tapOn(dialog->styles[0]);
    EXPECT_EQ(dialog->chosen, 1);
    // The menu treats a locked item like any other, so a callback that forgot to read isLocked
    // would hand out the locked choice.
    tapOn(dialog->styles[1]);
    EXPECT_EQ(dialog->unlockAsks, 1) << "the padlocked item reaches its callback, which reads the lock";
    EXPECT_EQ(beneath_->began, 0) << "the kit menu does not swallow, but the shield behind it does";

    // Close: the dialog goes with its shield, and the next tap reaches beneath.
    const size_t effectsBefore = harness_->sound().calls().size();
    tapOn(dialog->close);
    // Of the three children open() added, the counting layer and the menu remain.
    EXPECT_EQ(scene_->getChildren().size(), 2u) << "the dialog removed itself";
    bool played = false;
    for (size_t i = effectsBefore; i < harness_->sound().calls().size(); ++i)
        if (harness_->sound().calls()[i].op == "playEffect" && harness_->sound().calls()[i].file == "sub_button.wav")
            played = true;
    EXPECT_TRUE(played);
    director()->tap(eng::Vec2(160, 30));
    EXPECT_EQ(beneath_->buttonPresses, 1);
    // This point misses the button, so the layer gets the touch. `began` is 1 and not 2 because
    // the menu kept the previous tap on its button to itself.
    director()->tap(eng::Vec2(10, 470));
    EXPECT_EQ(beneath_->began, 1);
}

TEST_F(DialogFrame, AButtonWorksDuringThePopInWhereItIsDrawn) {
    FramedDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // A quarter of the way through the pop: an even run would put the scale near 0.3 + 0.7 / 4 =
    // 0.475, well below the 0.7 checked next.
    director()->runSeconds(0.05);
    const float scale = dialog->frame.board->getScale();
    ASSERT_LT(scale, 0.7f);

    // Where the OK button will stand at full size lies outside it now.
    const eng::Vec2 boardCentre = dialog->frame.board->getPosition();
    const eng::Vec2 drawn = centreOf(dialog->ok);
    // Undoes the scaling about the board's position: at scale 0.5, a button drawn 40 points below
    // it would stand 80 points below it at full size. The sum needs the shield's coordinates to
    // match the window's, as it mixes a position in the shield with a tap point.
    const eng::Vec2 fullSize = boardCentre + (drawn - boardCentre) * (1.0f / scale);
    // Makes sure the two points are more than one drawn button height apart; otherwise the tap
    // meant to miss could land on the button and prove nothing.
    ASSERT_GT((fullSize - drawn).length(), dialog->ok->getContentSize().height * scale);
    director()->tap(fullSize);
    EXPECT_EQ(dialog->oks, 0);
    // Asks for the centre again instead of reusing `drawn`, so the tap still hits if the board has
    // grown in the meantime.
    director()->tap(centreOf(dialog->ok));
    EXPECT_EQ(dialog->oks, 1);
    EXPECT_EQ(beneath_->began, 0);
}

TEST_F(DialogFrame, AHiddenCloseButtonCannotBeTapped) {
    FramedDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    director()->runSeconds(0.3);
    dialog->close->setVisible(false);  // as the congratulations board has it
    // The tap goes to where the button would be. It must neither fire the callback nor fall
    // through, as the shield takes it.
    tapOn(dialog->close);
    EXPECT_EQ(dialog->closes, 0);
    EXPECT_EQ(dialog->getParent(), scene_);
    EXPECT_EQ(beneath_->began, 0);
}

TEST_F(DialogFrame, BalloonShieldAloneBlocksTouchesUntilRemoved) {
    scene_ = eng::Scene::create();
    beneath_ = Beneath::create();
    scene_->addChild(beneath_, 0);
    harness_->run(scene_);
    eng::Layer* balloons = eng::Layer::create();
    // A shield without dim layer or board, hung on a bare layer: blocking touches does not depend
    // on the rest of the frame.
    VXUI::VXPopLayer* shield = hospitaldialog::addTouchShield(balloons);
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->getParent(), balloons);
    EXPECT_FALSE(shield->getIsSelfDismiss());
    scene_->addChild(balloons, 160);
    director()->stepFrame();
    director()->tap(eng::Vec2(100, 100));
    // The second tap is the telling one: a shield that dismissed itself on touch would be gone
    // after the first and let this one through.
    director()->tap(eng::Vec2(100, 100));
    EXPECT_EQ(beneath_->began, 0) << "self-dismiss is off: the shield stays";
    shield->removeFromParent();
    director()->tap(eng::Vec2(100, 100));
    EXPECT_EQ(beneath_->began, 1);
}

// --- pixels ----------------------------------------------------------------------------------

TEST_F(DialogFrame, DrawsTheScreenDarkerAroundTheBoard) {
    restart(windowOf(320, 480, true));
    // Without a graphics context there are no pixels to read, so the test is skipped rather than
    // failed.
    if (!harness_->hasGL()) GTEST_SKIP() << "no EGL here";
    scene_ = eng::Scene::create();
    // A plain white ground gives the dimming a known starting value of 255.
    scene_->addChild(eng::ColorLayer::create(eng::Color4B(255, 255, 255, 255)), 0);
    harness_->run(scene_);
    // Reads the whole frame and returns the red byte of one pixel, four bytes to a pixel with rows
    // counted from the top. In a 320-wide frame, (10, 10) is at byte (10 x 320 + 10) x 4 = 12840.
    // Red is enough, since black over white gives only greys. An empty read returns 0.
    auto pixel = [&](int x, int yFromTop) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(director()->getRenderer().readPixels(rgba, w, h));
        return rgba.empty() ? 0 : static_cast<int>(rgba[(static_cast<size_t>(yFromTop) * w + x) * 4]);
    };
    EXPECT_EQ(pixel(10, 10), 255);
    // Created directly and not through open(), which would replace the white scene with one of its
    // own.
    FramedDialog* dialog = FramedDialog::create();
    ASSERT_NE(dialog, nullptr);
    scene_->addChild(dialog, 100);
    director()->runSeconds(0.4);
    // 150 / 255 of black over white leaves about 105.
    EXPECT_NEAR(pixel(10, 10), 105, 4) << "corner of the window";
    EXPECT_NEAR(pixel(310, 470), 105, 4) << "the other corner";
    // The board's centre is 216 points up from the bottom, while the pixel rows count from the
    // top, so the row is 480 - 216 = 264.
    const int boardPixel = pixel(160, 480 - 216);
    EXPECT_NE(boardPixel, 105) << "the board is drawn over the dim";
}

// --- fitting number labels -------------------------------------------------------------------

struct FitCase {
    // Also serves as the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    // The width in points that the number may fill; fractions are dropped before dividing.
    float budget;
    size_t characters;
    // The width of one digit picture. Anything below 1 is cut to 0 and counts as a missing
    // picture, which avoids dividing by zero.
    float digitWidth;
    LabelCap cap;
    float expected;
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitNumberLabels : public ::testing::TestWithParam<FitCase> {};

// The raw scale is budget / (characters x digit width), which the cap then adjusts. For Reward,
// 125 / (3 x 26) = 1.60 is held to 1.5, while 125 / (4 x 26) = 1.20 stays. For UnlockPrice, 60 /
// 52 = 1.15 jumps to 1.3, but exactly 1 stays 1. For ToolbarCounter, 46 / 78 = 0.59 loses 0.05 and
// gives 0.54.
TEST_P(FitNumberLabels, ScaleFollowsTheBudgetAndTheCap) {
    const FitCase& c = GetParam();
    EXPECT_NEAR(hospitaldialog::fitScale(c.budget, c.characters, c.digitWidth, c.cap), c.expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, FitNumberLabels,
    ::testing::Values(
        // Congratulations reward: int(250 x 0.5) = 125.
        FitCase{"RewardCappedAt1_5", 125, 3, 26, LabelCap::Reward, 1.5f},
        FitCase{"RewardUnderTheCap", 125, 4, 26, LabelCap::Reward, 125.0f / 104},
        FitCase{"RewardExactly1_5", 78, 2, 26, LabelCap::Reward, 1.5f},
        // Unlock price: int(2 x gem width); above 1 jumps to 1.3.
        FitCase{"UnlockAboveOneGives1_3", 60, 2, 26, LabelCap::UnlockPrice, 1.3f},
        FitCase{"UnlockExactlyOneStays", 52, 2, 26, LabelCap::UnlockPrice, 1.0f},
        FitCase{"UnlockBelowOne", 60, 4, 26, LabelCap::UnlockPrice, 60.0f / 104},
        // Toolbar counters: int(92 x 0.5) = 46, then minus 0.05.
        FitCase{"ToolbarRoomy", 46, 1, 26, LabelCap::ToolbarCounter, 0.9f},
        FitCase{"ToolbarTight", 46, 3, 26, LabelCap::ToolbarCounter, 46.0f / 78 - 0.05f},
        // Hall counters: 52 / (n x 26), at most 1.
        FitCase{"HallFiveCoins", 52, 1, 26, LabelCap::AtMostOne, 1.0f},
        FitCase{"HallTenGems", 52, 2, 26, LabelCap::AtMostOne, 1.0f},
        FitCase{"Hall980Coins", 52, 3, 26, LabelCap::AtMostOne, 52.0f / 78},
        // Budget and digit width are cut to whole points first.
        FitCase{"WholePoints", 46.9f, 3, 26.7f, LabelCap::AtMostOne, 46.0f / 78},
        // A missing digit picture or an empty text leaves the label as it is.
        FitCase{"NoDigitPicture", 46, 3, 0, LabelCap::AtMostOne, 1.0f},
        FitCase{"NoCharacters", 46, 0, 26, LabelCap::Reward, 1.0f},
        FitCase{"NoDigitPictureToolbar", 46, 3, 0.5f, LabelCap::ToolbarCounter, 0.9f}),
    [](const ::testing::TestParamInfo<FitCase>& i) { return std::string(i.param.name); });

TEST_F(DialogFrame, FitsARealLabelByTheCharactersItShows) {
    // Written before the label is made, so that it is built from the narrower pictures.
    writeDigits(20);  // 20-point digits override the generated 26-point ones
    TZImageLabelSpriteFormated* label = hospitaldialog::makeNumberLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getCharacterAnchorPoint(), eng::Vec2(0, 0.5f));
    EXPECT_EQ(label->getAlignment(), 0);
    label->setText("12345");
    EXPECT_EQ(label->getImageLabelCount(), 5u);
    // 125 / (5 x 20) = 1.25, below the cap of 1.5. The call both returns the scale and sets it on
    // the label.
    EXPECT_NEAR(hospitaldialog::fitNumberLabel(label, 125, LabelCap::Reward), 1.25f, 1e-5);
    EXPECT_NEAR(label->getScale(), 1.25f, 1e-5);
    label->setText("7");
    // One digit would allow 125 / 20 = 6.25, so the cap applies. The label still carries the 1.25
    // from before, which must not affect the new result.
    EXPECT_FLOAT_EQ(hospitaldialog::fitNumberLabel(label, 125, LabelCap::Reward), 1.5f);
    EXPECT_FLOAT_EQ(hospitaldialog::fitNumberLabel(nullptr, 125, LabelCap::Reward), 1.0f);

    EXPECT_EQ(hospitaldialog::digitCount(0), 1u);
    EXPECT_EQ(hospitaldialog::digitCount(980), 3u);
    // The minus sign counts as a character, because it takes up room like a digit; zero still
    // needs one.
    EXPECT_EQ(hospitaldialog::digitCount(-45), 3u);
    EXPECT_EQ(hospitaldialog::digitCount(999999999), 9u);
    // Matches the sizeScale of 0.5 that the fixture sets.
    EXPECT_FLOAT_EQ(hospitaldialog::imageScale(), 0.5f);
}

}  // namespace
