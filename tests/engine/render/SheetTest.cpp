// Sprite sheets (XML property lists in the packer formats), frames drawn
// from them (trimmed, rotated), and animations made from files.
#include <gtest/gtest.h>

#include <cmath>

#include <fstream>
#include <sstream>

#include "RenderSupport.h"
#include "eng/Animation.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrame.h"

using namespace eng;
using rendertest::GLTest;
using rendertest::HarnessTest;

namespace {

// One frame as the packer would describe it.
struct PackedFrame {
    std::string name;
    Rect rect;        // in the sheet, unrotated size
    // From the middle of the untrimmed picture to the middle of the trimmed piece, with y up: (1,
    // -1) means one to the right and one down.
    Vec2 offset;
    Size original;
    bool rotated;
};

// plain.png has to stay first, because HugeFrameNumbersStayDefined replaces the first frame
// rectangle it finds in the text. The third frame takes up x 8..9 and y 0..3 of the 16 x 4 sheet,
// although its rect gives the upright 4 x 2 size.
const std::vector<PackedFrame> kFrames = {
    {"plain.png", Rect(0, 0, 4, 2), Vec2(0, 0), Size(4, 2), false},
    {"trimmed.png", Rect(4, 0, 4, 2), Vec2(1, -1), Size(8, 4), false},
    {"turned.png", Rect(8, 0, 4, 2), Vec2(0, 0), Size(4, 2), true},  // stored as 2 x 4
};

// Whole floats print without a decimal point, so the second frame becomes {{4,0},{4,2}}.
std::string rectText(const Rect& r) {
    std::ostringstream s;
    s << "{{" << r.origin.x << "," << r.origin.y << "},{" << r.size.width << "," << r.size.height << "}}";
    return s.str();
}
std::string pairText(float a, float b) {
    std::ostringstream s;
    s << "{" << a << "," << b << "}";
    return s.str();
}

// A sheet in `format` (0, 2 or 3); `texture` is written into the metadata
// when not empty.
std::string sheetXml(int format, const std::string& texture) {
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\"><dict>\n<key>frames</key><dict>\n";
    for (const PackedFrame& f : kFrames) {
        if (format == 0 && f.rotated) continue;  // the oldest format cannot turn frames
        x << "<key>" << f.name << "</key><dict>\n";
        if (format == 0) {
            // This format spreads each number over a key of its own, whereas the later two pack
            // them into brace strings. The reader has to build the same rect, offset and original
            // size from either form.
            x << "<key>x</key><integer>" << f.rect.origin.x << "</integer><key>y</key><integer>" << f.rect.origin.y
              << "</integer><key>width</key><integer>" << f.rect.size.width << "</integer><key>height</key><integer>"
              << f.rect.size.height << "</integer><key>offsetX</key><real>" << f.offset.x
              << "</real><key>offsetY</key><real>" << f.offset.y << "</real><key>originalWidth</key><integer>"
              << f.original.width << "</integer><key>originalHeight</key><integer>" << f.original.height
              << "</integer>\n";
        } else if (format == 2) {
            x << "<key>frame</key><string>" << rectText(f.rect) << "</string><key>offset</key><string>"
              << pairText(f.offset.x, f.offset.y) << "</string><key>rotated</key>" << (f.rotated ? "<true/>" : "<false/>")
              << "<key>sourceColorRect</key><string>{{0,0},{1,1}}</string><key>sourceSize</key><string>"
              << pairText(f.original.width, f.original.height) << "</string>\n";
        } else {
            // This format has other key names for the same facts and adds an alias per frame, such
            // as plain.png.alias, which must lead to the same frame object.
            x << "<key>aliases</key><array><string>" << f.name << ".alias</string></array>"
              << "<key>spriteOffset</key><string>" << pairText(f.offset.x, f.offset.y)
              << "</string><key>spriteSize</key><string>" << pairText(f.rect.size.width, f.rect.size.height)
              << "</string><key>spriteSourceSize</key><string>" << pairText(f.original.width, f.original.height)
              << "</string><key>textureRect</key><string>" << rectText(f.rect) << "</string><key>textureRotated</key>"
              << (f.rotated ? "<true/>" : "<false/>") << "\n";
        }
        x << "</dict>\n";
    }
    // The format number is written after the frames, so a reader cannot tell how to interpret them
    // until it has gone through the whole document.
    x << "</dict>\n<key>metadata</key><dict><key>format</key><integer>" << format << "</integer>";
    if (!texture.empty()) x << "<key>textureFileName</key><string>" << texture << "</string>";
    x << "<key>size</key><string>{16,4}</string></dict>\n</dict></plist>\n";
    return x.str();
}

// The sheet's picture: 16 x 4, each frame's texels in their own colours.
// The turned frame's region (x 8..9, y 0..3) holds the 4 x 2 picture turned
// a quarter clockwise.
Color4B turnedSource(int x, int y) {  // the upright 4 x 2 picture, y down
    // Indexed by row first, so x must lie in 0..3 and y in 0..1. All eight colours differ, which
    // means that any flip, turn or shift of the frame changes at least one compared pixel.
    static const Color4B c[2][4] = {{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}},
                                    {{0, 255, 255, 255}, {255, 0, 255, 255}, {255, 255, 255, 255}, {40, 40, 40, 255}}};
    return c[y][x];
}
Color4B sheetTexel(int x, int y) {
    if (x >= 8 && x < 10) {
        // Clockwise turn: stored (x', y') shows upright (y', H - 1 - x').
        const int xr = x - 8;
        // The stored top-left texel (8, 0) has xr = 0 and takes turnedSource(0, 1), the cyan
        // lower-left of the upright picture. Its neighbour (9, 0) takes turnedSource(0, 0), the
        // red upper-left. That is what a quarter turn clockwise does.
        return turnedSource(y, 1 - xr);
    }
    // The plain and the trimmed frame lie side by side in x 0..7 of the top two rows and share one
    // colour.
    if (x < 8 && y < 2) return Color4B(100, 150, 200, 255);
    return Color4B(0, 0, 0, 0);
}

class SheetTest : public HarnessTest {
protected:
    void SetUp() override {
        // The base class comes first because the harness it sets up supplies the writable path.
        // With that path as the resource root, bare names such as ui.plist resolve to the files
        // written through tempPath.
        HarnessTest::SetUp();
        FileUtils::getInstance().setResourceRoot(harness->writablePath());
    }
    // Writes the plist and its picture (named `picture`) under the root.
    void writeSheet(const std::string& plist, const std::string& xml, const std::string& picture) {
        // The temporary stream is closed at the end of this statement, so the whole file is on
        // disk before a test loads it.
        std::ofstream(tempPath(plist)) << xml;
        if (!picture.empty()) {
            // A failed ASSERT in a helper returns from the helper alone; the calling test is
            // marked as failed but carries on.
            ASSERT_TRUE(rendertest::makeImage(16, 4, sheetTexel)->saveToFile(tempPath(picture)));
        }
    }
};

struct FormatCase {
    const char* what;
    int format;
    bool metadataNamesTexture;
};
[[maybe_unused]] void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.what; }

// The fixture already descends from gtest's Test class, so just the parameter interface is mixed
// in; TestWithParam would bring in a second Test base.
class SheetFormats : public SheetTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(SheetFormats, ReadFramesOffsetsRotationAndTexture) {
    const FormatCase& c = GetParam();
    // With the texture named in the metadata the picture has its own name;
    // without, it is the sheet's name with .png.
    const std::string picture = c.metadataNamesTexture ? "atlas pixels.png" : "ui.png";
    writeSheet("ui.plist", sheetXml(c.format, c.metadataNamesTexture ? picture : ""), picture);
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile("ui.plist"));
    // The lookup uses the full path of the picture, not the short name in the metadata, and the
    // frames below must point to this very texture.
    Texture2D* texture = TextureCache::getInstance()->textureForKey(tempPath(picture));
    ASSERT_NE(texture, nullptr) << "the sheet's picture is cached under its own path";

    for (const PackedFrame& f : kFrames) {
        // sheetXml leaves turned frames out of format 0, so there is nothing to look up.
        if (c.format == 0 && f.rotated) continue;
        SpriteFrame* frame = frames->spriteFrameByName(f.name);
        ASSERT_NE(frame, nullptr) << f.name;
        EXPECT_EQ(frame->getTexture(), texture);
        // A turned frame must report its upright 4 x 2 size here, not the 2 x 4 area it takes up
        // in the sheet; the turn is told by isRotated.
        EXPECT_EQ(frame->getRect(), f.rect) << f.name;
        EXPECT_EQ(frame->getOffset(), f.offset) << f.name;
        EXPECT_EQ(frame->getOriginalSize(), f.original) << f.name;
        EXPECT_EQ(frame->isRotated(), f.rotated) << f.name;
        if (c.format == 3) {
            // The pointers are compared: an alias is a second name for one frame, not a copy of
            // it.
            EXPECT_EQ(frames->spriteFrameByName(f.name + ".alias"), frame);
        }

        Sprite* sprite = Sprite::createWithSpriteFrameName(f.name);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getContentSize(), f.original) << "a trimmed frame keeps its untrimmed size";
    }

    // Removing the sheet removes its frames; the frames a sprite holds live on.
    Sprite* holder = Sprite::createWithSpriteFrameName("plain.png");
    ASSERT_NE(holder, nullptr);
    frames->removeSpriteFramesFromFile("ui.plist");
    EXPECT_EQ(frames->count(), 0u);
    EXPECT_EQ(holder->getTexture(), texture);
}

INSTANTIATE_TEST_SUITE_P(Formats, SheetFormats,
                         ::testing::Values(FormatCase{"format 0 named by the sheet", 0, false},
                                           FormatCase{"format 2 texture in metadata", 2, true},
                                           FormatCase{"format 2 named by the sheet", 2, false},
                                           FormatCase{"format 3 texture in metadata", 3, true}),
                         rendertest::ByWhat());

TEST_F(SheetTest, MissingFrameIsNullAndLogged) {
    writeSheet("ui.plist", sheetXml(2, ""), "ui.png");
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui.plist"));
    // Messages from loading are dropped, so the name found below must come from the failed lookup.
    harness->log().clear();
    EXPECT_EQ(SpriteFrameCache::getInstance()->spriteFrameByName("draw_nothing"), nullptr);
    EXPECT_TRUE(harness->log().contains("draw_nothing"));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("draw_nothing"), nullptr);
    Sprite* sprite = Sprite::createWithSpriteFrameName("plain.png");
    sprite->setDisplayFrameWithName("draw_nothing");  // logged, keeps its frame
    // The sprite still shows the rectangle of plain.png, so an unknown name has not blanked or
    // replaced its frame.
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 4, 2));
}

struct BadSheetCase {
    const char* what;
    std::string xml;  // empty: no file at all
    // Written along with the malformed sheets too, so that a missing picture cannot be the reason
    // they are refused.
    bool picture;
};
[[maybe_unused]] void PrintTo(const BadSheetCase& c, std::ostream* os) { *os << c.what; }

class BadSheet : public SheetTest, public ::testing::WithParamInterface<BadSheetCase> {};

TEST_P(BadSheet, AddsNothingAndLogs) {
    const BadSheetCase& c = GetParam();
    if (!c.xml.empty()) writeSheet("bad.plist", c.xml, c.picture ? "bad.png" : "");
    harness->log().clear();
    EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("bad.plist"));
    // A refused sheet must not leave some of its frames behind. This matters most for the missing
    // picture, where the frame entries themselves are well formed.
    EXPECT_EQ(SpriteFrameCache::getInstance()->count(), 0u);
    EXPECT_FALSE(harness->log().lines().empty());
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("bad.plist");  // harmless
}

// The sheet in format 2 with its metadata's format given as `number`.
std::string withFormat(const std::string& number) {
    std::string xml = sheetXml(2, "");
    // Must match the text sheetXml writes, character for character. If it did not, find would
    // return npos and replace would throw std::out_of_range.
    const std::string written = "<key>format</key><integer>2</integer>";
    xml.replace(xml.find(written), written.size(), "<key>format</key><real>" + number + "</real>");
    return xml;
}

// The 300 characters of the cut off sheet end inside the first frame's entry. Of the format
// numbers, 1e10 and -1e10 fit a double but no 32-bit int, and 1e400 is too large even for a
// double. NaN compares false with every bound, so a check that just looks for values below the
// minimum or above the maximum would let it through.
INSTANTIATE_TEST_SUITE_P(
    Sheets, BadSheet,
    ::testing::Values(BadSheetCase{"missing file", "", false},
                      BadSheetCase{"not xml", "{frames = nope", true},
                      BadSheetCase{"cut off xml", sheetXml(2, "").substr(0, 300), true},
                      BadSheetCase{"no frames dictionary", "<plist><dict><key>metadata</key><dict/></dict></plist>", true},
                      BadSheetCase{"missing picture", sheetXml(2, ""), false},
                      BadSheetCase{"unknown format", sheetXml(2, "").replace(sheetXml(2, "").find("<integer>2<"), 12,
                                                                              "<integer>9<"),
                                   true},
                      // Numbers no int can hold (a sanitizer build checks the conversion).
                      BadSheetCase{"format beyond int", withFormat("1e10"), true},
                      BadSheetCase{"format far below int", withFormat("-1e10"), true},
                      BadSheetCase{"format beyond double", withFormat("1e400"), true},
                      BadSheetCase{"format not a number", withFormat("nan"), true}),
    rendertest::ByWhat());

// Coordinates far beyond any picture are kept finite and drawable.
TEST_F(SheetTest, HugeFrameNumbersStayDefined) {
    std::string xml = sheetXml(2, "");
    // 24 is the length of the searched marker, so the text begins right at the rectangle. Cutting
    // it at the next '<' gives {{0,0},{4,2}}, the rect of the first frame.
    const std::string first = xml.substr(xml.find("<key>frame</key><string>") + 24);
    const std::string rect = first.substr(0, first.find('<'));
    // 1e40 and -1e300 lie beyond the range of a float, which ends near 3.4e38, while 3e38 is just
    // inside it. Converted without a limit, the first two would become infinite.
    xml.replace(xml.find(rect), rect.size(), "{{1e40,-1e300},{3e38,1e20}}");
    writeSheet("huge.plist", xml, "huge.png");
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // The result is left unchecked, since the test accepts a refused sheet as well; frames that
    // are not there are skipped in the loop.
    frames->addSpriteFramesWithFile("huge.plist");
    for (const PackedFrame& f : kFrames) {
        SpriteFrame* frame = frames->getSpriteFrameByName(f.name);
        if (!frame) continue;
        EXPECT_TRUE(std::isfinite(frame->getRect().size.width)) << f.name;
        EXPECT_TRUE(std::isfinite(frame->getRect().origin.x)) << f.name;
        Scene* scene = Scene::create();
        scene->addChild(Sprite::createWithSpriteFrame(frame));
        // Each frame gets a scene and one step of its own, so the extreme numbers go through the
        // drawing code. No pixels are compared; the step just has to complete.
        director()->replaceScene(scene);
        director()->stepFrame();
    }
    frames->removeSpriteFramesFromFile("huge.plist");
}

// --- frames drawn on the GPU ----------------------------------------------------------------

class SheetPixels : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to check for
        // it before it goes on to use the harness.
        if (IsSkipped()) return;
        FileUtils::getInstance().setResourceRoot(harness->writablePath());
        std::ofstream(tempPath("ui.plist")) << sheetXml(2, "");
        // The metadata names no texture, so the picture must be called ui.png after the sheet, and
        // it has to exist before the sheet is added.
        ASSERT_TRUE(rendertest::makeImage(16, 4, sheetTexel)->saveToFile(tempPath("ui.png")));
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui.plist"));
    }
    rendertest::Pixels draw(const std::string& frame, int w, int h) {
        Sprite* sprite = Sprite::createWithSpriteFrameName(frame);
        EXPECT_NE(sprite, nullptr);
        // ASSERT cannot be used in a function that returns a value, so a missing sprite gives back
        // empty pixels after the failed EXPECT.
        if (!sprite) return {};
        // Nearest-texel sampling keeps neighbouring colours from mixing, so the tests can compare
        // exact values.
        sprite->getTexture()->setAliasTexParameters();
        // With a zero anchor at the default position, the lower-left corner of the untrimmed
        // picture sits on texel (0, 0) of the target.
        sprite->setAnchorPoint(Vec2());
        RenderTarget* target = RenderTarget::create(w, h);
        target->beginWithClear(0, 0, 0, 0);
        sprite->visit();
        target->end();
        return rendertest::readTarget(target);
    }
};

TEST_F(SheetPixels, RotatedFrameIsDrawnUpright) {
    rendertest::Pixels px = draw("turned.png", 4, 2);
    // turnedSource counts rows from the top and the target from the bottom, hence 1 - y: the red
    // upper-left texel (0, 0) is expected at (0, 1).
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(px.at(x, 1 - y), turnedSource(x, y)) << "upright pixel " << x << "," << y << " (from the top)";
}

TEST_F(SheetPixels, TrimmedFrameSitsAtItsOffsetInsideTheOriginal) {
    // 4 x 2 trimmed out of 8 x 4, offset (1, -1): the trimmed rectangle's
    // lower left lies at ((8 - 4) / 2 + 1, (4 - 2) / 2 - 1) = (3, 0).
    rendertest::Pixels px = draw("trimmed.png", 8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // Starting from (3, 0), the 4 x 2 piece fills x 3..6 and y 0..1. The trimmed-away
            // border around it must stay transparent.
            const bool inside = x >= 3 && x < 7 && y < 2;
            EXPECT_EQ(px.at(x, y), inside ? Color4B(100, 150, 200, 255) : Color4B(0, 0, 0, 0)) << x << "," << y;
        }
}

// --- animations ---------------------------------------------------------------------------------

TEST_F(SheetTest, AnimationFromFilesLeavesOutMissingPictures) {
    for (const char* name : {"walk1.png", "walk2.png"})
        ASSERT_TRUE(rendertest::makeImage(6, 3, [](int, int) { return Color4B(1, 1, 1, 255); })->saveToFile(tempPath(name)));
    // Cleared after the pictures are written, so the name searched for below must have been logged
    // while the animation was made.
    harness->log().clear();
    Animation* animation = Animation::fromFiles({"walk1.png", "walk missing.png", "walk2.png"}, 0.1f);
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->getFrames().size(), 2u);
    EXPECT_TRUE(harness->log().contains("walk missing.png"));
    EXPECT_EQ(animation->getLoops(), 1u);
    // Two frames at 0.1 each; the missing picture leaves no gap in the timing.
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.2f);
    for (SpriteFrame* frame : animation->getFrames()) {
        EXPECT_EQ(frame->getRect(), Rect(0, 0, 6, 3)) << "whole-file frames";
        EXPECT_EQ(frame->getOriginalSize(), Size(6, 3));
    }
    // Asking the cache for the file again returns the texture the frame already uses rather than
    // loading a second one.
    EXPECT_EQ(animation->getFrames()[0]->getTexture(), TextureCache::getInstance()->addImage("walk1.png"));

    // Frames keep their textures through a purge; a bad delay is made safe.
    Animation* held = Animation::create({animation->getFrames()[1], nullptr}, -3.f, 4);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->getFrames().size(), 1u);
    EXPECT_EQ(held->getDelayPerUnit(), 0.f);
    EXPECT_EQ(held->getLoops(), 4u);
    // Retained before the pool is drained, because draining lets go of objects that nobody else
    // holds. The first animation goes that way and must not be used afterwards.
    held->retain();
    director()->drainPool();
    TextureCache::getInstance()->removeUnusedTextures();
    // The order is what makes this work: draining frees the first animation and with it the last
    // user of walk1.png, and the purge then drops that texture. The texture of walk2.png survives
    // because the held animation's frame still refers to it.
    EXPECT_EQ(TextureCache::getInstance()->textureForKey("walk2.png"), held->getFrames()[0]->getTexture());
    EXPECT_EQ(TextureCache::getInstance()->textureForKey("walk1.png"), nullptr);
    held->release();
}

}  // namespace
