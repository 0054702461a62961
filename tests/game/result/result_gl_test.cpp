// The result scene drawn for real (EGL): share writes the picture before the
// host's sheet gets its path, the album copy, a drawing carried through the
// colouring book and back onto the picture, and a screenshot of the scene.
#include <filesystem>
#include <string>
#include <vector>

#include "ResultFixture.h"
#include "eng/Image.h"
#include "eng/NotificationCenter.h"
#include "state/EconomyKeys.h"

namespace {

// Both tests and helpers lean on one 320 x 480 window, so a window point and a pixel of a
// read-back share the same scale. Images from screen() are held in shots_ until TearDown, which
// lets a test compare a picture taken early with one taken many frames later. Each test first asks
// the harness for GL and skips itself without it.
class ResultDrawn : public resulttest::ResultTest {
protected:
    // The base set-up comes first because restart() and useAlbum() work on what it builds. output_
    // ends in a slash, so the tests append bare file names to it. Creating the folder is harmless
    // when an earlier test has already made it.
    void SetUp() override {
        ResultTest::SetUp();
        restart(windowOf(320, 480, true));
        useAlbum();
        output_ = std::string(RESULT_TEST_OUTPUT_DIR) + "/";
        std::filesystem::create_directories(output_);
    }

    void TearDown() override {
        // One release per entry, matching the single retain made when the image was put in the
        // list. It runs before the base class takes its own set-up down.
        for (eng::Image* image : shots_) image->release();
        shots_.clear();
        ResultTest::TearDown();
    }

    // What the screen shows now, rows top-down; kept until the test ends.
    eng::Image* screen() {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        // A failed read gives nullptr and leaves shots_ untouched, so callers assert on the result
        // before they sample it.
        if (!director()->getRenderer().readPixels(rgba, width, height)) return nullptr;
        eng::Image* image = eng::Image::createWithRGBA(width, height, rgba, true);
        if (image) {
            image->retain();
            shots_.push_back(image);
        }
        return image;
    }
    // The colour drawn at a window point (one point is one pixel here).
    eng::Color4B drawnAt(eng::Image* image, const eng::Vec2& point) {
        // Window points count up from the bottom and image rows count down from the top. In a
        // 480-row image, y = 440 is row 480 - 1 - 440 = 39, and y = 0 is the last row, 479. A y
        // equal to the height would give row -1, so points must lie below it.
        return image->pixelAt(static_cast<int>(point.x), image->getHeight() - 1 - static_cast<int>(point.y));
    }

    std::string output_;
    std::vector<eng::Image*> shots_;
};

TEST_F(ResultDrawn, ShareWritesThePictureThenHandsItsPathToTheSheet) {
    if (!harness_->hasGL()) GTEST_SKIP() << "no EGL here";
    KR_DisplayScene* result = openResult(1);
    ASSERT_NE(result, nullptr);
    wait(0.2);
    const std::string path = album_ + "screen.png";
    press(result->getShareItem());

    const auto shares = hostCalls().callsTo("showNativeShareUI");
    ASSERT_EQ(shares.size(), 1u);
    ASSERT_EQ(shares[0].args.size(), 2u);
    EXPECT_EQ(shares[0].args[0].str(), "") << "no text";
    EXPECT_EQ(shares[0].args[1].str(), path);
    // The album path was asked before the sheet opened, and the file is there.
    const std::vector<std::string> names = hostCalls().methodNames();
    const auto album = std::find(names.begin(), names.end(), "getAlbumPath");
    const auto sheet = std::find(names.begin(), names.end(), "showNativeShareUI");
    // If the album path was never asked for, find() returns end(), which is not before the sheet's
    // entry, so the check fails in that case too.
    EXPECT_LT(album, sheet);
    eng::Image* written = eng::Image::createWithFile(path);
    ASSERT_NE(written, nullptr);
    written->retain();
    // This image does not come from screen(), so it is retained by hand and joins the list that
    // TearDown releases.
    shots_.push_back(written);
    EXPECT_EQ(written->getWidth(), 320);
    EXPECT_EQ(written->getHeight(), 480);
    // Background and picture only: the top corner holds no button.
    const eng::Color4B corner = written->pixelAt(319 - 40, 40);
    eng::Image* shown = screen();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(corner, drawnAt(shown, eng::Vec2(320 - 40, 480 - 40))) << "the share button is not in the picture";

    // Off until the app comes back from the sheet.
    EXPECT_FALSE(result->getShareItem()->isEnabled());
    // A press on the disabled item must not reach the host, so the count stays at one. The notice
    // posted next stands in for the app's return.
    press(result->getShareItem());
    EXPECT_EQ(hostCalls().countOf("showNativeShareUI"), 1);
    eng::NotificationCenter::getInstance().post(notes::kShareButtonEnable);
    EXPECT_TRUE(result->getShareItem()->isEnabled());
}

TEST_F(ResultDrawn, AnAlbumFolderThatCannotBeWrittenOpensNoSheet) {
    if (!harness_->hasGL()) GTEST_SKIP() << "no EGL here";
    // The renderer works here and the folder is what does not exist, so the failure comes from
    // writing the file and not from capturing the picture. The path is replaced before the scene
    // opens.
    hostCalls().setStringResult("getAlbumPath", harness_->writablePath() + "no/such/folder/");
    KR_DisplayScene* result = openResult(1);
    ASSERT_NE(result, nullptr);
    press(result->getShareItem());
    EXPECT_EQ(hostCalls().countOf("showNativeShareUI"), 0);
    EXPECT_TRUE(result->getShareItem()->isEnabled());
}

TEST_F(ResultDrawn, AlbumCopyNamesTheFileThatWasWritten) {
    if (!harness_->hasGL()) GTEST_SKIP() << "no EGL here";
    // The stored number 3 differs from patient 4 on purpose: a name taken from the patient would
    // give 4.png and fail the check below.
    store(keys::kPicture, 3);
    KR_DisplayScene* result = openResult(4);
    ASSERT_NE(result, nullptr);
    result->screenshotsClickCallBack(nullptr);
    const auto saves = hostCalls().callsTo("saveToAlbumWithFile");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].args[0].str(), album_ + "3.png");
    EXPECT_TRUE(std::filesystem::exists(album_ + "3.png"));

    result->emailClickCallBack(nullptr);
    const auto mails = hostCalls().callsTo("shareByEmailWithFile");
    ASSERT_EQ(mails.size(), 1u);
    // The mailed file is screen.png, the name share uses too, and not the numbered name of the
    // album copy.
    EXPECT_EQ(mails[0].args[0].str(), album_ + "screen.png");
    EXPECT_TRUE(std::filesystem::exists(album_ + "screen.png"));
}

TEST_F(ResultDrawn, ADrawingMadeInTheBookLiesOverThePictureAfterwards) {
    if (!harness_->hasGL()) GTEST_SKIP() << "no EGL here";
    KR_DisplayScene* result = openResult(2);
    ASSERT_NE(result, nullptr);
    // Particles still in flight could colour the sampled points, and the untouched point is later
    // compared exactly between two moments.
    wait(2.5);  // the burst is over
    const eng::Vec2 spot(60, 160);
    eng::Image* before = screen();
    ASSERT_NE(before, nullptr);
    const eng::Color4B plain = drawnAt(before, spot);

    press(result->getDrawItem());
    wait(0.1);
    BriselDraw::DrawScene* book = running<BriselDraw::DrawScene>();
    ASSERT_NE(book, nullptr);
    eng::Image* inBook = screen();
    ASSERT_NE(inBook, nullptr);
    inBook->saveToFile(output_ + "02-colouring-book.png", false);
    // The book shows the picture a top bar lower; paint a dot on it there.
    const float shift = book->getTopBarHeight() / 2;
    // Half the bar's height is taken off y: a bar 60 points high would move the spot from (60,
    // 160) to (60, 130).
    const eng::Vec2 inBookSpot = spot - eng::Vec2(0, shift);
    // Checked before painting: if the shift were wrong, the dot would land on another part of the
    // picture and the comparison at the end would mean nothing.
    EXPECT_EQ(drawnAt(inBook, inBookSpot), plain) << "the book shows the lent picture";
    director()->tap(inBookSpot);
    wait(0.1);
    eng::Image* painted = screen();
    ASSERT_NE(painted, nullptr);
    const eng::Color4B dot = drawnAt(painted, inBookSpot);
    // Loose bounds ask for a dot with strong red and weak green without tying the test to an exact
    // brush colour.
    EXPECT_GT(dot.r, 150);
    EXPECT_LT(dot.g, 110);

    press(book->getBackItem());
    wait(0.1);
    // The same scene object must be running again, not a rebuilt one, since the calls below
    // compare its picture with the one taken before the book opened.
    ASSERT_EQ(running<KR_DisplayScene>(), result);
    eng::Image* after = screen();
    ASSERT_NE(after, nullptr);
    const eng::Color4B back = drawnAt(after, spot);
    // The dot may shift by up to 24 per channel on its way back, while the point at (100, 200),
    // away from the dot, has to match exactly.
    EXPECT_NEAR(back.r, dot.r, 24) << "the dot is on the same place of the picture";
    EXPECT_NEAR(back.g, dot.g, 24);
    EXPECT_NEAR(back.b, dot.b, 24);
    EXPECT_EQ(drawnAt(after, spot + eng::Vec2(40, 40)), drawnAt(before, spot + eng::Vec2(40, 40)))
        << "the rest of the picture is unchanged";
    after->saveToFile(output_ + "03-result-with-drawing.png", false);
}

TEST_F(ResultDrawn, ScreenshotShowsTheWholeScene) {
    if (!harness_->hasGL()) GTEST_SKIP() << "no EGL here";
    ASSERT_NE(openResult(3), nullptr);
    wait(2.5);  // buttons, logo and shortcut have popped in
    eng::Image* shot = screen();
    ASSERT_NE(shot, nullptr);
    const std::vector<uint8_t>& rgba = shot->getData();
    const long total = static_cast<long>(shot->getWidth()) * shot->getHeight();
    long differing = 0, nonBlack = 0;
    for (long i = 0; i < total; ++i) {
        const uint8_t* p = &rgba[static_cast<size_t>(i) * 4];
        // Pixels are compared with the first one, alpha left out. For 320 x 480 there are 153600
        // pixels, so more than 7680 must differ from it and more than 76800 must have a channel
        // above 16.
        if (p[0] != rgba[0] || p[1] != rgba[1] || p[2] != rgba[2]) ++differing;
        if (p[0] > 16 || p[1] > 16 || p[2] > 16) ++nonBlack;
    }
    EXPECT_GT(differing, total / 20) << "one flat colour";
    EXPECT_GT(nonBlack, total / 2) << "mostly black";
    EXPECT_TRUE(shot->saveToFile(output_ + "01-result.png", false));
}

// A layered figure is drawn in the patient's place: its hair shows where
// the patient's picture was, and the table still stands in front.
TEST_F(ResultDrawn, ALayeredFigureIsDrawnInThePatientsPlace) {
    if (!harness_->hasGL()) GTEST_SKIP() << "no EGL here";
    KR_DisplayScene* result = openResult(1);
    ASSERT_NE(result, nullptr);
    wait(2.5);
    eng::Image* before = screen();
    ASSERT_NE(before, nullptr);
    // The point and its colour are taken before the figure is replaced, so the later check
    // compares the same place in both pictures.
    const eng::Vec2 tableAt = centreOf(result->getTable());
    const eng::Color4B tableColour = drawnAt(before, tableAt);

    result->initPeople_4();
    wait(0.1);
    eng::Sprite* body = result->getPatientSprite();
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->getChildrenCount(), 2u);
    eng::Node* hair = body->getChildren()[1];
    eng::Image* after = screen();
    ASSERT_NE(after, nullptr);
    // The hair's centre is looked up once the figure exists, then used in both images: in the
    // earlier one, that point still shows what was there before.
    EXPECT_NE(drawnAt(after, centreOf(hair)), drawnAt(before, centreOf(hair))) << "the hair is drawn";
    EXPECT_EQ(drawnAt(after, tableAt), tableColour) << "the table stays in front";
    EXPECT_TRUE(after->saveToFile(output_ + "04-result-layered-figure.png", false));
}

}  // namespace
