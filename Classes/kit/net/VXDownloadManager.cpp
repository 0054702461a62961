/*
 * Fetches http, https and local-resource addresses and passes the outcome to the listeners waiting
 * for each address. The manager keeps one request per address and is itself its delegate:
 * addDownloadURL creates and sends it, and the outcome comes back through fanOut, which tells the
 * listeners and forgets the request. Network transfers run on a detached thread, so their
 * callbacks arrive there, whereas local and refused addresses are answered inside sendRequest on
 * the caller's thread. Each class guards shared state with its own lock_, and the manager sends
 * and cancels requests only after releasing its own.
 */
#include "kit/net/VXDownloadManager.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "kit/net/VXCacheManager.h"

namespace VXSupports {

std::mutex VXHttpRequest::m_mutexSync;
VXDownloadManager* VXDownloadManager::m_pInstance = nullptr;

namespace {

// Only `text` is lowered, so `prefix` must be given in lower case.
bool startsWithNoCase(const std::string& text, const char* prefix) {
    size_t length = std::char_traits<char>::length(prefix);
    if (text.size() < length) return false;
    for (size_t i = 0; i < length; ++i) {
        // tolower is undefined for most negative values, which a plain char above 127 can be,
        // hence the cast.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// The flag has no protection of its own: call this with m_mutexSync held, as perform() does, or
// two workers could both run the set-up.
void ensureCurlGlobal() {
    static bool initialised = false;
    if (!initialised) {
        curl_global_init(CURL_GLOBAL_ALL);
        initialised = true;
    }
}

}  // namespace

// --- request ---------------------------------------------------------------------------

VXHttpRequest* VXHttpRequest::requestWithURL(const char* url, VXHttpRequestDelegate* delegate) {
    auto* request = new VXHttpRequest();
    if (!request->initWithURL(url, delegate)) {
        delete request;
        return nullptr;
    }
    request->autorelease();
    return request;
}

bool VXHttpRequest::initWithURL(const char* url, VXHttpRequestDelegate* delegate) {
    requestURL_ = url ? url : "";
    delegate_ = delegate;
    return true;
}

VXHttpRequest::~VXHttpRequest() {
    if (file_) std::fclose(file_);
}

double VXHttpRequest::getCurrentProgress() const { return currentProgress_.load(std::memory_order_relaxed); }
// Values are held to 0..1, so 1.2 is stored as 1. NaN is tested first because clamp cannot bring
// it into range.
void VXHttpRequest::setCurrentProgress(double value) {
    // A value that is not a number counts as no progress.
    currentProgress_.store(std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0), std::memory_order_relaxed);
}

VXHttpRequestDelegate* VXHttpRequest::getDelegate() {
    std::lock_guard<std::mutex> guard(lock_);
    return delegate_;
}

void VXHttpRequest::setDelegate(VXHttpRequestDelegate* delegate) {
    std::lock_guard<std::mutex> guard(lock_);
    delegate_ = delegate;
}

// Fields ("a", "1") and ("b", "x y") build "a=1&b=x%20y". A null name or value counts as empty
// text.
void VXHttpRequest::putPostField(const char* name, const char* value) {
    if (!postData_.empty()) postData_ += "&";
    postData_ += name ? name : "";
    postData_ += "=";
    postData_ += VXUrlEncoding::encoding(value ? value : "");
}

// rfind starting at 0 can match only at the very beginning, so this is a prefix test; case
// matters, unlike in isNetworkUrl.
bool VXHttpRequest::isLocalNetworkUrl(const std::string& url) { return url.rfind(preFixLocalURL, 0) == 0; }

std::string VXHttpRequest::localNetworkFile(const std::string& url) {
    return isLocalNetworkUrl(url) ? url.substr(std::char_traits<char>::length(preFixLocalURL)) : url;
}

bool VXHttpRequest::isSafeResourceName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    std::filesystem::path path(name);
    // Compares whole path parts, so "a/../b" is refused while a name such as "a..b" passes.
    for (const auto& part : path) {
        if (part == "..") return false;
    }
    return true;
}

bool VXHttpRequest::localResourceName(const std::string& url, std::string& name) {
    if (!isLocalNetworkUrl(url)) return false;
    std::string candidate = localNetworkFile(url);
    if (!isSafeResourceName(candidate)) {
        ENG_WARN("VXHttpRequest: refusing local address %s outside the resources", url.c_str());
        return false;
    }
    name = std::move(candidate);
    return true;
}

bool VXHttpRequest::isNetworkUrl(const std::string& url) {
    return (startsWithNoCase(url, "http://") && url.size() > 7) || (startsWithNoCase(url, "https://") && url.size() > 8);
}

// Only sets a flag and does not wait. The worker notices it in the libcurl callbacks, which then
// make the transfer stop.
void VXHttpRequest::cancelRequest() {
    std::lock_guard<std::mutex> guard(lock_);
    cancelled_ = true;
}

bool VXHttpRequest::isRunning() {
    std::lock_guard<std::mutex> guard(lock_);
    return threadRunning_;
}

bool VXHttpRequest::isCancelled() {
    std::lock_guard<std::mutex> guard(lock_);
    return cancelled_;
}

// Copies the delegate under lock_ but calls it after unlocking, since the delegate may call
// isCancelled or cancelRequest, which take the same lock_. A cancelled request tells nobody.
void VXHttpRequest::reportOutcome(bool succeeded) {
    VXHttpRequestDelegate* delegate = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!cancelled_) delegate = delegate_;
    }
    if (!delegate) return;
    if (succeeded) {
        delegate->requestDidFinished(this);
    } else {
        delegate->requestDidFailed(this);
    }
}

void VXHttpRequest::sendRequest() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // A second send while the worker is busy is dropped, even from inside its outcome
        // callback, because runWorker clears threadRunning_ only after perform() has returned.
        if (threadRunning_) return;
        cancelled_ = false;
    }
    responseData_.clear();
    responseCode_ = 0;

    if (isLocalNetworkUrl(requestURL_)) {
        std::string name;
        std::string bytes;
        if (localResourceName(requestURL_, name)) {
            std::string path = eng::FileUtils::getInstance().fullPathForFilename(name);
            if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
                char buffer[4096];
                size_t got = 0;
                // Stops once the limit is passed, so at most one 4096-byte block is held beyond
                // it; the size test below then fails the request.
                while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0 && bytes.size() <= maxResponseBytes_) {
                    bytes.append(buffer, got);
                }
                std::fclose(in);
            }
        }
        // A refused name, a file that cannot be opened and an empty file all leave `bytes` empty
        // and count as failure.
        bool ok = !bytes.empty() && bytes.size() <= maxResponseBytes_;
        if (ok) responseData_ = std::move(bytes);
        reportOutcome(ok);
        return;
    }

    if (!isNetworkUrl(requestURL_)) {
        ENG_DEBUG("VXHttpRequest: refusing address %s", requestURL_.c_str());
        reportOutcome(false);
        return;
    }

    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!delegate_) return;
        // Set before the thread exists: set afterwards, it could overwrite the false that a quick
        // worker had already stored.
        threadRunning_ = true;
    }
    retain();  // the worker's reference
    try {
        std::thread(&VXHttpRequest::runWorker, this).detach();
    } catch (...) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            threadRunning_ = false;
        }
        reportOutcome(false);
        // No worker ran to give its reference back, so it is done here, after reportOutcome, which
        // still uses the object.
        release();
    }
}

void VXHttpRequest::runWorker(VXHttpRequest* request) {
    request->perform();
    {
        std::lock_guard<std::mutex> guard(request->lock_);
        request->threadRunning_ = false;
    }
    request->release();  // may destroy it here; it holds no engine node
}

void VXHttpRequest::perform() {
    VXHttpRequestDelegate* delegate = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Cancelled between send and start: nothing is open yet, and neither a start nor an
        // outcome is reported.
        if (cancelled_) return;
        delegate = delegate_;
    }
    if (delegate) delegate->requestDidStarted(this);

    responseData_.clear();
    receivedBytes_ = 0;
    tooLarge_ = false;
    std::string partPath;
    if (!fileSavePath_.empty()) {
        // A name of this transfer's own: a cancelled transfer of the same
        // address may still be winding down beside it.
        static std::atomic<unsigned> transfers{0};
        // The part file lies beside its target, so the later rename stays within one folder.
        partPath = fileSavePath_ + ".part" + std::to_string(++transfers);
        file_ = std::fopen(partPath.c_str(), "wb");
        if (!file_) {
            reportOutcome(false);
            return;
        }
    }

    CURL* handle = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_mutexSync);
        ensureCurlGlobal();
        handle = curl_easy_init();
    }
    CURLcode result = CURLE_FAILED_INIT;
    if (handle) {
        curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(timeout_));
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectTimeout_));
        // Without this, libcurl may use signals to time out name lookups, which does not suit a
        // program with several threads.
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
        // An error page is a failure, not a download.
        curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
        // Lets libcurl turn a transfer down by its announced length; for a body of unknown length
        // the write callbacks count what really arrives.
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxResponseBytes_));
        curl_easy_setopt(handle, CURLOPT_URL, requestURL_.c_str());
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, file_ ? &VXHttpRequest::writeToFile : &VXHttpRequest::writeToMemory);
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &VXHttpRequest::progress);
        if (isPostMethod_ && !postData_.empty()) {
            // libcurl keeps this pointer instead of copying the text, so postData_ must not change
            // until curl_easy_perform has returned. Setting it also makes the request a POST.
            curl_easy_setopt(handle, CURLOPT_POSTFIELDS, postData_.c_str());
        }
        result = curl_easy_perform(handle);
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &responseCode_);
    }
    bool ok = result == CURLE_OK && !tooLarge_;
    if (file_) {
        // fclose writes out what is still buffered, so a full disk may show only here.
        if (std::fclose(file_) != 0) ok = false;
        file_ = nullptr;
        std::error_code error;
        if (ok && !isCancelled()) {
            // The target name is touched only once the transfer is complete; until then an older
            // file there stays as it was.
            std::filesystem::rename(partPath, fileSavePath_, error);
            if (error) ok = false;
        }
        if (!ok || isCancelled()) std::filesystem::remove(partPath, error);
    }
    if (!ok && !file_) responseData_.clear();
    if (handle) curl_easy_cleanup(handle);
    reportOutcome(ok);
}

size_t VXHttpRequest::writeToMemory(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<VXHttpRequest*>(self);
    if (request->isCancelled()) return 0;
    size_t bytes = size * count;
    // Tested before appending: with a limit of 100 and 90 received, a block of 20 is refused
    // whole. Answering fewer bytes than offered makes libcurl end the transfer with an error.
    if (request->receivedBytes_ + bytes > request->maxResponseBytes_) {
        request->tooLarge_ = true;
        return 0;
    }
    request->receivedBytes_ += bytes;
    request->responseData_.append(data, bytes);
    return bytes;
}

size_t VXHttpRequest::writeToFile(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<VXHttpRequest*>(self);
    if (request->isCancelled()) return 0;
    size_t bytes = size * count;
    if (request->receivedBytes_ + bytes > request->maxResponseBytes_) {
        request->tooLarge_ = true;
        return 0;
    }
    request->receivedBytes_ += bytes;
    // A short write gives a smaller count than offered and so aborts the transfer too.
    return std::fwrite(data, 1, bytes, request->file_);
}

int VXHttpRequest::progress(void* self, long long downloadTotal, long long downloaded, long long uploadTotal,
                            long long uploaded) {
    auto* request = static_cast<VXHttpRequest*>(self);
    VXHttpRequestDelegate* delegate = nullptr;
    {
        std::lock_guard<std::mutex> guard(request->lock_);
        // A non-zero answer aborts the transfer. libcurl also calls this while no data moves, so a
        // stalled transfer can still be cancelled.
        if (request->cancelled_) return 1;
        delegate = request->delegate_;
    }
    if (!delegate) return 0;
    // A total is 0 while unknown, so the test also avoids dividing by zero. 50 of 200 bytes give
    // 0.25; with neither total known the previous value stays.
    if (downloadTotal > 0) {
        request->setCurrentProgress(static_cast<double>(downloaded) / static_cast<double>(downloadTotal));
    } else if (uploadTotal > 0) {
        request->setCurrentProgress(static_cast<double>(uploaded) / static_cast<double>(uploadTotal));
    }
    delegate->progressDidChanged(request);
    return 0;
}

// --- manager ---------------------------------------------------------------------------

VXDownloadManager* VXDownloadManager::shareManager() {
    static std::once_flag once;
    std::call_once(once, [] { m_pInstance = new VXDownloadManager(); });
    return m_pInstance;
}

VXDownloadManager::~VXDownloadManager() = default;

// addDownloadURL copies these values into each new request, so a running transfer keeps the ones
// it started with.
void VXDownloadManager::setRequestTimeouts(unsigned timeout, unsigned connectTimeout) {
    std::lock_guard<std::mutex> guard(lock_);
    timeout_ = timeout;
    connectTimeout_ = connectTimeout;
}

// Cancelled requests leave requests_ at once, so a worker still winding down is not counted.
size_t VXDownloadManager::activeRequestCount() {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_.size();
}

namespace {

// True when `path` names a file directly in `folder` (after normalising), the
// way every cache file lies: no sub-folder, no way out through "..".
bool isInsideFolder(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.empty()) return false;
    std::filesystem::path target = std::filesystem::path(path).lexically_normal();
    std::filesystem::path base = std::filesystem::path(folder).lexically_normal();
    // "/a/cache/" has no file name after its last slash and becomes "/a/cache", the form
    // parent_path() gives for a file in it.
    if (base.has_filename() == false) base = base.parent_path();
    // Matters for relative folders: with folder ".." the path "../.." has the parent ".." and
    // would otherwise pass as a file.
    if (!target.has_filename() || target.filename() == "..") return false;
    return target.parent_path() == base;
}

}  // namespace

void VXDownloadManager::addDownloadURL(VXDownloadManagerDelegate* listener, const std::string& url,
                                       const std::string& savePath, int tag) {
    if (!listener) return;
    VXCacheManager* cache = VXCacheManager::shareManager();
    std::string target = savePath.empty() ? cache->fullFilePathForURL(url.c_str()) : savePath;
    // Refused before anything is registered: the listener is told on this thread, without lock_,
    // and leaves no entry in listeners_.
    if (!isInsideFolder(target, cache->getCachePath())) {
        ENG_WARN("VXDownloadManager: refusing to save %s outside the cache folder", target.c_str());
        listener->downloadDidFail(url, tag);
        return;
    }
    VXHttpRequest* toSend = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        listeners_[url].insert(listener);
        // A listener for an address already in requests_ joins that request, whose own save path
        // and tag stay in force.
        if (requests_.find(url) == requests_.end()) {
            VXHttpRequest* request = VXHttpRequest::requestWithURL(url.c_str(), this);
            if (!request) return;
            // The request comes autoreleased; this reference belongs to requests_ and is given
            // back by fanOut or cancelDelegateForURL.
            request->retain();
            request->setTag(tag);
            request->setFileSavePath(target);
            request->setTimeout(timeout_);
            request->setConnectTimeout(connectTimeout_);
            requests_[url] = request;
            toSend = request;
            toSend->retain();  // kept across the unlocked send
        }
    }
    if (toSend) {
        // Sent without lock_, because a refused or local address reports inside this call and
        // fanOut takes lock_ itself. fanOut may then drop the reference held by requests_, hence
        // the extra one.
        toSend->sendRequest();
        toSend->release();
    }
}

void VXDownloadManager::cancelDelegateForURL(VXDownloadManagerDelegate* listener, const std::string& url) {
    VXHttpRequest* dropped = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto entry = listeners_.find(url);
        if (entry == listeners_.end()) return;
        entry->second.erase(listener);
        // Others still wait for this address, so the transfer goes on.
        if (!entry->second.empty()) return;
        listeners_.erase(entry);
        auto running = requests_.find(url);
        if (running != requests_.end()) {
            dropped = running->second;
            requests_.erase(running);
        }
    }
    if (dropped) {
        // The request has left requests_, so a late outcome finds no match in fanOut. The release
        // gives back the reference of requests_; a running worker holds its own.
        dropped->setDelegate(nullptr);
        dropped->cancelRequest();
        dropped->release();
    }
}

void VXDownloadManager::cancelDelegate(VXDownloadManagerDelegate* listener) {
    std::vector<std::string> urls;
    {
        // Addresses are collected first, because cancelDelegateForURL takes lock_ itself and
        // erases from listeners_, which this loop is walking.
        std::lock_guard<std::mutex> guard(lock_);
        for (const auto& [url, waiting] : listeners_) {
            if (waiting.count(listener)) urls.push_back(url);
        }
    }
    for (const auto& url : urls) cancelDelegateForURL(listener, url);
}

void VXDownloadManager::requestDidFailed(VXHttpRequest* request) { fanOut(request, false); }
void VXDownloadManager::requestDidFinished(VXHttpRequest* request) { fanOut(request, true); }

void VXDownloadManager::fanOut(VXHttpRequest* request, bool succeeded) {
    VXHttpRequest* dropped = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::string url = request->getRequestURL();
        auto running = requests_.find(url);
        auto entry = listeners_.find(url);
        // The object is compared as well as the address: after a cancel and a new download of the
        // same address, the old request's late outcome must not end the new one.
        if (running == requests_.end() || running->second != request || entry == listeners_.end()) return;
        std::string savePath = request->getFileSavePath();
        int tag = request->getTag();
        // Runs with lock_ held, so a cancel from another thread waits until this round is over,
        // and a listener must not call the manager from its callback.
        for (VXDownloadManagerDelegate* listener : entry->second) {
            if (succeeded) {
                listener->downloadDidFinish(url, savePath, tag);
            } else {
                listener->downloadDidFail(url, tag);
            }
        }
        listeners_.erase(entry);
        requests_.erase(running);
        dropped = request;
    }
    if (dropped) dropped->release();
}

// --- escaping --------------------------------------------------------------------------

std::string VXUrlEncoding::encoding(const std::string& text) {
    CURL* handle = curl_easy_init();
    if (!handle) return std::string();
    std::string out;
    // "a b&c" becomes "a%20b%26c". The escaped text belongs to libcurl, so it is copied and then
    // freed with curl_free.
    if (char* escaped = curl_easy_escape(handle, text.data(), static_cast<int>(text.size()))) {
        out = escaped;
        curl_free(escaped);
    }
    curl_easy_cleanup(handle);
    return out;
}

std::string VXUrlEncoding::decoding(const std::string& text) {
    CURL* handle = curl_easy_init();
    if (!handle) return std::string();
    std::string out;
    int length = 0;
    if (char* plain = curl_easy_unescape(handle, text.data(), static_cast<int>(text.size()), &length)) {
        // The length is passed on because decoded bytes may include zeros: "a%00b" gives 3 bytes,
        // where a zero-terminated copy would stop after 1.
        out.assign(plain, static_cast<size_t>(length));
        curl_free(plain);
    }
    curl_easy_cleanup(handle);
    return out;
}

}  // namespace VXSupports
