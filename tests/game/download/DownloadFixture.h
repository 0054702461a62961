#pragma once
// A game test with a local HTTP server, a cache in the test's writable
// folder, short time-outs, and helpers that step frames until something
// queued for the frame loop has happened.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>

#include "support/GameFixture.h"
#include "LocalHttpServer.h"
#include "eng/Image.h"
#include "kit/net/VXCacheManager.h"
#include "kit/net/VXDownloadManager.h"

namespace downloadtest {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DownloadTest : public gametest::GameTest {
protected:
    void SetUp() override {
        gametest::GameTest::SetUp();
        VXSupports::VXCacheManager::resetForTests();
        VXSupports::VXDownloadManager::shareManager()->setRequestTimeouts(3, 3);
        server_ = std::make_unique<LocalHttpServer>();
    }

    void TearDown() override {
        // Let every transfer of the test end before the engine goes.
        server_->release();
        waitUntil([] { return VXSupports::VXDownloadManager::shareManager()->activeRequestCount() == 0; }, 6.0);
        director()->runFrames(2);
        server_.reset();
        VXSupports::VXDownloadManager::shareManager()->setRequestTimeouts(60, 15);
        gametest::GameTest::TearDown();
    }

    // Steps frames (with a short real pause each) until `done` or the time is up.
    bool waitUntil(const std::function<bool()>& done, double seconds = 5.0) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            director()->stepFrame();
        }
        return true;
    }

    // Encoded PNG bytes of a plain picture.
    std::string pngBytes(int width, int height) {
        std::vector<uint8_t> rgba(static_cast<size_t>(width * height * 4), 90);
        eng::Image* image = eng::Image::createWithRGBA(width, height, rgba);
        std::string path = harness_->writablePath() + "encode-" + std::to_string(width) + "x" +
                           std::to_string(height) + ".png";
        if (!image || !image->saveToFile(path, true)) return std::string();
        return readFile(path);
    }

    std::string cachePath() { return VXSupports::VXCacheManager::shareManager()->getCachePath(); }
    std::string cacheFile(const std::string& url) {
        return VXSupports::VXCacheManager::shareManager()->fullFilePathForURL(url.c_str());
    }

    // An unfinished transfer's file left in the cache folder.
    bool hasPartFiles() {
        for (const auto& entry : std::filesystem::directory_iterator(cachePath())) {
            if (entry.path().filename().string().find(".part") != std::string::npos) return true;
        }
        return false;
    }

    std::unique_ptr<LocalHttpServer> server_;
};

}  // namespace downloadtest
