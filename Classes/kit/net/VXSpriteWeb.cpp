/*
 * Gives a sprite its picture from a bundled resource, the file cache or a download; setRequestUrl
 * is where these routes part. The first two end in downloadDidFinishUI within the same call. A
 * download comes back later through downloadDidFinish or downloadDidFail, which pass the work to
 * the UI methods on the frame loop. There state_ and generation_ decide whether a late report
 * still counts, so code that starts or stops a download has to keep both in step.
 */
#include "kit/net/VXSpriteWeb.h"

#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Texture2D.h"
#include "eng/TextureCache.h"
#include "kit/net/VXCacheManager.h"

namespace VXUI {

using VXSupports::VXCacheManager;
using VXSupports::VXDownloadManager;
using VXSupports::VXHttpRequest;

VXSpriteWeb* VXSpriteWeb::create(const char* url, const char* placeholder, const char* failImage,
                                 VXSpriteWebDelegate* delegate, bool autoResize) {
    auto* sprite = new VXSpriteWeb();
    if (!sprite->initWithUrl(url, placeholder, failImage, delegate, autoResize)) {
        ENG_WARN("VXSpriteWeb: placeholder %s can't be loaded", placeholder ? placeholder : "(null)");
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool VXSpriteWeb::initWithUrl(const char* url, const char* placeholder, const char* failImage,
                              VXSpriteWebDelegate* delegate, bool autoResize) {
    if (!placeholder || !initWithFile(placeholder)) return false;
    // The delegate and the flags are set before the address: a bundled or cached picture is shown
    // inside this call, so the delegate can hear of it before create has returned the sprite.
    if (failImage) failImage_ = failImage;
    if (delegate) delegate_ = delegate;
    autoResize_ = autoResize;
    placeholder_ = placeholder;
    if (!url || !*url) {
        // Nothing to fetch: the failure picture and the delegate's notice.
        downloadDidFailUI();
        return true;
    }
    setRequestUrl(url);
    return true;
}

VXSpriteWeb::~VXSpriteWeb() {
    // Queued closures hold their own reference to this flag, so they can still read it after the
    // sprite's members are gone.
    alive_->store(false);
    if (state_ == kDownloading) withdraw();
}

void VXSpriteWeb::setImage(const char* url, const char* placeholder) {
    if (placeholder && placeholder_ != placeholder) {
        placeholder_ = placeholder;
        showPicture(placeholder_);
    }
    if (url) setRequestUrl(url);
}

void VXSpriteWeb::showPicture(const std::string& file) {
    eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(file);
    if (!texture) {
        ENG_WARN("VXSpriteWeb: picture %s is missing", file.c_str());
        return;
    }
    setTexture(texture);
}

void VXSpriteWeb::withdraw() {
    // Outdates reports already queued for the frame loop, which cancelling the listener can't
    // recall. Example: the first download runs under 1, onExit makes it 2 and the new download
    // from onEnter makes it 3; a report queued under 1 is dropped although address and state match
    // again.
    ++generation_;
    VXDownloadManager::shareManager()->cancelDelegateForURL(this, requestUrl_);
}

void VXSpriteWeb::setRequestUrl(const std::string& url) {
    // A failed or stopped address passes this test, which is how onEnter can retry a download by
    // setting the same address again.
    if ((state_ == kDownloading || state_ == kShown) && url == requestUrl_) return;
    if (VXHttpRequest::isLocalNetworkUrl(url)) {
        if (url == requestUrl_) return;
        if (state_ == kDownloading) withdraw();
        requestUrl_ = url;
        downloadDidFinishUI();
        return;
    }
    if (state_ == kDownloading && !requestUrl_.empty()) withdraw();
    requestUrl_ = url;
    if (requestUrl_.empty()) {
        downloadDidFailUI();
    } else if (VXCacheManager::shareManager()->texture2DForURL(requestUrl_.c_str())) {
        downloadDidFinishUI();
    } else {
        startDownload();
    }
}

void VXSpriteWeb::startDownload() {
    // State and generation change before the manager is called: a report made inside
    // addDownloadURL must capture the new generation, or its closure would be dropped.
    state_ = kDownloading;
    ++generation_;
    // A refused address reports at once, on this thread, through the queue.
    VXDownloadManager::shareManager()->addDownloadURL(this, requestUrl_, "", 0);
}

void VXSpriteWeb::downloadDidFinish(const std::string& url, const std::string&, int) {
    unsigned generation = generation_.load();
    std::shared_ptr<std::atomic<bool>> alive = alive_;
    eng::Director::getInstance()->runOnFrameLoop([this, alive, generation, url] {
        // The flag is tested first because the other tests read members through this, which may be
        // gone by then.
        if (!alive->load() || generation != generation_.load() || state_ != kDownloading || url != requestUrl_) return;
        downloadDidFinishUI();
    });
}

void VXSpriteWeb::downloadDidFail(const std::string& url, int) {
    unsigned generation = generation_.load();
    std::shared_ptr<std::atomic<bool>> alive = alive_;
    eng::Director::getInstance()->runOnFrameLoop([this, alive, generation, url] {
        if (!alive->load() || generation != generation_.load() || state_ != kDownloading || url != requestUrl_) return;
        downloadDidFailUI();
    });
}

void VXSpriteWeb::downloadDidFinishUI() {
    state_ = kShown;
    eng::Texture2D* texture = nullptr;
    if (VXHttpRequest::isLocalNetworkUrl(requestUrl_)) {
        std::string name;
        if (VXHttpRequest::localResourceName(requestUrl_, name)) texture = eng::TextureCache::getInstance()->addImage(name);
    } else {
        texture = VXCacheManager::shareManager()->texture2DForURL(requestUrl_.c_str());
    }
    if (!texture) {
        // Turns kShown into kFailed, and the delegate gets the failure notice only.
        downloadDidFailUI();
        return;
    }
    setTexture(texture);
    if (autoResize_) {
        setTextureRect(eng::Rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                                 static_cast<float>(texture->getPixelsHigh())));
    }
    if (delegate_) delegate_->spriteWebDidFinish(this);
}

void VXSpriteWeb::downloadDidFailUI() {
    state_ = kFailed;
    if (!failImage_.empty()) showPicture(failImage_);
    if (delegate_) delegate_->spriteWebDidFail(this);
}

void VXSpriteWeb::onEnter() {
    if (state_ != kShown && !requestUrl_.empty()) setRequestUrl(requestUrl_);
    eng::Sprite::onEnter();
}

void VXSpriteWeb::onExit() {
    if (state_ == kDownloading) {
        // The address stays in requestUrl_, so the next onEnter can start the download again.
        state_ = kStopped;
        withdraw();
    }
    eng::Sprite::onExit();
}

}  // namespace VXUI
