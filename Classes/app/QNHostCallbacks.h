#pragma once
// The game's handlers of the host's callbacks. The host calls on its own
// thread; the bridge (host/HostCallbacks) queues each call and the handlers
// below run on the frame loop, in arrival order.
//
// A finished rewarded video pays 100 coins once per video the game asked
// for: each request (QNAD::showRewardedVideo) arms one payment, and a
// completion that arrives with nothing armed (repeated or late) pays nothing.
namespace QNHostCallbacks {

inline constexpr int kVideoRewardCoins = 100;

// Registers every handler with the bridge (start-up; again after a reset).
void registerAll();

// A rewarded video was requested from the host: arms one payment.
void noteRewardedVideoRequested();
// Whether a requested video is still unpaid.
bool isVideoRewardArmed();
// Frame loop: the host reports a finished video.
void didCompleteVideo();
// Forgets the armed payment (tests).
void resetForTests();

}  // namespace QNHostCallbacks
