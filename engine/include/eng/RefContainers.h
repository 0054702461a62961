#pragma once
// Containers of reference-counted objects. Both retain what they hold and
// release it when it leaves (or when the container dies).
//
// Iteration always walks a retained snapshot: the loop body may add, remove
// or clear freely, and every object seen stays alive until the loop ends.
// Objects removed during the walk are still visited (it is a snapshot).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "eng/Ref.h"

namespace eng {

// A retained copy of the contents, for range-for:
//   for (Ref* r : array->snapshot()) ...
class RefSnapshot {
public:
    class iterator {
    public:
        explicit iterator(const RefPtr<Ref>* p) : p_(p) {}
        Ref* operator*() const { return p_->get(); }
        iterator& operator++() { ++p_; return *this; }
        bool operator!=(const iterator& o) const { return p_ != o.p_; }
        bool operator==(const iterator& o) const { return p_ == o.p_; }
    private:
        const RefPtr<Ref>* p_;
    };

    RefSnapshot() = default;
    explicit RefSnapshot(const std::vector<Ref*>& objects) : objects_(objects.begin(), objects.end()) {}
    iterator begin() const { return iterator(objects_.data()); }
    iterator end() const { return iterator(objects_.data() + objects_.size()); }
    size_t size() const { return objects_.size(); }
    Ref* operator[](size_t i) const { return i < objects_.size() ? objects_[i].get() : nullptr; }

private:
    std::vector<RefPtr<Ref>> objects_;
};

class RefArray : public Ref {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    static RefArray* create();  // autoreleased
    static RefArray* createWithCapacity(size_t capacity);
    RefArray() = default;
    ~RefArray() override;
    bool init() { return true; }
    bool init(size_t capacity) { objects_.reserve(capacity); return true; }

    // nullptr is refused with a log line.
    void add(Ref* object);
    // 0 <= index <= count(); otherwise logged and ignored.
    void insert(Ref* object, size_t index);
    // Removes the first occurrence; answers whether there was one.
    bool remove(Ref* object);
    void removeAt(size_t index);  // bad index: logged, nothing happens
    void clear();
    // Replaces the element at `index` (bad index or nullptr: logged).
    void replaceAt(size_t index, Ref* object);

    size_t indexOf(const Ref* object) const;  // npos when absent
    bool contains(const Ref* object) const { return indexOf(object) != npos; }
    size_t count() const { return objects_.size(); }
    bool empty() const { return objects_.empty(); }
    Ref* objectAt(size_t index) const;  // bad index: nullptr and a log line
    Ref* lastObject() const { return objects_.empty() ? nullptr : objects_.back(); }
    template <class T>
    T* objectAtAs(size_t index) const { return dynamic_cast<T*>(objectAt(index)); }

    RefSnapshot snapshot() const { return RefSnapshot(objects_); }
    void forEach(const std::function<void(Ref*)>& fn) const;

private:
    std::vector<Ref*> objects_;
};

// Keys are strings or integers (both may be used in one dictionary; they
// never collide). Keys come back sorted.
class RefDictionary : public Ref {
public:
    static RefDictionary* create();  // autoreleased
    RefDictionary() = default;
    ~RefDictionary() override;
    bool init() { return true; }

    // Replaces any previous value (released). nullptr is refused with a log line.
    void set(const std::string& key, Ref* object);
    void set(int64_t key, Ref* object);
    Ref* get(const std::string& key) const;  // nullptr when absent
    Ref* get(int64_t key) const;
    template <class T>
    T* getAs(const std::string& key) const { return dynamic_cast<T*>(get(key)); }
    template <class T>
    T* getAs(int64_t key) const { return dynamic_cast<T*>(get(key)); }
    bool remove(const std::string& key);
    bool remove(int64_t key);
    bool contains(const std::string& key) const { return get(key) != nullptr; }
    bool contains(int64_t key) const { return get(key) != nullptr; }

    std::vector<std::string> keys() const;
    std::vector<int64_t> intKeys() const;
    size_t count() const { return strings_.size() + ints_.size(); }
    void clear();

    // Every value, string keys first, each in key order, retained for the walk.
    RefSnapshot snapshot() const;

private:
    std::vector<std::pair<std::string, Ref*>> strings_;  // sorted by key
    std::vector<std::pair<int64_t, Ref*>> ints_;         // sorted by key
};

}  // namespace eng
