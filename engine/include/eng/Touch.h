#pragma once
// Touches and the touch dispatcher. Targeted handlers claim single touches;
// standard handlers get sets of the touches no swallowing handler claimed.
#include <memory>
#include <vector>

#include "eng/Ref.h"
#include "eng/Types.h"

namespace eng {

class Touch : public Ref {
public:
    // Assigned at touch-down by the dispatcher: every new touch gets a higher
    // id than any touch before it (the first touch is 0). It is not the
    // pointer (finger) number of the input event.
    int getID() const { return id_; }
    // GL points (origin bottom-left).
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    // View points (origin top-left).
    Vec2 getLocationInView() const { return locationInView_; }
    Vec2 getPreviousLocationInView() const { return previousInView_; }
    Vec2 getStartLocationInView() const { return startInView_; }

    // Used by the dispatcher to feed a touch.
    void begin(int id, Vec2 view, Vec2 gl);
    void moveTo(Vec2 view, Vec2 gl);

private:
    int id_ = 0;
    Vec2 location_, previous_, start_;
    Vec2 locationInView_, previousInView_, startInView_;
};

// A set of touches, iterated in ascending id order (the first is the earliest
// finger). It retains its touches.
class TouchSet {
public:
    TouchSet() = default;
    TouchSet(const TouchSet& other);
    TouchSet& operator=(const TouchSet& other);
    ~TouchSet();
    void add(Touch* t);     // keeps id order; duplicates ignored
    void remove(Touch* t);
    bool contains(const Touch* t) const;
    size_t size() const { return touches_.size(); }
    size_t count() const { return touches_.size(); }
    bool empty() const { return touches_.empty(); }
    Touch* first() const { return touches_.empty() ? nullptr : touches_.front(); }
    Touch* anyObject() const { return first(); }
    std::vector<Touch*>::const_iterator begin() const { return touches_.begin(); }
    std::vector<Touch*>::const_iterator end() const { return touches_.end(); }

private:
    std::vector<Touch*> touches_;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// Handler callbacks. A targeted handler's onTouchBegan answers its claim. The
// object implementing the delegate must also be a Ref: the dispatcher retains
// it while registered and during every call.
class TouchDelegate {
public:
    virtual ~TouchDelegate() = default;
    virtual bool onTouchBegan(Touch* touch) { return false; }
    virtual void onTouchMoved(Touch* touch) {}
    virtual void onTouchEnded(Touch* touch) {}
    virtual void onTouchCancelled(Touch* touch) {}
    virtual void onTouchesBegan(const TouchSet& touches) {}
    virtual void onTouchesMoved(const TouchSet& touches) {}
    virtual void onTouchesEnded(const TouchSet& touches) {}
    virtual void onTouchesCancelled(const TouchSet& touches) {}
};

// One raw pointer sample of an input event, in GL points.
struct TouchPoint {
    int pointerId = 0;
    Vec2 location;
};

class TouchDispatcher {
public:
    TouchDispatcher();
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // Registration. Ascending priority; among equals the latest registration
    // is asked first. A second add of a registered delegate is a no-op.
    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
    void addStandardDelegate(TouchDelegate* delegate, int priority);
    void removeDelegate(TouchDelegate* delegate);
    void removeAllDelegates();
    bool isRegistered(const TouchDelegate* delegate) const;
    // Counts as a fresh registration at the new priority.
    void setPriority(TouchDelegate* delegate, int priority);
    int getPriority(const TouchDelegate* delegate) const;  // 0 when not registered

    // While off, no new touch starts (touch-downs are dropped); touches
    // already in progress still get their moves and ends, so no handler is
    // left holding a claim.
    void setDispatchEvents(bool enabled);
    bool isDispatchEvents() const;

    // One input event: several pointers in one phase. `viewHeight` converts GL
    // points to view points (y flipped). Pointers are matched to the touches
    // they started; a move or end of an unknown pointer is ignored, and a
    // second touch-down of a pointer still down cancels its old touch first.
    void handleTouches(TouchPhase phase, const std::vector<TouchPoint>& points, float viewHeight);
    // Cancels every active touch (sent to claimers and standard handlers).
    void cancelAllTouches();
    size_t activeTouchCount() const;
    // The touch a pointer is currently driving, or nullptr.
    Touch* findTouch(int pointerId) const;
    size_t delegateCount() const;  // registrations, including those made during the current dispatch

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Keypad: back and menu keys. A press goes only to the most recently
// registered handler.
class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

class KeypadDispatcher {
public:
    KeypadDispatcher() = default;
    KeypadDispatcher(const KeypadDispatcher&) = delete;
    KeypadDispatcher& operator=(const KeypadDispatcher&) = delete;
    ~KeypadDispatcher();

    // Idempotent: adding a registered delegate keeps its place. The object
    // should also be a Ref; it is retained while registered.
    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    void removeAllDelegates();
    bool isRegistered(const KeypadDelegate* delegate) const;
    size_t delegateCount() const { return delegates_.size(); }
    // The handler that gets the next key, or nullptr.
    KeypadDelegate* currentDelegate() const { return delegates_.empty() ? nullptr : delegates_.back().delegate; }
    void dispatchBack();
    void dispatchMenu();

private:
    struct Entry {
        KeypadDelegate* delegate = nullptr;
        Ref* ref = nullptr;  // retained; nullptr when the delegate is not a Ref
    };
    void dispatch(bool back);
    std::vector<Entry> delegates_;  // registration order; the last gets the key
};

struct Acceleration {
    double x = 0, y = 0, z = 0;  // in g
    double timestamp = 0;        // seconds
};

class AccelerometerDelegate {
public:
    virtual ~AccelerometerDelegate() = default;
    virtual void didAccelerate(const Acceleration& acceleration) {}
};

// There is one listener at a time; it is retained while it is the listener
// (when it is also a Ref).
class Accelerometer {
public:
    Accelerometer() = default;
    Accelerometer(const Accelerometer&) = delete;
    Accelerometer& operator=(const Accelerometer&) = delete;
    ~Accelerometer();

    void setDelegate(AccelerometerDelegate* delegate);     // replaces the listener; nullptr clears it
    void removeDelegate(AccelerometerDelegate* delegate);  // clears only while it is the listener
    AccelerometerDelegate* getDelegate() const { return delegate_; }
    // Seconds between samples; a value that is not positive is ignored.
    void setInterval(double seconds);
    double getInterval() const { return interval_; }
    void dispatch(const Acceleration& sample);

private:
    AccelerometerDelegate* delegate_ = nullptr;
    Ref* delegateRef_ = nullptr;  // retained
    double interval_ = 1.0 / 60;
};

}  // namespace eng
