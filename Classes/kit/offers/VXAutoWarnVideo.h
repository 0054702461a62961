#pragma once
// The rewarded-video offer bar: slides in from the left edge above every
// scene (as the director's notification node) when the host offers a video,
// and out again when the host withdraws the offer. Its play button asks the
// host for the video; the coins for a finished video are paid by the host
// callbacks (shell/QNHostCallbacks).
//
// Show and remove requests are carried out one frame later through one-shot
// timers; a show is carried out only while no bar is up, a remove only while
// one is up or leaving.
#include "eng/Menu.h"
#include "eng/Node.h"
#include "eng/Ref.h"
#include "eng/Sprite.h"

class VXAutoWarnVideo : public eng::Ref {
public:
    // Made on first use, never destroyed.
    static VXAutoWarnVideo* getInstance();
    // Drops the bar (without its slide) and the singleton's state; tests only.
    static void resetForTests();

    virtual bool getManuallyCloseWarn() const { return manuallyCloseWarn; }
    virtual void setManuallyCloseWarn(bool value) { manuallyCloseWarn = value; }

    // Builds the bar in the next frame unless one is up.
    void showWarnVideo();
    // Slides the bar out in the next frame when one is up.
    void removeWarn();

    void _showWarnVideo(float dt = 0);
    void _removeWarnSchedule(float dt = 0);
    void _removeWarn();

    void menuPlayVideoCallback(eng::Ref* sender);
    void menuCloseCallback(eng::Ref* sender);

    static constexpr float kSlideDuration = 0.4f;
    static constexpr int kMenuPriority = -130;

    eng::Node* getRootNode() const { return rootNode_; }
    eng::Sprite* getBar() const { return bar_; }
    eng::Menu* getPlayMenu() const { return playMenu_; }
    eng::Menu* getCloseMenu() const { return closeMenu_; }
    bool isShowPending() const { return showPending_; }

private:
    VXAutoWarnVideo() = default;
    void clear();

    static VXAutoWarnVideo* m_pInstance;

    eng::Node* rootNode_ = nullptr;  // the notification node while a bar is up
    eng::Sprite* bar_ = nullptr;     // child of rootNode_
    bool manuallyCloseWarn = false;

    eng::Menu* playMenu_ = nullptr;   // on bar_
    eng::Menu* closeMenu_ = nullptr;  // on bar_
    // A show or remove is already scheduled for the next frame.
    bool showPending_ = false;
    bool removePending_ = false;
    bool leaving_ = false;
};
