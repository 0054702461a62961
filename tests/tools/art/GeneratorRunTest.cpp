// Running the artgen program: the same inputs give the same bytes, bad
// manifests and data files fail the run with a clear message instead of a
// crash, and files the manifest no longer names are cleaned away.
#include <gtest/gtest.h>

#include "ArtSupport.h"
#include "artgen/Generator.h"

using namespace arttest;

namespace {

// Compares two full runs as name-to-bytes collections. Equal sizes plus every name of the first
// found in the second mean the same set of files, so the second needs no loop of its own.
TEST(GeneratorRun, TwoRunsWriteIdenticalBytes) {
    ScratchDir scratch("twice");
    const RunResult first = runArtgen(ART_MANIFEST, ART_DATA_DIR, scratch / "a");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const RunResult second = runArtgen(ART_MANIFEST, ART_DATA_DIR, scratch / "b");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    const auto a = treeContents(scratch / "a");
    const auto b = treeContents(scratch / "b");
    // A floor on the count: two empty or nearly empty folders would compare equal and prove
    // nothing.
    ASSERT_GT(a.size(), 500u);
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        auto it = b.find(name);
        ASSERT_NE(it, b.end()) << name << " only in the first run";
        // Compared with == inside EXPECT_TRUE because EXPECT_EQ would print both files' raw bytes
        // on a mismatch.
        EXPECT_TRUE(it->second == bytes) << name << " differs between runs";
    }

    // A third run over the first folder finds everything up to date.
    const RunResult again = runArtgen(ART_MANIFEST, ART_DATA_DIR, scratch / "a");
    ASSERT_EQ(again.exitCode, 0) << again.output;
    // The opening bracket belongs to the fragment: without it "0 written" would also match "10
    // written".
    EXPECT_NE(again.output.find("(0 written"), std::string::npos) << again.output;
}

// One run that has to fail. The label names both the test and its scratch folder, so it must be
// unique and made of characters gtest accepts in a test name.
struct BadInput {
    const char* label;
    std::string manifest;
    std::string dataFile;  // name=content written into the scratch data folder ("" none)
    std::string expect;    // fragment of the output
};
// gtest prints a parameter through this operator, so a failure shows the label instead of a dump
// of the struct's bytes.
std::ostream& operator<<(std::ostream& os, const BadInput& c) { return os << c.label; }

class GeneratorRejects : public ::testing::TestWithParam<BadInput> {};

TEST_P(GeneratorRejects, WithAClearMessageAndExitStatusOne) {
    const BadInput& c = GetParam();
    ScratchDir scratch(c.label);
    // The space in the file name means the path has to reach the program as one argument, and the
    // expected messages quote the name whole.
    writeText(scratch / "bad manifest.txt", c.manifest);
    // Made even when the case has no data file, so a missing folder cannot be the reason the run
    // fails.
    fs::create_directories(scratch / "data");
    if (!c.dataFile.empty()) {
        // Splits at the first '=', so the content may hold more of them but the name may not.
        // "manifest.txt=x" writes "x" to data/manifest.txt. An entry with no '=' would serve whole
        // as both name and content.
        const size_t eq = c.dataFile.find('=');
        writeText(scratch / "data" / c.dataFile.substr(0, eq), c.dataFile.substr(eq + 1));
    }
    const RunResult r = runArtgen(scratch / "bad manifest.txt", scratch / "data", scratch / "out");
    // Status 1 is failed input; a refused command line gives 2, as MissingManifestAndBadArguments
    // checks. The checks here are EXPECTs, so one failure does not hide the others.
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find(c.expect), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(scratch / "out" / artgen::kGeneratedManifest)) << "a failed run must not look complete";
}

INSTANTIATE_TEST_SUITE_P(
    Generator, GeneratorRejects,
    ::testing::Values(
        BadInput{"MalformedLine", "picture ok.png | 4x4\n\npicture broken.png | 4 by 4\n", "",
                 "bad manifest.txt:3: size '4 by 4'"},
        BadInput{"TruncatedEntry", "picture ok.png | 4x4\nsheet s.plist\nframe f.png | 3", "",
                 "bad manifest.txt:3: size '3'"},
        BadInput{"MalformedDataPlist", "picture ok.png | 4x4\n", "tool.plist=<plist><dict><key>a</key>",
                 "tool.plist: not well-formed XML"},
        BadInput{"DataPlistWithoutRoot", "picture ok.png | 4x4\n", "pop.plist=<dict></dict>", "pop.plist: no <plist>"},
        BadInput{"DataReplacesAPicture", "picture ok.png | 4x4\n", "ok.png=not a picture", "clashes with the generated"},
        BadInput{"DataReplacesTheListing", "picture ok.png | 4x4\n", "manifest.txt=x", "clashes with the generated listing"},
        BadInput{"MissingFont", "font NoSuchFace.ttf\n", "", "bad manifest.txt:1: font 'NoSuchFace.ttf' not found"}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.label); });

TEST(GeneratorRun, MissingManifestAndBadArguments) {
    ScratchDir scratch("missing");
    const RunResult missing = runArtgen(scratch / "nothing.txt", scratch / "data", scratch / "out");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("cannot read the manifest"), std::string::npos) << missing.output;

    const RunResult usage = runArtgen(scratch / "nothing.txt", scratch / "data", scratch / "out", "--colourful");
    // The manifest is missing here too, so getting 2 rather than 1 shows that the unknown option
    // is refused ahead of the unreadable manifest.
    EXPECT_EQ(usage.exitCode, 2) << usage.output;
}

TEST(GeneratorRun, UnauthoredDataIsAWarningUnlessStrict) {
    ScratchDir scratch("strict");
    writeText(scratch / "m.txt", "picture ok.png | 4x4\ndata later.plist\n");
    fs::create_directories(scratch / "data");
    const RunResult lenient = runArtgen(scratch / "m.txt", scratch / "data", scratch / "out");
    EXPECT_EQ(lenient.exitCode, 0) << lenient.output;
    EXPECT_NE(lenient.output.find("m.txt:2: data file 'later.plist' is not in"), std::string::npos) << lenient.output;
    // Same inputs but a fresh output folder, so the option is the only thing that can turn the
    // warning into a failure and nothing is left over from the lenient run.
    const RunResult strict = runArtgen(scratch / "m.txt", scratch / "data", scratch / "out2", "--strict");
    EXPECT_EQ(strict.exitCode, 1) << strict.output;
}

// A motif that cannot be drawn leaves the picture as the same entry
// without it would be: the build goes on, with a warning naming the line.
TEST(GeneratorRun, AMotifTheFontLacksFallsBackToTheShape) {
    ScratchDir scratch("motifs");
    writeText(scratch / "m.txt",
              "picture plain.png | 40x40 | round transparent #42a5f5\n"
              "picture private.png | 40x40 | round transparent #42a5f5 motif=U+E000\n"
              "picture unknown.png | 40x40 | round transparent #42a5f5 motif=wobble\n"
              "picture bare.png | 40x40 | round transparent #42a5f5 bare motif=U+E001\n"
              "picture scene.png | 40x40 | round transparent #42a5f5 scene=moonbase\n"
              "picture coin.png | 40x40 | round transparent #42a5f5 motif=coin\n");
    fs::create_directories(scratch / "data");
    const RunResult r = runArtgen(scratch / "m.txt", scratch / "data", scratch / "out");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("m.txt:2: 'private.png': motif 'U+E000' (U+E000) is not in the emoji font"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("m.txt:3: 'unknown.png': unknown motif 'wobble'"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("m.txt:5: 'scene.png': unknown scene 'moonbase'"), std::string::npos) << r.output;
    const std::string plain = readText(scratch / "out" / "plain.png");
    // An empty reference would equal any other empty file and make the comparisons below pass for
    // nothing.
    ASSERT_FALSE(plain.empty());
    for (const char* name : {"private.png", "unknown.png", "bare.png", "scene.png"})
        EXPECT_TRUE(readText(scratch / "out" / name) == plain) << name << " is not the shape alone";

    // Without any emoji font the run still succeeds, says so once, and every
    // motif picture is its shape.
    const RunResult noFont =
        runArtgen(scratch / "m.txt", scratch / "data", scratch / "out2", "--emoji " + quoted((scratch / "none.ttf").string()));
    ASSERT_EQ(noFont.exitCode, 0) << noFont.output;
    size_t said = 0;
    // Counts the hits by searching again one character past the last one. Several entries ask for
    // a motif, so a count of one shows the notice is given per run and not per picture.
    for (size_t at = noFont.output.find("motifs: "); at != std::string::npos; at = noFont.output.find("motifs: ", at + 1))
        ++said;
    EXPECT_EQ(said, 1u) << noFont.output;
    EXPECT_TRUE(readText(scratch / "out2" / "coin.png") == plain) << "coin.png without the font";
    // The counter-check: with the font the coin does change the picture, so the equalities above
    // cannot come from motifs that are never drawn.
    EXPECT_FALSE(readText(scratch / "out" / "coin.png") == plain) << "coin.png with the font shows the coin";
}

TEST(GeneratorRun, DebugNamesCaptionEveryPictureWithItsFileName) {
    ScratchDir scratch("debug");
    writeText(scratch / "m.txt", "picture rw1_pigu.png | 120x40 | #ffffff\n");
    fs::create_directories(scratch / "data");
    // The two runs share manifest and data and differ only in the option, so any difference in the
    // bytes comes from the caption.
    ASSERT_EQ(runArtgen(scratch / "m.txt", scratch / "data", scratch / "plain").exitCode, 0);
    ASSERT_EQ(runArtgen(scratch / "m.txt", scratch / "data", scratch / "named", "--debug-names").exitCode, 0);
    EXPECT_FALSE(readText(scratch / "plain" / "rw1_pigu.png") == readText(scratch / "named" / "rw1_pigu.png"));
    // Drawn without the option, the picture is the plain shape: no text.
    writeText(scratch / "m2.txt", "picture other.png | 120x40 | #ffffff\n");
    // Same size and colour under another name: equal bytes show that the file name leaves no trace
    // in a picture drawn without the option.
    ASSERT_EQ(runArtgen(scratch / "m2.txt", scratch / "data", scratch / "other").exitCode, 0);
    EXPECT_TRUE(readText(scratch / "plain" / "rw1_pigu.png") == readText(scratch / "other" / "other.png"));
}

TEST(GeneratorRun, FilesNoLongerNamedAreRemovedAndOthersKept) {
    ScratchDir scratch("prune");
    fs::create_directories(scratch / "data" / "sub");
    // The manifest never names this file, yet it is expected in the output: files in the data
    // folder are copied with their subfolder.
    writeText(scratch / "data" / "sub" / "notes.txt", "hello");
    writeText(scratch / "m.txt", "picture keep.png | 8x8\npicture old/gone.png | 8x8\nsound beep.wav\n");
    ASSERT_EQ(runArtgen(scratch / "m.txt", scratch / "data", scratch / "out").exitCode, 0);
    // Checked first because the later "is gone" checks would also pass for files that were never
    // made.
    ASSERT_TRUE(fs::exists(scratch / "out" / "old" / "gone.png"));
    ASSERT_TRUE(fs::exists(scratch / "out" / "sub" / "notes.txt"));
    // Put there between the two runs, so the generator has no record of having written it.
    writeText(scratch / "out" / "mine.txt", "not the generator's");

    writeText(scratch / "m.txt", "picture keep.png | 8x8\n");
    // The copy in the output has to go once its source is gone, just as pictures and sounds go
    // with their manifest lines.
    fs::remove(scratch / "data" / "sub" / "notes.txt");
    const RunResult r = runArtgen(scratch / "m.txt", scratch / "data", scratch / "out");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(fs::exists(scratch / "out" / "keep.png"));
    EXPECT_FALSE(fs::exists(scratch / "out" / "old" / "gone.png"));
    EXPECT_FALSE(fs::exists(scratch / "out" / "beep.wav"));
    EXPECT_FALSE(fs::exists(scratch / "out" / "sub" / "notes.txt"));
    EXPECT_TRUE(fs::exists(scratch / "out" / "mine.txt")) << "files the generator never wrote are left alone";
    // The listing describes the last run alone: one entry with name, width and height as text.
    // Neither the removed files nor mine.txt may appear in it.
    const auto listed = readListing(scratch / "out" / artgen::kGeneratedManifest);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].fields, (std::vector<std::string>{"keep.png", "8", "8"}));
}

}  // namespace
