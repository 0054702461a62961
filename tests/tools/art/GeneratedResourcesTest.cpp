// The resource folder the build generated: every manifest entry is there at
// its size, distinct names are distinct files, sheets load through the
// engine's frame cache, particle files load through the engine with their
// picture, and pictures, sounds, fonts and data look as the manifest says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <set>

#include "ArtSupport.h"
#include "artgen/Draw.h"
#include "artgen/Generator.h"
#include "eng/FileUtils.h"
#include "eng/Image.h"
#include "eng/Node.h"
#include "eng/ParticleSystem.h"
#include "eng/Plist.h"
#include "eng/SpriteFrame.h"
#include "eng/testing/Harness.h"

using namespace arttest;

namespace {

// Deleter for ImagePtr: the image is given back through release(), as decode does on its failure
// path, not with delete. unique_ptr skips it for a null pointer.
struct ReleaseImage {
    void operator()(eng::Image* image) const { image->release(); }
};
using ImagePtr = std::unique_ptr<eng::Image, ReleaseImage>;

// Takes a name relative to the resource folder. Null means the picture did not load, so check the
// result before use. The raw pointer is released by hand on failure because ImagePtr takes it over
// only after a successful load.
ImagePtr decode(const std::string& name) {
    auto* image = new eng::Image();
    if (!image->initWithFile(resourcesDir() + name)) {
        image->release();
        return nullptr;
    }
    return ImagePtr(image);
}

std::string describe(const eng::Color4B& c) {
    char text[40];
    // The longest text for channels up to 255 is "(255,255,255,255)", 17 characters and the
    // terminator, which fits the 40 bytes.
    std::snprintf(text, sizeof text, "(%d,%d,%d,%d)", c.r, c.g, c.b, c.a);
    return text;
}

// "{{x,y},{w,h}}" and "{a,b}".
bool parseRect(const std::string& s, int& x, int& y, int& w, int& h) {
    // sscanf returns how many numbers it stored, so "{{2,3},{40,50}}" gives x 2, y 3, w 40, h 50
    // and a result of 4. After a false return some outputs may be unset, which is why the callers
    // assert on it first.
    return std::sscanf(s.c_str(), "{{%d,%d},{%d,%d}}", &x, &y, &w, &h) == 4;
}
bool parsePair(const std::string& s, int& a, int& b) { return std::sscanf(s.c_str(), "{%d,%d}", &a, &b) == 2; }

const std::vector<Listed>& listing() {
    // Read once, on the first call, and shared by the tests of the process. A listing that cannot
    // be opened comes back as an empty vector, not as an error.
    static const std::vector<Listed> l = readListing(resourcesDir() + artgen::kGeneratedManifest);
    return l;
}
// Linear search by kind and by first field, which holds the name; the first match wins. The
// pointer leads into the static vector above, so it stays good for the whole run. Null when
// nothing matches.
const Listed* findListed(const std::string& kind, const std::string& name) {
    for (const Listed& l : listing())
        if (l.kind == kind && !l.fields.empty() && l.fields[0] == name) return &l;
    return nullptr;
}

// Runs each test under a harness whose resource root is the generated folder, so engine calls that
// take bare names look there. Tests that open files themselves put resourcesDir() in front.
class GeneratedResources : public ::testing::Test {
protected:
    void SetUp() override {
        eng::testing::HarnessOptions options;
        options.resourceRoot = resourcesDir();
        harness_ = std::make_unique<eng::testing::Harness>(options);
    }
    void TearDown() override { harness_.reset(); }
    // Held by pointer so that a test can drop it and build one with other options, as the particle
    // test does.
    std::unique_ptr<eng::testing::Harness> harness_;
};

TEST_F(GeneratedResources, EveryPictureIsWrittenAndListedAtItsSize) {
    // Reports an absent listing once, with its folder, before the loop would blame a single
    // picture for it.
    ASSERT_FALSE(listing().empty()) << "no listing in " << resourcesDir();
    // The source manifest sets the expected size, and two things are held against it: the size
    // read from the written file and the size in the listing.
    for (const artgen::PictureEntry& p : sourceManifest().pictures) {
        int w = 0, h = 0;
        ASSERT_TRUE(eng::Image::readSize(resourcesDir() + p.name, w, h)) << p.name;
        EXPECT_EQ(w, p.width) << p.name;
        EXPECT_EQ(h, p.height) << p.name;
        const Listed* l = findListed("picture", p.name);
        ASSERT_NE(l, nullptr) << p.name;
        // Guards the two reads below: the fields of a picture line are name, width, height.
        ASSERT_GE(l->fields.size(), 3u);
        // The listing keeps numbers as text, so the expected number is turned into text too: a
        // width of 320 must be listed as exactly "320".
        EXPECT_EQ(l->fields[1], std::to_string(p.width)) << p.name;
        EXPECT_EQ(l->fields[2], std::to_string(p.height)) << p.name;
    }
}

// Goes the other way from the test above: it starts at the listing, so it also covers sheets and
// bitmap font pages.
TEST_F(GeneratedResources, ListedSizesMatchTheFiles) {
    for (const Listed& l : listing()) {
        // These three kinds share the layout name, width, height. Other kinds use their fields
        // differently; a sound has its length in the second one.
        if (l.kind != "picture" && l.kind != "sheet" && l.kind != "bmfont") continue;
        ASSERT_GE(l.fields.size(), 3u);
        int w = 0, h = 0;
        ASSERT_TRUE(eng::Image::readSize(resourcesDir() + l.fields[0], w, h)) << l.fields[0];
        EXPECT_EQ(std::to_string(w), l.fields[1]) << l.fields[0];
        EXPECT_EQ(std::to_string(h), l.fields[2]) << l.fields[0];
    }
}

// --- names ---------------------------------------------------------------

struct NameGroup {
    const char* label;
    std::vector<std::string> names;
};
std::ostream& operator<<(std::ostream& os, const NameGroup& g) { return os << g.label; }

class DistinctNames : public GeneratedResources, public ::testing::WithParamInterface<NameGroup> {};

// Compares raw file bytes, each pair once: five names make ten comparisons. The names in a group
// differ by little more than a space, a digit or a folder, so one picture written under two of
// them shows up here.
TEST_P(DistinctNames, AreSeparateFilesThatLookDifferent) {
    const std::vector<std::string>& names = GetParam().names;
    std::vector<std::string> bytes;
    for (const std::string& n : names) {
        ASSERT_TRUE(fs::is_regular_file(resourcesDir() + n)) << n;
        bytes.push_back(readText(resourcesDir() + n));
    }
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j)
            EXPECT_NE(bytes[i], bytes[j]) << names[i] << " and " << names[j] << " are the same picture";
}

// The label becomes part of the test name, where gtest accepts only letters, digits and
// underscores. That is why it is kept apart from the file names.
INSTANTIATE_TEST_SUITE_P(
    Names, DistinctNames,
    ::testing::Values(
        NameGroup{"SpaceBeforeDigit", {"bj2.png", "bj 2.png"}},
        NameGroup{"Bubbles", {"pao1.png", "pao1_1.png", "pao1 2.png", "pao2 2.png", "pao3 2.png"}},
        NameGroup{"SpacesInside", {"free gems.png", "ui_un_3 2.png", "ui_un_4 2.png", "ui_jt 2.png", "rw3_ yamaidai1.png"}},
        NameGroup{"CloseButtonFolders", {"shortcut/ui_gb.png", "ui_gb.png"}},
        NameGroup{"DigitFolders", {"0.png", "bonus/0.png", "MiniGames/WhackBoo/0.png"}},
        NameGroup{"NineInFolders", {"9.png", "bonus/9.png", "MiniGames/WhackBoo/9.png", "zintu/9.png"}}),
    [](const ::testing::TestParamInfo<NameGroup>& info) { return std::string(info.param.label); });

// --- sizes that layouts and wrapping depend on ----------------------------

TEST_F(GeneratedResources, RepeatedPicturesArePowerOfTwo) {
    std::set<std::string> pot;
    for (const artgen::PictureEntry& p : sourceManifest().pictures)
        if (p.style.pot) pot.insert(p.name);
    // These two must be flagged in the manifest. Without the checks the loop below would pass on
    // an empty set.
    EXPECT_TRUE(pot.count("MiniGames/Jump/bj1.png"));
    EXPECT_TRUE(pot.count("MiniGames/BirdFly/qianjing.png"));
    for (const std::string& name : pot) {
        int w = 0, h = 0;
        ASSERT_TRUE(eng::Image::readSize(resourcesDir() + name, w, h)) << name;
        // The sides are tested separately, so 128x256 passes and 128x100 does not.
        EXPECT_TRUE(artgen::isPowerOfTwo(w) && artgen::isPowerOfTwo(h)) << name << " is " << w << "x" << h;
    }
}

struct SizeCase {
    const char* label;
    std::string name;
    int width, height;  // 0: not checked
};
std::ostream& operator<<(std::ostream& os, const SizeCase& c) { return os << c.label; }

class FixedSizes : public GeneratedResources, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FixedSizes, Hold) {
    const SizeCase& c = GetParam();
    int w = 0, h = 0;
    ASSERT_TRUE(eng::Image::readSize(resourcesDir() + c.name, w, h)) << c.name;
    // The digit cases give a width and leave the height 0, so {26, 0} accepts a picture 26 wide of
    // whatever height.
    if (c.width) {
        EXPECT_EQ(w, c.width) << c.name;
    }
    if (c.height) {
        EXPECT_EQ(h, c.height) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FixedSizes,
    ::testing::Values(SizeCase{"Background", "bj.png", 320, 480}, SizeCase{"BackgroundWithSpace", "bj 2.png", 320, 480},
                      SizeCase{"HallBackground", "xibaobeij.png", 320, 480},
                      SizeCase{"HallCounterDigit", "0.png", 26, 0}, SizeCase{"HallCounterOne", "1.png", 26, 0},
                      SizeCase{"BonusDigit", "bonus/7.png", 20, 0}, SizeCase{"ShuziDigit", "shuzi3.png", 20, 0},
                      SizeCase{"LevelDigit", "ui_fstd_lvsz_10.png", 20, 0},
                      SizeCase{"TimeDigit", "MiniGames/UICommon/time_5.png", 20, 0},
                      SizeCase{"HighScoreDigit", "MiniGames/UICommon/hs_0.png", 20, 0},
                      SizeCase{"ScoreDigit", "MiniGames/UICommon/score_9.png", 20, 0},
                      SizeCase{"WhackBooDigit", "MiniGames/WhackBoo/h_4.png", 20, 0},
                      SizeCase{"Brush1", "DrawResources/brush/pen_brush_1.png", 5, 5},
                      SizeCase{"Brush2", "DrawResources/brush/pen_brush_2.png", 5, 5}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.label); });

// --- pixels --------------------------------------------------------------

TEST_F(GeneratedResources, BrushesAreUniformWhiteWithTheirAlpha) {
    const struct {
        const char* name;
        int alpha;
    } brushes[] = {{"DrawResources/brush/pen_brush_1.png", 255},
                   {"DrawResources/brush/pen_brush_2.png", 128},
                   {"DrawResources/brush/pen_brush_3.png", 255},
                   {"DrawResources/brush/pen_brush_4.png", 255}};
    for (const auto& b : brushes) {
        ImagePtr image = decode(b.name);
        ASSERT_NE(image, nullptr) << b.name;
        // The explicit uint8_t is needed because braces do not allow narrowing from an int
        // variable.
        const eng::Color4B want{255, 255, 255, uint8_t(b.alpha)};
        // Covers the rim as well, so a softened edge fails. ASSERT stops at the first wrong pixel
        // and spares a message for each of the others.
        for (int y = 0; y < image->getHeight(); ++y)
            for (int x = 0; x < image->getWidth(); ++x)
                ASSERT_TRUE(image->pixelAt(x, y) == want) << b.name << " at " << x << "," << y << " is "
                                                          << describe(image->pixelAt(x, y));
    }
}

// Mean brightness and colourfulness of the visible pixels.
struct Tone {
    // Both hold running sums while toneOf scans and become means at its end. A picture with no
    // visible pixel leaves them at 0.
    double luminance = 0, saturation = 0;
    long visible = 0;
};
Tone toneOf(const eng::Image& image) {
    Tone t;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            const eng::Color4B c = image.pixelAt(x, y);
            // Pixels less than half opaque are left out, so a see-through surround does not pull
            // the means towards its hidden colour.
            if (c.a < 128) continue;
            const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
            // The weights add up to 1000, which keeps the result on the 0 to 255 scale: white
            // gives 255, pure red 76.245.
            t.luminance += (299 * c.r + 587 * c.g + 114 * c.b) / 1000.0;
            // The spread between the strongest and weakest channel: grey (120,120,120) adds 0, red
            // (200,50,50) adds 150.
            t.saturation += hi - lo;
            ++t.visible;
        }
    // The test avoids dividing by zero, and the comma keeps both divisions under the one
    // condition.
    if (t.visible) t.luminance /= double(t.visible), t.saturation /= double(t.visible);
    return t;
}

std::set<uint32_t> coloursOf(const eng::Image& image) {
    std::set<uint32_t> colours;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            const eng::Color4B c = image.pixelAt(x, y);
            // Packs the channels as 0xRRGGBB, so (255,128,0) becomes 0xFF8000. Alpha is left out:
            // one colour at two opacities counts once.
            colours.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
        }
    return colours;
}

TEST_F(GeneratedResources, ShapesBordersAndCaptions) {
    // A plain flat shape: opaque to the edge, a darker 1-pixel border, the
    // light falling from above inside it.
    ImagePtr brick = decode("MiniGames/BreakOut/zhuankuai1.png");
    ASSERT_NE(brick, nullptr);
    const int mid = brick->getHeight() / 2;
    // Both samples come from the same row, so the top-to-bottom shading cannot account for a
    // difference between them.
    const eng::Color4B edge = brick->pixelAt(0, mid), inner = brick->pixelAt(2, mid);
    EXPECT_EQ(edge.a, 255);
    EXPECT_TRUE(edge.r <= inner.r && edge.g <= inner.g && edge.b <= inner.b) << "border is darker";
    // The line above also accepts equal colours; only with this one does it prove that some
    // channel is darker.
    EXPECT_FALSE(edge == inner);
    EXPECT_TRUE(brick->pixelAt(1, mid) == inner) << "the border is one pixel wide";
    EXPECT_GT(toneOf(*decode("MiniGames/BreakOut/zhuankuai1.png")).visible, 0);
    // Rows 2 and height - 3 lie equally far from their edges, past the border: in a picture 20
    // high they are rows 2 and 17.
    const eng::Color4B top = brick->pixelAt(2, 2), bottom = brick->pixelAt(2, brick->getHeight() - 3);
    EXPECT_GT(top.r + top.g + top.b, bottom.r + bottom.g + bottom.b) << "lit from above";

    // Round, transparent or bare: see-through corners, opaque middle.
    for (const char* name : {"rw1.png", "qipao1.png", "ui_gban_1.png", "gold2.png"}) {
        ImagePtr p = decode(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_EQ(p->pixelAt(0, 0).a, 0) << name;
        EXPECT_EQ(p->pixelAt(p->getWidth() - 1, p->getHeight() - 1).a, 0) << name;
        EXPECT_EQ(p->pixelAt(p->getWidth() / 2, p->getHeight() / 2).a, 255) << name;
    }

    // A caption in words: dark letters across the middle of a white tip.
    ImagePtr tip = decode("tishi1.png");
    ASSERT_NE(tip, nullptr);
    int dark = 0;
    for (int x = 0; x < tip->getWidth(); ++x) {
        const eng::Color4B c = tip->pixelAt(x, tip->getHeight() / 2);
        // Counts opaque pixels with all three channels under 90 along the middle row. More than 6
        // are asked for, so a one-pixel dark border at both ends would not pass for lettering.
        if (c.a == 255 && c.r < 90 && c.g < 90 && c.b < 90) ++dark;
    }
    EXPECT_GT(dark, 6) << "no caption drawn on tishi1.png";
}

TEST_F(GeneratedResources, BackgroundsAreDrawnPlaces) {
    // A scene fills the whole picture with many colours (sky, floor,
    // furniture), not one fill and a file name.
    for (const char* name : {"bj.png", "bj2.png", "dating.png", "MiniGames/Fishing/sea.png", "MiniGames/BreakOut/bj.png",
                             "MiniGames/JumpLadder/beijing.png", "MiniGames/BirdFly/beijing.png"}) {
        ImagePtr p = decode(name);
        ASSERT_NE(p, nullptr) << name;
        for (const auto& [x, y] : {std::pair{0, 0}, {p->getWidth() - 1, 0}, {0, p->getHeight() - 1},
                                   {p->getWidth() - 1, p->getHeight() - 1}})
            EXPECT_EQ(p->pixelAt(x, y).a, 255) << name << " at " << x << "," << y;
        // Alpha does not count here, so the limit needs more than 40 different RGB values.
        EXPECT_GT(coloursOf(*p).size(), 40u) << name << " looks like a flat fill";
    }
}

TEST_F(GeneratedResources, PressedAndDisabledButtonsLookIt) {
    struct Pair {
        const char* normal;
        const char* other;
    };
    // The pressed picture of a pair is darker.
    for (const Pair& p : {Pair{"kais1.png", "kais2.png"}, Pair{"right1.png", "right2.png"},
                          Pair{"anniu5.png", "anniu5_1.png"}, Pair{"jia1.png", "jia2.png"},
                          Pair{"MiniGames/UICommon/ok1.png", "MiniGames/UICommon/ok2.png"}}) {
        ImagePtr a = decode(p.normal), b = decode(p.other);
        ASSERT_TRUE(a && b) << p.normal;
        // The pressed mean has to be lower by more than 8 levels: with a normal picture at 150 it
        // must be under 142. Means are compared, not pixels, so the two pictures may differ in
        // size.
        EXPECT_LT(toneOf(*b).luminance + 8, toneOf(*a).luminance) << p.other << " does not look pressed";
    }
    // A disabled button is greyer than the usable one.
    ImagePtr usable = decode("MiniGames/UICommon/unlock1.png"), greyed = decode("MiniGames/UICommon/unlock3.png");
    ASSERT_TRUE(usable && greyed);
    // The usable button needs more than 1.5 times the colour spread: if it measures 60, the greyed
    // one must stay below 40.
    EXPECT_LT(toneOf(*greyed).saturation * 1.5, toneOf(*usable).saturation);
}

// --- sheets --------------------------------------------------------------

struct SheetCase {
    const char* label;
    std::string plist;
    // Names the sheet must hold whatever the manifest says. A frame dropped from both manifest and
    // sheet would still satisfy the comparison with the manifest.
    std::vector<std::string> mustHold;
};
std::ostream& operator<<(std::ostream& os, const SheetCase& c) { return os << c.label; }

std::vector<std::string> stampNames() {
    std::vector<std::string> n;
    // The numbers carry no leading zeros: stamp_1.png to stamp_24.png.
    for (int i = 1; i <= 24; ++i) n.push_back("stamp_" + std::to_string(i) + ".png");
    return n;
}

class Sheets : public GeneratedResources, public ::testing::WithParamInterface<SheetCase> {};

// Works in two halves: first the plist is checked by hand against the manifest and the texture's
// pixels, then the engine's cache loads the same plist and must give back the same rectangles.
TEST_P(Sheets, ParseWithFramesInsideTheTextureAndLoadIntoTheCache) {
    const SheetCase& c = GetParam();
    const artgen::SheetEntry* entry = nullptr;
    for (const artgen::SheetEntry& s : sourceManifest().sheets)
        if (s.plist == c.plist) entry = &s;
    ASSERT_NE(entry, nullptr) << c.plist << " is not in the manifest";

    const eng::Value root = eng::readPlistFile(resourcesDir() + c.plist);
    const eng::Value& frames = root["frames"];
    ASSERT_TRUE(frames.isDict()) << c.plist;
    const eng::Value& meta = root["metadata"];
    EXPECT_EQ(meta["format"].asInt(), 2);
    // The plist names its texture relative to its own folder: with
    // "DrawResources/ui/common.plist", a texture "a.png" is looked up as "DrawResources/ui/a.png".
    const std::string texture = fs::path(c.plist).parent_path().string() + "/" + meta["textureFileName"].asString();
    int tw = 0, th = 0;
    ASSERT_TRUE(eng::Image::readSize(resourcesDir() + texture, tw, th)) << texture;
    int mw = 0, mh = 0;
    ASSERT_TRUE(parsePair(meta["size"].asString(), mw, mh));
    EXPECT_EQ(mw, tw);
    EXPECT_EQ(mh, th);
    ImagePtr pixels = decode(texture);
    ASSERT_NE(pixels, nullptr);

    std::set<std::string> expected;
    for (const artgen::PictureEntry& f : entry->frames) expected.insert(f.name);
    std::set<std::string> found;
    for (const auto& [name, d] : frames.asDict()) {
        found.insert(name);
        int x, y, w, h, ox, oy, sw, sh;
        ASSERT_TRUE(parseRect(d["frame"].asString(), x, y, w, h)) << name;
        // The far edges may touch the border: x 200 with w 56 just fits a texture 256 wide.
        EXPECT_TRUE(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= tw && y + h <= th) << name << " lies outside";
        ASSERT_TRUE(parsePair(d["offset"].asString(), ox, oy)) << name;
        // A zero offset and a source size equal to the rectangle mean that frames are stored
        // whole, with no transparent margin trimmed off.
        EXPECT_EQ(ox, 0);
        EXPECT_EQ(oy, 0);
        ASSERT_TRUE(parsePair(d["sourceSize"].asString(), sw, sh)) << name;
        EXPECT_EQ(sw, w);
        EXPECT_EQ(sh, h);
        // With no rotation, w and h from the plist can be used directly, both for the pixel
        // samples below and for the manifest size.
        EXPECT_EQ(d["rotated"].asString(), "0") << name;
        // Samples the centre, so a frame's art must have something visible in its middle, not just
        // around its rim.
        EXPECT_GT(pixels->pixelAt(x + w / 2, y + h / 2).a, 0) << name << " is not drawn where its rectangle says";
        // A frame at x 0 has no neighbour on its left. For the others one pixel is sampled, beside
        // the left edge at half height.
        if (x > 0) {
            EXPECT_EQ(pixels->pixelAt(x - 1, y + h / 2).a, 0) << name << ": no gutter";
        }
        // Finds the manifest entry of the same name to compare sizes. A frame the manifest lacks
        // matches nothing here and fails in the set comparison after the loop.
        for (const artgen::PictureEntry& f : entry->frames) {
            if (f.name == name) {
                EXPECT_TRUE(w == f.width && h == f.height) << name;
            }
        }
    }
    // Comparing whole sets catches both missing and surplus frames.
    EXPECT_EQ(found, expected);
    for (const std::string& n : c.mustHold) EXPECT_TRUE(found.count(n)) << c.plist << " lacks " << n;

    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    // The plist goes in by its bare name, which the harness resolves through the resource root
    // from SetUp.
    ASSERT_TRUE(cache->addSpriteFramesWithFile(c.plist));
    for (const std::string& n : expected) {
        eng::SpriteFrame* frame = cache->spriteFrameByName(n);
        ASSERT_NE(frame, nullptr) << n;
        int x, y, w, h;
        ASSERT_TRUE(parseRect(frames[n]["frame"].asString(), x, y, w, h));
        EXPECT_EQ(frame->getRect().size.width, float(w)) << n;
        EXPECT_EQ(frame->getRect().origin.x, float(x)) << n;
        EXPECT_FALSE(frame->isRotated());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Resources, Sheets,
    ::testing::Values(SheetCase{"Common", "DrawResources/ui/common.plist",
                                {"ui_xx1.png", "ui_xx2.png", "ui_xx3.png", "draw_gbbtn.png", "draw_tan.png"}},
                      SheetCase{"Draw", "DrawResources/ui/draw.plist", {"draw_zfh1.png", "draw_fxbg.png", "draw_xzic3.png"}},
                      SheetCase{"Stamps", "DrawResources/stamp/stamp.plist", stampNames()}),
    [](const ::testing::TestParamInfo<SheetCase>& info) { return std::string(info.param.label); });

// --- sounds, fonts, data ---------------------------------------------------

// The particle files the screens ask for: each loads, finds its picture and
// emits (nothing is drawn from a file that is missing or has no picture).
class ParticleFiles : public GeneratedResources, public ::testing::WithParamInterface<const char*> {};

TEST_P(ParticleFiles, LoadWithTheirPictureAndEmit) {
    eng::testing::HarnessOptions options;
    options.resourceRoot = resourcesDir();
    options.strictResources = true;
    // The harness from SetUp is destroyed first. Assigning alone would construct the new one while
    // the old one was still alive.
    harness_.reset();
    harness_ = std::make_unique<eng::testing::Harness>(options);
    eng::testing::Harness& harness = *harness_;
    eng::Scene* scene = eng::Scene::create();
    harness.run(scene);
    eng::ParticleSystem* system = eng::ParticleSystem::create(GetParam());
    ASSERT_NE(system, nullptr) << GetParam();
    ASSERT_NE(system->getTexture(), nullptr) << GetParam() << " finds no picture";
    system->setPosition(eng::Vec2(160, 240));
    // The scene is already running when the system joins it, and the 12 frames that follow give it
    // time to emit before the live particles are counted.
    scene->addChild(system);
    harness.director()->runFrames(12);
    EXPECT_GT(system->getParticleCount(), 0u) << GetParam();
    EXPECT_FALSE(harness.log().contains("missing")) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Listed, ParticleFiles,
                         ::testing::Values("pop.plist", "jilu_ok.plist", "MiniGames/UICommon/gold.plist"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             // Drops what gtest does not take in a name and stops at the first
                             // dot: "MiniGames/UICommon/gold.plist" becomes
                             // "MiniGamesUICommongold", "jilu_ok.plist" becomes "jiluok".
                             for (const char* p = info.param; *p && *p != '.'; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

TEST_F(GeneratedResources, SoundsAreShortPcmWaves) {
    ASSERT_FALSE(sourceManifest().sounds.empty());
    for (const artgen::SoundEntry& s : sourceManifest().sounds) {
        const std::string bytes = readText(resourcesDir() + s.name);
        // A plain PCM header takes 44 bytes: 12 for RIFF and WAVE, 24 for the format chunk, 8 for
        // the data chunk's tag and size. More than that means there is sample data.
        ASSERT_GT(bytes.size(), 44u) << s.name;
        EXPECT_EQ(bytes.substr(0, 4), "RIFF") << s.name;
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ") << s.name;
        // The format chunk's body starts at byte 20 and is 16 long, so the data tag must stand at
        // 36. An extra chunk in between would fail here.
        EXPECT_EQ(bytes.substr(36, 4), "data") << s.name;
        const Listed* l = findListed("sound", s.name);
        ASSERT_NE(l, nullptr) << s.name;
        // The second field is the length in milliseconds. Text that is no number turns into 0 and
        // fails the lower limit.
        const int ms = std::atoi(l->fields.at(1).c_str());
        EXPECT_GT(ms, 20) << s.name;
        EXPECT_LE(ms, 10000) << s.name;
    }
    for (const char* named : {"game.mp3", "button.wav", "WhackBoo_coin.mp3", "slWrong.mp3"})
        EXPECT_TRUE(fs::is_regular_file(resourcesDir() + named)) << named;
}

TEST_F(GeneratedResources, FontTableFilesAreCopiedUnchanged) {
    // The font setting is a colon-separated list of folders, and this takes the first. Without a
    // colon, find gives npos and substr keeps the whole text.
    const std::string dejavu = std::string(ART_FONT_DIR).substr(0, std::string(ART_FONT_DIR).find(':'));
    for (const char* font : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSansCondensed.ttf"}) {
        const std::string copy = readText(resourcesDir() + "fonts/" + font);
        // readText answers an empty string for a file it cannot open, so without this check two
        // missing files would compare as equal.
        ASSERT_FALSE(copy.empty()) << font;
        EXPECT_EQ(copy, readText(dejavu + "/" + font)) << font;
    }
    for (const char* font : {"LiberationSans-Bold.ttf", "LiberationSans-Regular.ttf"}) {
        const std::string copy = readText(resourcesDir() + "fonts/" + font);
        ASSERT_FALSE(copy.empty()) << font;
        EXPECT_EQ(copy, readText(std::string(ART_LIBERATION_DIR) + "/" + font)) << font;
    }
}

TEST_F(GeneratedResources, DataFilesAreCopiedByteForByte) {
    for (const auto& [name, bytes] : treeContents(ART_DATA_DIR)) {
        // Files whose own name starts with a dot are not expected among the resources. A dot in a
        // folder name does not exempt the files inside it.
        if (fs::path(name).filename().string()[0] == '.') continue;
        EXPECT_EQ(readText(resourcesDir() + name), bytes) << name;
        EXPECT_NE(findListed("data", name), nullptr) << name;
    }
}

TEST_F(GeneratedResources, BitmapFontPageHoldsEveryGlyph) {
    const std::string fnt = readText(resourcesDir() + "rew_title_font.fnt");
    ASSERT_FALSE(fnt.empty());
    char page[256] = {0};
    const size_t at = fnt.find("page id=0 file=\"");
    ASSERT_NE(at, std::string::npos);
    // The width 255 leaves room for the terminator in the 256-byte buffer, and reading stops at
    // the closing quote, so a page name may contain spaces.
    ASSERT_EQ(std::sscanf(fnt.c_str() + at, "page id=0 file=\"%255[^\"]\"", page), 1);
    int pw = 0, ph = 0;
    ASSERT_TRUE(eng::Image::readSize(resourcesDir() + page, pw, ph)) << page;
    int scaleW = 0, scaleH = 0;
    const size_t common = fnt.find("scaleW=");
    ASSERT_NE(common, std::string::npos);
    ASSERT_EQ(std::sscanf(fnt.c_str() + common, "scaleW=%d scaleH=%d", &scaleW, &scaleH), 2);
    // The font's declared page size must be that of the picture, since the glyph rectangles are
    // checked against the picture below.
    EXPECT_EQ(scaleW, pw);
    EXPECT_EQ(scaleH, ph);

    std::istringstream lines(fnt);
    std::string line;
    std::set<int> ids;
    while (std::getline(lines, line)) {
        int id, x, y, w, h;
        // Other kinds of line yield fewer than five numbers and are skipped before the variables
        // are read. A space in the format matches a run of blanks, so padded columns parse too.
        if (std::sscanf(line.c_str(), "char id=%d x=%d y=%d width=%d height=%d", &id, &x, &y, &w, &h) != 5) continue;
        ids.insert(id);
        EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= pw && y + h <= ph) << "glyph " << id;
        // Digits must have a real width. Other glyphs may be empty, as a space can be.
        if (id >= '0' && id <= '9') {
            EXPECT_GT(w, 0) << "glyph " << id;
        }
    }
    // Printable ASCII runs from 32 (space) to 126 (~), which makes 126 - 32 + 1 = 95 characters.
    // ids is a set, so a repeated glyph line cannot stand in for a missing one.
    EXPECT_EQ(ids.size(), 95u);
    EXPECT_TRUE(ids.count('A') && ids.count(' ') && ids.count('~'));
}

}  // namespace
