#pragma once
// The heads-up bar every game scene carries at z 3: the top strips, the game
// bar with the pause button, optionally a clock with the seconds left, the
// score and, while a prize offer is held, a target bar with the target
// score. The game hands it the seconds and the score every frame
// (getScoreAndTimer); the bar shows them in its next frame, ticks once for
// each new lowest second below 11 (10, 9, ... 0) and pushes the pause page
// when the pause button is pressed. A negative value leaves its label as it
// was.
#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "minigames/MiniGamePopLayer.h"

class MiniGameCommomBgLayer : public eng::Layer {
public:
    // Always answers the bar (autoreleased).
    static MiniGameCommomBgLayer* creatUILayer(bool showTimer, int seconds);
    bool init() override;
    void initTimer();
    void update(float dt) override;

    void getScoreAndTimer(int seconds, int score) {
        seconds_ = seconds;
        score_ = score;
    }
    void Pause(eng::Ref* sender);

    // Set by the pause button; a game may read it and clear it.
    bool pausePressed = false;

    eng::Node* getTopLayer() const { return topLayer_; }
    eng::MenuItem* getPauseItem() const { return pauseItem_; }
    MiniGameImageLabelSprite* getTimerLabel() const { return timerLabel_; }
    MiniGameImageLabelSprite* getScoreLabel() const { return scoreLabel_; }
    MiniGameImageLabelSprite* getTargetLabel() const { return targetLabel_; }
    int getLastTickedSecond() const { return lastTicked_; }

private:
    MiniGameImageLabelSprite* addDigits(const eng::Vec2& position, int value, int alignment);

    eng::Size design_;
    eng::Node* topLayer_ = nullptr;  // a child
    bool showTimer_ = false;
    int lastTicked_ = 11;
    int seconds_ = 0;
    int score_ = 0;
    MiniGameImageLabelSprite* timerLabel_ = nullptr;  // in the top layer
    MiniGameImageLabelSprite* scoreLabel_ = nullptr;
    MiniGameImageLabelSprite* targetLabel_ = nullptr;
    eng::MenuItem* pauseItem_ = nullptr;
};
