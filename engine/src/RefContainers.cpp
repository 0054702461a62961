/*
 * Holds reference-counted objects in an array and in a dictionary with string or integer keys.
 * Each entry owns one reference, taken when it is stored and given back when it leaves, and null
 * is never stored. Getters return borrowed pointers, so a caller that keeps an object beyond its
 * removal must retain it. The dictionary keeps its entries sorted by key, which its binary
 * searches depend on.
 */
#include "eng/RefContainers.h"

#include <algorithm>

#include "eng/Log.h"

namespace eng {

// Releasing may run a destructor that touches this very container, so every
// removal takes the object out first and releases it last.

// --- RefArray ----------------------------------------------------------------

RefArray* RefArray::create() { return createAutoreleased<RefArray>(); }
RefArray* RefArray::createWithCapacity(size_t capacity) { return createAutoreleased<RefArray>(capacity); }

RefArray::~RefArray() { clear(); }

// The same object may be added more than once; each entry then holds a reference of its own.
void RefArray::add(Ref* object) {
    if (!object) {
        ENG_WARN("RefArray::add(nullptr) ignored");
        return;
    }
    object->retain();
    objects_.push_back(object);
}

void RefArray::insert(Ref* object, size_t index) {
    if (!object) {
        ENG_WARN("RefArray::insert(nullptr) ignored");
        return;
    }
    // An index equal to the count is allowed and appends.
    if (index > objects_.size()) {
        ENG_WARN("RefArray::insert at %zu beyond count %zu ignored", index, objects_.size());
        return;
    }
    object->retain();
    objects_.insert(objects_.begin() + std::ptrdiff_t(index), object);
}

// Removes only the first match. A null or unknown object isn't found and returns false. After a
// successful call the pointer may be dead unless the caller holds a reference.
bool RefArray::remove(Ref* object) {
    size_t index = indexOf(object);
    if (index == npos) return false;
    objects_.erase(objects_.begin() + std::ptrdiff_t(index));
    object->release();
    return true;
}

void RefArray::removeAt(size_t index) {
    if (index >= objects_.size()) {
        ENG_WARN("RefArray::removeAt(%zu) with count %zu ignored", index, objects_.size());
        return;
    }
    Ref* object = objects_[index];
    objects_.erase(objects_.begin() + std::ptrdiff_t(index));
    object->release();
}

void RefArray::replaceAt(size_t index, Ref* object) {
    if (!object || index >= objects_.size()) {
        ENG_WARN("RefArray::replaceAt(%zu) with count %zu%s ignored", index, objects_.size(),
                 object ? "" : " and nullptr");
        return;
    }
    // Retaining first matters when an object replaces itself: releasing first could destroy it
    // while it is being stored.
    object->retain();
    Ref* old = objects_[index];
    objects_[index] = object;
    old->release();
}

// The swap empties the array before the first release, so a destructor that looks at it finds no
// half-released entries.
void RefArray::clear() {
    std::vector<Ref*> old;
    old.swap(objects_);
    for (Ref* object : old) object->release();
}

size_t RefArray::indexOf(const Ref* object) const {
    auto it = std::find(objects_.begin(), objects_.end(), object);
    return it == objects_.end() ? npos : size_t(it - objects_.begin());
}

// Returns null with a warning when the index is out of range.
Ref* RefArray::objectAt(size_t index) const {
    if (index >= objects_.size()) {
        ENG_WARN("RefArray::objectAt(%zu) with count %zu", index, objects_.size());
        return nullptr;
    }
    return objects_[index];
}

// Loops over a snapshot and not over objects_, so fn may add or remove entries without
// invalidating the iteration.
void RefArray::forEach(const std::function<void(Ref*)>& fn) const {
    if (!fn) return;
    for (Ref* object : snapshot()) fn(object);
}

// --- RefDictionary ----------------------------------------------------------------

namespace {

// Requires entries sorted by key without duplicates and keeps them so. An existing key has its
// object replaced in place; a new one goes where lower_bound points, so "b" lands between "a" and
// "c".
template <class Key>
void putValue(std::vector<std::pair<Key, Ref*>>& entries, const Key& key, Ref* object) {
    auto it = std::lower_bound(entries.begin(), entries.end(), key,
                               [](const auto& entry, const Key& k) { return entry.first < k; });
    // Done before the old object is released, so storing the same object again under its key can't
    // destroy it.
    object->retain();
    if (it != entries.end() && it->first == key) {
        Ref* old = it->second;
        it->second = object;
        old->release();
    } else {
        entries.insert(it, {key, object});
    }
}

// lower_bound yields the first entry not less than the key, which may be a larger key or the end,
// hence both checks before the pointer is returned.
template <class Key>
Ref* findValue(const std::vector<std::pair<Key, Ref*>>& entries, const Key& key) {
    auto it = std::lower_bound(entries.begin(), entries.end(), key,
                               [](const auto& entry, const Key& k) { return entry.first < k; });
    return it != entries.end() && it->first == key ? it->second : nullptr;
}

template <class Key>
bool removeValue(std::vector<std::pair<Key, Ref*>>& entries, const Key& key) {
    auto it = std::lower_bound(entries.begin(), entries.end(), key,
                               [](const auto& entry, const Key& k) { return entry.first < k; });
    // Nothing is changed when the key is absent.
    if (it == entries.end() || it->first != key) return false;
    Ref* old = it->second;
    entries.erase(it);
    old->release();
    return true;
}

}  // namespace

RefDictionary* RefDictionary::create() { return createAutoreleased<RefDictionary>(); }

RefDictionary::~RefDictionary() { clear(); }

// String and integer keys live in separate tables, so "1" and 1 are different entries.
void RefDictionary::set(const std::string& key, Ref* object) {
    if (!object) {
        ENG_WARN("RefDictionary::set(\"%s\", nullptr) ignored", key.c_str());
        return;
    }
    putValue(strings_, key, object);
}

void RefDictionary::set(int64_t key, Ref* object) {
    if (!object) {
        ENG_WARN("RefDictionary::set(%lld, nullptr) ignored", (long long)key);
        return;
    }
    putValue(ints_, key, object);
}

Ref* RefDictionary::get(const std::string& key) const { return findValue(strings_, key); }
Ref* RefDictionary::get(int64_t key) const { return findValue(ints_, key); }
bool RefDictionary::remove(const std::string& key) { return removeValue(strings_, key); }
bool RefDictionary::remove(int64_t key) { return removeValue(ints_, key); }

// Lists the string keys alone, in sorted order. The result is a copy and stays valid when the
// dictionary changes; intKeys() does the same for the integers.
std::vector<std::string> RefDictionary::keys() const {
    std::vector<std::string> out;
    out.reserve(strings_.size());
    for (const auto& entry : strings_) out.push_back(entry.first);
    return out;
}

std::vector<int64_t> RefDictionary::intKeys() const {
    std::vector<int64_t> out;
    out.reserve(ints_.size());
    for (const auto& entry : ints_) out.push_back(entry.first);
    return out;
}

void RefDictionary::clear() {
    std::vector<std::pair<std::string, Ref*>> oldStrings;
    std::vector<std::pair<int64_t, Ref*>> oldInts;
    // Both tables are emptied before anything is released, so a destructor reached from the first
    // loop sees no integer entries that are about to go.
    oldStrings.swap(strings_);
    oldInts.swap(ints_);
    for (auto& entry : oldStrings) entry.second->release();
    for (auto& entry : oldInts) entry.second->release();
}

// Entries come in key order, strings before integers. An object stored under two keys appears
// twice.
RefSnapshot RefDictionary::snapshot() const {
    std::vector<Ref*> objects;
    objects.reserve(count());
    for (const auto& entry : strings_) objects.push_back(entry.second);
    for (const auto& entry : ints_) objects.push_back(entry.second);
    return RefSnapshot(objects);
}

}  // namespace eng
