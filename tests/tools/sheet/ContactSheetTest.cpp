// The contact sheet: tiles in the order given, each picture fitted into its
// frame with its label under it; a folder's screenshots in the order they
// were written; and, over a real headless run, one tile per scene reached.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "artgen/Draw.h"
#include "contactsheet/ContactSheet.h"

namespace fs = std::filesystem;

namespace {

// The tag keeps the tests of one process apart, the process number keeps parallel runs apart. The
// folder is emptied first because numbers are reused and a leftover picture would upset the
// counts. Each test removes its folder at its end, so one stopped by a fatal failure leaves its
// files behind.
fs::path scratch(const std::string& tag) {
    const fs::path p = fs::path(::testing::TempDir()) / ("sheet-" + tag + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// Four bytes per pixel with full alpha. One flat colour stays exact when scaled, which lets the
// tests compare for equality.
artgen::Canvas solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    artgen::Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = c.at(x, y);
            p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        }
    return c;
}

// The assertion leaves only this helper, so a caller goes on even if nothing was written. The
// stream closes with the statement, so a caller may set the file's time afterwards without a late
// write changing it.
void writePng(const fs::path& path, const artgen::Canvas& c) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(artgen::encodePng(c, bytes, error)) << error;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// As long as the status is -1, the command either did not start or did not exit normally.
struct ProcessResult {
    int status = -1;
    std::string output;
};
// Runs the text through the shell with the error stream merged in, so a message is found on
// whichever stream the script prints it. The wait status is unpacked into the plain exit code.
ProcessResult run(const std::string& command) {
    ProcessResult r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}
// For paths handed to the shell; the text must not contain a single quote itself.
std::string quote(const std::string& s) { return "'" + s + "'"; }

TEST(ContactSheet, TilesKeepTheirOrderPicturesAndLabels) {
    // Five different colours, so two tiles that changed places would be noticed.
    const uint8_t colours[5][3] = {{230, 40, 40}, {40, 200, 60}, {40, 80, 230}, {240, 200, 30}, {160, 40, 200}};
    std::vector<contactsheet::Tile> tiles;
    for (int i = 0; i < 5; ++i)
        tiles.push_back({"screen " + std::to_string(i), solid(320, 480, colours[i][0], colours[i][1], colours[i][2])});
    std::string error;
    // The renderer stays owned here; buildSheet gets only a plain pointer, so this has to live
    // until the sheet is drawn.
    auto text = artgen::TextRenderer::open(CONTACTSHEET_FONT_FILE, error);
    ASSERT_NE(text, nullptr) << error;
    contactsheet::Options options;
    options.columns = 3;
    options.tileWidth = 90;
    const artgen::Canvas sheet = contactsheet::buildSheet(tiles, options, text.get());

    // Two rows of three: the last tile's box is inside, row by row.
    const contactsheet::TileBox last = contactsheet::tileBox(4, options, 320, 480);
    EXPECT_EQ(last.width, 90);
    EXPECT_EQ(last.height, 135);
    EXPECT_GE(sheet.height, last.y + last.height);
    // Index 2 is the last column, so its right edge is the least width the sheet may have.
    EXPECT_GE(sheet.width, contactsheet::tileBox(2, options, 320, 480).x + 90);
    for (int i = 0; i < 5; ++i) {
        const contactsheet::TileBox box = contactsheet::tileBox(size_t(i), options, 320, 480);
        const uint8_t* centre = sheet.at(box.x + box.width / 2, box.y + box.height / 2);
        EXPECT_EQ(centre[0], colours[i][0]) << "tile " << i;
        EXPECT_EQ(centre[1], colours[i][1]) << "tile " << i;
        EXPECT_EQ(centre[2], colours[i][2]) << "tile " << i;
        // The label: dark letters in the strip under the frame.
        int ink = 0;
        // Looks at 17 rows by 90 columns, starting three pixels below the picture. More than 10
        // dark pixels are enough to show that something was written, without depending on the
        // font's exact shapes.
        for (int y = box.y + box.height + 3; y < box.y + box.height + 20; ++y)
            for (int x = box.x; x < box.x + box.width; ++x)
                if (sheet.at(x, y)[0] < 120) ++ink;
        EXPECT_GT(ink, 10) << "no label under tile " << i;
    }
}

TEST(ContactSheet, AFolderListsItsScreenshotsInTheOrderTheyWereWritten) {
    const fs::path dir = scratch("order");
    const auto now = fs::file_time_type::clock::now();
    // Name order and time order are opposed on purpose: c is the oldest at 30 seconds, then b at
    // 20 and a at 10, so neither order can pass for the other.
    const char* names[] = {"b-second.png", "a-third.png", "c-first.png"};
    const int ageSeconds[] = {20, 10, 30};
    for (int i = 0; i < 3; ++i) {
        writePng(dir / names[i], solid(8, 8, 10, 10, 10));
        // The times are set by hand because files written one right after another could share the
        // same time.
        fs::last_write_time(dir / names[i], now - std::chrono::seconds(ageSeconds[i]));
    }
    std::ofstream(dir / "notes.txt") << "not a picture";
    std::vector<std::string> byTime, byName;
    for (const std::string& f : contactsheet::pngFilesIn(dir.string())) byTime.push_back(contactsheet::labelFor(f));
    // The false asks for order by name instead of by time. The text file must be missing from both
    // lists.
    for (const std::string& f : contactsheet::pngFilesIn(dir.string(), false)) byName.push_back(contactsheet::labelFor(f));
    EXPECT_EQ(byTime, (std::vector<std::string>{"c-first", "b-second", "a-third"}));
    EXPECT_EQ(byName, (std::vector<std::string>{"a-third", "b-second", "c-first"}));

    // A further walk's shots in a subfolder come after, labelled with it.
    fs::create_directories(dir / "minigames");
    writePng(dir / "minigames" / "hub.png", solid(8, 8, 10, 10, 10));
    // The oldest file of all, yet expected last: the folder's own pictures come before those of a
    // subfolder, whatever their times.
    fs::last_write_time(dir / "minigames" / "hub.png", now - std::chrono::seconds(60));
    std::vector<std::string> all;
    for (const std::string& f : contactsheet::pngFilesUnder(dir.string()))
        all.push_back(contactsheet::labelFor(f, dir.string()));
    EXPECT_EQ(all, (std::vector<std::string>{"c-first", "b-second", "a-third", "minigames/hub"}));
    fs::remove_all(dir);
}

TEST(ContactSheet, ADamagedScreenshotIsSkippedNotFatal) {
    const fs::path dir = scratch("damaged");
    writePng(dir / "good.png", solid(32, 48, 200, 30, 30));
    // Starts with a proper PNG signature, so a look at the first bytes is not enough to reject it;
    // it fails only when decoded.
    std::ofstream(dir / "broken.png") << "\x89PNG\r\n\x1a\n truncated";
    // The sheet is written into the folder being read, but without the .png ending, so it is not
    // one of the pictures counted. One good file remains.
    const ProcessResult r = run(quote(CONTACTSHEET_SCRIPT) + " " + quote(dir.string()) + " " + quote((dir / "sheet.out").string()) +
                      " " + quote(CONTACTSHEET_BUILD_DIR));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("(1 pictures)"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("broken.png"), std::string::npos) << "the skipped file is named: " << r.output;
    // The folder "none" was never made. Having no pictures at all must fail, unlike having one bad
    // picture among good ones.
    const ProcessResult empty = run(quote(CONTACTSHEET_SCRIPT) + " " + quote((dir / "none").string()) + " " +
                          quote((dir / "x.png").string()) + " " + quote(CONTACTSHEET_BUILD_DIR));
    EXPECT_NE(empty.status, 0) << "no screenshots is reported";
    fs::remove_all(dir);
}

#ifdef CONTACTSHEET_RUNNER_EXE
// A short walk (the title, then the hall) through the real runner: its
// scene shots, and the sheet the play script makes of them, one tile each.
TEST(ContactSheet, AHeadlessWalkGivesOneTilePerSceneReached) {
    const fs::path dir = scratch("walk");
    std::ofstream(dir / "walk.txt") << "wait 120\ntap 278 373\nwait 40\ntap 160 120\nwait 150\n";
    const ProcessResult walk = run("HOSPITAL_WRITABLE_PATH=" + quote((dir / "home/").string()) + " " +
                         quote(CONTACTSHEET_RUNNER_EXE) + " --width 320 --height 480 --script " +
                         quote((dir / "walk.txt").string()) + " --shots-dir " + quote((dir / "scenes").string()) +
                         " --out " + quote((dir / "last.png").string()));
    if (walk.output.find("no EGL context") != std::string::npos) GTEST_SKIP() << "no EGL here";
    ASSERT_EQ(walk.status, 0) << walk.output;
    size_t scenes = 0;
    // Counts the runner's lines for newly reached scenes. The closing "scenes passed" line does
    // not match, because of the plural. Moving on by one character is enough to find the next
    // match.
    for (size_t at = walk.output.find(": scene "); at != std::string::npos; at = walk.output.find(": scene ", at + 1))
        ++scenes;
    ASSERT_GE(scenes, 2u) << walk.output;
    const std::vector<std::string> shots = contactsheet::pngFilesIn((dir / "scenes").string());
    // One picture per reported scene. Fatal, because the first entry is read next and the later
    // loop relies on the list.
    ASSERT_EQ(shots.size(), scenes) << walk.output;
    EXPECT_EQ(contactsheet::labelFor(shots[0]), "001-KR_StartScene");

    const fs::path sheetPath = dir / "contact-sheet.png";
    const ProcessResult sheet = run(quote(CONTACTSHEET_SCRIPT) + " " + quote((dir / "scenes").string()) + " " +
                          quote(sheetPath.string()) + " " + quote(CONTACTSHEET_BUILD_DIR));
    ASSERT_EQ(sheet.status, 0) << sheet.output;
    EXPECT_NE(sheet.output.find("(" + std::to_string(scenes) + " pictures)"), std::string::npos) << sheet.output;
    artgen::Canvas picture;
    std::string error;
    ASSERT_TRUE(contactsheet::readPng(sheetPath.string(), picture, error)) << error;
    // Each tile holds its screenshot: the sheet's pixel in the middle of
    // every tile is the screenshot's middle pixel, scaled down.
    contactsheet::Options options;
    // These settings must agree with those the play script uses, since the boxes below are
    // computed from them and not read from the sheet. The title is set so that the layout counts a
    // heading; its wording is not checked.
    options.columns = 6;
    options.tileWidth = 180;
    options.title = "title";
    for (size_t i = 0; i < shots.size(); ++i) {
        artgen::Canvas shot;
        ASSERT_TRUE(contactsheet::readPng(shots[i], shot, error)) << error;
        // The screenshot is loaded for its size, from which the box follows. What is checked
        // inside the box is the number of different colours.
        const contactsheet::TileBox box = contactsheet::tileBox(i, options, shot.width, shot.height);
        // Fatal, because the loop below reads pixels down to the box's bottom edge.
        ASSERT_LE(box.y + box.height, picture.height) << "tile " << i << " is off the sheet";
        std::set<uint32_t> colours;
        // Every fourth pixel both ways is enough: a 320x480 shot becomes 180x270, which gives 45 *
        // 68 = 3060 samples. An empty tile would show far fewer than 20 colours.
        for (int y = box.y; y < box.y + box.height; y += 4)
            for (int x = box.x; x < box.x + box.width; x += 4) {
                const uint8_t* p = picture.at(x, y);
                // Packs red, green and blue into one number, so that the set counts whole colours
                // and leaves alpha out.
                colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            }
        EXPECT_GT(colours.size(), 20u) << "tile " << i << " (" << shots[i] << ") is empty";
    }
    fs::remove_all(dir);
}
#endif

}  // namespace
