// VXSpriteWeb: placeholder at once, the downloaded picture from the cache,
// the failure picture, joining a running download, leaving and re-entering
// the stage, a sprite destroyed while its picture is on the way, and local
// addresses (shown at once, never outside the resources).
#include <cstdint>
#include <filesystem>

#include "DownloadFixture.h"
#include "eng/Image.h"
#include "eng/Texture2D.h"
#include "eng/TextureCache.h"
#include "kit/net/VXSpriteWeb.h"

namespace {

using downloadtest::DownloadTest;
using VXUI::VXSpriteWeb;

// Plain counters are enough here: the sprite reports from frame-loop work, or directly inside
// create or setRequestUrl for local addresses.
class CountingWebDelegate : public VXUI::VXSpriteWebDelegate {
public:
    void spriteWebDidFail(VXSpriteWeb*) override { ++failed; }
    void spriteWebDidFinish(VXSpriteWeb*) override { ++finished; }
    int failed = 0, finished = 0;
};

class WebSpriteTest : public DownloadTest {
protected:
    void SetUp() override {
        DownloadTest::SetUp();
        // The placeholder must exist before a sprite is made, since create gives null without it.
        // Placeholder, failure picture and download all differ in size, so the content size also
        // tells which one a sprite took.
        writePicture("wait.png", 20, 20);
        writePicture("broken.png", 10, 12);
        scene_ = eng::Scene::create();
        director()->runWithScene(scene_);
        director()->runFrames(1);
        picture_ = pngBytes(64, 32);
    }

    // Repeated calls give the same cached object, which lets the tests compare textures by
    // pointer.
    eng::Texture2D* texture(const char* file) { return eng::TextureCache::getInstance()->addImage(file); }

    eng::Scene* scene_ = nullptr;
    std::string picture_;
};

TEST_F(WebSpriteTest, ShowsPlaceholderThenTheDownloadedPicture) {
    server_->routeBody("/icon.png", picture_);
    const std::string url = server_->url("/icon.png");
    CountingWebDelegate delegate;
    // The last argument decides whether the sprite takes on the size of the downloaded picture:
    // with true it grows from 20 to 64 by 32 here, with false the second sprite below stays 20
    // wide.
    VXSpriteWeb* sprite = VXSpriteWeb::create(url.c_str(), "wait.png", "broken.png", &delegate, true);
    ASSERT_NE(sprite, nullptr);
    scene_->addChild(sprite);
    EXPECT_EQ(sprite->getTexture(), texture("wait.png"));
    EXPECT_EQ(sprite->getState(), VXSpriteWeb::kDownloading);

    ASSERT_TRUE(waitUntil([&] { return sprite->getState() != VXSpriteWeb::kDownloading; }));
    EXPECT_EQ(sprite->getState(), VXSpriteWeb::kShown);
    EXPECT_EQ(delegate.finished, 1);
    EXPECT_EQ(delegate.failed, 0);
    ASSERT_NE(sprite->getTexture(), nullptr);
    // The sprite shows the cache's own texture object and not a separate copy.
    EXPECT_EQ(sprite->getTexture(), VXSupports::VXCacheManager::shareManager()->texture2DForURL(url.c_str()));
    EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 64);
    EXPECT_EQ(sprite->getContentSize().width, 64);
    EXPECT_EQ(sprite->getContentSize().height, 32);
    EXPECT_EQ(downloadtest::readFile(cacheFile(url)), picture_);

    // A second sprite for a cached picture shows it without asking the server.
    VXSpriteWeb* again = VXSpriteWeb::create(url.c_str(), "wait.png", nullptr, nullptr, false);
    ASSERT_NE(again, nullptr);
    // The state is already final although the sprite was not added to the scene and no frame has
    // run since, so the cached picture is taken inside create.
    EXPECT_EQ(again->getState(), VXSpriteWeb::kShown);
    EXPECT_EQ(again->getTexture(), sprite->getTexture());
    EXPECT_EQ(again->getContentSize().width, 20);  // keeps the placeholder's size
    EXPECT_EQ(server_->hits("/icon.png"), 1);

    // The same address again changes nothing.
    sprite->setRequestUrl(url);
    // A repeated address must not send a second finish report.
    EXPECT_EQ(delegate.finished, 1);
}

TEST_F(WebSpriteTest, SecondSpriteJoinsTheRunningDownload) {
    server_->routeHeld("/held/icon.png", picture_);
    const std::string url = server_->url("/held/icon.png");
    VXSpriteWeb* first = VXSpriteWeb::create(url.c_str(), "wait.png", nullptr, nullptr, false);
    VXSpriteWeb* second = VXSpriteWeb::create(url.c_str(), "wait.png", nullptr, nullptr, false);
    ASSERT_TRUE(first && second);
    scene_->addChild(first);
    scene_->addChild(second);
    ASSERT_TRUE(waitUntil([&] { return server_->hits("/held/icon.png") == 1; }));
    server_->release();
    // Both sprites must be served by the one answer; the single hit checked below shows that the
    // second did not ask for itself.
    ASSERT_TRUE(waitUntil([&] {
        return first->getState() == VXSpriteWeb::kShown && second->getState() == VXSpriteWeb::kShown;
    }));
    EXPECT_EQ(first->getTexture(), second->getTexture());
    EXPECT_NE(first->getTexture(), texture("wait.png"));
    EXPECT_EQ(server_->hits("/held/icon.png"), 1);
}

struct FailedPicture {
    const char* name;
    const char* path;   // on the local server; "" for an empty address
    // Null means that there is no failure picture, and the placeholder then stays.
    const char* failImage;
};

class WebSpriteFailureTest : public WebSpriteTest, public ::testing::WithParamInterface<FailedPicture> {};

TEST_P(WebSpriteFailureTest, ShowsTheFailurePictureOrKeepsThePlaceholder) {
    const FailedPicture& failure = GetParam();
    // Arrives with a good status, so the failure comes from decoding and not from the transfer.
    server_->routeBody("/not-a-picture", "<html>no</html>");
    // An empty path is kept apart because the server's url function would put its own address in
    // front and the sprite would have something to ask for.
    const std::string url = *failure.path ? server_->url(failure.path) : "";
    CountingWebDelegate delegate;
    VXSpriteWeb* sprite = VXSpriteWeb::create(url.c_str(), "wait.png", failure.failImage, &delegate, true);
    ASSERT_NE(sprite, nullptr);
    scene_->addChild(sprite);
    ASSERT_TRUE(waitUntil([&] { return delegate.failed + delegate.finished > 0; }));
    // Leaves room for a surplus report, so that the count of exactly 1 means something.
    director()->runFrames(2);
    EXPECT_EQ(delegate.failed, 1);
    EXPECT_EQ(delegate.finished, 0);
    EXPECT_EQ(sprite->getState(), VXSpriteWeb::kFailed);
    EXPECT_EQ(sprite->getTexture(), texture(failure.failImage ? failure.failImage : "wait.png"));
}

// The same missing address appears twice, with and without a failure picture, to tell "show the
// failure picture" from "keep the placeholder".
INSTANTIATE_TEST_SUITE_P(Pictures, WebSpriteFailureTest,
                         ::testing::Values(FailedPicture{"NotFoundWithFailImage", "/gone.png", "broken.png"},
                                           FailedPicture{"NotFoundKeepsPlaceholder", "/gone.png", nullptr},
                                           FailedPicture{"NotAPicture", "/not-a-picture", "broken.png"},
                                           FailedPicture{"EmptyAddress", "", "broken.png"}),
                         [](const ::testing::TestParamInfo<FailedPicture>& info) { return info.param.name; });

TEST_F(WebSpriteTest, LeavingDuringTheDownloadStopsAndComingBackAsksAgain) {
    server_->routeHeld("/held/icon.png", picture_);
    const std::string url = server_->url("/held/icon.png");
    VXSpriteWeb* sprite = VXSpriteWeb::create(url.c_str(), "wait.png", nullptr, nullptr, false);
    ASSERT_NE(sprite, nullptr);
    // Removing the sprite drops the scene's reference, so the test needs its own to bring the same
    // object back.
    sprite->retain();
    scene_->addChild(sprite);
    ASSERT_TRUE(waitUntil([&] { return server_->hits("/held/icon.png") == 1; }));
    // Leaving the stage is what stops the download; the state and the request count are checked at
    // once, without a frame in between.
    sprite->removeFromParentAndCleanup(false);
    EXPECT_EQ(sprite->getState(), VXSpriteWeb::kStopped);
    EXPECT_EQ(VXSupports::VXDownloadManager::shareManager()->activeRequestCount(), 0u);

    // Opened before the sprite returns, so that its second request is not held as the first was.
    server_->release();
    scene_->addChild(sprite);
    EXPECT_EQ(sprite->getState(), VXSpriteWeb::kDownloading);
    ASSERT_TRUE(waitUntil([&] { return sprite->getState() == VXSpriteWeb::kShown; }));
    // Two hits: the abandoned transfer is not picked up again, the sprite asks anew.
    EXPECT_EQ(server_->hits("/held/icon.png"), 2);

    // Leaving after the picture is shown changes nothing.
    eng::Texture2D* shown = sprite->getTexture();
    // Stopping applies only to a running download. A shown sprite keeps its state and texture
    // through leaving and re-entering, and the hit count stays at 2.
    sprite->removeFromParentAndCleanup(false);
    scene_->addChild(sprite);
    EXPECT_EQ(sprite->getState(), VXSpriteWeb::kShown);
    EXPECT_EQ(sprite->getTexture(), shown);
    EXPECT_EQ(server_->hits("/held/icon.png"), 2);
    sprite->release();
}

TEST_F(WebSpriteTest, DestroyedSpriteGetsNoReportAndOthersStillDo) {
    server_->routeHeld("/held/icon.png", picture_);
    const std::string url = server_->url("/held/icon.png");
    CountingWebDelegate goneDelegate, stayingDelegate;
    VXSpriteWeb* gone = VXSpriteWeb::create(url.c_str(), "wait.png", nullptr, &goneDelegate, false);
    VXSpriteWeb* staying = VXSpriteWeb::create(url.c_str(), "wait.png", nullptr, &stayingDelegate, false);
    ASSERT_TRUE(gone && staying);
    scene_->addChild(gone);
    scene_->addChild(staying);
    // Both sprites now wait on the same transfer, so removing one must not take the download away
    // from the other.
    ASSERT_TRUE(waitUntil([&] { return server_->hits("/held/icon.png") == 1; }));
    gone->removeFromParent();  // destroyed with the pool at the end of the frame
    director()->runFrames(1);
    server_->release();
    ASSERT_TRUE(waitUntil([&] { return staying->getState() == VXSpriteWeb::kShown; }));
    director()->runFrames(2);
    // The departed sprite's delegate hears nothing, not even a failure, while the remaining one
    // gets its single finish.
    EXPECT_EQ(goneDelegate.failed + goneDelegate.finished, 0);
    EXPECT_EQ(stayingDelegate.finished, 1);
}

TEST_F(WebSpriteTest, ReportQueuedBeforeTheSpriteWentIsDropped) {
    server_->routeBody("/icon.png", picture_);
    const std::string url = server_->url("/icon.png");
    CountingWebDelegate delegate;
    VXSpriteWeb* sprite = VXSpriteWeb::create(url.c_str(), "wait.png", nullptr, &delegate, false);
    ASSERT_NE(sprite, nullptr);
    sprite->retain();
    director()->drainPool();  // the test's reference is now the only one
    // Wait for the report to be queued without running a frame, then destroy
    // the sprite before the frame that would carry it out.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // A bare loop instead of waitUntil, because running frames here would deliver the report while
    // the sprite still exists. The count falls to zero when the transfer has ended, and the
    // deadline keeps a stuck transfer from hanging the test.
    while (VXSupports::VXDownloadManager::shareManager()->activeRequestCount() != 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Drops the last reference and so destroys the sprite. The frames that follow would carry out
    // the queued report, which must find that its receiver has gone.
    sprite->release();
    director()->runFrames(3);
    EXPECT_EQ(delegate.failed + delegate.finished, 0);
}

TEST_F(WebSpriteTest, NewAddressWhileDownloadingWithdrawsTheOldOne) {
    server_->routeHeld("/held/old.png", picture_);
    server_->routeBody("/new.png", pngBytes(30, 30));
    VXSpriteWeb* sprite =
        VXSpriteWeb::create(server_->url("/held/old.png").c_str(), "wait.png", nullptr, nullptr, true);
    ASSERT_NE(sprite, nullptr);
    scene_->addChild(sprite);
    ASSERT_TRUE(waitUntil([&] { return server_->hits("/held/old.png") == 1; }));
    sprite->setRequestUrl(server_->url("/new.png"));
    // One request and not two: the old one is withdrawn as the new one is started.
    EXPECT_EQ(VXSupports::VXDownloadManager::shareManager()->activeRequestCount(), 1u);
    ASSERT_TRUE(waitUntil([&] { return sprite->getState() == VXSpriteWeb::kShown; }));
    // The new picture is 30 wide and the old one 64, so the width shows whose bytes were used.
    EXPECT_EQ(sprite->getContentSize().width, 30);
    // Lets the old answer go out late. Address and size must still be those of the new picture
    // after it.
    server_->release();
    director()->runFrames(3);
    EXPECT_EQ(sprite->getRequestUrl(), server_->url("/new.png"));
    EXPECT_EQ(sprite->getContentSize().width, 30);
}

TEST_F(WebSpriteTest, LocalPictureIsShownAtOnce) {
    writePicture("local.png", 40, 24);
    VXSpriteWeb* sprite = VXSpriteWeb::create("bundle://local.png", "wait.png", nullptr, nullptr, true);
    ASSERT_NE(sprite, nullptr);
    // Shown as soon as create returns, with no scene and no frame needed.
    EXPECT_EQ(sprite->getState(), VXSpriteWeb::kShown);
    EXPECT_EQ(sprite->getTexture(), texture("local.png"));
    EXPECT_EQ(sprite->getContentSize().width, 40);
    EXPECT_EQ(server_->totalHits(), 0);
}

TEST_F(WebSpriteTest, MissingPlaceholderGivesNoSprite) {
    // With no placeholder, create gives up before it starts a download, as the empty request count
    // below confirms.
    EXPECT_EQ(VXSpriteWeb::create("http://127.0.0.1:1/x.png", "absent.png", nullptr, nullptr, false), nullptr);
    EXPECT_EQ(VXSupports::VXDownloadManager::shareManager()->activeRequestCount(), 0u);
}

// A local address whose name leaves the resource folder is refused like a
// failed download, even when a picture is there to be read.
std::string escapeName(const ::testing::TestParamInfo<const char*>& info) {
    // Picked by index, so the order must match the values given to the suite below; a new value
    // needs a new name in the same place.
    static const char* const kNames[] = {"ParentFolder", "AbsolutePath", "ParentOfASubFolder", "NoName"};
    return kNames[info.index];
}

class WebSpriteLocalEscapeTest : public WebSpriteTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WebSpriteLocalEscapeTest, NameOutsideTheResourcesFails) {
    // A readable picture really lies beside the resource folder, so a failure means that the name
    // was refused and not that the file was missing. Its width of 33 is used by no other picture
    // here and would betray it if it were loaded.
    writePicture("../outside.png", 33, 33);
    // Resolves the "..", so the absolute case is tested as a plain full path and not as another
    // climb to the parent folder.
    const std::string outside = std::filesystem::weakly_canonical(resources_ + "../outside.png").string();
    std::string url = GetParam();
    // The folder is known only at run time, so the parameter list carries a marker word that is
    // replaced here.
    if (url == "absolute") url = "bundle://" + outside;
    CountingWebDelegate delegate;
    VXSpriteWeb* sprite = VXSpriteWeb::create(url.c_str(), "wait.png", "broken.png", &delegate, true);
    ASSERT_NE(sprite, nullptr);
    // Refusal does not mean a null sprite: create still returns one, already failed, with its
    // report made and the failure picture in place.
    EXPECT_EQ(sprite->getState(), VXSpriteWeb::kFailed);
    EXPECT_EQ(delegate.failed, 1);
    EXPECT_EQ(delegate.finished, 0);
    EXPECT_EQ(sprite->getTexture(), texture("broken.png"));
    EXPECT_NE(sprite->getContentSize().width, 33);
    EXPECT_EQ(server_->totalHits(), 0);
}

// The third name goes one folder down and two up, so it ends outside although it starts with a
// subfolder; a check of the first characters alone would miss it. The last has nothing after the
// scheme.
INSTANTIATE_TEST_SUITE_P(Names, WebSpriteLocalEscapeTest,
                         ::testing::Values("bundle://../outside.png", "absolute",
                                           "bundle://sub/../../outside.png", "bundle://"),
                         escapeName);

TEST_F(WebSpriteTest, SwitchingToALocalPictureMidDownloadWithdrawsIt) {
    writePicture("local.png", 40, 24);
    server_->routeHeld("/held/icon.png", picture_);
    const std::string url = server_->url("/held/icon.png");
    CountingWebDelegate delegate;
    VXSpriteWeb* sprite = VXSpriteWeb::create(url.c_str(), "wait.png", "broken.png", &delegate, true);
    ASSERT_NE(sprite, nullptr);
    scene_->addChild(sprite);
    ASSERT_TRUE(waitUntil([&] { return server_->hits("/held/icon.png") == 1; }));

    sprite->setRequestUrl("bundle://local.png");
    // The switch is complete when setRequestUrl returns: picture shown, finish reported, and the
    // running request withdrawn.
    EXPECT_EQ(sprite->getState(), VXSpriteWeb::kShown);
    EXPECT_EQ(sprite->getTexture(), texture("local.png"));
    EXPECT_EQ(delegate.finished, 1);
    EXPECT_EQ(VXSupports::VXDownloadManager::shareManager()->activeRequestCount(), 0u);

    // The withdrawn download's bytes arrive later and change nothing.
    server_->release();
    director()->runFrames(5);
    EXPECT_EQ(sprite->getTexture(), texture("local.png"));
    EXPECT_EQ(sprite->getContentSize().width, 40);
    // Still one finish, the local picture's own. The withdrawn download adds neither a finish nor
    // a failure.
    EXPECT_EQ(delegate.finished, 1);
    EXPECT_EQ(delegate.failed, 0);

    // Then to a local name outside the resources: refused, nothing fetched.
    server_->routeHeld("/held/second.png", picture_);
    sprite->setRequestUrl(server_->url("/held/second.png"));
    // Waits until the second download is really running, so that the refusal below also has a
    // transfer to withdraw.
    ASSERT_TRUE(waitUntil([&] { return server_->hits("/held/second.png") == 1; }));
    sprite->setRequestUrl("bundle://../outside.png");
    EXPECT_EQ(sprite->getState(), VXSpriteWeb::kFailed);
    EXPECT_EQ(sprite->getTexture(), texture("broken.png"));
    EXPECT_EQ(VXSupports::VXDownloadManager::shareManager()->activeRequestCount(), 0u);
    // The one failure is the refused name; withdrawing second.png does not count as another.
    EXPECT_EQ(delegate.failed, 1);
}

// An uncompressed RGB TIFF, made by hand: little-endian header, one
// directory, the pixels in one strip (every pixel `rgb`).
std::string tiffBytes(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b) {
    std::string out = "II";
    // Writes the low byte first, as the "II" mark promises; u32 builds on it and writes the low
    // half first.
    auto u16 = [&out](uint32_t v) { out += char(v & 0xFF); out += char((v >> 8) & 0xFF); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    u16(42);
    // The directory starts right after the header, which is 2 + 2 + 4 = 8 bytes long.
    u32(8);
    struct Entry { uint16_t tag, type; uint32_t count, value; };
    const uint16_t kShort = 3, kLong = 4, entries = 10;
    // Positions are worked out before writing: 8 for the header, 2 for the entry count, 10 * 12 =
    // 120 for the entries and 4 for the closing offset put the sample depths at 134. They take
    // three 16-bit values, so the pixels start at 140. Adding an entry means changing entries, and
    // both offsets follow.
    const uint32_t bitsAt = 8 + 2 + entries * 12 + 4, stripAt = bitsAt + 6;
    // The tags stand in rising order, as the format requires; a new entry has to go in its place
    // by number.
    const Entry table[entries] = {
        {256, kLong, 1, width}, {257, kLong, 1, height}, {258, kShort, 3, bitsAt}, {259, kShort, 1, 1},
        {262, kShort, 1, 2},    {273, kLong, 1, stripAt}, {277, kShort, 1, 3},     {278, kLong, 1, height},
        {279, kLong, 1, width * height * 3},             {284, kShort, 1, 1},
    };
    u16(entries);
    for (const Entry& e : table) {
        u16(e.tag);
        u16(e.type);
        u32(e.count);
        // A single short fits the four-byte value field and sits in its first half, padded with
        // zeros. The three sample depths need 6 bytes and do not fit, so that entry holds the
        // offset 134 instead.
        if (e.type == kShort && e.count == 1) {
            u16(e.value);
            u16(0);
        } else {
            u32(e.value);
        }
    }
    // Zero ends the chain of directories. These are the 4 bytes counted in bitsAt.
    u32(0);
    for (int sample = 0; sample < 3; ++sample) u16(8);
    // Three bytes a pixel, matching the strip length in the table: 6 by 4 pixels give 72 bytes,
    // which ends the file at 212.
    for (uint32_t i = 0; i < width * height; ++i) out += {char(r), char(g), char(b)};
    return out;
}

// Downloaded pictures are decoded as every picture is: a TIFF is shown, a
// picture beyond the largest texture is refused like a broken download.
TEST_F(WebSpriteTest, DownloadedTiffIsShownAndAnOversizedPictureFails) {
    server_->routeBody("/photo.tif", tiffBytes(6, 4, 10, 200, 30));
    CountingWebDelegate shown;
    VXSpriteWeb* tiff = VXSpriteWeb::create(server_->url("/photo.tif").c_str(), "wait.png", "broken.png", &shown, true);
    ASSERT_NE(tiff, nullptr);
    scene_->addChild(tiff);
    ASSERT_TRUE(waitUntil([&] { return tiff->getState() != VXSpriteWeb::kDownloading; }));
    EXPECT_EQ(tiff->getState(), VXSpriteWeb::kShown);
    EXPECT_EQ(shown.finished, 1);
    EXPECT_EQ(tiff->getContentSize().width, 6);
    EXPECT_EQ(tiff->getContentSize().height, 4);

    // One pixel over the limit in width and only 2 high, so the picture is refused for its side
    // length while its data stays small.
    server_->routeBody("/huge.png", pngBytes(eng::Image::maxPictureSide() + 1, 2));
    CountingWebDelegate refused;
    VXSpriteWeb* huge = VXSpriteWeb::create(server_->url("/huge.png").c_str(), "wait.png", "broken.png", &refused, true);
    ASSERT_NE(huge, nullptr);
    scene_->addChild(huge);
    ASSERT_TRUE(waitUntil([&] { return huge->getState() != VXSpriteWeb::kDownloading; }));
    // The transfer itself succeeds; the refusal comes when the picture is decoded, and it ends
    // like any other failure, with one report and the failure picture.
    EXPECT_EQ(huge->getState(), VXSpriteWeb::kFailed);
    EXPECT_EQ(refused.failed, 1);
    EXPECT_EQ(huge->getTexture(), texture("broken.png"));
}

}  // namespace
