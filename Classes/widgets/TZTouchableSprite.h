#pragma once
// The sprite the child drags: every tool of the treatment scenes, the tools
// of the blood-cell viewer and the needed-tools board of the preparation
// scene.
//
// It claims a touch that begins inside its hit rectangle while dragging is
// on and the sprite and all its ancestors are visible, follows the finger
// while it moves (the step is measured in the parent's space, so the sprite
// stays under the finger whatever its own or its parent's scale), and tells
// its delegate when a drag starts, after every step and when it ends.
// Claimed touches are swallowed, so two overlapping tools never move
// together. One finger drags at a time: while a drag is on, the sprite
// claims no other touch and follows only the touch it claimed, so a second
// finger neither ends the drag nor makes the tool jump.
//
// Touch registration: on entering the stage it registers a swallowing
// targeted handler at priority 1 (not at the stored priority); on leaving
// it unregisters. A caller that wants another priority stores it with
// setTouchableSpritePriority and then calls unregisterWithTouchDispatcher
// and registerWithTouchDispatcher once the sprite is on the stage.
//
// Switching dragging off (setTouchEnabled(false)) during a drag ends it
// silently: no didEndMovingSprite follows and the rest of that touch is
// ignored, even when dragging is switched on again before the finger lifts.
#include <string>

#include "eng/Sprite.h"
#include "eng/Touch.h"
#include "eng/Types.h"

class TZTouchableSprite;

// Receiver of a draggable sprite's notices. Held as a plain pointer by the
// sprite; every notice is skipped while none is set.
class TZTouchableSpriteDelegate {
public:
    // A touch began inside the sprite's hit rectangle (before any move).
    virtual void didStartMovingSprite(TZTouchableSprite* sprite) = 0;
    // The sprite has just been moved by one step of the finger.
    virtual void didMoveSprite(TZTouchableSprite* sprite) = 0;
    // The finger lifted or the touch was cancelled (once per drag; not
    // after dragging was switched off during the drag).
    virtual void didEndMovingSprite(TZTouchableSprite* sprite) = 0;
};

class TZTouchableSprite : public eng::Sprite, public eng::TouchDelegate {
public:
    // A sprite of the picture file, set to the defaults of initSprite;
    // autoreleased. Null (with a log line) when the picture can't be loaded.
    static TZTouchableSprite* spriteWithFileName(const char* file);
    static TZTouchableSprite* spriteWithFileName(const std::string& file) { return spriteWithFileName(file.c_str()); }

    TZTouchableSprite() = default;
    ~TZTouchableSprite() override;

    // Dragging on, idle, lastPoint (0, 0), no custom rectangle,
    // moveDelegateOnExit true, stored priority 1.
    virtual bool initSprite();

    virtual TZTouchableSpriteDelegate* getDelegate() const { return delegate; }
    virtual void setDelegate(TZTouchableSpriteDelegate* newDelegate) { delegate = newDelegate; }

    // Targeted-touch handlers (see the rules at the top of this file).
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

    // Stored and returned only.
    virtual bool getMoveDelelgateOnExit() const { return moveDelegateOnExit; }
    virtual void setMoveDelelgateOnExit(bool flag) { moveDelegateOnExit = flag; }

    void onEnter() override;
    void onExit() override;

    // Stores the value when it changes; switching off also ends a drag in
    // progress without any notice. The handler stays registered either way.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled; }
    bool isMoving() const { return moving; }

    // A hit rectangle in the sprite's own space, used instead of the
    // computed one.
    void setRect(const eng::Rect& rect);
    // The hit rectangle in the sprite's own space: the custom rectangle when
    // one is set; otherwise the content rectangle grown evenly on both sides
    // to at least kMinimumHitSide x kMinimumHitSide (twice that on
    // high-retina devices).
    eng::Rect getRect() const;

    // Takes effect at the next registerWithTouchDispatcher.
    void setTouchableSpritePriority(int priority) { touchableSpritePriority = priority; }
    int getTouchableSpritePriority() const { return touchableSpritePriority; }
    // A swallowing targeted handler at the stored priority.
    void registerWithTouchDispatcher();
    void unregisterWithTouchDispatcher();

    // The touch in `node`'s space (view coordinates -> GL -> node).
    eng::Vec2 getPointInParentNode(eng::Touch* touch, eng::Node* node) const;

    const eng::Vec2& getLastPoint() const { return lastPoint; }

    static constexpr float kMinimumHitSide = 50.0f;
    static constexpr int kDefaultTouchPriority = 1;

protected:
    // The touch is the one this sprite is dragging by.
    bool followsTouch(const eng::Touch* touch) const;

    TZTouchableSpriteDelegate* delegate = nullptr;  // not retained
    eng::Vec2 lastPoint;                            // parent's space
    int touchableSpritePriority = kDefaultTouchPriority;
    bool moveDelegateOnExit = true;
    eng::Rect customRect;
    bool hasCustomRect = false;
    bool moving = false;
    bool touchEnabled = true;
    int dragTouchId = -1;  // the touch being followed while moving
};
