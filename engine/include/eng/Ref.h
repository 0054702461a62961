#pragma once
// Reference counting. The count is atomic so that an object retained on the
// frame loop may be released on a worker thread; autorelease and the pool are
// frame-loop only.
#include <atomic>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace eng {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    Ref* autorelease();  // frame loop only; the pool releases it at the end of the frame
    unsigned retainCount() const { return refs_.load(std::memory_order_relaxed); }

private:
    std::atomic<unsigned> refs_{1};
};

// The autorelease pool, drained at the end of every frame.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* object);
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

private:
    AutoreleasePool() = default;
    bool onOwnerThread() const { return std::this_thread::get_id() == owner_; }

    std::vector<Ref*> objects_;
    bool draining_ = false;
    std::thread::id owner_ = std::this_thread::get_id();  // the frame loop
};

// The builder pattern: allocate, run init(args), delete and answer nullptr
// when init fails, otherwise answer the object autoreleased.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* object = new (std::nothrow) T();
    if (object && object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// A strong reference for members and locals that must keep an object alive.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }  // NOLINT: implicit on purpose
    RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U>
    RefPtr(const RefPtr<U>& o) : p_(o.get()) { if (p_) p_->retain(); }
    ~RefPtr() { if (p_) p_->release(); }
    RefPtr& operator=(const RefPtr& o) { reset(o.p_); return *this; }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) { T* old = p_; p_ = o.p_; o.p_ = nullptr; if (old) old->release(); }
        return *this;
    }
    RefPtr& operator=(T* p) { reset(p); return *this; }
    void reset(T* p = nullptr) {
        if (p == p_) return;
        if (p) p->retain();
        T* old = p_;
        p_ = p;
        if (old) old->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }  // NOLINT

private:
    T* p_ = nullptr;
};

}  // namespace eng
