/*
 * Runs a button that switches between a waiting look with a countdown and a ready look with a
 * pulsing glow. The bonus count and the start time live in the settings, and the button keeps no
 * copy of either. While it is on stage a timer calls refresh, which asks getLastTimeCountdown for
 * the seconds left and passes the outcome to setEnabled, where the look changes.
 * bonusButtonRefresh cuts in when a notification arrives and either goes back to waiting or takes
 * the button off its parent. onEnter and onExit pair up the timer and the observer.
 */
#include "kit/offers/TZBonusMenuItem.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>

#include "eng/Actions.h"
#include "eng/Clock.h"
#include "eng/Log.h"
#include "eng/NotificationCenter.h"
#include "eng/Settings.h"
#include "state/EconomyKeys.h"
#include "kit/base/VXUtilities.h"

TZBonusMenuItem* TZBonusMenuItem::create(const std::string& normalImage, const std::string& selectedImage,
                                         const std::string& disabledImage, eng::Ref* target,
                                         eng::SEL_MenuHandler selector) {
    auto load = [](const std::string& file) {
        eng::Sprite* sprite = eng::Sprite::create(file);
        if (!sprite) ENG_WARN("bonus button: picture %s is missing", file.c_str());
        return sprite;
    };
    eng::Sprite* normal = load(normalImage);
    eng::Sprite* selected = load(selectedImage);
    eng::Sprite* disabled = load(disabledImage);
    // Tested only after all three loads, so that each missing picture gets its own warning.
    if (!normal || !selected || !disabled) return nullptr;

    auto* item = new (std::nothrow) TZBonusMenuItem();
    if (item && item->initWithImages(normal, selected, disabled, target, selector)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

int TZBonusMenuItem::storedBonusTimes() {
    const int count = eng::Settings::getInstance().getInteger(keys::kBonusTimes, 0);
    if (count < 0) return 0;
    return count > kMaxBonuses ? kMaxBonuses : count;
}

double TZBonusMenuItem::storedBonusTime() {
    // The store answers the default for text that is not a finite number.
    const double t = eng::Settings::getInstance().getDouble(keys::kBonusPreSaveTime, 0);
    if (!std::isfinite(t) || t < 1) return 0;
    // The upper clamp also keeps the cast to int64_t in getLastTimeCountdown within range; for a
    // huge double that cast would be undefined.
    return t > kLatestTime ? kLatestTime : t;
}

void TZBonusMenuItem::onEnter() {
    eng::ImageMenuItem::onEnter();
    s_ = VXUtilities::shouldShowHighRetinaImages() ? 1.0f : 0.5f;

    if (storedBonusTimes() >= kMaxBonuses) {
        setVisible(false);
    } else {
        const eng::Size size = getContentSize();
        // onExit leaves the children in place, so a second entry finds them here and adds no
        // duplicates.
        if (!badge_) {
            badge_ = eng::Sprite::create(VXUtilities::getBonusPath("bonus.png"));
            if (badge_) {
                badge_->setAnchorPoint(eng::Vec2(0.5f, 0));
                badge_->setPosition(eng::Vec2(size.width * 0.5f, size.height * 0.5f - 6 * s_));
                addChild(badge_, 10);
            } else {
                ENG_WARN("bonus button: badge picture is missing");
            }
        }
        if (!countdownLabel_) {
            // With s_ at 0.5 the font size is 12.5 and the label box 53 by 18.75.
            const float fontSize = 25 * s_;
            countdownLabel_ = eng::TextLabel::create(" ", "Helvetica-Bold", fontSize,
                                                     eng::Size(106 * s_, fontSize * 1.5f), eng::TextHAlign::Center,
                                                     eng::TextVAlign::Top);
            if (countdownLabel_) {
                countdownLabel_->setColor(eng::Color3B(0, 0, 0));
                countdownLabel_->setAnchorPoint(eng::Vec2(0.5f, 1));
                const float x = badge_ ? badge_->getPositionX() : size.width * 0.5f;
                countdownLabel_->setPosition(eng::Vec2(x, size.height * 0.5f));
                addChild(countdownLabel_, 10);
            } else {
                ENG_WARN("bonus button: countdown label could not be made");
            }
        }
        // Sets the text and the look now; otherwise the label would stay blank until the first
        // tick.
        refresh();
        refreshRunning_ = true;
        schedule(ENG_SCHEDULE(TZBonusMenuItem::refresh), 0.1f);
    }
    eng::NotificationCenter::getInstance().addObserver(this, ENG_CALLFUNCO(TZBonusMenuItem::bonusButtonRefresh),
                                                       notes::kBonusButtonRefresh);
}

void TZBonusMenuItem::onExit() {
    eng::NotificationCenter::getInstance().removeObserver(this, notes::kBonusButtonRefresh);
    if (refreshRunning_) {
        unschedule(ENG_SCHEDULE(TZBonusMenuItem::refresh));
        refreshRunning_ = false;
    }
    eng::ImageMenuItem::onExit();
}

int TZBonusMenuItem::getLastTimeCountdown(unsigned& remaining) {
    const int wait = storedBonusTimes() == 0 ? kFirstWait : kLaterWait;
    const int64_t now = eng::Clock::time();
    double stored = storedBonusTime();
    // No start time yet: the wait begins now, so this call reports the full wait, 3600 seconds
    // with no bonus taken. If the time were not stored, every tick would begin the wait anew and
    // the countdown would never move.
    if (stored < 1) {
        stored = static_cast<double>(now);
        eng::Settings& settings = eng::Settings::getInstance();
        settings.setDouble(keys::kBonusPreSaveTime, stored);
        settings.flush();
        VXUtilities::sendLifeFullNotification(wait);
    }
    const int64_t elapsed = now - static_cast<int64_t>(stored);
    const int64_t left = static_cast<int64_t>(wait) - elapsed;
    constexpr int64_t kMaxRemaining = std::numeric_limits<unsigned>::max();
    // The stored time is ahead of the clock. With 1000 stored, a clock of 900 and a wait of 3600,
    // elapsed is -100, left is 3700 and the result is -1; at a clock of 1600, left is 3000 and the
    // result is 0.
    if (elapsed < 0) {
        remaining = static_cast<unsigned>(left > kMaxRemaining ? kMaxRemaining : left);
        return -1;
    }
    remaining = left > 0 ? static_cast<unsigned>(left) : 0u;
    return 0;
}

void TZBonusMenuItem::refresh(float) {
    unsigned remaining = 0;
    if (getLastTimeCountdown(remaining) == -1) {
        setEnabled(true);  // the label keeps its last text
        return;
    }
    if (countdownLabel_) countdownLabel_->setString(formatlastTime(remaining));
    setEnabled(remaining == 0);
}

std::string TZBonusMenuItem::formatlastTime(unsigned seconds) {
    auto part = [](unsigned value, bool twoDigits) {
        char text[16];
        if (twoDigits)
            std::snprintf(text, sizeof text, "%u", value);
        else
            std::snprintf(text, sizeof text, "%d%u", 0, value);
        return std::string(text);
    };
    // The flags passed below tell whether a part already has two digits: 35999 seconds is 9:59:59
    // and 599 is 9:59, the last values whose leading part needs a zero. 3725 gives "01:02:05" and
    // 86400 gives "24:00:00".
    const unsigned hours = seconds / 3600, minutes = (seconds % 3600) / 60, secs = seconds % 60;
    const std::string h = part(hours, seconds > 35999);
    const std::string m = part(minutes, seconds % 3600 > 599);
    const std::string sText = part(secs, secs > 9);
    char text[64];
    std::snprintf(text, sizeof text, "%s:%s:%s", h.c_str(), m.c_str(), sText.c_str());
    return text;
}

void TZBonusMenuItem::placeBadge(bool centred) {
    if (!badge_) return;
    const eng::Size size = getContentSize();
    if (centred) {
        badge_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        badge_->setPosition(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
    } else {
        // The bottom edge sits slightly below the middle, by 6 units or by 3 at half scale, where
        // onEnter first put it; the countdown hangs from the middle.
        badge_->setAnchorPoint(eng::Vec2(0.5f, 0));
        badge_->setPosition(eng::Vec2(size.width * 0.5f, size.height * 0.5f - 6 * s_));
    }
}

void TZBonusMenuItem::setEnabled(bool enabled) {
    eng::ImageMenuItem::setEnabled(enabled);
    if (enabled) {
        // The glow doubles as the mark that the ready look is on. Without this test the 0.1 s
        // timer would stack about ten glows a second.
        if (getChildByTag(kGlowTag)) return;
        const eng::Size size = getContentSize();
        if (eng::Sprite* glow = eng::Sprite::create(VXUtilities::getBonusPath("b4.png"))) {
            glow->setPosition(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
            addChild(glow, -1, kGlowTag);
            glow->runAction(eng::RepeatForever::create(
                eng::Sequence::create(eng::FadeOut::create(0.3f), eng::FadeIn::create(0.3f))));
        } else if (!glowMissingReported_) {
            ENG_WARN("bonus button: glow picture is missing");
            glowMissingReported_ = true;
        }
        if (countdownLabel_) countdownLabel_->setVisible(false);
        placeBadge(true);
    } else {
        if (eng::Node* glow = getChildByTag(kGlowTag)) removeChild(glow, true);
        placeBadge(false);
        if (countdownLabel_) countdownLabel_->setVisible(true);
    }
}

void TZBonusMenuItem::bonusButtonRefresh(eng::Ref*) {
    const int count = storedBonusTimes();
    int wait = kLaterWait;
    if (count < kMaxBonuses) {
        // Switches the look at once; the next tick decides again from the stored time.
        setEnabled(false);
        wait = count == 0 ? kFirstWait : kLaterWait;
    } else {
        // Leaving the parent may drop the last reference held by the tree;
        // the notification centre keeps this button alive until the call
        // returns, and nothing below touches a member.
        removeFromParentAndCleanup(true);
    }
    // Uses only the local value: 3600 with no bonus taken, otherwise 86400, also after the tenth.
    VXUtilities::sendLifeFullNotification(wait);
}
