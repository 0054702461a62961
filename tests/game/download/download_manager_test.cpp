// VXDownloadManager: one request per address, fan-out to every listener
// (handed to the frame loop), cancelling, and the cache-folder rule.
#include <filesystem>
#include <map>
#include <string>

#include "DownloadFixture.h"

namespace {

using downloadtest::DownloadTest;
using VXSupports::VXDownloadManager;

// A listener that hands each report to the frame loop, where it is counted.
class QueuedListener : public VXSupports::VXDownloadManagerDelegate {
public:
    // The strings are captured by value because the lambda runs in a later frame. It also keeps
    // this, so a listener must outlive the frame that runs its queued reports.
    void downloadDidFail(const std::string& url, int tag) override {
        eng::Director::getInstance()->runOnFrameLoop([this, url, tag] {
            ++failed;
            lastTag = tag;
            lastUrl = url;
        });
    }
    void downloadDidFinish(const std::string& url, const std::string& savePath, int tag) override {
        eng::Director::getInstance()->runOnFrameLoop([this, url, savePath, tag] {
            ++finished;
            lastTag = tag;
            lastUrl = url;
            lastPath = savePath;
        });
    }
    // Changed just inside frame-loop lambdas, so the tests, which step the frames themselves, can
    // read them without a lock.
    int failed = 0, finished = 0, lastTag = -1;
    std::string lastUrl, lastPath;
};

class DownloadManagerTest : public DownloadTest {
protected:
    VXDownloadManager* manager() { return VXDownloadManager::shareManager(); }
};

// The first call for an address fixes the tag and the save path for everyone who joins. So the
// second listener hears tag 7, not 9, and the file goes to the cache name rather than to
// "ignored".
TEST_F(DownloadManagerTest, TwoListenersShareOneFetchIntoTheCache) {
    const std::string body = pngBytes(16, 16);
    server_->routeHeld("/held/pic.png", body);
    const std::string url = server_->url("/held/pic.png");
    QueuedListener first, second;
    manager()->addDownloadURL(&first, url, "", 7);
    manager()->addDownloadURL(&second, url, cachePath() + "ignored", 9);
    manager()->addDownloadURL(&first, url, "", 8);  // kept once
    EXPECT_EQ(manager()->activeRequestCount(), 1u);
    // Waits for the request to reach the server, so the transfer is under way before it is let go.
    ASSERT_TRUE(waitUntil([&] { return server_->hits("/held/pic.png") == 1; }));
    server_->release();
    ASSERT_TRUE(waitUntil([&] { return first.finished + second.finished == 2; }));
    // Two more frames give a surplus report the chance to show up before the counts are checked.
    director()->runFrames(2);

    EXPECT_EQ(server_->hits("/held/pic.png"), 1);
    for (QueuedListener* listener : {&first, &second}) {
        EXPECT_EQ(listener->finished, 1);
        EXPECT_EQ(listener->failed, 0);
        EXPECT_EQ(listener->lastTag, 7);
        EXPECT_EQ(listener->lastUrl, url);
        EXPECT_EQ(listener->lastPath, cacheFile(url));
    }
    EXPECT_EQ(downloadtest::readFile(cacheFile(url)), body);
    EXPECT_FALSE(std::filesystem::exists(cachePath() + "ignored"));
    EXPECT_EQ(manager()->activeRequestCount(), 0u);
}

TEST_F(DownloadManagerTest, ReportsReachListenersOnlyInAFrame) {
    server_->routeBody("/pic.png", "bytes");
    QueuedListener listener;
    manager()->addDownloadURL(&listener, server_->url("/pic.png"), "", 1);
    // Wait for the worker without stepping: the report must stay queued.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Sleeps without stepping frames. One step must then deliver the report, so the manager has to
    // queue it before the request leaves the active count.
    while (manager()->activeRequestCount() != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(listener.finished, 0);
    director()->stepFrame();
    EXPECT_EQ(listener.finished, 1);
}

TEST_F(DownloadManagerTest, LastListenerCancellingStopsTheTransferAndNobodyIsTold) {
    server_->routeHeld("/held/a", "late");
    const std::string url = server_->url("/held/a");
    QueuedListener listener;
    manager()->addDownloadURL(&listener, url, "", 0);
    ASSERT_TRUE(waitUntil([&] { return server_->hits("/held/a") == 1; }));
    // Cancelling takes effect at once: the count is zero on the next line, although the server
    // still holds its answer.
    manager()->cancelDelegateForURL(&listener, url);
    EXPECT_EQ(manager()->activeRequestCount(), 0u);
    server_->release();
    director()->runFrames(3);
    // Real time passes here so that a late answer could still arrive, and the frames after it
    // would deliver any report it had queued.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    director()->runFrames(3);
    EXPECT_EQ(listener.finished + listener.failed, 0);
}

TEST_F(DownloadManagerTest, OtherListenersAreStillToldAfterOneCancels) {
    server_->routeHeld("/held/b", "bytes");
    const std::string url = server_->url("/held/b");
    QueuedListener leaving, staying;
    manager()->addDownloadURL(&leaving, url, "", 3);
    manager()->addDownloadURL(&staying, url, "", 4);
    manager()->cancelDelegate(&leaving);
    server_->release();
    ASSERT_TRUE(waitUntil([&] { return staying.finished == 1; }));
    director()->runFrames(2);
    EXPECT_EQ(leaving.finished + leaving.failed, 0);
    // The tag belongs to the request and not to the listener, so 3 remains after the listener that
    // brought it has left.
    EXPECT_EQ(staying.lastTag, 3);
    EXPECT_EQ(server_->hits("/held/b"), 1);
}

// No route is set, so the server answers 404. Each listener gets one failure with the tag of the
// first call, and the error body "not found" must not end up in the cache.
TEST_F(DownloadManagerTest, FailureIsFannedOutAndTheCacheStaysClean) {
    const std::string url = server_->url("/missing.png");
    QueuedListener first, second;
    manager()->addDownloadURL(&first, url, "", 2);
    manager()->addDownloadURL(&second, url, "", 5);
    ASSERT_TRUE(waitUntil([&] { return first.failed + second.failed == 2; }));
    EXPECT_EQ(first.finished + second.finished, 0);
    EXPECT_EQ(second.lastTag, 2);
    EXPECT_FALSE(std::filesystem::exists(cacheFile(url)));
}

// The address is turned down inside addDownloadURL, so no request is ever active. The failure
// still travels through the frame loop, which is why one frame is run before checking it.
TEST_F(DownloadManagerTest, AddressThatIsNotHttpFailsAtOnceWithoutDeadlock) {
    for (const std::string& url : {std::string("ftp://127.0.0.1/x.png"), std::string("file:///etc/hostname"),
                                   std::string("javascript:alert(1)")}) {
        SCOPED_TRACE(url);
        QueuedListener listener;
        manager()->addDownloadURL(&listener, url, "", 4);
        EXPECT_EQ(manager()->activeRequestCount(), 0u);
        director()->runFrames(1);
        EXPECT_EQ(listener.failed, 1);
        EXPECT_EQ(listener.lastTag, 4);
        EXPECT_FALSE(std::filesystem::exists(cacheFile(url)));
    }
}

TEST_F(DownloadManagerTest, RefusesToSaveOutsideTheCacheFolder) {
    server_->routeBody("/pic.png", "bytes");
    const std::string url = server_->url("/pic.png");
    const std::string outside = harness_->writablePath() + "res/overwritten.txt";
    // The second and third paths begin with the cache folder but climb out of it:
    // "sub/../../escape.txt" goes down one level and up two. Comparing the start of the text would
    // let them through, so the path must be resolved first.
    for (const std::string& savePath :
         {outside, cachePath() + "../escape.txt", cachePath() + "sub/../../escape.txt", std::string("/tmp/x")}) {
        SCOPED_TRACE(savePath);
        QueuedListener listener;
        manager()->addDownloadURL(&listener, url, savePath, 1);
        EXPECT_EQ(manager()->activeRequestCount(), 0u);
        // The frames run while the listener of this round still exists, since the queued report
        // points to it.
        director()->runFrames(2);
        EXPECT_EQ(listener.failed, 1);
        EXPECT_EQ(listener.finished, 0);
    }
    // A refused path must stop the download before anything is sent, so the server sees no request
    // from any of the four rounds.
    EXPECT_EQ(server_->totalHits(), 0);
    EXPECT_FALSE(std::filesystem::exists(outside));
}

}  // namespace
