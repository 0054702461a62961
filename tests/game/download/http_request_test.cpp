// VXHttpRequest against a local server: file and memory downloads, progress,
// redirects, the failure paths, local resources and form encoding.
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "DownloadFixture.h"

namespace {

using downloadtest::DownloadTest;
using downloadtest::LocalHttpServer;
using VXSupports::VXHttpRequest;

// Records what the worker reports, handing it to the frame loop the way a
// game object must.
class RecordingDelegate : public VXSupports::VXHttpRequestDelegate {
public:
    // The counters are plain ints with no lock. That works because the increments run as
    // frame-loop work, on the thread that also reads them in the tests.
    void requestDidFailed(VXHttpRequest*) override { handOver([this] { ++failed; }); }
    void requestDidFinished(VXHttpRequest*) override { handOver([this] { ++finished; }); }
    void requestDidStarted(VXHttpRequest*) override { handOver([this] { ++started; }); }
    void progressDidChanged(VXHttpRequest* request) override {
        // Read now, on the reporting thread, and captured by copy. Reading it inside the queued
        // lambda would record the progress at the time the frame runs instead of at the time of
        // the report.
        double value = request->getCurrentProgress();
        handOver([this, value] { progress.push_back(value); });
    }

    // Splits a report in two: the calling thread's id is noted at once under the lock, and the
    // work itself is queued with the frame loop. The inner scope ends the lock before the queueing
    // call, so the mutex is not held while the director is entered.
    void handOver(std::function<void()> work) {
        {
            std::lock_guard<std::mutex> guard(mutex);
            reportThreads.push_back(std::this_thread::get_id());
        }
        // The lambda copies work because handOver returns before it runs, but it holds the
        // delegate by plain pointer. The delegate must therefore outlive what is queued; the extra
        // frames the tests run let that work finish while the delegate is still in scope.
        eng::Director::getInstance()->runOnFrameLoop([this, work] {
            frameThreads.push_back(std::this_thread::get_id());
            work();
        });
    }

    int failed = 0, finished = 0, started = 0;
    std::vector<double> progress;
    // Guards reportThreads alone. The counters, progress and frameThreads are changed only inside
    // queued work.
    std::mutex mutex;
    std::vector<std::thread::id> reportThreads;
    std::vector<std::thread::id> frameThreads;
};

class HttpRequestTest : public DownloadTest {
protected:
    // Sends and waits for the worker to end and its reports to be run.
    void sendAndWait(VXHttpRequest* request, RecordingDelegate& delegate) {
        request->sendRequest();
        // Both halves are needed: the worker can end while its last report is still queued, and a
        // report can run while the worker is still winding up. Since the counters move only in
        // frame-loop work, the wait has to run frames while it polls. A failed ASSERT leaves just
        // this helper, so the caller goes on to its own checks.
        ASSERT_TRUE(waitUntil([&] { return !request->isRunning() && delegate.failed + delegate.finished > 0; }))
            << request->getRequestURL();
        // Gives a surplus report time to reach the counters, so a caller that expects exactly 1
        // also notices a second finish or failure.
        director()->runFrames(2);
    }
};

TEST_F(HttpRequestTest, DownloadsIntoFileWithProgressAndReportsOnFrameLoop) {
    // The bytes are stored and compared but not decoded here, so the padding after the picture
    // does no harm and serves to make the body long.
    const std::string body = pngBytes(64, 32) + std::string(200000, 'x');
    server_->routeBody("/pic.png", body);
    RecordingDelegate delegate;
    const std::string url = server_->url("/pic.png");
    VXHttpRequest* request = VXHttpRequest::requestWithURL(url.c_str(), &delegate);
    // The test keeps its own reference across the frames it runs, and gives it back with the
    // release at the end.
    request->retain();
    request->setFileSavePath(cacheFile(url));

    request->sendRequest();
    // Nothing reaches the test's objects outside a frame.
    ASSERT_TRUE(waitUntil([&] { return !request->isRunning(); }));
    director()->runFrames(2);

    EXPECT_EQ(delegate.finished, 1);
    EXPECT_EQ(delegate.failed, 0);
    EXPECT_EQ(delegate.started, 1);
    // Must stop the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(delegate.progress.empty());
    EXPECT_DOUBLE_EQ(delegate.progress.back(), 1.0);
    EXPECT_DOUBLE_EQ(request->getCurrentProgress(), 1.0);
    // Reports have to come from a thread other than the test's, while the queued work has to run
    // on the test's own. Neither list is empty, because the counts checked above passed through
    // both.
    for (auto id : delegate.reportThreads) EXPECT_NE(id, std::this_thread::get_id());
    for (auto id : delegate.frameThreads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(downloadtest::readFile(cacheFile(url)), body);
    EXPECT_FALSE(hasPartFiles());
    // With a save path set, the body goes to the file and the in-memory copy stays empty.
    EXPECT_TRUE(request->getResponseData().empty());
    request->release();
}

TEST_F(HttpRequestTest, FollowsRedirectIntoMemory) {
    server_->routeBody("/pic.png", "picture bytes");
    server_->route("/moved", [this](int socket, const std::atomic<bool>&) {
        // The handler is given the bare socket, so it writes status line, headers and blank line
        // itself. Content-Length 0 marks the redirect as complete without a body.
        LocalHttpServer::sendAll(socket, "HTTP/1.1 302 Found\r\nLocation: " + server_->url("/pic.png") +
                                             "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    });
    RecordingDelegate delegate;
    VXHttpRequest* request = VXHttpRequest::requestWithURL(server_->url("/moved").c_str(), &delegate);
    request->retain();
    sendAndWait(request, delegate);
    // One finish for two answers: the 302 is followed internally and not reported by itself.
    EXPECT_EQ(delegate.finished, 1);
    EXPECT_EQ(request->getResponseData(), "picture bytes");
    EXPECT_EQ(server_->hits("/pic.png"), 1);
    request->release();
}

TEST_F(HttpRequestTest, PostSendsTheEncodedFields) {
    std::string received;
    std::mutex receivedMutex;
    server_->route("/form", [&](int socket, const std::atomic<bool>&) {
        // The body follows the header the server has read; read what is left.
        char buffer[256];
        // MSG_DONTWAIT makes recv return -1 at once when nothing is waiting, so the handler cannot
        // block. The got > 0 test below keeps that -1 from being cast to a huge size_t.
        ssize_t got = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
        {
            std::lock_guard<std::mutex> guard(receivedMutex);
            if (got > 0) received.assign(buffer, static_cast<size_t>(got));
        }
        // The length matches the two bytes of "ok"; announcing more would turn this into the
        // truncated answer of the failure cases.
        LocalHttpServer::sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    });
    RecordingDelegate delegate;
    VXHttpRequest* request = VXHttpRequest::requestWithURL(server_->url("/form").c_str(), &delegate);
    request->retain();
    // Values are escaped as part of the post data: the space becomes %20 and the & becomes %26, so
    // the & inside the value cannot be mistaken for the one that joins n and x below.
    request->putPostField("n", "a b&c");
    EXPECT_EQ(request->getPostData(), "n=a%20b%26c");
    request->putPostField("x", "1");
    EXPECT_EQ(request->getPostData(), "n=a%20b%26c&x=1");
    request->setIsPostMethod(true);
    sendAndWait(request, delegate);
    EXPECT_EQ(delegate.finished, 1);
    EXPECT_EQ(request->getResponseData(), "ok");
    EXPECT_EQ(server_->hits("/form"), 1);
    request->release();
}

TEST(UrlEncodingTest, EscapesAndUnescapes) {
    EXPECT_EQ(VXSupports::VXUrlEncoding::encoding("a b&c~-._/"), "a%20b%26c~-._%2F");
    EXPECT_EQ(VXSupports::VXUrlEncoding::decoding("a%20b%26c%2F"), "a b&c/");
    // The explicit length 2 is needed because a string built from the bare literal would stop at
    // the leading zero byte and come out empty. A decoded %00 must stay an ordinary character.
    EXPECT_EQ(VXSupports::VXUrlEncoding::decoding(std::string("%00z", 4)), std::string("\0z", 2));
}

// Every bad answer is a failure, leaves no file behind and never crashes.
struct FailureCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Sets up the route and runs before url is asked for. An empty lambda leaves the server
    // without a route.
    std::function<void(LocalHttpServer&)> serve;
    // A function instead of a string, because most addresses need the running server, which does
    // not exist yet when the table is built.
    std::function<std::string(LocalHttpServer&)> url;
    size_t sizeLimit = VXHttpRequest::kDefaultMaxResponseBytes;
};

class HttpFailureTest : public HttpRequestTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HttpFailureTest, ReportsFailureAndLeavesNoFile) {
    const FailureCase& failure = GetParam();
    failure.serve(*server_);
    const std::string url = failure.url(*server_);
    // Each case runs twice against the same server, since the file and the memory variant each
    // have their own leftovers to check.
    for (bool intoFile : {true, false}) {
        SCOPED_TRACE(intoFile ? "into file" : "into memory");
        RecordingDelegate delegate;
        VXHttpRequest* request = VXHttpRequest::requestWithURL(url.c_str(), &delegate);
        request->retain();
        request->setTimeout(1);
        request->setConnectTimeout(1);
        request->setMaxResponseBytes(failure.sizeLimit);
        const std::string target = cachePath() + "failure-target";
        // The target name is the same in both passes, so anything left there is cleared first;
        // removing a file that does not exist is no error.
        std::filesystem::remove(target);
        if (intoFile) request->setFileSavePath(target);
        sendAndWait(request, delegate);
        EXPECT_EQ(delegate.failed, 1);
        EXPECT_EQ(delegate.finished, 0);
        EXPECT_FALSE(std::filesystem::exists(target));
        EXPECT_FALSE(hasPartFiles());
        EXPECT_TRUE(request->getResponseData().empty());
        request->release();
    }
}

INSTANTIATE_TEST_SUITE_P(
    BadAnswers, HttpFailureTest,
    ::testing::Values(
        FailureCase{"NotFound", [](LocalHttpServer&) {}, [](LocalHttpServer& s) { return s.url("/nothing-here"); }},
        FailureCase{"ServerError",
                    [](LocalHttpServer& s) { s.routeBody("/broken", "oops", "500 Internal Server Error"); },
                    [](LocalHttpServer& s) { return s.url("/broken"); }},
        FailureCase{"TruncatedBody",
                    [](LocalHttpServer& s) {
                        // Announces 1000 bytes, sends 100 and ends. The status is 200, so only the
                        // missing 900 bytes mark the answer as failed.
                        s.route("/short", [](int socket, const std::atomic<bool>&) {
                            LocalHttpServer::sendAll(socket,
                                                     "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n"
                                                     "Connection: close\r\n\r\n" +
                                                         std::string(100, 'p'));
                        });
                    },
                    [](LocalHttpServer& s) { return s.url("/short"); }},
        FailureCase{"SlowBodyTimesOut",
                    [](LocalHttpServer& s) {
                        s.route("/slow", [](int socket, const std::atomic<bool>& alive) {
                            LocalHttpServer::sendAll(socket,
                                                     "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n"
                                                     "Connection: close\r\n\r\nfirst bytes");
                            // 300 waits of 10 ms hold the connection for about 3 seconds, longer
                            // than the timeout of 1 set in the test. Checking alive on each turn
                            // lets the server shut down without sitting out the whole wait.
                            for (int i = 0; i < 300 && alive; ++i) {
                                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                            }
                        });
                    },
                    [](LocalHttpServer& s) { return s.url("/slow"); }},
        FailureCase{"TooLarge",
                    [](LocalHttpServer& s) { s.routeBody("/big", std::string(5000, 'b')); },
                    [](LocalHttpServer& s) { return s.url("/big"); }, 1000},
        FailureCase{"TooLargeWithoutLength",
                    [](LocalHttpServer& s) {
                        s.route("/stream", [](int socket, const std::atomic<bool>&) {
                            // Without a Content-Length the header tells nothing about the size, so
                            // the limit of 1000 has to be applied to the bytes as they arrive.
                            LocalHttpServer::sendAll(socket, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" +
                                                                 std::string(5000, 's'));
                        });
                    },
                    [](LocalHttpServer& s) { return s.url("/stream"); }, 1000},
        FailureCase{"RedirectToLocalFile",
                    [](LocalHttpServer& s) {
                        s.route("/sneaky", [](int socket, const std::atomic<bool>&) {
                            // The first hop is an ordinary web answer; the request must fail at
                            // the second, where the address turns to a local file, and must not
                            // hand over that file's contents.
                            LocalHttpServer::sendAll(socket,
                                                     "HTTP/1.1 302 Found\r\nLocation: file:///etc/hostname\r\n"
                                                     "Content-Length: 0\r\nConnection: close\r\n\r\n");
                        });
                    },
                    [](LocalHttpServer& s) { return s.url("/sneaky"); }},
        FailureCase{"FileAddress", [](LocalHttpServer&) {}, [](LocalHttpServer&) { return std::string("file:///etc/hostname"); }},
        FailureCase{"OtherScheme", [](LocalHttpServer&) {}, [](LocalHttpServer& s) {
                        // Uses the running server's own port, so something does listen there and
                        // this is not a second refused connection.
                        return "ftp://127.0.0.1:" + std::to_string(s.port()) + "/x";
                    }},
        FailureCase{"Garbage", [](LocalHttpServer&) {}, [](LocalHttpServer&) { return std::string("http://"); }},
        FailureCase{"NobodyListening", [](LocalHttpServer&) {},
                    [](LocalHttpServer&) { return std::string("http://127.0.0.1:1/pic.png"); }},
        FailureCase{"NotHttpAnswer",
                    [](LocalHttpServer& s) {
                        s.route("/noise", [](int socket, const std::atomic<bool>&) {
                            LocalHttpServer::sendAll(socket, std::string(64, '\x01'));
                        });
                    },
                    [](LocalHttpServer& s) { return s.url("/noise"); }}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(HttpRequestTest, MissingFolderFailsWithoutContactingTheServer) {
    server_->routeBody("/pic.png", "bytes");
    RecordingDelegate delegate;
    VXHttpRequest* request = VXHttpRequest::requestWithURL(server_->url("/pic.png").c_str(), &delegate);
    request->retain();
    request->setFileSavePath(cachePath() + "no-such-folder/file");
    sendAndWait(request, delegate);
    EXPECT_EQ(delegate.failed, 1);
    // Zero hits shows that the save path is tried before a connection is opened.
    EXPECT_EQ(server_->totalHits(), 0);
    request->release();
}

TEST_F(HttpRequestTest, LocalResourceFinishesAtOnceAndWritesNoFile) {
    writeResource("local.txt", "local bytes");
    // Counts directly, without handing over to the frame loop, because a local resource is
    // answered inside sendRequest on the calling thread. The checks can follow at once, with no
    // frame in between.
    struct Direct : VXSupports::VXHttpRequestDelegate {
        void requestDidFailed(VXHttpRequest*) override { ++failed; }
        void requestDidFinished(VXHttpRequest*) override { ++finished; }
        int failed = 0, finished = 0;
    } delegate;
    VXHttpRequest* request = VXHttpRequest::requestWithURL("bundle://local.txt", &delegate);
    const std::string target = cachePath() + "local-target";
    request->setFileSavePath(target);
    request->sendRequest();
    EXPECT_EQ(delegate.finished, 1);
    EXPECT_EQ(request->getResponseData(), "local bytes");
    EXPECT_FALSE(std::filesystem::exists(target));

    // A missing name, a climb to the parent folder and an absolute path. The same request object
    // is reused, so the empty response also shows that the earlier "local bytes" are dropped.
    for (const char* bad : {"bundle://missing.txt", "bundle://../outside.txt", "bundle:///etc/hostname"}) {
        SCOPED_TRACE(bad);
        writeResource("empty.txt", "");
        request->setRequestURL(bad);
        int failedBefore = delegate.failed;
        request->sendRequest();
        EXPECT_EQ(delegate.failed, failedBefore + 1);
        EXPECT_TRUE(request->getResponseData().empty());
    }
}

TEST_F(HttpRequestTest, CancelledTransferStopsAndReportsNothing) {
    server_->routeHeld("/held", "late bytes");
    RecordingDelegate delegate;
    const std::string url = server_->url("/held");
    VXHttpRequest* request = VXHttpRequest::requestWithURL(url.c_str(), &delegate);
    request->retain();
    request->setFileSavePath(cacheFile(url));
    request->sendRequest();
    // Cancelling before the server has been reached would test a request that had not really
    // begun.
    ASSERT_TRUE(waitUntil([&] { return server_->hits("/held") == 1; }));
    request->cancelRequest();
    // The worker may still be running when cancelRequest returns, so its end is waited for
    // separately.
    ASSERT_TRUE(waitUntil([&] { return !request->isRunning(); }));
    director()->runFrames(2);
    // The started count is left out, because the start may have been reported before the cancel.
    EXPECT_EQ(delegate.finished + delegate.failed, 0);
    EXPECT_FALSE(std::filesystem::exists(cacheFile(url)));
    request->release();
}

}  // namespace
