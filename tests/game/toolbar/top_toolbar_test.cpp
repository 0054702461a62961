// The treatment top toolbar: its make-up, the counters following the coins
// notice and the stage, the plus buttons through the real dispatcher, and
// damaged stores and missing pictures.
#include <climits>
#include <string>
#include <vector>

#include "ToolbarFixture.h"
#include "eng/Director.h"
#include "dialogs/UI_PurchaseCoinsLayer.h"
#include "dialogs/UI_PurchaseGemsLayer.h"
#include "eng/Menu.h"
#include "widgets/TZImageLabelSprite.h"

namespace {

using toolbartest::ToolbarTest;

// The generated digits are 26 points wide; with imageScale 0.5 the budget is
// 46 points: one digit fits (0.95 - 0.05), more are squeezed.
constexpr float kBudget = 46.0f;
constexpr float kDigit = 26.0f;
// Expected scale of a counter with two or more digits: the budget divided by the unscaled text
// width, less 0.05. Three digits give 46 / 78 - 0.05, about 0.54. It is not valid for one digit,
// where 46 / 26 exceeds 1 and the counter stays at 0.9 instead.
float squeezed(int digits) { return kBudget / (digits * kDigit) - 0.05f; }

// Finds the count-up action running on a counter by its tag. Null means that no count is running,
// and also covers a null label or an action of another type, so tests that expect a count must
// assert non-null before they read from and to.
const TZImageLabelSpriteFromTo* countOf(const TZImageLabelSpriteFormated* label) {
    return label ? dynamic_cast<const TZImageLabelSpriteFromTo*>(
                       label->getActionByTag(TZImageLabelSpriteFormated::kCountUpTag))
                 : nullptr;
}

TEST_F(ToolbarTest, SetUpPlacesBothBarsAndShowsTheStoredCounts) {
    // The counts go into the store before the bar is made, because the bar reads them while it is
    // being set up.
    store(keys::kCoins, 240);
    store(keys::kGems, 7);
    runScene();
    KR_CommonTopToolBarLayer* bar = addToolbar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getDelegate(), treatment_);
    EXPECT_TRUE(bar->getShowFlag());
    EXPECT_FLOAT_EQ(bar->getImageScale(), 0.5f);

    // Coins in the top-left layer, gems in the middle-top layer, same height.
    ASSERT_NE(bar->getCoinsBar(), nullptr);
    ASSERT_NE(bar->getGemsBar(), nullptr);
    EXPECT_EQ(bar->getCoinsBar()->getParent(), bar->getLeftTopLayer());
    EXPECT_EQ(bar->getGemsBar()->getParent(), bar->getMiddleTopLayer());
    EXPECT_EQ(pictureOf(bar->getCoinsBar()), "xbar.png");
    EXPECT_EQ(pictureOf(bar->getCoinIcon()), "gold2.png");
    EXPECT_EQ(pictureOf(bar->getGemIcon()), "gem.png");
    // Bar w x 30: x = 160 - w / 2 - 15, 160 + w / 2 - 15; y = 480 - 50 - 15 - 15.
    const float barWidth = bar->getCoinsBar()->getContentSize().width;
    // The two centres lie one bar width apart, so the bars touch at x = 145 whatever the width of
    // the picture.
    EXPECT_FLOAT_EQ(bar->getCoinsBar()->getPositionX(), 160 - barWidth / 2 - 15);
    EXPECT_FLOAT_EQ(bar->getGemsBar()->getPositionX(), 160 + barWidth / 2 - 15);
    EXPECT_FLOAT_EQ(bar->getCoinsBar()->getPositionY(), 400);
    EXPECT_FLOAT_EQ(bar->getGemsBar()->getPositionY(), 400);
    // Icons 30 wide: 7 + 15 and 7.5 + 15; the counters start at their right edge.
    EXPECT_FLOAT_EQ(bar->getCoinIcon()->getPositionX(), 22);
    EXPECT_FLOAT_EQ(bar->getGemIcon()->getPositionX(), 22.5f);
    EXPECT_FLOAT_EQ(bar->getCoinsLabel()->getPositionX(), 37);
    EXPECT_FLOAT_EQ(bar->getGemsLabel()->getPositionX(), 37.5f);
    EXPECT_FLOAT_EQ(bar->getCoinsLabel()->getPositionY(), 15);
    // Anchored at the left middle, a counter keeps its start beside the icon and grows to the
    // right when digits are added.
    EXPECT_EQ(bar->getCoinsLabel()->getCharacterAnchorPoint(), eng::Vec2(0, 0.5f));

    EXPECT_EQ(shown(bar->getCoinsLabel()), "240");
    EXPECT_EQ(shown(bar->getGemsLabel()), "7");
    // Three digits are squeezed to 46 / 78 - 0.05, while the single gem digit fits the budget and
    // gets 0.95 - 0.05 = 0.9.
    EXPECT_NEAR(bar->getCoinsLabel()->getScale(), squeezed(3), 1e-5);
    EXPECT_NEAR(bar->getGemsLabel()->getScale(), 0.9f, 1e-5);
    // Entering the stage with the values read at set-up counts nothing.
    EXPECT_EQ(countOf(bar->getCoinsLabel()), nullptr);
    EXPECT_EQ(countOf(bar->getGemsLabel()), nullptr);

    // Plus buttons at the bar's right end (item 30 wide: w - 18).
    EXPECT_EQ(normalPictureOf(bar->getCoinsPlusItem()), "jia1.png");
    EXPECT_EQ(normalPictureOf(bar->getGemsPlusItem()), "jia1.png");
    EXPECT_FLOAT_EQ(bar->getCoinsPlusItem()->getPositionX(), barWidth - 18);
    // Two steps up, because the button's direct parent is a menu and that menu is the child of the
    // bar.
    EXPECT_EQ(bar->getCoinsPlusItem()->getParent()->getParent(), bar->getCoinsBar());
    EXPECT_EQ(bar->getGemsPlusItem()->getParent()->getParent(), bar->getGemsBar());
}

TEST_F(ToolbarTest, ShowTopToolBarPutsABarOnTheRunningScene) {
    runScene();
    // This entry point adds the bar to the scene itself, so a scene must already be running. The
    // other tests create the bar and add it by hand.
    KR_CommonTopToolBarLayer* bar = KR_CommonTopToolBarLayer::showTopToolBar(treatment_);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getParent(), director()->getRunningScene());
    EXPECT_EQ(bar->getZOrder(), 2);
}

// One value for both counters, the digits expected on screen once the count has ended, and the
// label scale that goes with that number of digits.
struct ScaleCase {
    int value;
    const char* text;
    float scale;
};
// Lets GoogleTest name the failing case by its value; without it the struct would be printed as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const ScaleCase& c) { return out << c.value; }

class ToolbarScale : public ToolbarTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ToolbarScale, ACounterCountsToTheNoticedValueAndIsRescaledAtOnce) {
    // Both counters start at 5, a value that none of the cases uses, so the notice finds a change
    // in every case.
    store(keys::kCoins, 5);
    store(keys::kGems, 5);
    runScene();
    KR_CommonTopToolBarLayer* bar = addToolbar();
    ASSERT_NE(bar, nullptr);

    // Storing a value tells the bar nothing; the notice makes it read the store again. The checks
    // after the post run without a frame in between, so the bar has to react inside the post
    // itself.
    store(keys::kCoins, GetParam().value);
    store(keys::kGems, GetParam().value);
    eng::NotificationCenter::getInstance().post(notes::kCoinsChanged);
    for (TZImageLabelSpriteFormated* label : {bar->getCoinsLabel(), bar->getGemsLabel()}) {
        // getText() already gives the target here, while the drawn digits are still on their way
        // to it. The scale must belong to the target from the start, or a longer number would
        // overrun its space during the count.
        EXPECT_EQ(label->getText(), GetParam().text);  // the target
        EXPECT_NEAR(label->getScale(), GetParam().scale, 1e-5) << "rescaled before the count";
    }
    // Longer than a count lasts, so the drawn digits must have arrived at the target.
    director()->runSeconds(0.35);
    EXPECT_EQ(shown(bar->getCoinsLabel()), GetParam().text);
    EXPECT_EQ(shown(bar->getGemsLabel()), GetParam().text);
    EXPECT_NEAR(bar->getGemsLabel()->getScale(), GetParam().scale, 1e-5);
}

// The cases sit on both sides of the step from one digit to two: 9 keeps 0.9, while 10 drops to 46
// / 52 - 0.05, about 0.83. Zero still takes up one digit, and seven digits shrink to 46 / 182 -
// 0.05, about 0.20.
INSTANTIATE_TEST_SUITE_P(DigitCounts, ToolbarScale,
                         ::testing::Values(ScaleCase{0, "0", 0.9f}, ScaleCase{9, "9", 0.9f},
                                           ScaleCase{10, "10", squeezed(2)}, ScaleCase{999, "999", squeezed(3)},
                                           ScaleCase{1234567, "1234567", squeezed(7)}));

TEST_F(ToolbarTest, NoticesCountFromTheLastTargetAndAnUnchangedValueStartsNoCount) {
    store(keys::kCoins, 200);
    store(keys::kGems, 10);
    runScene();
    KR_CommonTopToolBarLayer* bar = addToolbar();
    ASSERT_NE(bar, nullptr);

    // Just the coins change, so the same notice must start a count on one counter and leave the
    // other alone.
    store(keys::kCoins, 250);
    eng::NotificationCenter::getInstance().post(notes::kCoinsChanged);
    EXPECT_EQ(countOf(bar->getGemsLabel()), nullptr) << "gems did not change";
    director()->runSeconds(0.15);
    // Strict bounds on both sides show that the number is really moving after 0.15 seconds,
    // neither waiting at 200 nor already at 250.
    const int midway = std::stoi(shown(bar->getCoinsLabel()));
    EXPECT_GT(midway, 200);
    EXPECT_LT(midway, 250);

    // A second notice while counting starts from the previous target.
    store(keys::kCoins, 300);
    eng::NotificationCenter::getInstance().post(notes::kCoinsChanged);
    // The tag must lead to the new count. If the first one were still found under it, from and to
    // would read 200 and 250.
    const TZImageLabelSpriteFromTo* count = countOf(bar->getCoinsLabel());
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getFrom(), 250);
    EXPECT_EQ(count->getTo(), 300);
    director()->runSeconds(0.35);
    EXPECT_EQ(shown(bar->getCoinsLabel()), "300");

    // Nothing changed: no count on either counter.
    eng::NotificationCenter::getInstance().post(notes::kCoinsChanged);
    // The earlier count has finished and is gone by now, so an action found here could only have
    // been started by this last notice.
    EXPECT_EQ(countOf(bar->getCoinsLabel()), nullptr);
    EXPECT_EQ(countOf(bar->getGemsLabel()), nullptr);
}

TEST_F(ToolbarTest, ReturningFromAPushedSceneCountsToTheNewValues) {
    store(keys::kGems, 3);
    runScene();
    KR_CommonTopToolBarLayer* bar = addToolbar();
    ASSERT_NE(bar, nullptr);

    // A mini-game pays gems without a notice.
    director()->pushScene(eng::Scene::create());
    // Lets the pushed scene take over before the gems change, so that the change happens while the
    // bar is covered.
    director()->runFrames(2);
    store(keys::kGems, 13);
    director()->runFrames(2);
    // The covered bar still holds the old target, since a write to the store alone does not reach
    // it.
    EXPECT_EQ(bar->getGemsLabel()->getText(), "3");

    // A notice while covered is heard too.
    store(keys::kCoins, 40);
    eng::NotificationCenter::getInstance().post(notes::kCoinsChanged);
    EXPECT_EQ(bar->getCoinsLabel()->getText(), "40");

    director()->popScene();
    director()->runFrames(2);
    EXPECT_EQ(bar->getGemsLabel()->getText(), "13");
    // Time for the counts to run out on the visible scene; before this wait just the targets are
    // certain, not the drawn digits.
    director()->runSeconds(0.35);
    EXPECT_EQ(shown(bar->getGemsLabel()), "13");
    EXPECT_EQ(shown(bar->getCoinsLabel()), "40");
    EXPECT_NEAR(bar->getGemsLabel()->getScale(), squeezed(2), 1e-5);
}

TEST_F(ToolbarTest, TheObserverEndsWithTheBar) {
    auto& centre = eng::NotificationCenter::getInstance();
    const size_t observersBefore = centre.observerCount();
    {
        // create() hands out an autoreleased object, so the RefPtr is what keeps the bar alive
        // when the pool is drained below. After that drain it is the last owner, and the end of
        // the block destroys the bar. The null delegate must be accepted too.
        eng::RefPtr<KR_CommonTopToolBarLayer> bar(KR_CommonTopToolBarLayer::create(nullptr, true));
        ASSERT_TRUE(bar);
        EXPECT_TRUE(centre.hasObserver(bar.get(), notes::kCoinsChanged));
        // One registration serves both counters; a second one would make the bar handle each
        // notice twice.
        EXPECT_EQ(centre.observerCount(), observersBefore + 1);
        director()->drainPool();
        store(keys::kCoins, 12);
        centre.post(notes::kCoinsChanged);  // not on stage: heard all the same
        EXPECT_EQ(bar->getCoinsLabel()->getText(), "12");
    }
    director()->drainPool();
    EXPECT_EQ(centre.observerCount(), observersBefore) << "the bar took its observer with it";
    centre.post(notes::kCoinsChanged);  // the bar is gone; nothing may be called (the sanitizer run checks)
    EXPECT_EQ(centre.observerCount(), observersBefore);
}

TEST_F(ToolbarTest, PlusButtonsSoundWhileEnabledAndDoNothingWhileDisabled) {
    runScene();
    KR_CommonTopToolBarLayer* bar = addToolbar();
    ASSERT_NE(bar, nullptr);
    director()->runSeconds(0.1);

    // Each plus button opens its dialog over the scene; it is taken away
    // again (without a sound) so the next tap reaches the bar.
    auto takeAwayDialogs = [this] {
        // The dialogs are collected first and removed afterwards, because removing a child changes
        // the very list the loop is walking through.
        std::vector<eng::Node*> dialogs;
        for (eng::Node* child : director()->getRunningScene()->getChildren())
            if (dynamic_cast<UI_PurchaseCoinsLayer*>(child) || dynamic_cast<UI_PurchaseGemsLayer*>(child))
                dialogs.push_back(child);
        for (eng::Node* dialog : dialogs) dialog->removeFromParentAndCleanup(true);
        // The number removed lets the caller check that one tap opened exactly one dialog.
        return dialogs.size();
    };
    tapOn(bar->getCoinsPlusItem());
    EXPECT_EQ(takeAwayDialogs(), 1u);
    tapOn(bar->getGemsPlusItem());
    EXPECT_EQ(takeAwayDialogs(), 1u);
    EXPECT_EQ(effects("sub_button.wav"), 2);
    EXPECT_EQ(beneath_->began, 0) << "the menus took the taps";

    // Both buttons are switched off by one call. The sound total staying at 2 after two more taps
    // shows that neither handler ran.
    bar->setAllButtonTouchEnable(false);
    EXPECT_FALSE(bar->getCoinsPlusItem()->isEnabled());
    EXPECT_FALSE(bar->getGemsPlusItem()->isEnabled());
    tapOn(bar->getCoinsPlusItem());
    tapOn(bar->getGemsPlusItem());
    EXPECT_EQ(effects("sub_button.wav"), 2);
    // The counters still refresh.
    store(keys::kGems, 55);
    eng::NotificationCenter::getInstance().post(notes::kCoinsChanged);
    director()->runSeconds(0.35);
    EXPECT_EQ(shown(bar->getGemsLabel()), "55");

    bar->setAllButtonTouchEnable(true);
    tapOn(bar->getGemsPlusItem());
    EXPECT_EQ(effects("sub_button.wav"), 3);
    EXPECT_EQ(treatment_->toolbarCalls, 0) << "the bar never calls its delegate";
}

// The bar is the listener of the dialogs its plus buttons open: closing the
// exchange leaves the counters alone (the exchange announces its own
// changes), closing the free-gems offer redraws them.
TEST_F(ToolbarTest, ClosingTheDialogsOfThePlusButtons) {
    runScene();
    KR_CommonTopToolBarLayer* bar = addToolbar();
    ASSERT_NE(bar, nullptr);
    // Counts changed behind the bar's back, without the notice.
    store(keys::kCoins, 77);
    store(keys::kGems, 9);

    tapOn(bar->getCoinsPlusItem());
    UI_PurchaseCoinsLayer* exchange = running<UI_PurchaseCoinsLayer>();
    ASSERT_NE(exchange, nullptr);
    // The bar, not the treatment scene, must be the listener, since the bar is what decides
    // whether a close redraws the counters.
    EXPECT_EQ(exchange->getDelegate(), bar);
    director()->runSeconds(0.3);
    tapOn(exchange->getCloseItem());
    director()->runFrames(1);
    EXPECT_EQ(running<UI_PurchaseCoinsLayer>(), nullptr);
    // Waits out a full count before looking, so a redraw started by the close would have become
    // visible.
    director()->runSeconds(0.35);
    // Nothing was stored when the bar was made, so it still shows 0 although the store now holds
    // 77 and 9.
    EXPECT_EQ(shown(bar->getCoinsLabel()), "0") << "the exchange's close redraws nothing";
    EXPECT_EQ(shown(bar->getGemsLabel()), "0");

    tapOn(bar->getGemsPlusItem());
    UI_PurchaseGemsLayer* offer = running<UI_PurchaseGemsLayer>();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getDelegate(), bar);
    director()->runSeconds(0.3);
    tapOn(offer->getCloseItem());
    director()->runFrames(1);
    EXPECT_EQ(running<UI_PurchaseGemsLayer>(), nullptr);
    director()->runSeconds(0.35);
    EXPECT_EQ(shown(bar->getCoinsLabel()), "77") << "the free-gems offer's close redraws both";
    EXPECT_EQ(shown(bar->getGemsLabel()), "9");
    EXPECT_EQ(treatment_->toolbarCalls, 0);
}

// A label for the test output, the raw text put into the store, and the digits the counters must
// show for it.
struct StoredCase {
    const char* name;
    const char* stored;  // written as text, so any damage can be stored
    const char* shown;
};
std::ostream& operator<<(std::ostream& out, const StoredCase& c) { return out << c.name; }

class ToolbarStoredValue : public ToolbarTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(ToolbarStoredValue, DamagedCountsShowInRangeAndStayStored) {
    eng::Settings& settings = eng::Settings::getInstance();
    // Written as strings, because an integer write could not put text or a number too large for
    // int into the store.
    settings.setString(keys::kCoins, GetParam().stored);
    settings.setString(keys::kGems, GetParam().stored);
    settings.flush();
    runScene();
    KR_CommonTopToolBarLayer* bar = addToolbar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(shown(bar->getCoinsLabel()), GetParam().shown);
    EXPECT_EQ(shown(bar->getGemsLabel()), GetParam().shown);
    eng::NotificationCenter::getInstance().post(notes::kCoinsChanged);
    director()->runSeconds(0.35);
    EXPECT_EQ(shown(bar->getGemsLabel()), GetParam().shown);
    // The capped value has nine digits and gives 46 / 234 - 0.05, about 0.15. The fixed 0.05 must
    // not push a long number to zero or below, where it would vanish or be mirrored.
    EXPECT_GT(bar->getGemsLabel()->getScale(), 0.0f);
    // Showing never writes.
    EXPECT_EQ(settings.getString(keys::kGems), GetParam().stored);
}

// Two kinds of large number behave differently: 2147483647 still fits an int and is capped to
// 999999999 for display, while 99999999999999 does not fit and shows 0 like plain text does.
INSTANTIATE_TEST_SUITE_P(Damage, ToolbarStoredValue,
                         ::testing::Values(StoredCase{"negative", "-35", "0"}, StoredCase{"text", "lots", "0"},
                                           StoredCase{"int_max", "2147483647", "999999999"},
                                           StoredCase{"overflow", "99999999999999", "0"},
                                           StoredCase{"empty", "", "0"}));

// A value just over the budget: digits 50 wide, one digit 46 / 50 = 0.92.
TEST_F(ToolbarTest, WideDigitsAreSqueezedIntoTheBudget) {
    // The digit pictures are replaced before the bar is created, as its counters are fitted to the
    // width of the digits they load.
    writeDigits(50);
    store(keys::kCoins, 8);
    runScene();
    KR_CommonTopToolBarLayer* bar = addToolbar();
    ASSERT_NE(bar, nullptr);
    // The 0.05 comes off here as well, leaving 0.87 instead of the 0.9 that a narrow single digit
    // gets.
    EXPECT_NEAR(bar->getCoinsLabel()->getScale(), 46.0f / 50 - 0.05f, 1e-5);
}

// Drawn for real: both bars lie across the top of a white screen.
TEST_F(ToolbarTest, BothBarsAreDrawnAtTheTop) {
    // Reading pixels back needs a real GL context, so the harness is started anew with a drawing
    // window, and the test is skipped where that is not available.
    restart(windowOf(320, 480, true));
    if (!harness_->hasGL()) GTEST_SKIP() << "no EGL here";
    eng::Scene* scene = eng::Scene::create();
    // The white background has red at 255, so any other red value means the bar has painted over
    // that spot.
    scene->addChild(eng::ColorLayer::create(eng::Color4B(255, 255, 255, 255)), 0);
    harness_->run(scene);
    KR_CommonTopToolBarLayer* bar = KR_CommonTopToolBarLayer::create(nullptr, true);
    ASSERT_NE(bar, nullptr);
    scene->addChild(bar, 10);
    director()->runFrames(2);
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    ASSERT_TRUE(director()->getRenderer().readPixels(rgba, width, height));
    ASSERT_EQ(width, 320);
    // The pixels lie row by row from the top, four bytes each with red first. For x 105 and y 80
    // the index is (80 * 320 + 105) * 4 = 102820.
    auto red = [&](int x, int yFromTop) { return static_cast<int>(rgba[(static_cast<size_t>(yFromTop) * width + x) * 4]); };
    // Bar centres at y 400 (80 from the top); coins bar x 25..145, gems 145..265.
    EXPECT_NE(red(105, 80), 255) << "coins bar, between the counter and the plus";
    EXPECT_NE(red(225, 80), 255) << "gems bar";
    // The last two points guard against a bar that is too wide or too tall: x = 5 lies left of the
    // edge at 25, and y = 200 lies far below the bar.
    EXPECT_EQ(red(5, 80), 255) << "left of the coins bar";
    EXPECT_EQ(red(160, 200), 255) << "below the bars";
}

// No art at all: the bar stands, without buttons, and keeps counting.
class ToolbarWithoutArt : public gametest::GameTest {};

// Derives from the plain game fixture instead of the hall's, so no generated art is there and
// every picture lookup fails.
TEST_F(ToolbarWithoutArt, MissingPicturesAreSkipped) {
    sizeScale = 0.5f;
    eng::Scene* scene = eng::Scene::create();
    harness_->run(scene);
    KR_CommonTopToolBarLayer* bar = KR_CommonTopToolBarLayer::create(nullptr, true);
    ASSERT_NE(bar, nullptr);
    scene->addChild(bar);
    director()->runFrames(1);
    EXPECT_EQ(bar->getCoinsPlusItem(), nullptr);
    EXPECT_EQ(bar->getGemsPlusItem(), nullptr);
    EXPECT_EQ(bar->getCoinIcon(), nullptr);
    // The bar node exists even without its picture, because the counters hang on it.
    ASSERT_NE(bar->getCoinsBar(), nullptr);
    // Both plus items are null at this point, so the call has to cope with missing buttons.
    bar->setAllButtonTouchEnable(false);

    eng::Settings::getInstance().setInteger(keys::kGems, 4);
    eng::NotificationCenter::getInstance().post(notes::kCoinsChanged);
    director()->runSeconds(0.35);
    ASSERT_NE(bar->getGemsLabel(), nullptr);
    // The target is checked rather than the drawn digits, as there are no digit pictures to draw.
    EXPECT_EQ(bar->getGemsLabel()->getText(), "4");
    director()->tap(eng::Vec2(160, 400));
    // Called directly, since no button exists that could be tapped. Opening the two dialogs must
    // work without art as well; reaching the end of the test is the check.
    bar->clickAddCoins();
    bar->clickAddGems();
}

}  // namespace
