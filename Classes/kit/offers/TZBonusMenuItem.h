#pragma once
// The daily-bonus button. Ten times in the life of an installation the child
// may open a box of three gifts; the first becomes ready one hour after the
// first launch, each later one a day after the previous one was taken.
//
// The button counts down to the next bonus (a label under its badge, updated
// every 0.1 s from the settings, so a bonus taken elsewhere shows at once)
// and glows once the bonus is ready; only then is it enabled and its tap
// calls the target. With ten bonuses taken it hides itself when it enters the
// stage, and it removes itself from its parent when the tenth is taken while
// it is on stage.
//
// How a scene uses it (the hall):
//
//     auto* item = TZBonusMenuItem::create(VXUtilities::getBonusPath("b1.png"),
//                                          VXUtilities::getBonusPath("b2.png"),
//                                          VXUtilities::getBonusPath("b3.png"),
//                                          this, ENG_MENU(MyScene::showBonusLayer));
//     if (item) {                        // null when a picture is missing
//         item->setPosition(...);
//         eng::Menu* menu = eng::Menu::createWithItem(item);
//         layer->addChild(menu, 100);
//     }
//     // showBonusLayer: add TZ_BonusLayer::create() (null-checked) over the
//     // scene; the button refreshes itself when the overlay posts
//     // "NOTIFICATION_BONUSBUTTON_REFRESH".
//
// Keep no pointer to the button beyond the frame it was made in, or clear it
// when the button goes: the button may remove itself.
//
// Pictures: "bonus/bonus.png" (badge), "bonus/b4.png" (glow); the three
// button pictures are the caller's.
#include <string>

#include "eng/MenuItem.h"
#include "eng/Selectors.h"
#include "eng/Sprite.h"
#include "eng/TextLabel.h"

class TZBonusMenuItem : public eng::ImageMenuItem {
public:
    // A new autoreleased button whose tap calls selector on target; null when
    // any of the three pictures cannot be loaded.
    static TZBonusMenuItem* create(const std::string& normalImage, const std::string& selectedImage,
                                   const std::string& disabledImage, eng::Ref* target,
                                   eng::SEL_MenuHandler selector);

    void onEnter() override;
    void onExit() override;
    // The item's own enabling, then the ready look (glow pulsing behind,
    // countdown hidden, badge centred) or the waiting look.
    void setEnabled(bool enabled) override;

    // The countdown tick (also the 0.1 s timer's callback).
    void refresh(float dt = 0);
    // 0 with the seconds left until the next bonus (0 when it is ready), or
    // -1 when the stored time lies ahead of the clock (the clock was set
    // back), which counts as ready. Stores the current time first when none
    // is stored yet, and reschedules the reminders then.
    int getLastTimeCountdown(unsigned& remaining);
    // "HH:MM:SS", at least two digits each.
    static std::string formatlastTime(unsigned seconds);
    // Observer of "NOTIFICATION_BONUSBUTTON_REFRESH": back to waiting and the
    // reminders rescheduled, or, with ten bonuses taken, the button leaves
    // its parent and the reminders are cancelled.
    void bonusButtonRefresh(eng::Ref* sender = nullptr);

    eng::Sprite* getBadge() const { return badge_; }
    eng::TextLabel* getCountdownLabel() const { return countdownLabel_; }
    float getPictureScale() const { return s_; }
    bool isRefreshRunning() const { return refreshRunning_; }

    static constexpr int kGlowTag = 100;
    static constexpr int kMaxBonuses = 10;
    static constexpr int kFirstWait = 3600;   // seconds after the first launch
    static constexpr int kLaterWait = 86400;  // seconds after the previous bonus

    // The stored values, clamped to their sane ranges. The count reads 0..10.
    // The time reads 0 ("unset") unless it is a finite number of at least 1;
    // times beyond kLatestTime read as kLatestTime (still "ahead of the
    // clock", so the bonus is ready).
    static int storedBonusTimes();
    static double storedBonusTime();
    static constexpr double kLatestTime = 4102444800.0;  // 2100-01-01

private:
    void placeBadge(bool centred);

    eng::Sprite* badge_ = nullptr;             // child, made on first entering the stage
    eng::TextLabel* countdownLabel_ = nullptr; // child, made on first entering the stage
    float s_ = 1.0f;
    bool refreshRunning_ = false;
    bool glowMissingReported_ = false;
};
