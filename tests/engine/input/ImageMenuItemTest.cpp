// Image menu items: which of the three images shows in each state, images
// swapped at run time, items made from picture files, colour and opacity
// forwarding, and (with EGL) what is really drawn.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CaseName.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Image.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/Sprite.h"
#include "eng/testing/Harness.h"

using namespace eng;

namespace {

// A texture-less sprite of a given size, standing in for a picture.
Sprite* picture(Size size) {
    Sprite* s = Sprite::create();
    s->setContentSize(size);
    return s;
}

// Writes a solid PNG into `dir` and answers its file name.
std::string writePicture(const std::string& dir, const std::string& name, int w, int h, Color4B c) {
    // Four bytes per pixel, all the same colour, so any pixel sampled later identifies the
    // picture.
    std::vector<uint8_t> rgba;
    for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
    Image* image = Image::createWithRGBA(w, h, std::move(rgba));
    // A gtest ASSERT returns without a value and cannot be used in a function that returns a
    // string, hence the EXPECT followed by an if.
    EXPECT_NE(image, nullptr);
    if (image) {
        // The two parts are joined as they are, so the directory has to bring its own trailing
        // separator.
        EXPECT_TRUE(image->saveToFile(dir + name));
    }
    // The bare name is enough for loading because SetUp makes the writable directory the resource
    // root.
    return name;
}

class ImageItemTest : public ::testing::Test {
protected:
    // The harness takes its options at construction, so a derived fixture has to choose EGL
    // through this argument; SetUp would be too late.
    explicit ImageItemTest(bool egl = false) : harness(options(egl)) {}
    // Static because it runs while the members are still being initialised.
    static eng::testing::HarnessOptions options(bool egl) {
        eng::testing::HarnessOptions o;
        o.egl = egl;
        return o;
    }
    void SetUp() override {
        // Pictures are written to the writable path and loaded by name, so both have to refer to
        // the same directory.
        FileUtils::getInstance().setResourceRoot(harness.writablePath());
        scene = Scene::create();
        harness.run(scene);
    }

    // A menu at the scene's origin, so its node space is world space.
    Menu* addMenu(MenuItem* item) {
        Menu* menu = Menu::createWithItem(item);
        menu->setPosition(Vec2(0, 0));
        scene->addChild(menu);
        return menu;
    }
    Director* director() { return harness.director(); }

    eng::testing::Harness harness;
    Scene* scene = nullptr;
};

// --- which image shows ------------------------------------------------------------------------

struct StateCase {
    const char* what;
    // Which optional images the item is given; the normal one is present in every row.
    bool withSelected, withDisabled;
    bool enabled, selected;
    // The name of the image expected to show, as entered in the test's map.
    const char* shown;
};
INPUTTEST_PRINT_BY_WHAT(StateCase)

class ImageStates : public ImageItemTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(ImageStates, ShowOneImageFallingBackToTheNormalOne) {
    const StateCase& c = GetParam();
    // Maps each image pointer to a readable name, so a mismatch prints "selected" instead of an
    // address.
    std::map<Node*, std::string> names;
    Sprite* normal = picture({40, 40});
    Sprite* selected = c.withSelected ? picture({40, 40}) : nullptr;
    Sprite* disabled = c.withDisabled ? picture({40, 40}) : nullptr;
    names[normal] = "normal";
    // An absent image is stored under the null key. Rows with an absent image expect "normal", so
    // an item that shows nothing still fails there.
    names[selected] = "selected";
    names[disabled] = "disabled";
    ImageMenuItem* item = ImageMenuItem::create(normal, selected, disabled);
    ASSERT_NE(item, nullptr);
    // Selection comes before the enabled flag, so a row with both covers an item that is disabled
    // while it is pressed.
    if (c.selected) item->selected();
    item->setEnabled(c.enabled);

    EXPECT_EQ(names[item->getShownImage()], c.shown);
    // Checks the sprites' own visibility too: the shown image must be visible and the other
    // existing ones hidden, otherwise two pictures would overlap.
    for (Node* image : {static_cast<Node*>(normal), static_cast<Node*>(selected), static_cast<Node*>(disabled)}) {
        if (image) {
            EXPECT_EQ(image->isVisible(), image == item->getShownImage()) << names[image];
        }
    }
}

// Disabled wins over selected when both apply, as in the fourth row. A state whose image is absent
// falls back to the normal one, even when another optional image exists, as in the fifth and sixth
// rows.
const StateCase kStateCases[] = {
    {"all three, resting", true, true, true, false, "normal"},
    {"all three, selected", true, true, true, true, "selected"},
    {"all three, disabled", true, true, false, false, "disabled"},
    {"all three, disabled while selected", true, true, false, true, "disabled"},
    {"no disabled image, disabled", true, false, false, false, "normal"},
    {"no selected image, selected", false, true, true, true, "normal"},
    {"normal only, selected and disabled", false, false, false, true, "normal"},
};

// The names come from the row texts: "all three, resting" becomes "AllThreeResting".
INSTANTIATE_TEST_SUITE_P(Table, ImageStates, ::testing::ValuesIn(kStateCases), inputtest::ByWhat());

TEST_F(ImageItemTest, AMenuTouchShowsTheSelectedImageOnlyWhileTheFingerIsOnIt) {
    Sprite* normal = picture({40, 40});
    Sprite* selected = picture({40, 40});
    Sprite* disabled = picture({40, 40});
    int fired = 0;
    ImageMenuItem* item = ImageMenuItem::create(normal, selected, disabled, [&](Ref*) { ++fired; });
    item->setPosition(Vec2(100, 100));
    addMenu(item);

    director()->touchDown(0, {100, 100});
    // Touches are queued, so each one needs a stepped frame before the item's state can be
    // checked.
    director()->stepFrame();
    EXPECT_EQ(item->getShownImage(), selected);
    // The 40 x 40 item is centred on (100, 100) and spans 80 to 120 on both axes: (100, 200) is
    // off it and (110, 90) is on it.
    director()->touchMove(0, {100, 200});
    director()->stepFrame();
    EXPECT_EQ(item->getShownImage(), normal);
    // Sliding back on with the same finger selects the item again, so leaving it does not end the
    // press.
    director()->touchMove(0, {110, 90});
    director()->stepFrame();
    EXPECT_EQ(item->getShownImage(), selected);
    director()->touchUp(0, {110, 90});
    director()->stepFrame();
    EXPECT_EQ(item->getShownImage(), normal);
    // The callback fires once for the whole gesture, on the lift; sliding off and on again adds
    // nothing.
    EXPECT_EQ(fired, 1);

    item->setEnabled(false);
    EXPECT_EQ(item->getShownImage(), disabled);
    director()->tap({100, 100});
    EXPECT_EQ(item->getShownImage(), disabled);
    // The count stays at 1 because the tap on the disabled item must not fire.
    EXPECT_EQ(fired, 1);
}

// --- images changed at run time -------------------------------------------------------------

TEST_F(ImageItemTest, TheContentSizeAndHitAreaAreTheNormalImages) {
    int fired = 0;
    ImageMenuItem* item = ImageMenuItem::create(picture({60, 30}), picture({70, 40}), picture({10, 10}),
                                                [&](Ref*) { ++fired; });
    EXPECT_EQ(item->getContentSize(), Size(60, 30));
    item->setPosition(Vec2(100, 100));  // anchor in the middle: x 70..130
    addMenu(item);
    // x 135 lies outside the normal image's 70..130, although the wider selected image would reach
    // 65..135. A hit here would mean the wrong image sets the area.
    director()->tap({135, 100});
    EXPECT_EQ(fired, 0);

    Node* old = item->getNormalImage();
    // Holds the old image across the swap; the item may have been its last owner, and its parent
    // is read afterwards.
    RefPtr<Node> keepOld(old);
    item->setNormalImage(picture({80, 20}));  // x 60..140
    EXPECT_EQ(item->getContentSize(), Size(80, 20));
    EXPECT_EQ(old->getParent(), nullptr);
    // The same point now lies within 60..140, so the hit area has followed the new image without
    // the item being moved.
    director()->tap({135, 100});
    EXPECT_EQ(fired, 1);
}

TEST_F(ImageItemTest, SettersTakeEffectAtOnceInTheCurrentState) {
    ImageMenuItem* item = ImageMenuItem::create(picture({40, 40}), picture({40, 40}));
    // The item is already selected, so the setter itself has to switch the visible image; no later
    // state change would do it.
    item->selected();
    Sprite* pressed = picture({40, 40});
    item->setSelectedImage(pressed);
    EXPECT_EQ(item->getShownImage(), pressed);
    EXPECT_TRUE(pressed->isVisible());
    EXPECT_EQ(pressed->getParent(), item);
    EXPECT_FALSE(item->getNormalImage()->isVisible());

    // Null empties the slot, and the item, still selected, has to show the normal image again at
    // once.
    item->setSelectedImage(nullptr);
    EXPECT_EQ(item->getShownImage(), item->getNormalImage());
    EXPECT_TRUE(item->getNormalImage()->isVisible());

    item->unselected();
    item->setEnabled(false);
    Sprite* grey = picture({40, 40});
    item->setDisabledImage(grey);
    EXPECT_EQ(item->getShownImage(), grey);
    // The selected slot was emptied above, so a third child would be a replaced image left
    // attached.
    EXPECT_EQ(item->getChildrenCount(), 2u);  // normal and disabled
}

TEST_F(ImageItemTest, AnImageThatBelongsElsewhereOrIsTakenOutIsHandledSafely) {
    ImageMenuItem* item = ImageMenuItem::create(picture({40, 40}), picture({40, 40}));
    Node* normal = item->getNormalImage();

    // Already parented: refused with a log line, the old image stays.
    Node* elsewhere = Node::create();
    Sprite* owned = picture({50, 50});
    elsewhere->addChild(owned);
    // Captures from here on, so the count below covers the refused call alone.
    LogCapture log;
    item->setNormalImage(owned);
    EXPECT_EQ(item->getNormalImage(), normal);
    EXPECT_EQ(owned->getParent(), elsewhere);
    EXPECT_EQ(log.lines().size(), 1u);

    // Taken out by hand: the slot empties, nothing dangles.
    item->removeChild(item->getSelectedImage());
    EXPECT_EQ(item->getSelectedImage(), nullptr);
    item->selected();
    EXPECT_EQ(item->getShownImage(), normal);
    // With the normal image gone there is nothing to fall back to: the shown image is null and the
    // size drops to zero.
    item->removeAllChildren();
    EXPECT_EQ(item->getNormalImage(), nullptr);
    EXPECT_EQ(item->getShownImage(), nullptr);
    EXPECT_EQ(item->getContentSize(), Size(0, 0));
    item->setEnabled(false);
    item->setColor(Color3B(1, 2, 3));  // no images: nothing to touch
}

// --- from files ----------------------------------------------------------------------------

TEST_F(ImageItemTest, ItemsFromFilesTakeThePictureSizesAndSurviveMissingOnes) {
    const std::string dir = harness.writablePath();
    std::string normal = writePicture(dir, "play.png", 60, 30, Color4B(255, 0, 0, 255));
    std::string pressed = writePicture(dir, "play_on.png", 64, 34, Color4B(0, 255, 0, 255));
    std::string off = writePicture(dir, "play_off.png", 60, 30, Color4B(0, 0, 255, 255));

    ImageMenuItem* item = ImageMenuItem::create(normal, pressed, off);
    ASSERT_NE(item, nullptr);
    // The size comes from the normal picture, not from the larger 64 x 34 pressed one.
    EXPECT_EQ(item->getContentSize(), Size(60, 30));
    ASSERT_NE(item->getSelectedImage(), nullptr);
    EXPECT_EQ(item->getSelectedImage()->getContentSize(), Size(64, 34));
    item->setEnabled(false);
    EXPECT_EQ(item->getShownImage(), item->getDisabledImage());

    // A missing selected picture: reported, the item falls back to normal.
    {
        // Each block has its own capture, so a message from one case cannot satisfy the check in
        // the other.
        LogCapture log;
        ImageMenuItem* partial = ImageMenuItem::create(normal, "missing.png");
        ASSERT_NE(partial, nullptr);
        EXPECT_EQ(partial->getSelectedImage(), nullptr);
        partial->selected();
        EXPECT_EQ(partial->getShownImage(), partial->getNormalImage());
        EXPECT_FALSE(log.lines().empty());
    }
    // No picture at all: still an item, of size 0, which nobody can tap.
    {
        LogCapture log;
        int fired = 0;
        ImageMenuItem* empty = ImageMenuItem::create("gone.png", nullptr, nullptr, [&](Ref*) { ++fired; });
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->getContentSize(), Size(0, 0));
        empty->setPosition(Vec2(100, 100));
        addMenu(empty);
        director()->tap({100, 100});
        // The tap hits the item's exact position, yet an area of zero size contains no point.
        EXPECT_EQ(fired, 0);
        EXPECT_FALSE(log.lines().empty());
    }
}

// --- colour and opacity -------------------------------------------------------------------

TEST_F(ImageItemTest, ColourAndOpacityGoToEveryImageAndTheMenuPassesThemOn) {
    ImageMenuItem* item = ImageMenuItem::create(picture({40, 40}), picture({40, 40}), picture({40, 40}));
    // An item without images, placed in the menu so that passing colour and opacity on also meets
    // the plain kind.
    MenuItem* plain = MenuItem::create();
    Menu* menu = Menu::create(item, plain);
    scene->addChild(menu);
    // Asks the item again on every call, because the selected image is replaced half-way through
    // the test.
    auto images = [&] {
        return std::vector<Node*>{item->getNormalImage(), item->getSelectedImage(), item->getDisabledImage()};
    };

    const Color3B grey(100, 100, 100);
    item->setColor(grey);
    for (Node* image : images()) EXPECT_EQ(image->getColor(), grey);
    // A later image takes the item's tint.
    item->setSelectedImage(picture({40, 40}));
    EXPECT_EQ(item->getSelectedImage()->getColor(), grey);

    // Set on the menu only; the values must reach the item and, through it, all three images.
    menu->setOpacity(128);
    menu->setColor(Color3B(10, 20, 30));
    EXPECT_EQ(menu->getOpacity(), 128);
    EXPECT_EQ(item->getOpacity(), 128);
    EXPECT_EQ(item->getColor(), Color3B(10, 20, 30));
    for (Node* image : images()) {
        EXPECT_EQ(image->getOpacity(), 128);
        EXPECT_EQ(image->getColor(), Color3B(10, 20, 30));
    }
    // An untinted item leaves a new image's own colour alone.
    ImageMenuItem* fresh = ImageMenuItem::create(picture({40, 40}), nullptr);
    Sprite* red = picture({40, 40});
    red->setColor(Color3B(255, 0, 0));
    // The item's colour was never set here, so handing it on would turn the red sprite white.
    fresh->setSelectedImage(red);
    EXPECT_EQ(red->getColor(), Color3B(255, 0, 0));
}

// --- pixels --------------------------------------------------------------------------------

class ImageItemPixels : public ImageItemTest {
protected:
    // Asks for a GL context, which the other tests in this group do without.
    ImageItemPixels() : ImageItemTest(true) {}
    // Reads one pixel at world coordinates, with y counted from the bottom.
    Color4B pixel(int x, int y) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        // A failed read or a point beyond the picture gives alpha 0. The colours expected below
        // are opaque, so this value cannot pass for one of them.
        if (!director()->getRenderer().readPixels(rgba, w, h) || x >= w || y >= h) return Color4B(0, 0, 0, 0);
        // Flips y to the stored row order: in a picture 480 rows high, y 100 is row 379.
        size_t i = (static_cast<size_t>(h - 1 - y) * w + x) * 4;  // rows come top-down
        return Color4B(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
    }
};

TEST_F(ImageItemPixels, TheDrawnImageFollowsTheStateAndTheTint) {
    // Without a GL context there are no pixels to read, so the test is skipped rather than failed.
    if (!harness.hasGL()) GTEST_SKIP() << "no EGL here";
    const std::string dir = harness.writablePath();
    ImageMenuItem* item = ImageMenuItem::create(writePicture(dir, "n.png", 40, 40, Color4B(255, 0, 0, 255)),
                                                writePicture(dir, "s.png", 40, 40, Color4B(0, 255, 0, 255)),
                                                writePicture(dir, "d.png", 40, 40, Color4B(0, 0, 255, 255)));
    ASSERT_NE(item, nullptr);
    item->setPosition(Vec2(100, 100));
    addMenu(item);

    director()->stepFrame();
    EXPECT_EQ(pixel(100, 100), Color4B(255, 0, 0, 255)) << "normal";
    director()->touchDown(0, {100, 100});
    director()->stepFrame();
    EXPECT_EQ(pixel(100, 100), Color4B(0, 255, 0, 255)) << "selected";
    // The lift is only queued here, so the release and the disabling take effect before the same
    // drawn frame.
    director()->touchUp(0, {100, 100});
    item->setEnabled(false);
    director()->stepFrame();
    EXPECT_EQ(pixel(100, 100), Color4B(0, 0, 255, 255)) << "disabled";
    // x 125 is just past the item's right edge at 120, so the opaque black background must show.
    EXPECT_EQ(pixel(125, 100), Color4B(0, 0, 0, 255)) << "beside the item";

    // The usual grey tint of a white picture.
    item->setEnabled(true);
    // A white picture makes the tint directly readable: 255 * 100 / 255 = 100 in each channel.
    item->setNormalImage(Sprite::create(writePicture(dir, "w.png", 40, 40, Color4B(255, 255, 255, 255))));
    item->setColor(Color3B(100, 100, 100));
    director()->stepFrame();
    EXPECT_EQ(pixel(100, 100), Color4B(100, 100, 100, 255)) << "tinted grey";
}

}  // namespace
