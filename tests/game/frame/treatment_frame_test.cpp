// The treatment frame through a small three-step treatment: set-up and
// layers, the next-tool highlight, the drag protocol, the guide finger, the
// help picture, the style panel with its padlocked styles, and the end of
// the visit up to the result scene.
#include <string>

#include "FrameFixture.h"
#include "dialogs/UI_CheerfulBalloon.h"
#include "dialogs/UI_Congratulations.h"
#include "dialogs/UI_UnlockToolDialog.h"
#include "eng/Settings.h"
#include "state/EconomyKeys.h"

namespace {

using frametest::FrameTest;
using frametest::FrameTestScene;

// These expected tints are written out as numbers, so the checks do not follow a change to the
// constant the scene itself tints its tools with.
constexpr eng::Color3B kDimmed{50, 50, 50};
constexpr eng::Color3B kLit{255, 255, 255};

bool sameColour(const eng::Color3B& a, const eng::Color3B& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Looks at direct children and does not descend, so callers must pass the exact parent: the
// running scene for dialogs, the effect layer for balloons. It returns the first match in child
// order, also for a class derived from T, and null when nothing matches or the parent is null.
// Tests that need to know how many there are count in their own loop.
template <class T>
T* childOfType(eng::Node* parent) {
    if (!parent) return nullptr;
    for (eng::Node* child : parent->getChildren())
        if (T* typed = dynamic_cast<T*>(child)) return typed;
    return nullptr;
}

TEST_F(FrameTest, SetUpPutsTheLayersStripToolbarAndFirstToolInPlace) {
    FrameTestScene* scene = runFrame();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(loggedEvent("KR_FrameTestScene"));

    eng::Scene* running = director()->getRunningScene();
    ASSERT_NE(running, nullptr);
    // The scene layer and its content layers are siblings under the running scene, not nested in
    // one another. A depth here is therefore compared directly with the depths of dialogs added to
    // the same parent, such as 130 for the unlock offer and 150 for the congratulations.
    const std::pair<eng::Node*, int> depths[] = {
        {scene, 1}, {scene->getPatientLayer(), 2}, {scene->getToolLayer(), 3}, {scene->getPanelLayer(), 4},
        {scene->getStripLayer(), 5}, {scene->getToolBar(), 8}, {scene->getSpareLayer(), 9},
        {scene->getEffectLayer(), 10}};
    for (const auto& [node, depth] : depths) {
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getParent(), running);
        EXPECT_EQ(node->getZOrder(), depth);
    }
    // The scene holds each content layer once: the set-up's extra hold is
    // gone once they are in the scene.
    EXPECT_EQ(scene->getToolLayer()->retainCount(), 1u);
    EXPECT_EQ(scene->getToolBar()->getDelegate(), scene);

    eng::Sprite* strip = scene->getTopStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getParent(), scene->getStripLayer());
    // With the anchor at the strip's top left corner, position (0, 480) pins it to the top of a
    // 320 by 480 area. The width check is on the scaled width, so a strip picture of 640 would
    // need a scaleX of 0.5 to pass.
    EXPECT_EQ(strip->getAnchorPoint(), eng::Vec2(0, 1));
    EXPECT_EQ(strip->getPosition(), eng::Vec2(0, 480));
    EXPECT_FLOAT_EQ(strip->getScaleX() * strip->getContentSize().width, 320);
    EXPECT_NE(scene->getGiftButton(), nullptr);

    // The first tool is lit, touchable and pulsing; the others dimmed and still.
    TZTouchableSprite* barrel = scene->tool(FrameTestScene::kBarrel);
    EXPECT_TRUE(barrel->isTouchEnabled());
    EXPECT_TRUE(sameColour(barrel->getColor(), kLit));
    EXPECT_GT(barrel->numberOfRunningActions(), 0u);
    for (int index : {FrameTestScene::kNeedle, FrameTestScene::kSwab}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(scene->tool(index)->isTouchEnabled());
        EXPECT_TRUE(sameColour(scene->tool(index)->getColor(), kDimmed));
    }
    // The pulse runs between 0.7 and 1.0.
    director()->runSeconds(0.3);
    // Both samples are taken near turning points of the pulse: about 0.3 s after activation at the
    // top, 0.4 s later at the bottom. The tolerance leaves room for the frame that runFrame has
    // already run. Other pulse timings need other sample times here.
    EXPECT_NEAR(barrel->getScale(), 1.0f, 0.02f);
    director()->runSeconds(0.4);
    EXPECT_NEAR(barrel->getScale(), 0.7f, 0.02f);
}

TEST_F(FrameTest, GuideFingerRunsFromTheToolToTheDropPointAndBack) {
    FrameTestScene* scene = runFrame();
    eng::Sprite* finger = scene->getGuideFinger();
    ASSERT_NE(finger, nullptr);
    EXPECT_EQ(finger->getParent(), scene->getToolLayer());
    EXPECT_EQ(finger->getZOrder(), 10);
    const eng::Size size = finger->getContentSize();
    // The same shift applies to both ends of the path, so the finger travels parallel to the line
    // from tool to drop point. For a picture of 100 by 200 it is 50 to the right and 70 down.
    const eng::Vec2 offset(size.width * 0.5f, -size.height * 0.35f);
    eng::Node* layer = scene->getToolLayer();
    // The finger is a child of the tool layer, so the barrel's world centre must be converted into
    // that layer first. The tray is a child of the same layer, and its position can be used as it
    // is.
    const eng::Vec2 start = layer->convertToNodeSpace(worldCentre(scene->tool(FrameTestScene::kBarrel))) + offset;
    const eng::Vec2 end = scene->tray()->getPosition() + offset;
    EXPECT_NEAR(finger->getPosition().x, start.x, 0.5f);
    EXPECT_NEAR(finger->getPosition().y, start.y, 0.5f);
    // The marker waits at the drop point, unseen.
    EXPECT_EQ(scene->getTargetMarker()->getPosition(), scene->tray()->getPosition());
    EXPECT_EQ(scene->getTargetMarker()->getOpacity(), 0);

    // The waits add up: the finger is sampled at 0.2 s, 1.0 s and 1.35 s after the first frame. A
    // changed duration of an early stage shifts the later samples too, so the three waits have to
    // be adjusted together.
    director()->runSeconds(0.2);  // the turn
    EXPECT_NEAR(finger->getRotation(), -15.0f, 0.5f);
    director()->runSeconds(0.1 + 0.6 + 0.1);  // wait, the move, into the pause
    EXPECT_NEAR(finger->getPosition().x, end.x, 0.5f);
    EXPECT_NEAR(finger->getPosition().y, end.y, 0.5f);
    director()->runSeconds(0.2 + 0.05 + 0.1);  // back to the start, upright
    EXPECT_NEAR(finger->getPosition().x, start.x, 0.5f);
    EXPECT_NEAR(finger->getRotation(), 0.0f, 0.5f);
}

TEST_F(FrameTest, InactiveToolsCannotBeDragged) {
    FrameTestScene* scene = runFrame();
    TZTouchableSprite* needle = scene->tool(FrameTestScene::kNeedle);
    const eng::Vec2 before = needle->getPosition();
    // The drag goes through the ordinary touch path and starts on the needle itself, so what stops
    // it is the touch flag that initTool cleared and activateStep has not yet set for this tool.
    dragBy(needle, eng::Vec2(40, 60));
    director()->runSeconds(0.5);
    EXPECT_EQ(needle->getPosition(), before);
    // This check has force because the needle does have a help picture: had the pick-up begun, one
    // would be showing. With the barrel it would prove nothing, since helpPictureFor gives it an
    // empty name.
    EXPECT_EQ(scene->getHelpPicture(), nullptr);
    EXPECT_TRUE(scene->isStepPending(0));
}

TEST_F(FrameTest, ReleaseShortOfTheTargetGoesHomeWithoutThePulseAndKeepsTheFinger) {
    FrameTestScene* scene = runFrame();
    TZTouchableSprite* barrel = scene->tool(FrameTestScene::kBarrel);
    eng::Sprite* finger = scene->getGuideFinger();
    // The lift must stay short of the tray, or moveTool would take it as a hit. On a 320 by 480
    // area the barrel rests at (80, 81.6) and the tray at (160, 216), so after 30 points upwards
    // it is still 80 across and about 104 below.
    dragBy(barrel, eng::Vec2(0, 30), /*keepHeld=*/true);
    EXPECT_FLOAT_EQ(barrel->getScale(), 1.0f);  // held scale
    EXPECT_EQ(scene->getHelpPicture(), nullptr);  // the barrel has none
    up(worldCentre(barrel));
    // The resting scale is back at the moment of release, before the way home has run. The check
    // after the wait repeats it, because a pulse started again would have changed the scale by
    // then.
    EXPECT_FLOAT_EQ(barrel->getScale(), 0.8f);
    director()->runSeconds(0.35);
    EXPECT_NEAR(barrel->getPosition().x, scene->home(FrameTestScene::kBarrel).x, 1e-3);
    EXPECT_NEAR(barrel->getPosition().y, scene->home(FrameTestScene::kBarrel).y, 1e-3);
    EXPECT_EQ(barrel->numberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(barrel->getScale(), 0.8f);
    EXPECT_TRUE(barrel->isTouchEnabled());
    EXPECT_TRUE(scene->isStepPending(0));
    // Comparing the pointer shows that the finger was left alone; a prompt built anew would be
    // another sprite. Its running actions show that it was not merely left standing.
    EXPECT_EQ(scene->getGuideFinger(), finger);
    EXPECT_GT(finger->numberOfRunningActions(), 0u);
}

TEST_F(FrameTest, EachStepDoneActivatesTheNextToolAndMovesTheFinger) {
    FrameTestScene* scene = runFrame();
    TZTouchableSprite* barrel = scene->tool(FrameTestScene::kBarrel);
    TZTouchableSprite* needle = scene->tool(FrameTestScene::kNeedle);

    // The last move of the drag puts the barrel's centre exactly on the tray's position, so
    // moveTool reports the hit while the tool is still held. The release that follows must not
    // send it home.
    dragOnto(scene, FrameTestScene::kBarrel, scene->tray());
    // The hit: touches off and the finger gone at once; the move runs.
    EXPECT_FALSE(barrel->isTouchEnabled());
    EXPECT_EQ(scene->getGuideFinger(), nullptr);
    // The move onto the target takes 0.3 s and its callback reports the arrival, which completes
    // the step. The extra 0.05 s makes sure the callback has run before the checks.
    director()->runSeconds(0.35);
    EXPECT_EQ(scene->arrivals, std::vector<int>{FrameTestScene::kBarrel});
    EXPECT_FALSE(scene->isStepPending(0));
    EXPECT_TRUE(scene->isStepPending(1));
    EXPECT_FALSE(barrel->isTouchEnabled());
    EXPECT_TRUE(needle->isTouchEnabled());
    EXPECT_TRUE(sameColour(needle->getColor(), kLit));
    ASSERT_NE(scene->getGuideFinger(), nullptr);
    // The patch belongs to the patient layer and the marker to the tool layer, so the two
    // positions can be compared only after going through world coordinates.
    EXPECT_EQ(scene->getTargetMarker()->getPosition(),
              scene->getToolLayer()->convertToNodeSpace(worldPosition(scene->patch())));

    // A second report of the barrel's step changes nothing.
    eng::Sprite* finger = scene->getGuideFinger();
    // With step 0 no longer pending, stepOfTool answers -1 for the barrel. If the repeated report
    // were counted against the current step instead, the needle's step would be skipped.
    scene->afterMovetooTarget(barrel);
    EXPECT_EQ(scene->getGuideFinger(), finger);
    EXPECT_TRUE(scene->isStepPending(1));
    EXPECT_TRUE(scene->isStepPending(2));

    // Exactly one finger in the tool layer, even when a prompt is asked again.
    scene->showPrompt(needle);
    // Counted by picture among the layer's children, because getGuideFinger returns a single
    // pointer and would not reveal an older finger left behind in the layer.
    int fingers = 0;
    for (eng::Node* child : scene->getToolLayer()->getChildren())
        if (pictureOf(child) == "ui_shouzhi.png") ++fingers;
    EXPECT_EQ(fingers, 1);
    // A prompt for a done step starts nothing.
    scene->changePrompt();
    // The call to changePrompt before this one clears the needle's finger. Without it a finger
    // would still be there, and the null check could not tell whether this prompt had been
    // refused.
    scene->showPrompt(barrel);
    EXPECT_EQ(scene->getGuideFinger(), nullptr);
}

TEST_F(FrameTest, HeldToolShowsItsHelpPictureAndPoseUntilReleased) {
    FrameTestScene* scene = runFrame();
    dragOnto(scene, FrameTestScene::kBarrel, scene->tray());
    director()->runSeconds(0.4);
    TZTouchableSprite* needle = scene->tool(FrameTestScene::kNeedle);

    // A short drag away from the patch keeps the needle in the hand: reaching the patch would
    // count as a hit, and moveTool would remove the help picture at once.
    dragBy(needle, eng::Vec2(-20, 20), /*keepHeld=*/true);
    eng::RefPtr<eng::Sprite> help(scene->getHelpPicture());  // kept to see it leave
    ASSERT_NE(help.get(), nullptr);
    EXPECT_EQ(pictureOf(help.get()), "bangzhu19.png");
    EXPECT_EQ(help->getParent(), scene->getStripLayer());
    EXPECT_EQ(help->getZOrder(), 7);
    const eng::Size size = help->getContentSize();
    const float stripHeight = scene->getTopStrip()->getContentSize().height;
    // The centre sits half a picture width in from the right edge at 320, so a picture 80 wide is
    // centred at x 280. Vertically it hangs below the strip: with a strip of 40, a sizeScale of 1
    // and a picture height of 100, y is 480 - 40 - 100 - 70 = 270.
    EXPECT_NEAR(help->getPosition().x, 320 - size.width / 2, 1e-3);
    EXPECT_NEAR(help->getPosition().y, 480 - stripHeight - 100 * sizeScale - 0.7f * size.height, 1e-3);
    EXPECT_FLOAT_EQ(needle->getRotation(), FrameTestScene::kHeldRotation);
    EXPECT_EQ(needle->numberOfRunningActions(), 0u);  // pulse stopped
    director()->runSeconds(0.35);
    EXPECT_NEAR(help->getScale(), 1.0f, 1e-3);
    EXPECT_EQ(help->getOpacity(), 255);

    up(worldCentre(needle));
    EXPECT_EQ(scene->getHelpPicture(), nullptr);
    // The picture is taken out at once on release, not faded away. Asking it for its parent is
    // possible because the reference taken above keeps the sprite alive after the layer has
    // dropped it.
    EXPECT_EQ(help->getParent(), nullptr);
    // returnHome restores the resting turn before it hands over to the frame's own return, so the
    // angle is right immediately while the position needs the wait below.
    EXPECT_FLOAT_EQ(needle->getRotation(), FrameTestScene::kRestRotation);
    director()->runSeconds(0.35);
    EXPECT_NEAR(needle->getPosition().x, scene->home(FrameTestScene::kNeedle).x, 1e-3);

    // Picked up again, the help picture comes again.
    dragBy(needle, eng::Vec2(5, 5), /*keepHeld=*/true);
    ASSERT_NE(scene->getHelpPicture(), nullptr);
    EXPECT_EQ(pictureOf(scene->getHelpPicture()), "bangzhu19.png");
    up(worldCentre(needle));
}

TEST_F(FrameTest, StylePanelBuildsPadlocksFromTheUnlockKeys) {
    // The key must be stored before runFrame, because the padlocks are decided while the panel is
    // built during set-up.
    storeBool("mq3_UNLOCK_KEY", true);
    FrameTestScene* scene = runFrame();
    eng::Sprite* panel = scene->getStylePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getParent(), scene->getPanelLayer());
    EXPECT_EQ(panel->getZOrder(), 5);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FLOAT_EQ(panel->getScale(), 0.1f);
    for (int index = 0; index < KR_TreatmentSceneFrame::kStyleCount; ++index) {
        SCOPED_TRACE(index);
        VXMenuLockItemImage* item = scene->getStyleItem(index);
        ASSERT_NE(item, nullptr);
        // The tag carries the item index and comes back as the tool index of a purchase, so item 3
        // is bought as 1003. The unlock tests rely on this numbering.
        EXPECT_EQ(item->getTag(), 1000 + index);
        EXPECT_EQ(normalPictureOf(item), "mq" + std::to_string(index) + ".png");
        // Style 0 is free without a key and style 3 is opened by the key stored above. The flag
        // and the padlock child are two records of the same state, so both are checked for each
        // item.
        const bool locked = index != 0 && index != 3;
        EXPECT_EQ(item->isLocked, locked);
        eng::Node* padlock = item->getChildByTag(10);
        EXPECT_EQ(padlock != nullptr, locked);
        if (padlock) {
            EXPECT_EQ(pictureOf(padlock), "suozi.png");
            EXPECT_EQ(padlock->getPosition(),
                      eng::Vec2(item->getContentSize().width * 0.5f, item->getContentSize().height * 0.1f));
        }
    }
}

TEST_F(FrameTest, StyleTapsCountOnlyWhileThePanelIsFullyOpen) {
    FrameTestScene* scene = runFrame();
    dragOnto(scene, FrameTestScene::kBarrel, scene->tray());
    director()->runSeconds(0.4);
    dragOnto(scene, FrameTestScene::kNeedle, scene->patch());
    director()->runSeconds(0.4);
    dragOnto(scene, FrameTestScene::kSwab, scene->patch());
    // The swab's move takes 0.3 s, and its arrival starts the opening. This moment is therefore
    // about 0.05 s into the opening: the panel is visible but does not yet count as open.
    director()->runSeconds(0.35);  // arrived: the panel is opening
    eng::Sprite* panel = scene->getStylePanel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(scene->isStylePanelOpen());
    EXPECT_FALSE(scene->getGiftButton()->isVisible());
    EXPECT_FALSE(scene->getToolBar()->getCoinsPlusItem()->isEnabled());
    // Called directly instead of tapped, so that the scene's own guard is tested and not whether a
    // touch happens to hit an item of a panel still growing.
    scene->selectCellInScrollItemMenuCallFunc(scene->getStyleItem(0));
    EXPECT_TRUE(scene->finishes.empty());

    director()->runSeconds(0.35);
    EXPECT_TRUE(scene->isStylePanelOpen());
    tapOn(scene->getStyleItem(0));
    director()->runFrames(1);
    EXPECT_EQ(scene->finishes, std::vector<int>{0});
    EXPECT_FALSE(scene->isStylePanelOpen());
    // Closing: a second tap does nothing.
    scene->selectCellInScrollItemMenuCallFunc(scene->getStyleItem(0));
    EXPECT_EQ(scene->finishes.size(), 1u);
    EXPECT_EQ(pictureOf(scene->tool(FrameTestScene::kSwab)), "mq0.png");
    director()->runSeconds(0.35);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(scene->getGiftButton()->isVisible());
    // By now the swab's 0.3 s exit has also ended and reported the last step. The gift button is
    // visible again, but it and the coins button must stay disabled.
    EXPECT_FALSE(scene->getGiftButton()->isEnabled());
    EXPECT_FALSE(scene->getToolBar()->getCoinsPlusItem()->isEnabled());
}

TEST_F(FrameTest, LockedStyleIsBoughtThroughTheUnlockDialogAndCanBeChosenAtOnce) {
    store(keys::kGems, 50);
    FrameTestScene* scene = runFrame();
    runToStylePanel(scene);
    ASSERT_TRUE(scene->isStylePanelOpen());
    // Created after the set-up and the three steps, so the count covers the purchase alone.
    NotificationCounter coinsNotes(notes::kCoinsChanged);

    VXMenuLockItemImage* third = scene->getStyleItem(3);
    ASSERT_TRUE(third->isLocked);
    tapOn(third);
    director()->runFrames(1);
    eng::Scene* running = director()->getRunningScene();
    UI_UnlockToolDialog* dialog = childOfType<UI_UnlockToolDialog>(running);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getZOrder(), 130);
    EXPECT_EQ(dialog->getGemPrice(), 20);
    EXPECT_EQ(dialog->getToolIndex(), 1003);
    EXPECT_EQ(pictureOf(dialog->getToolPicture()), "mq3.png");
    EXPECT_EQ(dialog->getToolPurchaseDelegate(), scene);
    EXPECT_TRUE(scene->finishes.empty());
    // A second request while the offer is up stacks no second dialog.
    scene->selectCellInScrollItemMenuCallFunc(third);
    int dialogs = 0;
    for (eng::Node* child : running->getChildren())
        if (dynamic_cast<UI_UnlockToolDialog*>(child)) ++dialogs;
    EXPECT_EQ(dialogs, 1);

    tapOn(dialog->getUnlockItem());
    director()->runFrames(2);
    // The price of 20 is taken from the 50 gems stored at the start.
    EXPECT_EQ(stored(keys::kGems), 30);
    EXPECT_FALSE(third->isLocked);
    EXPECT_EQ(third->getChildByTag(10), nullptr);
    EXPECT_EQ(onDisk("mq3_UNLOCK_KEY"), "true");
    // A lower bound is enough here; the exact number of notices for one purchase is checked in the
    // test of the dialog's charging.
    EXPECT_GE(coinsNotes.count, 1);
    EXPECT_TRUE(scene->isStylePanelOpen());
    EXPECT_EQ(childOfType<UI_UnlockToolDialog>(running), nullptr);

    tapOn(third);
    director()->runFrames(1);
    EXPECT_EQ(scene->finishes, std::vector<int>{3});
    EXPECT_EQ(pictureOf(scene->tool(FrameTestScene::kSwab)), "mq3.png");
}

// A room with tapes numbers its styles from 1: item i shows tape i + 1 and
// its unlock writes that tape's key.
TEST_F(FrameTest, TapePanelNumbersItsStylesFromOne) {
    // The purchase tag still counts items from 0 while pictures and keys count from 1: tag 1003
    // means item 3, which is tape 3 + 1 = 4 and the key jiaobu4_UNLOCK_KEY.
    KR_TreatmentFrameValues values = frametest::testValues();
    values.stylePicture = "jiaobu%d.png";
    values.stylePressedPicture = "jiaobu%d_1.png";
    values.unlockKey = "jiaobu%d_UNLOCK_KEY";
    values.firstStyleNumber = 1;
    values.passedCode = 2;
    values.passedKey = "LEVEL_2_PASSED";
    storeBool("jiaobu2_UNLOCK_KEY", true);
    FrameTestScene* scene = runFrame(values);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(normalPictureOf(scene->getStyleItem(0)), "jiaobu1.png");
    EXPECT_EQ(normalPictureOf(scene->getStyleItem(3)), "jiaobu4.png");
    EXPECT_FALSE(scene->getStyleItem(0)->isLocked);
    EXPECT_FALSE(scene->getStyleItem(1)->isLocked);  // tape 2 was bought before
    EXPECT_TRUE(scene->getStyleItem(3)->isLocked);

    scene->onToolPurchaseSucceeded(1003);
    EXPECT_EQ(onDisk("jiaobu4_UNLOCK_KEY"), "true");
    EXPECT_FALSE(scene->getStyleItem(3)->isLocked);
    EXPECT_EQ(scene->getStyleItem(3)->getChildByTag(10), nullptr);

    // This finishes the treatment without any step being played. The pass is recorded under the
    // code and key from the frame values, although the fixture's set-up called setDoor(1).
    scene->onToolBarClickNextCoins();
    EXPECT_EQ(GameSharedService::getGameInstance()->passedTreatment, 2);
    EXPECT_EQ(onDisk("LEVEL_2_PASSED"), "true");
    EXPECT_EQ(onDisk("LEVEL_1_PASSED"), "");
}

TEST_F(FrameTest, UnlockReportsOfUnknownStylesAreIgnored) {
    FrameTestScene* scene = runFrame();
    // Taking 1000 off gives the indexes -1, 8, -1005 and -1000, which all lie outside the panel.
    // The first two would lead to the keys mq-1 and mq8 checked below if the range were not
    // tested.
    for (int tag : {999, 1008, -5, 0}) {
        SCOPED_TRACE(tag);
        scene->onToolPurchaseSucceeded(tag);
    }
    for (int index = 1; index < KR_TreatmentSceneFrame::kStyleCount; ++index)
        EXPECT_TRUE(scene->getStyleItem(index)->isLocked);
    EXPECT_EQ(onDisk("mq-1_UNLOCK_KEY"), "");
    EXPECT_EQ(onDisk("mq8_UNLOCK_KEY"), "");
}

// The unlock dialog takes the gems only for a style the panel still shows
// with a padlock: a free style, one already bought or a tag outside the
// panel costs nothing and unlocks nothing.
TEST_F(FrameTest, TheUnlockDialogChargesOnlyForAPadlockedStyle) {
    store(keys::kGems, 50);
    FrameTestScene* scene = runFrame();
    NotificationCounter coinsNotes(notes::kCoinsChanged);
    // The dialog is built by hand because tapping a free style chooses it and makes no offer. A
    // failed ASSERT in here leaves just this lambda, and the test goes on with its next case.
    const auto unlockThroughTheDialog = [&](int tag) {
        UI_UnlockToolDialog* dialog = UI_UnlockToolDialog::create(20, "mq3.png", tag, "");
        ASSERT_NE(dialog, nullptr);
        dialog->setToolPurchaseDelegate(scene);
        director()->getRunningScene()->addChild(dialog, KR_TreatmentSceneFrame::kUnlockDialogZ);
        director()->runSeconds(0.3);
        tapOn(dialog->getUnlockItem());
        director()->runFrames(2);
        EXPECT_EQ(childOfType<UI_UnlockToolDialog>(director()->getRunningScene()), nullptr) << "closed";
    };

    struct Case {
        int tag;
        const char* what;
    };
    for (const Case& c : {Case{1000, "the free style"}, Case{1008, "past the panel"}, Case{999, "before it"}}) {
        unlockThroughTheDialog(c.tag);
        EXPECT_EQ(onDisk(keys::kGems), "50") << c.what;
        EXPECT_EQ(coinsNotes.count, 0) << c.what;
    }
    EXPECT_EQ(onDisk("mq0_UNLOCK_KEY"), "");
    EXPECT_EQ(onDisk("mq8_UNLOCK_KEY"), "");

    unlockThroughTheDialog(1003);
    EXPECT_EQ(onDisk(keys::kGems), "30");
    EXPECT_EQ(onDisk("mq3_UNLOCK_KEY"), "true");
    EXPECT_FALSE(scene->getStyleItem(3)->isLocked);
    // The counter is never reset, so the refused cases above must have added nothing for this to
    // be 2. The second attempt below must leave it at 2 as well.
    EXPECT_EQ(coinsNotes.count, 2) << "the dialog's notice and the scene's";

    unlockThroughTheDialog(1003);  // bought already
    EXPECT_EQ(onDisk(keys::kGems), "30");
    EXPECT_EQ(coinsNotes.count, 2);
}

TEST_F(FrameTest, FinishedTreatmentRunsBalloonsCongratulationsAndTheResultScene) {
    FrameTestScene* scene = runFrame();
    runToStylePanel(scene);
    tapOn(scene->getStyleItem(0));
    // The swab's exit takes 0.3 s, and swabGoneCallBack then reports the last step; that report
    // starts the end of the visit. A shorter wait would find step 2 still pending.
    director()->runSeconds(0.4);  // the swab leaves: the last step is done

    EXPECT_FALSE(scene->isStepPending(2));
    EXPECT_TRUE(scene->hasEndStarted());
    EXPECT_EQ(GameSharedService::getGameInstance()->passedTreatment, 1);
    EXPECT_EQ(onDisk("LEVEL_1_PASSED"), "true");
    EXPECT_EQ(scene->happyFaces, 1);
    UI_CheerfulBalloon* balloons = childOfType<UI_CheerfulBalloon>(scene->getEffectLayer());
    ASSERT_NE(balloons, nullptr);
    EXPECT_EQ(balloons->getZOrder(), 160);
    EXPECT_EQ(balloons->getCheerfulBalloonDelegate(), scene);

    // A second finish report starts no second celebration.
    scene->onToolBarClickNextCoins();
    int layers = 0;
    for (eng::Node* child : scene->getEffectLayer()->getChildren())
        if (dynamic_cast<UI_CheerfulBalloon*>(child)) ++layers;
    EXPECT_EQ(layers, 1);

    // Read before the dialog exists, because the reward is booked within a frame of its appearance
    // and does not wait for the OK tap.
    const int coinsBefore = stored(keys::kCoins);
    UI_Congratulations* dialog = nullptr;
    // Steps frame by frame for at most 300 frames, which is 5 s at 60 frames a second, and stops
    // as soon as the dialog appears. The test thus does not depend on how long the balloons fly.
    for (int frame = 0; frame < 60 * 5 && !dialog; ++frame) {
        director()->stepFrame();
        dialog = childOfType<UI_Congratulations>(director()->getRunningScene());
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getZOrder(), 150);
    EXPECT_EQ(dialog->getParent(), director()->getRunningScene());
    EXPECT_EQ(dialog->getCongratulationsDelegate(), scene);
    director()->runFrames(1);
    EXPECT_EQ(stored(keys::kCoins), coinsBefore + UI_Congratulations::rewardForDoor(1));

    director()->runSeconds(1.0);
    tapOn(dialog->getOkItem());
    director()->runSeconds(1.5);
    EXPECT_NE(running<KR_DisplayScene>(), nullptr);
    // A late second OK does not replace the result scene again.
    eng::Scene* result = director()->getRunningScene();
    // The result scene has replaced the treatment by now. The call is valid because the fixture's
    // held_ list still owns the layer.
    scene->okCongratulationsAlert();
    director()->runSeconds(1.5);
    EXPECT_EQ(director()->getRunningScene(), result);
}

TEST_F(FrameTest, SceneLayerMadeWithoutTheSceneBuilderLetsItsLayersGo) {
    // Built but never put into a scene: the held layers go with the layer.
    eng::RefPtr<FrameTestScene> layer(FrameTestScene::create());
    ASSERT_NE(layer.get(), nullptr);
    eng::RefPtr<eng::Layer> tools(layer->getToolLayer());
    // Until the pool is drained it holds a reference to the scene layer as well. Clearing our
    // pointer would then not destroy the layer, and the last count would stay at 2.
    director()->runFrames(1);  // drain the autorelease pool
    EXPECT_EQ(tools->retainCount(), 2u);  // ours and the scene layer's
    // This drops the last reference to the scene layer. Its destruction must release the tool
    // layer it was holding, which leaves our own reference as the single one.
    layer = nullptr;
    EXPECT_EQ(tools->retainCount(), 1u);
}

}  // namespace
