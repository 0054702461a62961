#pragma once
// The two overlays a game waits under before it starts. Each lives in a
// scene node of its own that the game adds to its scene at z 10; each
// shields the game from touches with a pop layer and tells its delegate
// goStart() exactly once, then removes itself (the empty node stays).
//
// Count-down: 3, 2, 1 and GO, one second each (each picture grows from 0.5 to
// 1.5 while it fades out, with a tick, and a different sound for GO);
// goStart() comes 4 s after the overlay appeared.
//
// Tap hint: the game dimmed to half and a tapping finger; the first touch
// (swallowed: it never reaches the game) ends it, and goStart() comes in
// the frame after, however many fingers touched.
#include "eng/Node.h"
#include "eng/Sprite.h"
#include "minigames/MiniGamePopLayer.h"

class MiniGameCountDownFinishedDelegate {
public:
    virtual void goStart() = 0;
};

class MiniGameTapLayerFinishedDelegate {
public:
    virtual void goStart() = 0;
};

class MiniGameCountDownLayer : public eng::Layer {
public:
    static eng::Node* scene(MiniGameCountDownFinishedDelegate* delegate);
    static MiniGameCountDownLayer* create();
    bool init() override;

    void action3Callback(eng::Node* node);
    void action2Callback(eng::Node* node);
    void action1Callback(eng::Node* node);
    void actionEndCallback(eng::Node* node);
    void close();

    void setDelegate(MiniGameCountDownFinishedDelegate* delegate) { delegate_ = delegate; }
    MINIGAMEUI::MiniGamePopLayer* getPopLayer() const { return popLayer_; }
    eng::Sprite* getDigit() const { return digit_; }

private:
    // Shows `picture` on the digit sprite, plays `sound`, then grows and
    // fades it over a second and calls `next`.
    void step(eng::Node* node, const char* picture, const char* sound, eng::SEL_CallFuncN next);

    MINIGAMEUI::MiniGamePopLayer* popLayer_ = nullptr;     // a child
    eng::Sprite* digit_ = nullptr;                         // in the pop layer
    MiniGameCountDownFinishedDelegate* delegate_ = nullptr;  // not retained
};

class MiniGameTapLayer : public eng::Layer {
public:
    static eng::Node* scene(MiniGameTapLayerFinishedDelegate* delegate);
    static MiniGameTapLayer* create();
    bool init() override;
    void update(float dt) override;
    void close();

    void setDelegate(MiniGameTapLayerFinishedDelegate* delegate) { delegate_ = delegate; }
    MINIGAMEUI::MiniGamePopLayer* getPopLayer() const { return popLayer_; }

private:
    MINIGAMEUI::MiniGamePopLayer* popLayer_ = nullptr;  // a child
    MiniGameTapLayerFinishedDelegate* delegate_ = nullptr;
    bool done_ = false;
};
