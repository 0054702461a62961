// The pickers and their parts on the null renderer: the title sticker's
// geometry, the pen-type segments, the colour and stamp grids, the pen
// picker's record, width mapping and reports, the stamp picker's reports,
// and the drawing scene's handling of both.
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "drawing/DrawCellLists.h"
#include "drawing/DrawPenTypeSegmentedControl.h"
#include "drawing/DrawPickers.h"
#include "drawing/HUSticker.h"

namespace {

using namespace BriselDraw;

// Builds the pickers and their parts, drives them with taps, slider values and the back key, and
// checks the state they hold and the order of the reports they send. It works upwards: the
// sticker, the segments and the grids come first, then the two menus made from them, and last the
// drawing scene that opens those menus and turns their reports into a brush. Setting a value from
// code is silent and a user's pick is reported, which is why listeners are attached before values
// are set. A pen choice travels as one DataControl record, which the menu edits in place and its
// owner can read when told of a change or a close.
class Pickers : public gametest::GameTest {
protected:
    // The order counts: the base set-up comes first, the generated art must exist before the
    // sheets are loaded from it, and the sheets must be cached before a test creates controls that
    // take frames from them.
    void SetUp() override {
        GameTest::SetUp();
        useGeneratedArt();
        for (const char* sheet : {"DrawResources/ui/common.plist", "DrawResources/ui/draw.plist",
                                  "DrawResources/stamp/stamp.plist"})
            eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        screen_ = runSceneWithLayer();
    }
    // Steps of a sixtieth of a second let timed actions such as the pop-up's opening and fade run
    // as they would on screen.
    void wait(double seconds) { director()->runSeconds(seconds, 1.0 / 60); }
    // Controls are added here so that taps reach them. Not retained by the fixture.
    eng::Layer* screen_ = nullptr;
};

// Writes down the reports it gets, in order.
class Reports : public eng::Layer {
public:
    // Autoreleased, so a test adds it to screen_ at once, which keeps it alive for as long as the
    // controls may call it.
    static Reports* create() { return eng::createAutoreleased<Reports>(); }
    void changed(eng::Ref*) { calls.push_back("changed"); }
    void closed(eng::Ref*) { calls.push_back("close"); }
    std::vector<std::string> calls;
};

// --- sticker -----------------------------------------------------------------------------

TEST_F(Pickers, StickerSizesItsOutlineAndShadowAroundTheSprite) {
    // Positions count from the sticker's lower left. A border of 3 adds 3 on every side: 100 x 40
    // becomes 106 x 46. The offset 3, -3 then widens the sticker by its absolute values to 109 x
    // 49. The shadow moves right and down, to 53 + 3 = 56 and 23, and the sprite is lifted by 3 to
    // 26 to make room below. Zero sizes in the table mean that no such texture is made.
    struct {
        float border;
        eng::Size offset;
        eng::Size outline, shadow, sticker;
        eng::Vec2 shadowAt, spriteAt;
    } cases[] = {
        {3, {3, -3}, {106, 46}, {106, 46}, {109, 49}, {56, 23}, {53, 26}},
        {0, {0, 0}, {0, 0}, {0, 0}, {100, 40}, {0, 0}, {50, 20}},
        {3, {0, 0}, {106, 46}, {0, 0}, {106, 46}, {0, 0}, {53, 23}},
    };
    for (const auto& c : cases) {
        // Geometry depends on the content size alone, so a sprite without a picture will do.
        eng::Sprite* sprite = eng::Sprite::create();
        sprite->setContentSize(eng::Size(100, 40));
        HUSticker* sticker = HUSticker::create(sprite, c.border, eng::Color4F(0.42f, 0.15f, 0.04f, 1),
                                               c.offset, eng::Color4F(0, 0, 0, 0.2f));
        ASSERT_NE(sticker, nullptr);
        EXPECT_EQ(sticker->getContentSize(), c.sticker) << c.border;
        EXPECT_EQ(sprite->getPosition(), c.spriteAt);
        // The sticker adopts the sprite as its child, so the caller need not add it anywhere.
        EXPECT_EQ(sprite->getParent(), sticker);
        if (c.outline.width > 0) {
            ASSERT_NE(sticker->getBorderRenderTexture(), nullptr);
            EXPECT_EQ(sticker->getBorderRenderTexture()->getContentSize(), c.outline);
            EXPECT_EQ(sticker->getBorderRenderTexture()->getPosition(), c.spriteAt);
        } else {
            EXPECT_EQ(sticker->getBorderRenderTexture(), nullptr);
        }
        if (c.shadow.width > 0) {
            ASSERT_NE(sticker->getShadowRenderTexture(), nullptr);
            EXPECT_EQ(sticker->getShadowRenderTexture()->getContentSize(), c.shadow);
            EXPECT_EQ(sticker->getShadowRenderTexture()->getPosition(), c.shadowAt);
        } else {
            EXPECT_EQ(sticker->getShadowRenderTexture(), nullptr);
        }
    }
    // Without a sprite the sticker is empty.
    HUSticker* empty = HUSticker::create(nullptr, 3, eng::Color4F(), eng::Size(3, -3), eng::Color4F());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getContentSize(), eng::Size(0, 0));
    EXPECT_EQ(empty->getBorderRenderTexture(), nullptr);
}

TEST_F(Pickers, StickerRebuildsOnlyOnARealChangeAndTintsEveryPart) {
    eng::Sprite* sprite = eng::Sprite::create();
    sprite->setContentSize(eng::Size(100, 40));
    // Border and offset are both non-zero, so both textures exist and the tint can be checked on
    // each.
    HUSticker* sticker = HUSticker::create(sprite, 3, eng::Color4F(1, 0, 0, 1), eng::Size(3, -3), eng::Color4F());
    // Kept for its address alone: the rebuild below replaces this texture, so the pointer is
    // compared and never followed.
    eng::RenderTarget* outline = sticker->getBorderRenderTexture();
    sticker->setBorderColor(eng::Color4F(1, 0, 0, 1));
    EXPECT_EQ(sticker->getBorderRenderTexture(), outline) << "the same colour again: no rebuild";
    sticker->setSprite(sprite);
    EXPECT_NE(sticker->getBorderRenderTexture(), outline) << "the same sprite again rebuilds";
    // The tint is set after the rebuild and read through the getters, which return the new
    // textures.
    sticker->setColor(eng::Color3B(10, 20, 30));
    EXPECT_EQ(sprite->getColor(), eng::Color3B(10, 20, 30));
    EXPECT_EQ(sticker->getBorderRenderTexture()->getColor(), eng::Color3B(10, 20, 30));
    EXPECT_EQ(sticker->getShadowRenderTexture()->getColor(), eng::Color3B(10, 20, 30));
}

// --- segments and grids ------------------------------------------------------------------

TEST_F(Pickers, SegmentsSelectOnTouchDownAndTintBothLooks) {
    // Selection is shown by disabling the chosen button, so exactly that button stops taking
    // touches and a second tap on it cannot report again.
    DrawPenTypeSegmentedControl* segments = DrawPenTypeSegmentedControl::create();
    ASSERT_NE(segments, nullptr);
    screen_->addChild(segments);
    Reports* reports = Reports::create();
    screen_->addChild(reports);
    EXPECT_EQ(segments->getSelectedIndex(), 0);
    EXPECT_FALSE(segments->getNormalPenButton()->isEnabled());
    EXPECT_TRUE(segments->getLightPenButton()->isEnabled());
    EXPECT_EQ(segments->getContentSize(), eng::Size(264, 54));
    // 27 is half of the control's height of 54.
    EXPECT_EQ(segments->getChalkPenButton()->getPosition(), eng::Vec2(184, 27));

    // Without a listener a touch still moves the selection.
    down(centreOf(segments->getChalkPenButton()));
    // Checked between down and up, since waiting for the lift would also pass a plain tap test.
    EXPECT_EQ(segments->getSelectedIndex(), 3) << "selected before the finger lifts";
    // Ends the touch so that the taps below start afresh.
    up(centreOf(segments->getChalkPenButton()));
    EXPECT_FALSE(segments->getChalkPenButton()->isEnabled());
    EXPECT_TRUE(segments->getNormalPenButton()->isEnabled());

    segments->setListener(reports);
    segments->setValueChangedSelector(ENG_CALLFUNCO(Reports::changed));
    // The chalk was chosen above and is disabled by now.
    tapOn(segments->getChalkPenButton());  // the selected one: nothing
    EXPECT_TRUE(reports->calls.empty());
    tapOn(segments->getDoubleColorPenButton());
    EXPECT_EQ(reports->calls, (std::vector<std::string>{"changed"}));
    // This silence lets a menu copy its record into the control without hearing its own change
    // come back.
    segments->setSelectedIndex(4);  // from code: not reported
    EXPECT_EQ(reports->calls.size(), 1u);

    // A segment carries separate sprites for its two looks; tinting one set alone would bring the
    // old colour back when the look changes.
    segments->setLightPenColor(eng::Color3B(1, 2, 3));
    for (eng::Sprite* s : {segments->getLightPenColorSprN(), segments->getLightPenLightSprN(),
                           segments->getLightPenColorSprD(), segments->getLightPenLightSprD()}) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getColor(), eng::Color3B(1, 2, 3));
    }
    // The first colour goes to the sprites named Color1 and the second to Color2; one of each look
    // is sampled.
    segments->setDoubleColorPenColor(eng::Color3B(9, 9, 9), eng::Color3B(7, 7, 7));
    EXPECT_EQ(segments->getDoubleColorPenColor1SprD()->getColor(), eng::Color3B(9, 9, 9));
    EXPECT_EQ(segments->getDoubleColorPenColor2SprN()->getColor(), eng::Color3B(7, 7, 7));
    // Tinting must leave the scales alone, and they differ between the two layers.
    EXPECT_FLOAT_EQ(segments->getLightPenLightSprD()->getScale(), 0.58f) << "the light stays small";
    EXPECT_FLOAT_EQ(segments->getLightPenColorSprD()->getScale(), 0.82f);
}

TEST_F(Pickers, ColourGridLaysOutEachPenTypesCells) {
    // Six columns in 250 are 41.667 wide and four rows in 210 are 52.5 high. Cell 0 is at the top
    // left, at 20.833 and 210 - 26.25 = 183.75; cell 23 is at the bottom right, at 229.167 and
    // 26.25.
    DrawPensListLayer* list = DrawPensListLayer::create(250, 210);
    ASSERT_NE(list, nullptr);
    screen_->addChild(list);
    ASSERT_EQ(list->getAllButtons()->count(), 24u);
    EXPECT_EQ(list->getLayout(), (std::vector<int>{6, 6, 6, 6}));
    // A new grid has no cell marked until setSelectedIndex is called.
    for (int i = 0; i < 24; ++i) EXPECT_TRUE(list->cellAt(i)->isEnabled()) << i;
    EXPECT_NEAR(list->cellAt(0)->getPosition().x, 20.833f, 1e-3);
    EXPECT_NEAR(list->cellAt(0)->getPosition().y, 183.75f, 1e-3);
    EXPECT_NEAR(list->cellAt(23)->getPosition().x, 229.167f, 1e-3);
    EXPECT_NEAR(list->cellAt(23)->getPosition().y, 26.25f, 1e-3);
    EXPECT_EQ(list->cellAt(5)->getTag(), 10091);

    HUPlusControlButton* first = list->cellAt(0);
    list->setPenType(0);
    EXPECT_EQ(list->cellAt(0), first) << "the same type keeps its cells";
    list->setSelectedIndex(3);
    // A change of type builds new cells and keeps the index but marks none of them, so a caller
    // has to set the index again after the type.
    list->setPenType(2);
    EXPECT_EQ(first->getParent(), nullptr) << "the old cells leave at once";
    EXPECT_EQ(list->getSelectedIndex(), 3);
    for (int i = 0; i < 24; ++i) EXPECT_TRUE(list->cellAt(i)->isEnabled()) << "none disabled yet: " << i;
    // The two-colour cell: inside colour under outside colour.
    eng::NineSliceSprite* bg = list->cellAt(3)->getBackgroundSpriteForState(eng::ControlState::Normal);
    std::vector<eng::Color3B> tints;
    // The background may have sprites of its own, so the tints are collected in child order and
    // read from the end, where the two colour layers are.
    for (eng::Node* child : bg->getChildren())
        if (auto* s = dynamic_cast<eng::Sprite*>(child)) tints.push_back(s->getColor());
    // Fatal because size() - 2 is unsigned and would wrap round on a shorter list.
    ASSERT_GE(tints.size(), 2u);
    EXPECT_EQ(tints[tints.size() - 2], eng::Color3B(196, 0, 0));
    EXPECT_EQ(tints.back(), eng::Color3B(255, 233, 0));

    // The random pen has one cell, placed in the middle: half of 250 and half of 210. Index 0 is
    // thus its one valid choice.
    list->setPenType(4);
    ASSERT_EQ(list->getAllButtons()->count(), 1u);
    EXPECT_EQ(list->cellAt(0)->getPosition(), eng::Vec2(125, 105));
    list->setSelectedIndex(0);
    EXPECT_FALSE(list->cellAt(0)->isEnabled());
}

TEST_F(Pickers, StampGridHasTwentyFourCellsInSixRowsOfFour) {
    // Four columns in 260 are 65 wide and six rows in 280 are 46.667 high, filled from the top:
    // cell 0 is at 32.5 and 280 - 23.333 = 256.667, cell 3 at 3.5 x 65 = 227.5, and the last row
    // at 23.333.
    DrawStampsListLayer* list = DrawStampsListLayer::create(260, 280);
    ASSERT_NE(list, nullptr);
    screen_->addChild(list);
    Reports* reports = Reports::create();
    screen_->addChild(reports);
    list->setListener(reports);
    list->setValueChangedSelector(ENG_CALLFUNCO(Reports::changed));
    // The listener is already attached, so the empty list checked below proves that choosing from
    // code is silent.
    list->setSelectedIndex(0);
    ASSERT_EQ(list->getAllButtons()->count(), 24u);
    EXPECT_FALSE(list->cellAt(0)->isEnabled());
    EXPECT_NEAR(list->cellAt(0)->getPosition().x, 32.5f, 1e-3);
    EXPECT_NEAR(list->cellAt(0)->getPosition().y, 256.667f, 1e-3);
    EXPECT_NEAR(list->cellAt(3)->getPosition().x, 227.5f, 1e-3);
    EXPECT_NEAR(list->cellAt(23)->getPosition().y, 23.333f, 1e-3);
    EXPECT_TRUE(reports->calls.empty());
    // Index 9 gives row 9 / 4 = 2 and column 9 mod 4 = 1, both counted from zero.
    tapOn(list->cellAt(9));  // stamp number 10: third row, second cell
    EXPECT_EQ(list->getSelectedIndex(), 9);
    EXPECT_FALSE(list->cellAt(9)->isEnabled());
    EXPECT_TRUE(list->cellAt(0)->isEnabled());
    EXPECT_EQ(reports->calls, (std::vector<std::string>{"changed"}));
    tapOn(list->cellAt(9));
    EXPECT_EQ(reports->calls.size(), 1u) << "the selected cell takes no touch";
}

// --- pen picker --------------------------------------------------------------------------

DrawPensMenu::DataControl firstPenState() {
    // Each pen type keeps its own width, and all but the random pen keep a colour index. Types run
    // 0 pencil, 1 highlighter, 2 two-colour, 3 chalk, 4 random. The 0.5 of types 1 and 2 is no
    // thinner on the slider than the 1.0 of the others: both stand at 0.25.
    DrawPensMenu::DataControl d;
    d.penType = 0;
    d.normalPenColorIndex = 3;
    d.lightPenColorIndex = 6;
    d.doubleColorPenColorIndex = 3;
    d.chalkPenColorIndex = 1;
    d.normalPenScale = 1.0f;
    d.lightPenScale = 0.5f;
    d.doubleColorPenScale = 0.5f;
    d.chalkPenScale = 1.0f;
    d.randomColorPenScale = 1.0f;
    return d;
}

TEST_F(Pickers, PenPickerShowsTheRecordWithoutReporting) {
    DrawPensMenu* menu = DrawPensMenu::create();
    ASSERT_NE(menu, nullptr);
    screen_->addChild(menu);
    Reports* reports = Reports::create();
    screen_->addChild(reports);
    menu->setListener(reports);
    menu->setPenStyleChangedSelector(ENG_CALLFUNCO(Reports::changed));
    menu->setCloseSelector(ENG_CALLFUNCO(Reports::closed));
    // Handed over after the listener and both selectors are in place, so a report caused by
    // filling the controls would be caught.
    menu->setDataControl(firstPenState());
    EXPECT_TRUE(reports->calls.empty());
    EXPECT_EQ(menu->getPenTypeSegmentedControl()->getSelectedIndex(), 0);
    EXPECT_EQ(menu->getPenTypeSegmentedControl()->getNormalPenColorSprN()->getColor(), eng::Color3B(196, 0, 0));
    EXPECT_EQ(menu->getPenTypeSegmentedControl()->getLightPenColorSprN()->getColor(), eng::Color3B(0, 120, 255));
    EXPECT_EQ(menu->getPenTypeSegmentedControl()->getChalkPenColorSprD()->getColor(), eng::Color3B(255, 255, 255));
    EXPECT_EQ(menu->getDrawPensListLayer()->getAllButtons()->count(), 24u);
    EXPECT_FALSE(menu->getDrawPensListLayer()->cellAt(3)->isEnabled());
    // Scale is 0.5 + 2 x value, so 1.0 stands at (1.0 - 0.5) / 2 = 0.25.
    EXPECT_FLOAT_EQ(menu->getPenWidthSlider()->getValue(), 0.25f);
    EXPECT_FLOAT_EQ(menu->getPenWidthIndicator()->getScale(), 1.0f);
    EXPECT_EQ(menu->getTitleLabel()->getString(), "Pencil");
    // Filling the slider also writes the record, so the two mappings must be exact inverses or
    // opening the picker would alter the width.
    EXPECT_FLOAT_EQ(menu->dataControl.normalPenScale, 1.0f) << "written back from the slider unchanged";
}

TEST_F(Pickers, PenPickerReportsPicksAndKeepsSliderMovesForTheClose) {
    DrawPensMenu* menu = DrawPensMenu::create();
    screen_->addChild(menu);
    Reports* reports = Reports::create();
    screen_->addChild(reports);
    menu->setListener(reports);
    menu->setPenStyleChangedSelector(ENG_CALLFUNCO(Reports::changed));
    menu->setCloseSelector(ENG_CALLFUNCO(Reports::closed));
    menu->setDataControl(firstPenState());

    // A type tap reports the change but leaves the picker open, unlike a tap on a colour further
    // down.
    tapOn(menu->getPenTypeSegmentedControl()->getLightPenButton());
    EXPECT_EQ(reports->calls, (std::vector<std::string>{"changed"}));
    EXPECT_EQ(menu->dataControl.penType, 1);
    EXPECT_FALSE(menu->getDrawPensListLayer()->cellAt(6)->isEnabled());
    EXPECT_FLOAT_EQ(menu->getPenWidthSlider()->getValue(), 0.25f);
    // The indicator shows the width before halving: the highlighter's 0.5 is drawn at 1.0.
    EXPECT_FLOAT_EQ(menu->getPenWidthIndicator()->getScale(), 1.0f);
    EXPECT_EQ(menu->getTitleLabel()->getString(), "Highlighter");

    // The right end gives 0.5 + 2 = 2.5 on the indicator and half of it, 1.25, in the record. The
    // owner learns of it when it reads the record at the close.
    menu->getPenWidthSlider()->setValue(1.0f);  // the right end
    EXPECT_FLOAT_EQ(menu->dataControl.lightPenScale, 1.25f);
    EXPECT_FLOAT_EQ(menu->getPenWidthIndicator()->getScale(), 2.5f);
    EXPECT_EQ(reports->calls.size(), 1u) << "slider moves are not reported";

    tapOn(menu->getPenTypeSegmentedControl()->getDoubleColorPenButton());
    EXPECT_EQ(menu->getTitleLabel()->getString(), "Two-color Pen");
    tapOn(menu->getPenTypeSegmentedControl()->getChalkPenButton());
    // The type taps above were reported as well; clearing leaves the colour tap's own pair to
    // compare.
    reports->calls.clear();
    // A colour pick settles the matter: the record and the segment's tint change, then the change
    // is reported, then the close. A listener therefore sees the new record in both calls.
    tapOn(menu->getDrawPensListLayer()->cellAt(17));
    EXPECT_EQ(menu->dataControl.chalkPenColorIndex, 17);
    EXPECT_EQ(menu->getPenTypeSegmentedControl()->getChalkPenColorSprN()->getColor(), eng::Color3B(0, 111, 29));
    EXPECT_EQ(reports->calls, (std::vector<std::string>{"changed", "close"}));

    reports->calls.clear();
    // The key is queued and delivered by the next frame, so the step is needed before looking. It
    // closes without a change report.
    director()->queueBackKey();
    director()->stepFrame();
    EXPECT_EQ(reports->calls, (std::vector<std::string>{"close"}));
}

// Both directions are checked on the same rows. Types 0, 3 and 4 use 0.5 + 2 x value, for instance
// 0.5 gives 1.5; types 1 and 2 halve that, so 0.25 gives 1.0 / 2 = 0.5. The functions are static
// and need no menu.
TEST_F(Pickers, WidthMappingHalvesTheHighlighterAndTwoColourPen) {
    struct {
        int type;
        float v, s;
    } cases[] = {{0, 0, 0.5f}, {0, 1, 2.5f}, {3, 0.25f, 1.0f}, {4, 0.5f, 1.5f}, {1, 0, 0.25f}, {2, 1, 1.25f}, {1, 0.25f, 0.5f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(DrawPensMenu::scaleForValue(c.type, c.v), c.s) << c.type << " " << c.v;
        EXPECT_FLOAT_EQ(DrawPensMenu::valueForScale(c.type, c.s), c.v) << c.type << " " << c.s;
    }
}

TEST_F(Pickers, StampPickerReportsThePickThenCloses) {
    DrawStampsMenu* menu = DrawStampsMenu::create();
    ASSERT_NE(menu, nullptr);
    screen_->addChild(menu);
    Reports* reports = Reports::create();
    screen_->addChild(reports);
    menu->setListener(reports);
    menu->setStampChangedSelector(ENG_CALLFUNCO(Reports::changed));
    menu->setCloseSelector(ENG_CALLFUNCO(Reports::closed));
    menu->setSelectedIndex(0);
    EXPECT_FALSE(menu->getDrawStampsListLayer()->cellAt(0)->isEnabled());
    tapOn(menu->getDrawStampsListLayer()->cellAt(9));
    EXPECT_EQ(menu->getSelectedIndex(), 9);
    // One pair exactly: the earlier setSelectedIndex(0) added nothing, and the change precedes the
    // close so that the owner can take the index before it removes the menu.
    EXPECT_EQ(reports->calls, (std::vector<std::string>{"changed", "close"}));
    reports->calls.clear();
    // The menu does not take itself down; it asks its listener, which here just writes the request
    // down. That is why it still answers the button and then the key.
    tapOn(menu->getCloseButton());
    director()->queueBackKey();
    director()->stepFrame();
    EXPECT_EQ(reports->calls, (std::vector<std::string>{"close", "close"}));
}

// --- the scene with its pickers ----------------------------------------------------------

class BookPickers : public drawingtest::DrawingTest {};

TEST_F(BookPickers, PenPickerChangesTheBarAtOnceAndTheBrushOnClose) {
    drawingtest::RecordingDelegate delegate;
    DrawScene* layer = pushBook(&delegate);
    ASSERT_NE(layer, nullptr);
    // Starting from the eraser makes the brush tell the two moments apart: it must still be an
    // eraser while the picker is open and a chalk once it has closed.
    tapOn(layer->getDrawTopBar()->getEraserButton());
    director()->stepFrame();
    tapOn(layer->getDrawTopBar()->getPenButton());
    // Lets the pop-up finish opening before its controls are tapped.
    wait(0.5);
    EXPECT_EQ(layer->getDrawTopBar()->getSelectedButtonType(), DrawTopBar::kSelectedPen);
    eng::RefPtr<HUDropDownPopLayer> held(layer->getOpenPopLayer());  // looked at once removed
    HUDropDownPopLayer* pop = held.get();
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->getZOrder(), DrawScene::kPopUpZ);
    auto* menu = dynamic_cast<DrawPensMenu*>(pop->getSubNode());
    ASSERT_NE(menu, nullptr);

    // While open, the canvas gets no touches.
    const eng::Vec2 spot(20, 20);
    // The type changes while the picker stays open, so the scene gets a change report and no close
    // yet.
    tapOn(menu->getPenTypeSegmentedControl()->getChalkPenButton());
    down(spot);
    up(spot);
    EXPECT_EQ(layer->getPenType(), 3);
    EXPECT_EQ(layer->getDrawTopBar()->getPenTypeSelectedIndex(), 3) << "the bar follows at once";
    EXPECT_NE(dynamic_cast<Eraser*>(layer->getDrawPenCanvas()->getBrush()), nullptr) << "the brush waits";
    // The back key with the picker open closes the picker, not the book.
    director()->queueBackKey();
    director()->stepFrame();
    EXPECT_FALSE(layer->hasLeft());
    // The scene forgets the pop-up at once, while the layer itself stays in the tree until its
    // fade ends; the parent is therefore checked after the wait below.
    EXPECT_EQ(layer->getOpenPopLayer(), nullptr);
    // The close is what builds the brush, from the type picked above and the chalk's own colour.
    auto* chalk = dynamic_cast<ChalkPen*>(layer->getDrawPenCanvas()->getBrush());
    ASSERT_NE(chalk, nullptr);
    EXPECT_EQ(chalk->getColor(), eng::Color3B(255, 255, 255));
    wait(0.5);
    EXPECT_EQ(pop->getParent(), nullptr) << "removed after its fade";
    // With no pop-up the back key leaves.
    eng::RefPtr<DrawScene> kept(layer);  // looked at once popped
    director()->queueBackKey();
    director()->stepFrame();
    EXPECT_TRUE(layer->hasLeft());
}

TEST_F(BookPickers, RandomColourPenKeepsTheBarsColourIndex) {
    drawingtest::RecordingDelegate delegate;
    DrawScene* layer = pushBook(&delegate);
    ASSERT_NE(layer, nullptr);
    tapOn(layer->getDrawTopBar()->getPenButton());
    wait(0.5);
    auto* menu = dynamic_cast<DrawPensMenu*>(layer->getOpenPopLayer()->getSubNode());
    ASSERT_NE(menu, nullptr);
    tapOn(menu->getPenTypeSegmentedControl()->getRandomColorPenButton());
    // The random pen has no colour index, so the bar keeps the pencil's 3 instead of taking over
    // the 0 of the single cell.
    EXPECT_EQ(layer->getDrawTopBar()->getPenColorSelectedIndex(), 3);
    // Its one cell is selected (disabled) at once; the close button takes it.
    EXPECT_FALSE(menu->getDrawPensListLayer()->cellAt(0)->isEnabled());
    // The disabled cell takes no touch, so this pen cannot be confirmed by picking a colour;
    // closing applies it.
    tapOn(menu->getCloseButton());
    EXPECT_NE(dynamic_cast<RandomColorPen*>(layer->getDrawPenCanvas()->getBrush()), nullptr);
}

TEST_F(BookPickers, StampPickerSetsTheStampAndItsButton) {
    drawingtest::RecordingDelegate delegate;
    DrawScene* layer = pushBook(&delegate);
    ASSERT_NE(layer, nullptr);
    tapOn(layer->getDrawTopBar()->getStampButton());
    wait(0.5);
    auto* menu = dynamic_cast<DrawStampsMenu*>(layer->getOpenPopLayer()->getSubNode());
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->getDrawStampsListLayer()->cellAt(0)->isEnabled());
    // A single tap brings the change and then the close, so index, button, brush and pop-up can
    // all be checked without running another frame.
    tapOn(menu->getDrawStampsListLayer()->cellAt(9));
    EXPECT_EQ(layer->getStampIndex(), 9);
    EXPECT_EQ(layer->getDrawTopBar()->getStampSelectedIndex(), 9);
    auto* stamp = dynamic_cast<Stamp*>(layer->getDrawPenCanvas()->getBrush());
    ASSERT_NE(stamp, nullptr);
    // File numbers start at 1 and indices at 0, so index 9 is stamp_10.png.
    EXPECT_EQ(stamp->getFileName(), "stamp_10.png");
    EXPECT_EQ(layer->getOpenPopLayer(), nullptr);
}

}  // namespace
