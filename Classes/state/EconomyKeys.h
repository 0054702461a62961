#pragma once
// Settings keys of the economy. Every write is followed by a flush.
namespace keys {
inline constexpr const char* kCoins = "My_Coins";          // int, default 0
inline constexpr const char* kGems = "My_Gems";            // int, default 0
inline constexpr const char* kLevel = "My_Level";          // int, rooms open 1..4
inline constexpr const char* kDoor = "My_Door";            // int, room of the visit
inline constexpr const char* kTipLevel1 = "Tip_Level_1";   // bool: a first visit finished
inline constexpr const char* kWinCoins = "KEY_WIN_COINS";  // int: reward of the visit
inline constexpr const char* kLaunchCount = "APP_LAUNCH_COUNT";
inline constexpr const char* kFirstLaunch = "App_first_launch";
inline constexpr const char* kBonusPreSaveTime = "SANDBOX_BONUS_PRE_SAVE_TIME";  // double, epoch s
inline constexpr const char* kBonusTimes = "SANDBOX_CURRENT_BONUS_TIMES";        // int, 0..10
inline constexpr const char* kPicture = "picture";
inline constexpr const char* kLevel1Passed = "LEVEL_1_PASSED";
inline constexpr const char* kLevel2Passed = "LEVEL_2_PASSED";
inline constexpr const char* kLevel3Passed = "LEVEL_3_PASSED";
}  // namespace keys

namespace notes {
inline constexpr const char* kCoinsChanged = "NOTIFICATION_COINS_NUM_CHANGE";
inline constexpr const char* kShareButtonEnable = "NOTIFICATION_SHAREBUTTON_ENABLE";
inline constexpr const char* kBonusButtonRefresh = "NOTIFICATION_BONUSBUTTON_REFRESH";
}  // namespace notes
