#pragma once
// A sprite whose picture comes from an address. It shows a placeholder at
// once, takes the picture from the file cache when it is there and
// otherwise has the download manager fetch it into the cache. Reports of the
// manager arrive on a worker thread; the sprite only queues them for the
// frame loop, where a report is dropped when the sprite has since been
// destroyed, withdrawn or pointed elsewhere.
#include <atomic>
#include <memory>
#include <string>

#include "eng/Sprite.h"
#include "kit/net/VXDownloadManager.h"

namespace VXUI {

class VXSpriteWeb;

class VXSpriteWebDelegate {
public:
    virtual ~VXSpriteWebDelegate() = default;
    virtual void spriteWebDidFail(VXSpriteWeb* sprite) = 0;
    virtual void spriteWebDidFinish(VXSpriteWeb* sprite) = 0;
};

class VXSpriteWeb : public eng::Sprite, public VXSupports::VXDownloadManagerDelegate {
public:
    enum State { kDownloading = 0, kFailed = 1, kShown = 2, kStopped = 3 };

    // Null when the placeholder picture can't be loaded.
    static VXSpriteWeb* create(const char* url, const char* placeholder, const char* failImage,
                               VXSpriteWebDelegate* delegate, bool autoResize);
    bool initWithUrl(const char* url, const char* placeholder, const char* failImage, VXSpriteWebDelegate* delegate,
                     bool autoResize);
    ~VXSpriteWeb() override;

    // Worker thread: queued for the frame loop.
    void downloadDidFail(const std::string& url, int tag) override;
    void downloadDidFinish(const std::string& url, const std::string& savePath, int tag) override;

    virtual bool getAutoResize() const { return autoResize_; }
    virtual void setAutoResize(bool value) { autoResize_ = value; }
    virtual std::string getRequestUrl() const { return requestUrl_; }
    virtual void setRequestUrl(const std::string& url);
    virtual VXSpriteWebDelegate* getDelegate() const { return delegate_; }
    virtual void setDelegate(VXSpriteWebDelegate* delegate) { delegate_ = delegate; }

    void setImage(const char* url, const char* placeholder);
    int getState() const { return state_; }
    std::string getPlaceholder() const { return placeholder_; }

    void onEnter() override;
    void onExit() override;

private:
    void downloadDidFinishUI();
    void downloadDidFailUI();
    void startDownload();
    void withdraw();
    void showPicture(const std::string& file);

    std::string failImage_;
    std::string placeholder_;
    int state_ = kShown;
    bool autoResize_ = false;
    std::string requestUrl_;
    VXSpriteWebDelegate* delegate_ = nullptr;
    // Bumped on the frame loop whenever a download is started or withdrawn;
    // a queued report carries the value it was made under.
    std::atomic<unsigned> generation_{0};
    // False once the sprite is gone; queued reports check it first.
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace VXUI
