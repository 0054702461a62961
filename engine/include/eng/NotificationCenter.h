#pragma once
// Named, synchronous broadcasts between objects that do not know each other.
//
// Observers are not retained: an observer removes itself (typically in its
// destructor). While an observer is being called the centre holds a
// reference to it and to the posted object, so a callback may drop the last
// outside reference to itself.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eng/Ref.h"
#include "eng/Selectors.h"

namespace eng {

class NotificationCenter {
public:
    using Callback = std::function<void(Ref* object)>;

    static NotificationCenter& getInstance();

    // An observer is keyed by (target, name): adding the same pair again does
    // nothing, whatever the selector. With `object` set, the observer only
    // hears posts of that object.
    void addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* object = nullptr);
    void addObserver(Ref* target, const std::string& name, Callback callback, Ref* object = nullptr);

    void removeObserver(Ref* target, const std::string& name);
    void removeAllObservers(Ref* target);

    // Calls the observers of `name` in registration order, now. Removing an
    // observer during a post takes effect at once (it is not called later in
    // the same post); an observer added during a post hears the next one.
    void post(const std::string& name, Ref* object = nullptr);

    bool hasObserver(Ref* target, const std::string& name) const;
    size_t observerCount() const { return observers_.size(); }

    void resetForTests();  // no observers

private:
    struct Observer {
        Ref* target = nullptr;
        std::string name;
        Ref* object = nullptr;
        SEL_CallFuncO selector = nullptr;
        Callback callback;
        bool removed = false;
    };

    NotificationCenter() = default;
    bool add(std::shared_ptr<Observer> observer);

    std::vector<std::shared_ptr<Observer>> observers_;
};

}  // namespace eng
