/*
 * Turns the host's callbacks into shared state, screens and coins. registerAll ties each callback
 * to a handler: reward answers are left in GameSharedService for other code to read, while a
 * finished video goes through didCompleteVideo, which uses up one armed payment before it adds
 * coins. The armed state lives in QNAD, and the functions here only set, query, take or clear it.
 */
#include "app/QNHostCallbacks.h"

#include <algorithm>
#include <string>

#include "eng/Log.h"
#include "eng/MessageBox.h"
#include "eng/Settings.h"
#include "state/EconomyKeys.h"
#include "state/GameSharedService.h"
#include "host/HostCallbacks.h"
#include "kit/offers/VXAutoWarnVideo.h"
#include "kit/base/VXUtilities.h"
#include "shell/QNServices.h"

namespace QNHostCallbacks {

namespace {

// The same upper limit that checkStoredGame applies to coins. It also leaves room in an int:
// 999,999,999 + 100 is far below INT_MAX, so the sum can be formed first and capped afterwards.
constexpr int kCoinsCeiling = 999999999;

// A missing argument becomes an empty string, so a short list from the host still overwrites all
// five reward texts and nothing from an earlier answer remains.
std::string textAt(const host::HostArgs& args, size_t index) {
    return index < args.size() ? args[index].str() : std::string();
}

void onReward(const host::HostArgs& args) {
    ENG_DEBUG(">>>>>>Response1");
    GameSharedService* shared = GameSharedService::getGameInstance();
    shared->rewardAnswered = true;
    shared->rewardSucceeded = true;
    // The host's order: icon, text, then the three link strings, of which
    // the second and the first swap places.
    shared->rewardOfferTexts[0] = textAt(args, 0);
    shared->rewardOfferTexts[1] = textAt(args, 1);
    // Arguments (i, t, a, b, c) end up in slots 0 to 4 as i, t, b, a, c.
    shared->rewardOfferTexts[3] = textAt(args, 2);
    shared->rewardOfferTexts[2] = textAt(args, 3);
    shared->rewardOfferTexts[4] = textAt(args, 4);
}

void onRewardFailed(const host::HostArgs&) {
    ENG_DEBUG(">>>>>>Response3");
    GameSharedService* shared = GameSharedService::getGameInstance();
    shared->rewardAnswered = true;
    // The texts of an earlier successful answer stay in place, so a reader must look at
    // rewardSucceeded before using them.
    shared->rewardSucceeded = false;
}

}  // namespace

void registerAll() {
    host::HostCallbacks& callbacks = host::HostCallbacks::instance();
    // None of the handlers captures anything, so registering them again after a reset leaves no
    // stale object behind.
    callbacks.setHandler(host::callbacks::kShowWarnVideo,
                         [](const host::HostArgs&) { VXAutoWarnVideo::getInstance()->showWarnVideo(); });
    callbacks.setHandler(host::callbacks::kRemoveWarnVideo,
                         [](const host::HostArgs&) { VXAutoWarnVideo::getInstance()->removeWarn(); });
    callbacks.setHandler(host::callbacks::kDidCompleteVideo, [](const host::HostArgs&) { didCompleteVideo(); });
    callbacks.setHandler(host::callbacks::kDidReceiveRewardResponse, onReward);
    callbacks.setHandler(host::callbacks::kDidFailToReceiveRewardResponse, onRewardFailed);
    callbacks.setHandler(host::callbacks::kPictureDidSave, [](const host::HostArgs& args) {
        QNSharers::pictureDidSave(args.empty() ? 0 : args[0].i());
    });
    callbacks.setHandler(host::callbacks::kChangeTotalMoney, [](const host::HostArgs&) {});
}

void noteRewardedVideoRequested() { QNAD::armVideoReward(); }

bool isVideoRewardArmed() { return QNAD::isVideoRewardArmed(); }

void didCompleteVideo() {
    // One payment per requested video: a repeated or late report pays nothing.
    if (!QNAD::takeVideoReward()) {
        ENG_WARN("host: a finished video nobody asked for (or already paid); no coins");
        return;
    }
    eng::messageBox("You've got 100 coins!", "Congratulations!");
    const int stored = eng::Settings::getInstance().getInteger(keys::kCoins, 0);
    // Clamped before the payment is added: a stored -50 counts as 0 and ends at 100, while
    // 999,999,950 would reach 1,000,000,050 and is held at 999,999,999.
    const int coins = std::clamp(stored, 0, kCoinsCeiling);
    if (coins != stored) ENG_WARN("host: stored coins %d out of range; taken as %d", stored, coins);
    // Writes and flushes at once, then posts the coins notification.
    VXUtilities::setMyCoins(std::min(kCoinsCeiling, coins + kVideoRewardCoins));
}

void resetForTests() { QNAD::disarmVideoReward(); }

}  // namespace QNHostCallbacks
