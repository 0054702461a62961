#pragma once
// The kit's networking layer. VXHttpRequest fetches one address on a worker
// thread of its own (libcurl), into memory or into a file, with progress,
// cancellation and form-encoded POST data; "bundle://name" is served from the
// application's resources instead. VXDownloadManager runs at most one
// request per address and fans its result out to every listener of that
// address; by default it downloads into the file cache.
//
// Threads: every delegate and listener call of a network request arrives on
// the worker thread. Listeners that touch nodes or settings must hand the
// work to the frame loop (eng::Director::runOnFrameLoop).
//
// Safety: only http and https addresses are fetched (redirects included),
// TLS peers and host names are verified, a response larger than the size
// limit fails, an HTTP error status (4xx/5xx) fails, a truncated body fails,
// and a file download lands in "<path>.part<n>" first and replaces the target
// only when the whole body arrived, so a failed transfer leaves no broken file.
#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "eng/Ref.h"

namespace VXSupports {

// The worker-thread part of a request: the worker is detached, so only
// whether one runs is kept.
class VXThread : public eng::Ref {
protected:
    // Whether a worker runs; guarded by the request's lock.
    bool threadRunning_ = false;
};

class VXHttpRequest;

class VXHttpRequestDelegate {
public:
    virtual ~VXHttpRequestDelegate() = default;
    virtual void requestDidFailed(VXHttpRequest* request) = 0;
    virtual void requestDidFinished(VXHttpRequest* request) = 0;
    virtual void requestDidStarted(VXHttpRequest*) {}
    virtual void progressDidChanged(VXHttpRequest*) {}
};

class VXHttpRequest : public VXThread {
public:
    static constexpr const char* preFixLocalURL = "bundle://";
    // Bodies above this many bytes fail unless another limit is set.
    static constexpr size_t kDefaultMaxResponseBytes = 16u * 1024u * 1024u;

    // Autoreleased (frame loop).
    static VXHttpRequest* requestWithURL(const char* url, VXHttpRequestDelegate* delegate);
    bool initWithURL(const char* url, VXHttpRequestDelegate* delegate);
    ~VXHttpRequest() override;

    virtual bool getIsPostMethod() const { return isPostMethod_; }
    virtual void setIsPostMethod(bool value) { isPostMethod_ = value; }
    virtual double getCurrentProgress() const;
    virtual void setCurrentProgress(double value);
    virtual unsigned getTimeout() const { return timeout_; }
    virtual void setTimeout(unsigned seconds) { timeout_ = seconds; }
    virtual unsigned getConnectTimeout() const { return connectTimeout_; }
    virtual void setConnectTimeout(unsigned seconds) { connectTimeout_ = seconds; }
    virtual std::string getRequestURL() const { return requestURL_; }
    virtual void setRequestURL(const std::string& url) { requestURL_ = url; }
    virtual std::string getPostData() const { return postData_; }
    virtual void setPostData(const std::string& data) { postData_ = data; }
    virtual std::string getFileSavePath() const { return fileSavePath_; }
    virtual void setFileSavePath(const std::string& path) { fileSavePath_ = path; }
    virtual VXHttpRequestDelegate* getDelegate();
    virtual void setDelegate(VXHttpRequestDelegate* delegate);

    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    size_t getMaxResponseBytes() const { return maxResponseBytes_; }
    void setMaxResponseBytes(size_t bytes) { maxResponseBytes_ = bytes; }

    void putPostField(const char* name, const char* value);
    void sendRequest();
    void cancelRequest();
    bool isCancelled();
    // True from sendRequest until the worker has finished its last step.
    bool isRunning();
    // The body received into memory. Read it after the report, not during.
    std::string getResponseData() const { return responseData_; }
    // The HTTP status of the last transfer (0 when none was received).
    long getResponseCode() const { return responseCode_; }

    static bool isLocalNetworkUrl(const std::string& url);
    static std::string localNetworkFile(const std::string& url);
    // A name that stays inside the resource folder: relative, no "..".
    static bool isSafeResourceName(const std::string& name);
    // The resource name of a "bundle://" address; false (logged) when the
    // address is not local or its name would leave the resources. Every
    // reader of local addresses goes through here.
    static bool localResourceName(const std::string& url, std::string& name);
    // http:// or https:// (any case).
    static bool isNetworkUrl(const std::string& url);

private:
    static void runWorker(VXHttpRequest* request);
    void perform();
    void reportOutcome(bool succeeded);
    static size_t writeToMemory(char* data, size_t size, size_t count, void* self);
    static size_t writeToFile(char* data, size_t size, size_t count, void* self);
    static int progress(void* self, long long downloadTotal, long long downloaded, long long uploadTotal,
                        long long uploaded);

    int tag_ = 0;
    std::FILE* file_ = nullptr;
    std::string responseData_;
    bool cancelled_ = false;
    std::mutex lock_;
    bool isPostMethod_ = false;
    // Written by the worker, read on the frame loop.
    std::atomic<double> currentProgress_{0};
    unsigned timeout_ = 0;
    unsigned connectTimeout_ = 0;
    std::string requestURL_;
    std::string postData_;
    std::string fileSavePath_;
    VXHttpRequestDelegate* delegate_ = nullptr;
    size_t maxResponseBytes_ = kDefaultMaxResponseBytes;
    size_t receivedBytes_ = 0;
    bool tooLarge_ = false;
    long responseCode_ = 0;

    static std::mutex m_mutexSync;
};

class VXDownloadManagerDelegate {
public:
    virtual ~VXDownloadManagerDelegate() = default;
    virtual void downloadDidFail(const std::string& url, int tag) = 0;
    virtual void downloadDidFinish(const std::string& url, const std::string& savePath, int tag) = 0;
};

class VXDownloadManager : public VXHttpRequestDelegate {
public:
    static VXDownloadManager* shareManager();

    // savePath "" downloads into the address's cache file. A savePath that is
    // not a file directly in the cache folder is refused: the listener is told
    // of the failure at once, on the calling thread.
    void addDownloadURL(VXDownloadManagerDelegate* listener, const std::string& url, const std::string& savePath,
                        int tag);
    void cancelDelegateForURL(VXDownloadManagerDelegate* listener, const std::string& url);
    void cancelDelegate(VXDownloadManagerDelegate* listener);

    void requestDidFailed(VXHttpRequest* request) override;
    void requestDidFinished(VXHttpRequest* request) override;
    ~VXDownloadManager() override;

    // Limits given to every new request (seconds; 0 is no limit).
    void setRequestTimeouts(unsigned timeout, unsigned connectTimeout);
    // Number of addresses with a request in flight.
    size_t activeRequestCount();

private:
    VXDownloadManager() = default;
    void fanOut(VXHttpRequest* request, bool succeeded);

    static VXDownloadManager* m_pInstance;
    std::mutex lock_;
    std::map<std::string, VXHttpRequest*> requests_;
    std::map<std::string, std::set<VXDownloadManagerDelegate*>> listeners_;
    unsigned timeout_ = 60;
    unsigned connectTimeout_ = 15;
};

class VXUrlEncoding {
public:
    static std::string encoding(const std::string& text);
    static std::string decoding(const std::string& text);
};

}  // namespace VXSupports
