// The image-digit label, the background layer and the base scene.
#include <string>

#include "support/GameFixture.h"
#include "eng/Menu.h"
#include "eng/TextureCache.h"
#include "kit/base/VXBgLayer.h"
#include "kit/base/VXIAPScene.h"
#include "kit/base/VXUtilities.h"
#include "widgets/TZImageLabelSprite.h"

namespace {

using KitScreens = gametest::GameTest;

// Drives image-digit labels, the label number parser, a background layer and a base scene, and
// checks what they leave behind: sprite positions, drawn text, cached textures, scene counts and
// host calls. Label tests need the digit pictures on disk before a label is built, so this fixture
// writes them in SetUp, at 20 x 30 so that expected positions can be worked out by hand. The
// KitScreens tests write the pictures they need themselves. Work that takes time, such as a count
// or a scene switch, is checked after the director has stepped frames.
class Label : public gametest::GameTest {
protected:
    void SetUp() override {
        gametest::GameTest::SetUp();
        for (int d = 0; d <= 9; ++d) writePicture(std::to_string(d) + ".png", 20, 30);
    }
    // Comparing the whole vector checks the number of sprites and their order along with the
    // positions.
    static std::vector<float> xs(TZImageLabelSprite* l) {
        std::vector<float> v;
        for (eng::Sprite* s : l->getImageLabels()) v.push_back(s->getPosition().x);
        return v;
    }
};

TEST_F(Label, PlacesCharactersByAlignment) {
    TZImageLabelSpriteFormated* l = VXUtilities::font_gk_number(0, 0, 0, 0);
    ASSERT_NE(l, nullptr);
    struct Case {
        int alignment;
        std::vector<float> x;
    };
    // The pitch is 20 - 2 = 18, and the space counts after the last character too, so "123" is 3 *
    // 18 = 54 wide. Alignment 0 starts at 0, alignment 1 at -54 / 2 = -27 and alignment 2 at -54.
    for (const Case& c : {Case{0, {0, 18, 36}}, Case{1, {-27, -9, 9}}, Case{2, {-54, -36, -18}}}) {
        l->setTextWithSpace("123", -2, 0, c.alignment);
        EXPECT_EQ(xs(l), c.x) << "alignment " << c.alignment;
    }
    EXPECT_EQ(l->getImageLabelCount(), 3u);
    EXPECT_FLOAT_EQ(l->getSpace(), -2);
}

TEST_F(Label, ASingleCharacterResetsTheSpace) {
    TZImageLabelSprite* l = TZImageLabelSprite::node();
    l->mapTextWithImageName("0", "0.png");
    l->setAnchorPoint(eng::Vec2(0, 0.5f));
    // The space of 4 still enters the centred offset, -0.5 * (4 + 20) = -12, although getSpace()
    // reads 0 afterwards.
    l->setTextWithSpace("0", 4, 0, 1);
    ASSERT_EQ(l->getImageLabelCount(), 1u);
    EXPECT_FLOAT_EQ(l->getImageLabels()[0]->getPosition().x, -0.5f * (4 + 20));
    EXPECT_EQ(l->getImageLabels()[0]->getAnchorPoint(), eng::Vec2(0, 0.5f));
    EXPECT_FLOAT_EQ(l->getSpace(), 0);
}

TEST_F(Label, RedrawsOnlyWhenTheTextChanges) {
    TZImageLabelSpriteFormated* l = VXUtilities::font_gk_number(0, 0, 0, 0);
    l->setText("120");
    eng::Sprite* first = l->getImageLabels()[0];
    // The extra child tells the two calls apart: a redraw clears the children and leaves one
    // sprite per character, so three remain after "121".
    eng::Node* stranger = eng::Node::create();
    l->addChild(stranger);
    l->setText("120");
    EXPECT_EQ(l->getImageLabels()[0], first) << "same text: nothing rebuilt";
    l->setText("121");
    EXPECT_EQ(l->getChildren().size(), 3u) << "a drawing removes children added by others";
}

TEST_F(Label, CountsToTheTargetAndASetTextStopsTheCount) {
    harness_.reset();
    resetGame();
    start({});
    for (int d = 0; d <= 9; ++d) writePicture(std::to_string(d) + ".png", 20, 30);
    eng::Scene* scene = eng::Scene::create();
    TZImageLabelSpriteFormated* l = VXUtilities::font_gk_number(0, 0, 0, 0);
    scene->addChild(l);
    harness_->run(scene);

    l->setText("120");
    // With a duration the label holds two texts: its own getText() gives the target, while the
    // base class's getText() gives the number drawn at the moment.
    l->setText("60", 0.3f);
    EXPECT_EQ(l->getText(), "60") << "the target is taken at once";
    std::vector<long> shown;
    for (int i = 0; i < 30; ++i) {
        director()->stepFrame();
        // The qualified call bypasses any override, so it reads the drawn number and not the
        // target.
        shown.push_back(std::stol(static_cast<TZImageLabelSprite*>(l)->TZImageLabelSprite::getText()));
    }
    EXPECT_EQ(shown.back(), 60);
    // Neighbours may be equal, because a frame need not change the number; going back up is what
    // must not happen.
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_LE(shown[i], shown[i - 1]);

    // A count-up started from an earlier target, then a direct value wins.
    l->setText("500", 1.0f);
    director()->runFrames(10);
    l->setText("7");
    // The replaced count had a full second to run, so many frames pass here to show that nothing
    // of it overwrites the 7 later.
    director()->runFrames(80);
    EXPECT_EQ(l->TZImageLabelSprite::getText(), "7");

    // An empty target counts from 0; a zero duration is immediate.
    TZImageLabelSpriteFormated* fresh = VXUtilities::font_gk_number(0, 0, 0, 0);
    scene->addChild(fresh);
    fresh->setText("30", 0.1f);
    director()->runFrames(12);
    EXPECT_EQ(fresh->TZImageLabelSprite::getText(), "30");
    // No frame is stepped before the check, so the drawn text has to change inside the call
    // itself.
    fresh->setText("45", 0);
    EXPECT_EQ(fresh->TZImageLabelSprite::getText(), "45");
}

// An optional sign and the leading digits are read and the rest is ignored, so "-7x" gives -7;
// with no digits the result is 0.
TEST(LabelNumber, ParsesLikeTheCounter) {
    EXPECT_EQ(parseLabelNumber("120"), 120);
    EXPECT_EQ(parseLabelNumber("-7x"), -7);
    EXPECT_EQ(parseLabelNumber("abc"), 0);
    EXPECT_EQ(parseLabelNumber(""), 0);
    EXPECT_EQ(parseLabelNumber("+42"), 42);
    // A text too long for 64 bits stays a large number of its own sign; it
    // never wraps round to the other side.
    const int64_t huge = parseLabelNumber("99999999999999999999999");
    EXPECT_GE(huge, 100000000000000000LL);
    EXPECT_EQ(parseLabelNumber("-99999999999999999999999"), -huge);
}

// --- background layer and base scene ---------------------------------------------------

TEST_F(KitScreens, BackgroundCoversATallScreen) {
    writePicture("bg.png", 320, 480);
    director()->setDesignResolutionSize(320, 320.f * 1280 / 720);
    VXBgLayer* bg = VXBgLayer::layerWithFile("bg.png");
    ASSERT_NE(bg, nullptr);
    ASSERT_NE(bg->getBackgroundSprite(), nullptr);
    EXPECT_NEAR(bg->getBackgroundSprite()->getScale(), 568.889f / 480, 1e-3);
    EXPECT_NEAR(bg->getBackgroundSprite()->getPosition().y, 284.444f, 1e-3);
    EXPECT_NE(bg->getBackgroundTexture(), nullptr);
    EXPECT_NE(VXBgLayer::layerWithFile("missing.png"), nullptr) << "a missing picture leaves an empty layer";
}

// Adds nothing to the base scene, so what the tests see is the base class's own behaviour.
class Screen : public VXIAPScene {
public:
    static Screen* create() { return eng::createAutoreleased<Screen>(); }
};

TEST_F(KitScreens, BackKeyAsksTheHostOnce) {
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(Screen::create());
    harness_->run(scene);
    director()->queueBackKey();
    director()->stepFrame();
    EXPECT_EQ(hostCalls().countOf("showExitConfirmDlg"), 1);
    director()->queueMenuKey();
    director()->stepFrame();
    // The total is compared, not one name's count, so the menu key must add no host call of its
    // own and the back key no second one.
    EXPECT_EQ(hostCalls().calls().size(), 1u);
}

TEST_F(KitScreens, ANewScreenDropsOnlyTexturesNobodyShows) {
    writePicture("shown.png", 8, 8);
    writePicture("dropped.png", 8, 8);
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(eng::Sprite::create("shown.png"));
    harness_->run(scene);
    auto* cache = eng::TextureCache::getInstance();
    // The returned texture is only compared with null and never retained, which leaves the cache
    // as its holder.
    ASSERT_NE(cache->addImage("dropped.png"), nullptr);
    director()->stepFrame();  // loaded in an earlier frame: only the cache holds it now
    // Creating the screen is enough to trigger the purge; it is never added to a scene.
    ASSERT_NE(Screen::create(), nullptr);
    EXPECT_NE(cache->textureForKey(eng::TextureCache::fullPath("shown.png")), nullptr);
    EXPECT_EQ(cache->textureForKey(eng::TextureCache::fullPath("dropped.png")), nullptr);
}

TEST_F(KitScreens, GiftButtonPulsesAndPushesOneHub) {
    writePicture("ui_gift.png", 60, 60);
    writePicture("ui_gift_1.png", 60, 60);
    eng::Scene* scene = eng::Scene::create();
    Screen* screen = Screen::create();
    scene->addChild(screen);
    harness_->run(scene);
    eng::MenuItem* item = screen->addMiniGameButton(screen);
    ASSERT_NE(item, nullptr);
    EXPECT_FLOAT_EQ(item->getScale(), 0.1f);
    eng::Node* menu = item->getParent();
    // The 30 is half the 60-point picture, which puts the button against the right edge of a
    // 320-wide screen.
    EXPECT_FLOAT_EQ(menu->getPosition().x, 320 - 30);
    EXPECT_FLOAT_EQ(menu->getPosition().y, 480 - 30 - 130 * sizeScale);
    director()->runFrames(3);
    // The item's position is in its menu's space, while taps are given in world space.
    const eng::Vec2 at = menu->convertToWorldSpace(item->getPosition());
    // The button starts at a tenth of its size, so time passes before the tap to let it grow.
    director()->runSeconds(0.5);
    director()->tap(at);
    director()->stepFrame();
    EXPECT_EQ(director()->getSceneCount(), 2u);
    EXPECT_EQ(hostCalls().countOf("logFlurryEvent"), 1);
    EXPECT_EQ(hostCalls().countOf("logFlurryTimedEvent"), 1);
}

TEST_F(KitScreens, TwoGiftTapsInOneFramePushOneHubAndTheGiftWorksAgainAfterIt) {
    writePicture("ui_gift.png", 60, 60);
    writePicture("ui_gift_1.png", 60, 60);
    eng::Scene* scene = eng::Scene::create();
    Screen* screen = Screen::create();
    scene->addChild(screen);
    harness_->run(scene);
    eng::MenuItem* item = screen->addMiniGameButton(screen);
    ASSERT_NE(item, nullptr);
    director()->runSeconds(0.5);
    const eng::Vec2 at = item->getParent()->convertToWorldSpace(item->getPosition());
    // Two whole taps (and a second finger's) reach the menu before the frame
    // switches scenes.
    auto tapsInOneFrame = [&] {
        director()->touchDown(0, at);
        director()->touchUp(0, at);
        director()->touchDown(1, at);
        director()->touchUp(1, at);
        director()->touchDown(0, at);
        director()->touchUp(0, at);
        director()->stepFrame();
    };
    tapsInOneFrame();
    EXPECT_EQ(director()->getSceneCount(), 2u);
    EXPECT_NE(director()->getRunningScene(), scene);
    EXPECT_EQ(hostCalls().countOf("logFlurryEvent"), 1);

    director()->popScene();
    // The pop also needs frames to take effect, and the button must have been re-armed by the time
    // the old scene runs again.
    director()->runSeconds(0.5);
    ASSERT_EQ(director()->getRunningScene(), scene);
    tapsInOneFrame();
    EXPECT_EQ(director()->getSceneCount(), 2u);
    // The count runs over the whole test: one event from the first burst and one from the second.
    EXPECT_EQ(hostCalls().countOf("logFlurryEvent"), 2);
}

}  // namespace
