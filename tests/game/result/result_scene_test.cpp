// The result scene built on its own: what it shows for each patient, where
// its buttons sit, and what each button does, under the null renderer (no
// picture can be written here, so every capture fails).
#include <algorithm>

#include "ResultFixture.h"
#include "eng/NotificationCenter.h"
#include "eng/ParticleSystem.h"
#include "state/EconomyKeys.h"
#include "hospital/KR_HallScene.h"
#include "kit/offers/VXAddShortcutLayer.h"
#include "kit/base/VXBgLayer.h"
#include "kit/offers/VXzintuSprite.h"

namespace {

using resulttest::ResultTest;

constexpr float kS = 0.5f;  // sizeScale
// With the scale at 0.5 this is 40 points, which puts the corner buttons at (280, 440) and (40,
// 440).
constexpr float kM = 80 * kS;

// Where the patient's arm and happy face go, in the patient's own
// coordinates (ph = the patient picture's unscaled height).
struct PatientCase {
    // The number also names the pictures: patient 1 uses rw1.png, rw1_gb1.png for the arm and
    // rw1_gx.png for the face.
    int patient;
    // Offsets are in unscaled units, with y measured down from the picture's top. Patient 1's arm
    // offset (120, 420) becomes x = 60 and y = ph - 210.
    eng::Vec2 armAnchor, armOffset;    // offset: (x, ph - y)
    eng::Vec2 faceAnchor, faceOffset;
};

class ResultPatient : public ResultTest, public ::testing::WithParamInterface<PatientCase> {};

// The fixed numbers hold for the 320 x 480 window. Child pictures are checked in the patient's own
// space, so the patient's scale of 0.8 does not enter into their positions.
TEST_P(ResultPatient, StandsHappyBehindTheTable) {
    const PatientCase& c = GetParam();
    KR_DisplayScene* result = openResult(c.patient);
    ASSERT_NE(result, nullptr);
    const std::string prefix = "rw" + std::to_string(c.patient);

    eng::Sprite* patient = result->getPatientSprite();
    ASSERT_NE(patient, nullptr);
    EXPECT_EQ(pictureOf(patient), prefix + ".png");
    EXPECT_EQ(patient->getParent(), result->getPictureNode());
    EXPECT_EQ(patient->getZOrder(), 1);
    EXPECT_EQ(patient->getAnchorPoint(), eng::Vec2(0.5f, 0));
    // The anchor is at the bottom centre, so this puts the picture's lower edge at y = 112.5.
    EXPECT_EQ(patient->getPosition(), eng::Vec2(160, 225 * kS));
    EXPECT_FLOAT_EQ(patient->getScale(), 0.8f);

    const float ph = patient->getContentSize().height;
    // The count is asserted because the next two lines index the children: the arm comes first and
    // the face second, so the face is added over the arm.
    ASSERT_EQ(patient->getChildrenCount(), 2u);
    const eng::Node* arm = patient->getChildren()[0];
    const eng::Node* face = patient->getChildren()[1];
    EXPECT_EQ(pictureOf(arm), prefix + "_gb1.png");
    EXPECT_EQ(arm->getAnchorPoint(), c.armAnchor);
    EXPECT_FLOAT_EQ(arm->getPosition().x, c.armOffset.x * kS);
    EXPECT_FLOAT_EQ(arm->getPosition().y, ph - c.armOffset.y * kS);
    EXPECT_EQ(pictureOf(face), prefix + "_gx.png") << "the happy face";
    EXPECT_EQ(face->getAnchorPoint(), c.faceAnchor);
    EXPECT_FLOAT_EQ(face->getPosition().x, c.faceOffset.x * kS);
    EXPECT_FLOAT_EQ(face->getPosition().y, ph - c.faceOffset.y * kS);

    // The table in front of the patient, stretched across the window.
    eng::Sprite* table = result->getTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(pictureOf(table), "zhuozi2.png");
    EXPECT_EQ(table->getParent(), result->getPictureNode());
    EXPECT_GT(table->getZOrder(), patient->getZOrder());
    EXPECT_EQ(table->getAnchorPoint(), eng::Vec2(0.5f, 0));
    EXPECT_EQ(table->getPosition(), eng::Vec2(160, 0));
    // Only the width is stretched: a picture 640 wide would get a scale of 0.5. Because the
    // vertical scale stays 1, the content height can serve as the table's top edge further down.
    EXPECT_FLOAT_EQ(table->getScaleX(), 320.0f / table->getContentSize().width);
    EXPECT_FLOAT_EQ(table->getScaleY(), 1.0f);
    // The patient's feet are hidden behind the table top.
    const float tableTop = table->getContentSize().height;
    EXPECT_LT(patient->getPosition().y, tableTop);
}

// The generator at the end gives readable test names such as Patient3, so a failure names the
// patient and not a position in the list.
INSTANTIATE_TEST_SUITE_P(
    EachPatient, ResultPatient,
    ::testing::Values(PatientCase{1, {1, 1}, {120, 420}, {1, 0}, {342, 382}},
                      PatientCase{2, {0, 1}, {39, 418}, {0, 1}, {114, 144}},
                      PatientCase{3, {1, 1}, {131, 365}, {0, 1}, {126, 85}},
                      PatientCase{4, {0, 1}, {47, 421}, {0, 1}, {122, 152}}),
    [](const ::testing::TestParamInfo<PatientCase>& info) { return "Patient" + std::to_string(info.param.patient); });

TEST_F(ResultTest, StacksItsLayersAndPlacesTheButtons) {
    KR_DisplayScene* result = openResult(2);
    ASSERT_NE(result, nullptr);
    eng::Scene* scene = director()->getRunningScene();
    EXPECT_EQ(hostCalls().countOf("showMCAdStickee"), 1);
    // Asserted so that taking the first call below cannot index an empty list.
    ASSERT_FALSE(hostCalls().callsTo("showMCAdStickee").empty());
    EXPECT_TRUE(hostCalls().callsTo("showMCAdStickee")[0].args[0].b()) << "the sticker ad is shown";

    // Scene order: the layer, background, content, then the button layers.
    struct Expected {
        eng::Node* node;
        int z;
    };
    // Three nodes share order 0 and two share order 3, so their order values cannot tell them
    // apart. The child index does, and a swap among them fails on the node comparison.
    const Expected order[] = {{result, 0},
                              {result->getBackgroundLayer(), 0},
                              {result->getContentLayer(), 0},
                              {result->getDoneLayer(), 3},
                              {result->getPromoLayer(), 3},
                              {result->getButtonLayer(), 4},
                              {result->getSpareLayer(), 10},
                              {result->getStarLayer(), 11}};
    // The loop uses the same index for both lists, so they must be equally long before it starts.
    ASSERT_EQ(scene->getChildrenCount(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i) {
        EXPECT_EQ(scene->getChildren()[i], order[i].node) << "child " << i;
        // The pointer is checked here because the next line reads through it; the comparison above
        // would accept a null on both sides.
        ASSERT_NE(order[i].node, nullptr) << "child " << i;
        EXPECT_EQ(order[i].node->getZOrder(), order[i].z) << "child " << i;
    }
    EXPECT_EQ(pictureOf(result->getBackgroundLayer()->getBackgroundSprite()), "bj.png");
    EXPECT_EQ(result->getPictureNode()->getParent(), result->getContentLayer());
    EXPECT_EQ(result->getPictureNode()->getZOrder(), 1);
    EXPECT_EQ(result->getPictureNode()->getContentSize(), eng::Size(320, 480));
    EXPECT_EQ(result->getPictureNode()->getPosition(), eng::Vec2(160, 240));
    EXPECT_EQ(result->getCoverNode()->getParent(), result->getContentLayer());
    EXPECT_EQ(result->getCoverNode()->getZOrder(), 100);
    EXPECT_EQ(result->getCoverNode()->getChildrenCount(), 0u) << "no drawing yet";

    // Share top right, colour top left, done bottom centre.
    EXPECT_EQ(normalPictureOf(result->getShareItem()), "ui_share_1.png");
    // The share and colour buttons are placed by moving the parent of the item, so the parent's
    // position is checked. The done item further down is placed itself.
    EXPECT_EQ(result->getShareItem()->getParent()->getPosition(), eng::Vec2(320 - kM, 480 - kM));
    EXPECT_EQ(result->getShareItem()->getParent()->getParent(), result->getButtonLayer());
    EXPECT_EQ(normalPictureOf(result->getDrawItem()), "ui_draw_button1.png");
    EXPECT_EQ(result->getDrawItem()->getParent()->getPosition(), eng::Vec2(kM, 480 - kM));
    EXPECT_EQ(result->getDrawButtonBackground()->getPosition(), eng::Vec2(kM, 480 - kM));
    EXPECT_EQ(normalPictureOf(result->getDoneItem()), "ui_done_1.png");
    EXPECT_EQ(result->getDoneItem()->getParent()->getParent(), result->getDoneLayer());
    EXPECT_EQ(result->getDoneItem()->getPosition(),
              eng::Vec2(160, 0.5f * result->getDoneItem()->getContentSize().height));

    // Portal and shortcut start hidden below the share button.
    eng::ControlButton* portal = result->getPortalButton();
    ASSERT_NE(portal, nullptr);
    // In this window that is (280, 360), and the shortcut sits 70 points lower, at (280, 290).
    EXPECT_EQ(portal->getPosition(), eng::Vec2(320 - kM, 480 - 240 * kS));
    EXPECT_EQ(portal->getParent(), result->getPromoLayer());
    // Both promotions exist from the start but at scale 0, so tests that press them have to wait
    // until they have popped in.
    EXPECT_FLOAT_EQ(portal->getScale(), 0);
    EXPECT_EQ(childrenOf<VXzintuSprite>(portal).size(), 1u);
    EXPECT_EQ(result->getShortcutItem()->getPosition(), portal->getPosition() - eng::Vec2(0, 140 * kS));
    EXPECT_FLOAT_EQ(result->getShortcutItem()->getScale(), 0);
    EXPECT_EQ(result->getParticles(), nullptr);

    // A second later: the burst, the ring has turned, the promotions popped in.
    const float ringBefore = result->getDrawButtonBackground()->getRotation();
    wait(1.5);
    ASSERT_NE(result->getParticles(), nullptr);
    EXPECT_EQ(result->getParticles()->getParent(), result->getContentLayer());
    EXPECT_EQ(result->getParticles()->getZOrder(), 10);
    EXPECT_EQ(result->getParticles()->getPosition(), eng::Vec2(160, 0.4f * 480));
    EXPECT_NE(result->getDrawButtonBackground()->getRotation(), ringBefore);
    EXPECT_FLOAT_EQ(portal->getScale(), 0.8f);
    EXPECT_FLOAT_EQ(result->getShortcutItem()->getScale(), 1.0f);
    // The burst goes by itself; the scene's reference keeps the pointer good.
    wait(4.0);
    // A null parent shows that the burst took itself out of the content layer. Reading it through
    // the getter is possible because the scene still holds it.
    EXPECT_EQ(result->getParticles()->getParent(), nullptr);
}

TEST_F(ResultTest, BuilderArgumentsJoinThePicture) {
    // The patient is set by hand because this test calls the scene builder itself instead of going
    // through openResult().
    GameSharedService::getGameInstance()->patientIndex = 1;
    eng::Node* elsewhere = eng::Node::create();
    // Retained so that it outlives the move of its children and can be asked for its child count
    // afterwards; the release at the end balances it.
    elsewhere->retain();
    eng::Node* picture = eng::Node::create();
    eng::Node* overlay = eng::Node::create();
    eng::RenderTarget* drawing = eng::RenderTarget::create(64, 64);
    ASSERT_NE(drawing, nullptr);
    // Each argument may still hang somewhere: it is taken from there.
    elsewhere->addChild(picture);
    elsewhere->addChild(drawing);
    elsewhere->addChild(overlay);
    // An unusual position, so that it cannot be mistaken for a default. The picture keeps it,
    // whereas the drawing is centred at (160, 240).
    picture->setPosition(eng::Vec2(12, 34));
    eng::Scene* scene = KR_DisplayScene::scene(picture, drawing, overlay);
    ASSERT_NE(scene, nullptr);
    harness_->run(scene);
    KR_DisplayScene* result = running<KR_DisplayScene>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(elsewhere->getChildrenCount(), 0u);
    EXPECT_EQ(picture->getParent(), result->getPictureNode());
    EXPECT_EQ(picture->getZOrder(), 1);
    EXPECT_EQ(picture->getPosition(), eng::Vec2(12, 34)) << "keeps its place";
    EXPECT_EQ(result->getDrawing(), drawing);
    EXPECT_EQ(drawing->getParent(), result->getPictureNode());
    EXPECT_EQ(drawing->getZOrder(), 5);
    EXPECT_EQ(drawing->getPosition(), eng::Vec2(160, 240));
    EXPECT_EQ(overlay->getParent(), result->getPictureNode());
    EXPECT_EQ(overlay->getZOrder(), 5);
    elsewhere->release();
}

struct FigureCase {
    // A pointer to member lets one loop run all the builders on the same scene.
    void (KR_DisplayScene::*build)();
    // The stem of the picture names: "nan2" gives nan2.png, nan2_yan.png and nan2-toufa1.png. The
    // stem's digit need not match the builder's, as initPeople_4 uses "nan5".
    const char* family;
};

// Each other figure takes the patient's place behind the table: its body
// with the eyes and the hair of its family on it.
TEST_F(ResultTest, OtherFiguresAreLayeredFromTheirFamilysPictures) {
    const FigureCase cases[] = {{&KR_DisplayScene::initPeople_2, "nan2"},
                                {&KR_DisplayScene::initPeople_3, "nan3"},
                                {&KR_DisplayScene::initPeople_4, "nan5"}};
    KR_DisplayScene* result = openResult(2);
    ASSERT_NE(result, nullptr);
    eng::Node* picture = result->getPictureNode();
    const eng::Sprite* table = result->getTable();
    ASSERT_NE(table, nullptr);
    // The cases share one scene, so each builder has to clear away what the one before it left:
    // first the patient, then the earlier figures.
    for (const FigureCase& c : cases) {
        SCOPED_TRACE(c.family);
        (result->*c.build)();
        eng::Sprite* body = result->getPatientSprite();
        ASSERT_NE(body, nullptr);
        const std::string family = c.family;
        EXPECT_EQ(pictureOf(body), family + ".png");
        EXPECT_EQ(body->getParent(), picture);
        EXPECT_LT(body->getZOrder(), table->getZOrder()) << "behind the table";
        EXPECT_FLOAT_EQ(body->getScale(), 0.8f);
        EXPECT_EQ(body->getAnchorPoint(), eng::Vec2(0.5f, 0));
        std::vector<std::string> layers;
        for (eng::Node* child : body->getChildren()) layers.push_back(pictureOf(child));
        // The comparison covers order as well as names: the eyes come first, then the hair over
        // them.
        EXPECT_EQ(layers, (std::vector<std::string>{family + "_yan.png", family + "-toufa1.png"}));
        // One figure at a time: the earlier patient or figure is gone.
        int figures = 0;
        // The table is a sprite in the same node, so it is left out of the count. Nodes of other
        // kinds drop out through the cast.
        for (eng::Node* child : picture->getChildren())
            if (child != table && dynamic_cast<eng::Sprite*>(child)) ++figures;
        EXPECT_EQ(figures, 1);
    }
    // The figure is part of what share captures: it lies in the content layer.
    EXPECT_EQ(result->getPatientSprite()->getParent()->getParent(), result->getContentLayer());
}

// The sparkles never run out: each that has faded gives way to a new one.
TEST_F(ResultTest, FiveSparklesKeepReplacingThemselves) {
    KR_DisplayScene* result = openResult(1);
    ASSERT_NE(result, nullptr);
    eng::Node* stars = result->getStarLayer();
    result->showStarAnimation();
    // Exactly five at this point also means that the layer held none before the call.
    ASSERT_EQ(stars->getChildrenCount(), static_cast<size_t>(KR_DisplayScene::kStarCount));
    for (eng::Node* star : stars->getChildren()) {
        EXPECT_EQ(pictureOf(star), "ui_gy.png");
        EXPECT_EQ(star->getOpacity(), 0) << "each starts unseen and grows in";
        // The tag marks the first generation. A replacement is a new node without it, so after the
        // wait a remaining tag of 1 would betray a sparkle that never gave way.
        star->setTag(1);  // the first five
    }
    for (int second = 0; second < 6; ++second) {
        wait(1.0);
        // Checked after each second and not just at the end, so a count that grows or shrinks for
        // a while is noticed too.
        EXPECT_EQ(stars->getChildrenCount(), static_cast<size_t>(KR_DisplayScene::kStarCount)) << second;
    }
    for (eng::Node* star : stars->getChildren()) {
        EXPECT_NE(star->getTag(), 1) << "every first sparkle has been replaced";
        const eng::Vec2 at = star->getPosition();
        // The upper bounds are exclusive: x may reach just under 320 and y just under 480.
        EXPECT_TRUE(at.x >= 0 && at.x < 320 && at.y >= 0 && at.y < 480) << "inside the design size";
    }
}

TEST_F(ResultTest, ShareThatCannotWriteThePictureOpensNoSheetAndStaysUsable) {
    KR_DisplayScene* result = openResult();
    ASSERT_NE(result, nullptr);
    press(result->getShareItem());
    EXPECT_TRUE(played("sub_button.wav"));
    EXPECT_EQ(hostCalls().countOf("showNativeShareUI"), 0) << "nothing was written, so nothing is shared";
    EXPECT_TRUE(result->getShareItem()->isEnabled()) << "the button can be tried again";
    EXPECT_FALSE(std::filesystem::exists(album_ + "screen.png"));
    // The second press repeats the failing path, which shows that the first failure left nothing
    // behind that blocks the button.
    press(result->getShareItem());
    EXPECT_EQ(hostCalls().countOf("showNativeShareUI"), 0);
    EXPECT_TRUE(result->getShareItem()->isEnabled());

    // The other picture operations do not reach the host either.
    result->screenshotsClickCallBack(nullptr);
    result->emailClickCallBack(nullptr);
    EXPECT_EQ(hostCalls().countOf("saveToAlbumWithFile"), 0);
    EXPECT_EQ(hostCalls().countOf("shareByEmailWithFile"), 0);
}

TEST_F(ResultTest, TheForegroundNoticeTurnsShareOnAgain) {
    KR_DisplayScene* result = openResult();
    ASSERT_NE(result, nullptr);
    // Disabled by hand, because a successful share, which would turn the button off, cannot happen
    // when no picture can be written.
    result->getShareItem()->setEnabled(false);
    eng::NotificationCenter::getInstance().post(notes::kShareButtonEnable);
    EXPECT_TRUE(result->getShareItem()->isEnabled());
    // Gone with the scene: a later post reaches nothing.
    director()->replaceScene(eng::Scene::create());
    // Gives the director time to make the change and let the old scene go before the observer is
    // looked for.
    wait(0.1);
    // The test no longer calls anything on result here; the pointer just identifies the observer.
    EXPECT_FALSE(eng::NotificationCenter::getInstance().hasObserver(result, notes::kShareButtonEnable));
    eng::NotificationCenter::getInstance().post(notes::kShareButtonEnable);
}

TEST_F(ResultTest, AlbumPictureNameComesFromTheStoredNumber) {
    // With nothing stored the number counts as 0. No scene is needed, as the name is worked out by
    // a static function.
    EXPECT_EQ(KR_DisplayScene::getPicturePath(), "0.png");
    store(keys::kPicture, 7);
    EXPECT_EQ(KR_DisplayScene::getPicturePath(), "7.png");
    store(keys::kPicture, -3);
    EXPECT_EQ(KR_DisplayScene::getPicturePath(), "0.png") << "a damaged number names no odd file";
}

TEST_F(ResultTest, DoneReturnsToTheHallOnce) {
    KR_DisplayScene* result = openResult(3);
    ASSERT_NE(result, nullptr);
    GameSharedService::getGameInstance()->currentDoor = 2;
    // Two taps within one frame: the first turns the button off.
    result->retain();
    eng::MenuItem* done = result->getDoneItem();
    done->activate();
    EXPECT_TRUE(played("main_button.wav"));
    EXPECT_FALSE(done->isEnabled());
    done->activate();
    result->release();
    director()->stepFrame();
    // Building a hall logs an event, so a second hall from the second tap would make this count
    // two.
    EXPECT_EQ(hostCalls().countOf("logFlurryEvent"), 1) << "one hall was built";
    EXPECT_TRUE(loggedEvent("KR_HallScene"));
    ASSERT_NE(running<KR_HallScene>(), nullptr);
    // A count of one means that the result scene was replaced and not left underneath the hall.
    EXPECT_EQ(director()->getSceneCount(), 1u);
    EXPECT_EQ(GameSharedService::getGameInstance()->currentDoor, 2) << "the visit's values carry over";
    // The sticker ad is not hidden by the done button (the hall shows it).
    for (const auto& call : hostCalls().callsTo("showMCAdStickee")) EXPECT_TRUE(call.args[0].b());
}

TEST_F(ResultTest, ShortcutOfferOpensTheDialogAndRestartsTheLaunchCount) {
    // A value other than 0, so that the reset checked below is visible.
    store(keys::kLaunchCount, 4);
    KR_DisplayScene* result = openResult();
    ASSERT_NE(result, nullptr);
    // The item starts at scale 0, so it cannot be pressed properly until its pop-in has run.
    wait(1.0);  // the shortcut pops in
    press(result->getShortcutItem());
    VXAddShortcutLayer* dialog = running<VXAddShortcutLayer>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getZOrder(), 100);
    EXPECT_EQ(stored(keys::kLaunchCount), 0);
    EXPECT_TRUE(loggedEvent("DisplayzintuInterstitial"));
    // The dialog's OK asks the host for the shortcut.
    wait(0.5);
    press(dialog->getOkItem());
    EXPECT_EQ(hostCallCount("addToScreen"), 1u);
    EXPECT_EQ(running<VXAddShortcutLayer>(), nullptr);
}

TEST_F(ResultTest, PortalAndBackKeyGoToTheHost) {
    KR_DisplayScene* result = openResult();
    ASSERT_NE(result, nullptr);
    wait(2.0);  // the portal button has popped in
    press(result->getPortalButton());
    EXPECT_EQ(hostCallCount("openzintuUrl"), 1u);
    // The key is only queued here; it is handled in the frame stepped next. The host is then asked
    // to confirm, and the scene keeps running meanwhile.
    director()->queueBackKey();
    director()->stepFrame();
    EXPECT_EQ(hostCallCount("showExitConfirmDlg"), 1u);
    EXPECT_NE(running<KR_DisplayScene>(), nullptr);
}

}  // namespace
