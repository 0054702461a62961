// Reading the manifest: well-formed entries keep their names byte for byte
// and their options; every malformed line is reported with its line number
// and leaves the other entries alone.
#include <gtest/gtest.h>

#include "ArtSupport.h"
#include "artgen/Generator.h"
#include "artgen/Draw.h"
#include "artgen/Manifest.h"
#include "artgen/Motifs.h"

using namespace artgen;

namespace {

// A valid prelude: the bad line of each case becomes line 4.
const std::string kPrelude = "# scratch manifest\n\npicture ok.png | 4x4\n";

// The line goes in without its newline, which the test adds. Each case may break one rule only,
// since the test allows exactly one issue.
struct BadLine {
    const char* label;
    std::string line;
    std::string expect;  // fragment of the message
};

// Prints the label alone, which keeps failure output readable for lines that hold control
// characters.
std::ostream& operator<<(std::ostream& os, const BadLine& c) { return os << c.label; }

class MalformedLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(MalformedLine, IsReportedWithItsLineNumberAndTheRestSurvives) {
    const BadLine& c = GetParam();
    const ParseResult r = parseManifest(kPrelude + c.line + "\npicture after.png | 8x8\n");
    // The streamed text is built only on failure, and zero issues is one of the ways to fail, so
    // it must not index an empty list.
    ASSERT_EQ(r.issues.size(), 1u) << (r.issues.empty() ? "" : r.issues[0].message);
    EXPECT_EQ(r.issues[0].line, 4);
    EXPECT_NE(r.issues[0].message.find(c.expect), std::string::npos) << r.issues[0].message;
    // rfind with position 0 can match only at the very start, so this is a "starts with" test.
    EXPECT_EQ(formatIssue("manifest.txt", r.issues[0]).rfind("manifest.txt:4: ", 0), 0u);
    std::vector<std::string> names;
    for (const PictureEntry& p : r.manifest.pictures) names.push_back(p.name);
    // The exact list also shows that the bad line left no half-read picture behind.
    EXPECT_EQ(names, (std::vector<std::string>{"ok.png", "after.png"}));
}

INSTANTIATE_TEST_SUITE_P(
    Manifest, MalformedLine,
    ::testing::Values(
        BadLine{"NoSize", "picture a.png", "needs"},
        BadLine{"SizeNotNumbers", "picture a.png | 10y10", "size"},
        BadLine{"SizeZero", "picture a.png | 0x10", "outside"},
        BadLine{"SizeHuge", "picture a.png | 10x99999", "outside"},
        BadLine{"SizeTrailingJunk", "picture a.png | 10x10px", "size"},
        BadLine{"UnknownOption", "picture a.png | 10x10 | sparkly", "unknown option"},
        BadLine{"ShortColour", "picture a.png | 10x10 | #12345", "colour"},
        BadLine{"AlphaOutOfRange", "picture a.png | 10x10 | alpha=300", "alpha"},
        BadLine{"UnterminatedCaption", "picture a.png | 10x10 | caption=\"open", "unterminated"},
        BadLine{"PotNotPowerOfTwo", "picture a.png | 100x64 | pot", "power of two"},
        BadLine{"ParentFolder", "picture ../a.png | 4x4", "relative path"},
        BadLine{"AbsolutePath", "picture /tmp/a.png | 4x4", "relative path"},
        BadLine{"EmptyFolder", "picture a//b.png | 4x4", "relative path"},
        BadLine{"NotPng", "picture a.jpg | 4x4", "must end in .png"},
        BadLine{"TooManyFields", "picture a.png | 4x4 | flat | more", "needs"},
        BadLine{"DuplicateName", "picture ok.png | 8x8", "already produced by line 3"},
        BadLine{"FrameBeforeSheet", "frame f.png | 4x4", "before any"},
        BadLine{"SheetWithoutFrames", "sheet s.plist", "no frames"},
        BadLine{"SheetNotPlist", "sheet s.xml", "must end in .plist"},
        BadLine{"SheetTextureClash", "sheet s.plist | ok.png", "already produced by line 3"},
        BadLine{"UnknownKind", "wobble x.png | 4x4", "unknown entry kind"},
        BadLine{"KindWithoutName", "picture", "without a name"},
        BadLine{"SoundBadType", "sound x.ogg", ".wav or .mp3"},
        BadLine{"SoundBadTone", "sound x.wav | 10Hz", "sound option"},
        BadLine{"FontNotTtf", "font DejaVuSans.otf", ".ttf"},
        BadLine{"BitmapFontNoSize", "bmfont t.fnt", "bmfont needs"},
        BadLine{"DataEscapes", "data ../secret.txt", "relative path"},
        BadLine{"ControlCharacter", std::string("picture a\x01.png | 4x4"), "control character"},
        BadLine{"FamilyWithoutOptions", "family a*.png", "family needs"},
        BadLine{"FamilyBadOption", "family a*.png | sparkly", "unknown option"},
        BadLine{"HeadNotThreeNumbers", "picture a.png | 10x10 | scene=child head=1,2", "head="},
        BadLine{"HeadNoDiameter", "picture a.png | 10x10 | head=1,2,0", "head="},
        BadLine{"SpotNegative", "picture a.png | 10x10 | spot=-1,4", "spot="},
        BadLine{"InkNotColour", "picture a.png | 10x10 | ink=white", "ink="}),
    [](const ::testing::TestParamInfo<BadLine>& info) { return std::string(info.param.label); });

TEST(Manifest, ManyBadLinesAreAllReported) {
    const ParseResult r = parseManifest("picture a.png\npicture b.png | 4x4\nbogus\nframe f.png | 2x2\n");
    ASSERT_EQ(r.issues.size(), 3u);
    EXPECT_EQ(r.issues[0].line, 1);
    EXPECT_EQ(r.issues[1].line, 3);
    EXPECT_EQ(r.issues[2].line, 4);
    ASSERT_EQ(r.manifest.pictures.size(), 1u);
    EXPECT_EQ(r.manifest.pictures[0].name, "b.png");
}

TEST(Manifest, GarbageBytesGiveIssuesNotACrash) {
    std::string garbage;
    // The step is odd, so the values run through all 256 bytes before they repeat, and 4096 steps
    // make sixteen full rounds. The parser thus meets zero bytes, line ends and bytes above 127.
    // The sequence starts 13, 252 and is the same on every run, so a failure can be repeated.
    for (int i = 0; i < 4096; ++i) garbage += char((i * 7919 + 13) % 256);
    const ParseResult r = parseManifest(garbage);
    EXPECT_FALSE(r.ok());
    // Lines count from one, so a zero would be an issue that was never given its line.
    for (const Issue& i : r.issues) EXPECT_GT(i.line, 0);
}

TEST(Manifest, NamesKeepInnerSpacesAndFolders) {
    // The second line mixes extra blanks after the keyword, no blanks around the bars, and
    // trailing blanks before a Windows line end. All of that is trimmed, while the blank inside
    // "rw3_ yamaidai1.png" stays. bonus/0.png and 0.png are different names because the folder
    // counts.
    const ParseResult r = parseManifest(
        "picture free gems.png | 130x44\n"
        "picture   rw3_ yamaidai1.png|120x40|round transparent  \r\n"
        "picture bonus/0.png | 20x28\n"
        "picture 0.png | 26x32\n");
    ASSERT_TRUE(r.ok()) << r.issues[0].message;
    ASSERT_EQ(r.manifest.pictures.size(), 4u);
    EXPECT_EQ(r.manifest.pictures[0].name, "free gems.png");
    EXPECT_EQ(r.manifest.pictures[1].name, "rw3_ yamaidai1.png");
    EXPECT_EQ(r.manifest.pictures[1].style.shape, Shape::Round);
    EXPECT_TRUE(r.manifest.pictures[1].style.transparent);
    EXPECT_EQ(r.manifest.pictures[2].name, "bonus/0.png");
    EXPECT_EQ(r.manifest.pictures[3].width, 26);
    EXPECT_EQ(r.manifest.pictures[3].line, 4);
}

TEST(Manifest, OptionsAndEntryKinds) {
    // The picture b.png and the frame b.png stand side by side without an issue: a frame name does
    // not clash with a picture's. The picture is 4x8 because pot accepts only powers of two.
    const ParseResult r = parseManifest(
        "picture b.png | 4x8 | #ff8000 alpha=128 noborder nocaption ellipse caption=\"two words\" pot\n"
        "sheet ui/s.plist\n"
        "frame a.png | 10x12 | round\n"
        "frame b.png | 3x3\n"
        "sheet ui/t.plist | pics/t.png\n"
        "frame c.png | 4x4\n"
        "sound tune.mp3 | 3000ms music\n"
        "sound beep.wav | 440Hz 100ms\n"
        "font DejaVuSans.ttf\n"
        "bmfont title.fnt | 32\n"
        "data tool.plist\n");
    ASSERT_TRUE(r.ok()) << r.issues[0].message;
    const Manifest& m = r.manifest;
    ASSERT_EQ(m.pictures.size(), 1u);
    const PictureStyle& s = m.pictures[0].style;
    // Two hex digits per channel: ff is 255, 80 is 128 and 00 is 0.
    EXPECT_EQ(s.colour, (Rgb{255, 128, 0}));
    EXPECT_EQ(s.alpha, 128);
    EXPECT_FALSE(s.border);
    EXPECT_FALSE(s.showCaption);
    EXPECT_EQ(s.shape, Shape::Ellipse);
    EXPECT_EQ(s.caption, "two words");
    EXPECT_TRUE(s.pot);

    ASSERT_EQ(m.sheets.size(), 2u);
    // With no texture given, the name follows the plist with its ending changed: ui/s.plist gives
    // ui/s.png. The second sheet names its own.
    EXPECT_EQ(m.sheets[0].texture, "ui/s.png");
    // A frame belongs to the sheet most recently opened, so a.png and b.png go to the first and
    // c.png to the second.
    ASSERT_EQ(m.sheets[0].frames.size(), 2u);
    EXPECT_EQ(m.sheets[0].frames[0].style.shape, Shape::Round);
    EXPECT_EQ(m.sheets[1].texture, "pics/t.png");
    ASSERT_EQ(m.sheets[1].frames.size(), 1u);

    ASSERT_EQ(m.sounds.size(), 2u);
    EXPECT_TRUE(m.sounds[0].music);
    EXPECT_EQ(m.sounds[0].milliseconds, 3000);
    EXPECT_EQ(m.sounds[1].frequency, 440);
    ASSERT_EQ(m.bitmapFonts.size(), 1u);
    // The entry gives only a size, so this is the default face.
    EXPECT_EQ(m.bitmapFonts[0].ttf, "DejaVuSans-Bold.ttf");
    ASSERT_EQ(m.fonts.size(), 1u);
    ASSERT_EQ(m.data.size(), 1u);
}

// --- family rules and motifs ---------------------------------------------

TEST(Manifest, FamilyRulesGoBeneathTheEntryLaterRulesOverEarlier) {
    // The rules come first and the pictures after, in the order that styleOf indexes them.
    // rw2_zc1.png matches both of the first two rules, since the '*' in "_zc*" also takes the 1.
    const ParseResult r = parseManifest(
        "family rw?_zc*.png | bare motif=face-normal\n"
        "family rw?_zc1.png | motif=face-blink\n"
        "family */icons/*.png | #102030 caption=\"Room #\"\n"
        "picture rw1_zc.png | 80x80 | round\n"
        "picture rw2_zc1.png | 80x80\n"
        "picture rw3_zc.png | 80x80 | motif=face-cry\n"
        "picture rw10_zc.png | 80x80\n"
        "picture a/icons/door4.png | 40x40 | #ffffff\n");
    ASSERT_TRUE(r.ok()) << r.issues[0].message;
    ASSERT_EQ(r.manifest.families.size(), 3u);
    // Works out the style on demand from the entry and the rules. The parsed entry keeps its own
    // options, and a test that read its style directly would miss what the families add.
    auto styleOf = [&](size_t i) { return styleWithFamilies(r.manifest.pictures[i], r.manifest.families); };
    EXPECT_EQ(styleOf(0).motif, "face-normal");
    EXPECT_TRUE(styleOf(0).bare);
    EXPECT_EQ(styleOf(0).shape, Shape::Round) << "the entry's own options stay";
    EXPECT_EQ(styleOf(1).motif, "face-blink") << "a later rule goes over an earlier one";
    EXPECT_EQ(styleOf(2).motif, "face-cry") << "the entry goes over the rules";
    // In rw10_zc.png the '?' takes the 1, and the pattern then wants '_' where the name has 0. No
    // rule applies and the motif stays empty.
    EXPECT_EQ(styleOf(3).motif, "") << "'?' is one character";
    // The '#' is still there: putting the number in is the job of expandCaption, not of the family
    // step.
    EXPECT_EQ(styleOf(4).caption, "Room #");
    // The rule's #102030 gives way to the entry's own white, while the caption, which the entry
    // does not set, comes through.
    EXPECT_EQ(styleOf(4).colour, (Rgb{255, 255, 255}));
}

TEST(Manifest, PatternsMatchWholeNames) {
    // The cases fix the meaning of the wildcards. '*' may match nothing ("a*" against "a") and may
    // cross folders ("*.png" against a/b/c.png). '?' needs exactly one character, so "bj?2.png"
    // refuses bj2.png. The match runs to the end of the name: "*a*b*c" takes aXbYc but not aXbYcZ.
    const struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {{"*.png", "a/b/c.png", true},        {"a*", "a", true},           {"*x*", "abc", false},
                 {"datmen?_1.png", "datmen3_1.png", true}, {"datmen?_1.png", "datmen3_12.png", false},
                 {"*_1.png", "anniu5_1.png", true},   {"*a*b*c", "aXbYc", true},   {"*a*b*c", "aXbYcZ", false},
                 {"bj 2.png", "bj 2.png", true},      {"bj?2.png", "bj2.png", false}, {"", "", true}};
    for (const auto& c : cases) EXPECT_EQ(matchesPattern(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

TEST(Motifs, WordsAliasesAndCodePoints) {
    uint32_t cp = 0;
    ASSERT_TRUE(motifCodepoint("syringe", cp));
    EXPECT_EQ(cp, 0x1F489u);
    uint32_t alias = 0;
    // Upper case and a second word for the same thing: "Needle" has to give the code point of
    // "syringe". The comparison comes before cp is used again.
    ASSERT_TRUE(motifCodepoint("Needle", alias));
    EXPECT_EQ(alias, cp);
    ASSERT_TRUE(motifCodepoint("face_happy", cp));
    uint32_t dashed = 0;
    // Underscore and dash are the same in a word, so both spellings must agree.
    ASSERT_TRUE(motifCodepoint("face-happy", dashed));
    EXPECT_EQ(cp, dashed);
    ASSERT_TRUE(motifCodepoint("U+1FA99", cp));
    EXPECT_EQ(cp, 0x1FA99u);
    ASSERT_TRUE(motifCodepoint("u+2b50", cp));
    EXPECT_EQ(cp, 0x2B50u);
    // The code points here have too few or too many digits, a letter that is not hex, or a value
    // out of range: Unicode ends at 10FFFF, so 110000 is one too far. The empty string and an
    // unknown word are refused as well.
    for (const char* bad : {"", "wobble", "U+", "U+12", "U+1234567", "U+12G4", "U+110000", "U+0000"})
        EXPECT_FALSE(motifCodepoint(bad, cp)) << bad;
    // The words the other screens' lists use are all known.
    for (const char* w : {"syringe", "drip-bag", "tape", "cotton", "needle", "bottle", "pill", "spray", "tube",
                          "microscope", "face-normal", "face-hurt", "face-cry", "face-happy", "bird", "ladder", "brick",
                          "ball", "paddle", "cloud", "crayon", "pencil", "stamp", "palette", "eraser", "coin", "gem",
                          "lock", "gift", "star", "balloon", "door", "arrow", "hand", "heart", "clock", "thermometer",
                          "test-tube", "blood", "bandage", "swab", "alcohol"})
        EXPECT_TRUE(motifCodepoint(w, cp)) << w;
    EXPECT_GE(motifWords().size(), 100u);
}

TEST(Motifs, EveryWordHasAnEmojiInTheInstalledFont) {
    std::string error;
    std::unique_ptr<EmojiFont> font;
    // Tries each folder until one opens, and error then holds the reason for the skip message.
    for (const char* dir : {"/usr/share/fonts/truetype/noto/"})
        if (!font) font = EmojiFont::open(std::string(dir) + "NotoColorEmoji.ttf", error);
    // Skipped and not failed, because the font belongs to the machine and not to the code under
    // test.
    if (!font) GTEST_SKIP() << "no colour emoji font (fonts-noto-color-emoji): " << error;
    for (const std::string& word : motifWords()) {
        uint32_t cp = 0;
        ASSERT_TRUE(motifCodepoint(word, cp)) << word;
        const Canvas* glyph = font->glyph(cp);
        ASSERT_NE(glyph, nullptr) << word << " has no emoji";
        // More than 20 pixels each way, so a glyph that loads as an empty or tiny picture is
        // caught too.
        EXPECT_GT(glyph->width, 20) << word;
        EXPECT_GT(glyph->height, 20) << word;
    }
    // Shows that glyph() does answer null for a missing emoji, without which the check in the loop
    // would mean little.
    EXPECT_EQ(font->glyph(0xE000), nullptr) << "a private-use code point has no emoji";
}

TEST(Captions, NumbersFromTheFileName) {
    // '#' stands for the first number in the file name and '%' for the last: shuzi2-7.png gives 2
    // and 7. A number is the whole run of digits, so LV10.png gives 10. With no digits the mark
    // becomes nothing, and a caption without a mark stays as it is.
    EXPECT_EQ(expandCaption("Room #", "zi2.png"), "Room 2");
    EXPECT_EQ(expandCaption("%", "MiniGames/UICommon/shuzi2-7.png"), "7");
    EXPECT_EQ(expandCaption("#", "MiniGames/UICommon/shuzi2-7.png"), "2");
    EXPECT_EQ(expandCaption("Lv #", "LV10.png"), "Lv 10");
    EXPECT_EQ(expandCaption("% left", "bonus/9.png"), "9 left");
    EXPECT_EQ(expandCaption("#", "lock.png"), "");
    EXPECT_EQ(expandCaption("Go", "right1.png"), "Go");
}

TEST(Manifest, FrameNamesAreUniqueAcrossSheets) {
    const ParseResult r = parseManifest("sheet a.plist\nframe x.png | 4x4\nsheet b.plist\nframe x.png | 4x4\n");
    ASSERT_EQ(r.issues.size(), 2u);  // the duplicate, and sheet b left empty
    EXPECT_EQ(r.issues[0].line, 4);
    EXPECT_NE(r.issues[0].message.find("line 2"), std::string::npos);
}

TEST(Manifest, TheRepositoryManifestParsesCleanly) {
    const ParseResult r = parseManifest(arttest::readText(ART_MANIFEST));
    // Adds one failure per issue instead of stopping at the first, so a single run lists every bad
    // line of the real manifest.
    for (const Issue& i : r.issues) ADD_FAILURE() << formatIssue("manifest.txt", i);
    EXPECT_GT(r.manifest.pictures.size(), 500u);
}

// --- sheet packing -------------------------------------------------------

TEST(Packing, FramesLieInsideAPowerOfTwoTextureWithoutOverlap) {
    std::vector<PictureEntry> frames;
    for (int i = 0; i < 40; ++i) {
        PictureEntry e;
        e.name = "f" + std::to_string(i);
        // Widths from 5 to 94 and heights from 5 to 74 in a fixed, uneven order: the first frames
        // are 5x5, 42x58 and 79x41. The mix makes the packer deal with gaps, and the same sizes
        // come back on each run.
        e.width = 5 + (i * 37) % 90;
        e.height = 5 + (i * 53) % 70;
        frames.push_back(e);
    }
    const PackedSheet sheet = packFrames(frames);
    // Width 0 is how packFrames says it could not pack, so nothing below would make sense then.
    ASSERT_GT(sheet.width, 0);
    EXPECT_TRUE(isPowerOfTwo(sheet.width));
    EXPECT_TRUE(isPowerOfTwo(sheet.height));
    ASSERT_EQ(sheet.frames.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        // The result keeps the order of the input: frame i of the sheet is entry i, however the
        // packer placed them.
        const PackedFrame& a = sheet.frames[i];
        EXPECT_EQ(a.width, frames[i].width);
        EXPECT_EQ(a.height, frames[i].height);
        // Together with the strict upper bounds below, this keeps a free border of at least one
        // pixel on each side of the texture.
        EXPECT_GE(a.x, 1);
        EXPECT_GE(a.y, 1);
        EXPECT_LT(a.x + a.width, sheet.width);
        EXPECT_LT(a.y + a.height, sheet.height);
        for (size_t j = i + 1; j < frames.size(); ++j) {
            const PackedFrame& b = sheet.frames[j];
            // Strict '<' asks for a free pixel between frames, not merely no overlap. A frame at x
            // 1 that is 5 wide covers 1 to 5, so its neighbour may start at 7 but not at 6. Being
            // apart along one axis is enough.
            const bool apart = a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y || b.y + b.height < a.y;
            EXPECT_TRUE(apart) << frames[i].name << " touches " << frames[j].name;
        }
    }
}

TEST(Packing, AFrameTooLargeForAnyTextureIsRefused) {
    PictureEntry big;
    big.name = "big";
    big.width = 4096;
    big.height = 8;
    // With a free pixel on each side this frame would need a texture at least 4098 wide.
    EXPECT_EQ(packFrames({big}).width, 0);
    // An empty list gives the same zero width as a frame that does not fit, so the width alone
    // does not tell a caller which of the two happened.
    EXPECT_EQ(packFrames({}).width, 0);
}

}  // namespace
