// Every host wrapper reaches the host with its name, signature and arguments
// in order, and a host without the methods is harmless.
#include <functional>
#include <string>
#include <vector>

#include "support/GameFixture.h"
#include "shell/QNJni.h"
#include "shell/QNServices.h"

namespace {

using HostBridge = gametest::GameTest;

// Calls each wrapper once and compares what the recording host received with a table row holding
// the expected method, signature and arguments. The same table is run again with all host methods
// missing, where the calls only have to return. Further tests set the host's answers beforehand
// and read them back through the wrappers, or check the order of a group of calls. The recorder
// collects calls until it is cleared, so a test with a second stage clears it in between.
struct Wrapper {
    const char* name;
    // Takes no arguments and returns nothing, so that wrappers of any shape fit one table; those
    // with an answer have it cast to void.
    std::function<void()> call;
    const char* method;
    const char* signature;
    // In the order the host gets them, which may differ from the order of the C++ call.
    std::vector<host::HostArg> args;
};

// Some rows are not a plain pass-through. The notify call with "hello", 2, 59.9 and 7 must arrive
// as 2, an empty string, "hello" and 59: the number goes first, the seconds lose their fraction
// and the 7 is not sent. Both loadChartBoost rows expect the same call without arguments, so the
// flag does not reach the host. Names can differ too, as showRewardedVideo calls
// loadRewardedVideo.
std::vector<Wrapper> wrappers() {
    return {
        {"exit", [] { showExitConfirmDlgJNI(); }, "showExitConfirmDlg", "()V", {}},
        {"interstitial", [] { QNAD::showInterstritial(); }, "showADInterstritial", "()V", {}},
        {"stickee", [] { QNAD::showStickee(true, 2); }, "showMCAdStickee", "(ZI)V", {true, 2}},
        {"video", [] { QNAD::showRewardedVideo(); }, "loadRewardedVideo", "()V", {}},
        {"event", [] { QNAD::logFlurryEvent("KR_HallScene"); }, "logFlurryEvent", "(Ljava/lang/String;)V",
         {"KR_HallScene"}},
        {"timed", [] { QNAD::logFlurryTimedEvent("MiniGames"); }, "logFlurryTimedEvent",
         "(Ljava/lang/String;)V", {"MiniGames"}},
        {"timedEnd", [] { QNAD::endFlurryTimedEvent("MiniGames"); }, "endFlurryTimedEvent",
         "(Ljava/lang/String;)V", {"MiniGames"}},
        {"notify", [] { QNSpread::setLocalNotification("hello", 2, 59.9, 7); }, "setLocalNotification",
         "(ILjava/lang/String;Ljava/lang/String;I)V", {2, "", "hello", 59}},
        {"cancel", [] { QNSpread::cancelLocalNotification(3); }, "cancelLocalNotification", "(I)V", {3}},
        {"shortcut", [] { QNSpread::addToScreen(); }, "addToScreen", "()V", {}},
        {"portal", [] { QNSpread::openzintuUrl(); }, "openzintuUrl", "()V", {}},
        {"more", [] { QNSpread::showMoreApp(); }, "showMoreApp", "()V", {}},
        {"chartboostTrue", [] { QNSpread::loadChartBoost(true); }, "loadChartBoost", "()V", {}},
        {"chartboostFalse", [] { QNSpread::loadChartBoost(false); }, "loadChartBoost", "()V", {}},
        {"album", [] { (void)QNSpread::getAlbumPath(); }, "getAlbumPath", "()Ljava/lang/String;", {}},
        {"share", [] { QNSharers::showNativeShareUI("", "/a/screen.png"); }, "showNativeShareUI",
         "(Ljava/lang/String;Ljava/lang/String;)V", {"", "/a/screen.png"}},
        {"saveAlbum", [] { QNSharers::saveToAlbumWithFile("/a/0.png"); }, "saveToAlbumWithFile",
         "(Ljava/lang/String;)V", {"/a/0.png"}},
        {"mail", [] { QNSharers::shareByEmailWithFile("/a/screen.png"); }, "shareByEmailWithFile",
         "(Ljava/lang/String;)V", {"/a/screen.png"}},
        {"loadingShow", [] { QNLoadingIndicator::showLoadingIndicator(); }, "showLoadingIndicator", "()V", {}},
        {"loadingHide", [] { QNLoadingIndicator::hideLoadingIndicator(); }, "hideLoadingIndicator", "()V", {}},
        {"sharersShow", [] { QNSharers::showLoadingIndicator(); }, "showLoadingIndicator", "()V", {}},
        {"reward", [] { QNSpread::loadRewardRequest("key1"); }, "loadRewardRequest", "(Ljava/lang/String;)V",
         {"key1"}},
        {"rewardCancel", [] { QNSpread::cancleRewardRequest(); }, "cancleRewardRequest", "()V", {}},
        {"shouldReward", [] { (void)QNSpread::shouldShowReward(); }, "shouldShowReward", "()Z", {}},
        {"adDown", [] { QNAD::moveAdToBottom(); }, "moveAdDown", "()V", {}},
        {"adTop", [] { QNAD::moveAdToTop(); }, "moveAdTop", "()V", {}},
        {"pickPhoto", [] { QNSharers::showPickPhotoWindow(); }, "showPickPhotoWindow", "()V", {}},
        {"unity", [] { showUnityAdsJNI(); }, "showUnityAds", "()V", {}},
        {"tj", [] { showTJJNI(); }, "showTJ", "()V", {}},
        {"inmobi", [] { loadInmobiJNI(); }, "loadInmobi", "()V", {}},
        {"canShare", [] { (void)canShareJNI(); }, "canShare", "()Z", {}},
        {"issued", [] { cancelIssuedNotificationJNI(4); }, "cancelIssuedNotification", "(I)V", {4}},
    };
}

// The parameter is a row's index, not the row, and each test looks its row up afresh.
class HostCalls : public gametest::GameTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(HostCalls, ArriveWithNameSignatureAndArguments) {
    // A copy, because wrappers() returns a temporary vector and a pointer into it would dangle
    // after this line.
    const Wrapper w = wrappers()[GetParam()];
    w.call();
    auto calls = hostCalls().calls();
    // Exactly one call: a wrapper that asked the host twice would fail here, and calls[0] below
    // needs at least one.
    ASSERT_EQ(calls.size(), 1u) << w.name;
    // One Java class receives all the wrappers, written with slashes as JNI expects.
    EXPECT_EQ(calls[0].className, "com/plinkar/tamez/template/QNJni");
    EXPECT_EQ(calls[0].method, w.method);
    EXPECT_EQ(calls[0].signature, w.signature);
    // The sizes must match before the loop, which indexes both lists by the expected length.
    ASSERT_EQ(calls[0].args.size(), w.args.size());
    for (size_t i = 0; i < w.args.size(); ++i) EXPECT_TRUE(calls[0].args[i] == w.args[i]) << calls[0].toString();
}

// The range stops before size(), so a row added to the table gets its test without a change here.
INSTANTIATE_TEST_SUITE_P(Wrappers, HostCalls, ::testing::Range<size_t>(0, wrappers().size()),
                         [](const ::testing::TestParamInfo<size_t>& i) {
                             // GoogleTest needs these names to be unique and made of letters,
                             // digits and underscores, which binds the name field of each row.
                             return std::string(wrappers()[i.param].name);
                         });

TEST_F(HostBridge, AHostWithoutMethodsAnswersNeutrally) {
    hostCalls().setAllMissing(true);
    // The answers are set although the methods are missing, so a wrapper that skipped the check
    // for the method would let them show.
    hostCalls().setStringResult("getAlbumPath", "/should/not/see/");
    hostCalls().setBoolResult("shouldShowReward", true);
    // Nothing is compared here; each wrapper has only to come back without a crash.
    for (const Wrapper& w : wrappers()) w.call();
    EXPECT_EQ(QNSpread::getAlbumPath(), "");
    EXPECT_FALSE(QNSpread::shouldShowReward());
    EXPECT_FALSE(canShareJNI());
}

TEST_F(HostBridge, AnswersOfAPresentHostComeBack) {
    hostCalls().setStringResult("getAlbumPath", "/sdcard/Pictures/");
    hostCalls().setBoolResult("shouldShowReward", true);
    EXPECT_EQ(QNSpread::getAlbumPath(), "/sdcard/Pictures/");
    EXPECT_TRUE(QNSpread::shouldShowReward());
}

TEST_F(HostBridge, BonusRemindersAreReplacedAsAGroupAndOpenUrlStaysLocal) {
    QNSpread::scheduleBonusNotification(3600);
    auto names = hostCalls().methodNames();
    // All three cancels come before the first set. In a mixed order a late cancel could remove a
    // reminder just placed.
    std::vector<std::string> expected = {"cancelLocalNotification", "cancelLocalNotification",
                                         "cancelLocalNotification", "setLocalNotification",
                                         "setLocalNotification",    "setLocalNotification"};
    EXPECT_EQ(names, expected);
    auto sets = hostCalls().callsTo("setLocalNotification");
    // Argument 3 is the delay in seconds. The reminders lie a day of 86400 seconds apart: 3600,
    // 90000 and 176400.
    EXPECT_EQ(sets[0].args[3].i(), 3600);
    EXPECT_EQ(sets[1].args[3].i(), 3600 + 86400);
    EXPECT_EQ(sets[2].args[3].i(), 3600 + 2 * 86400);
    // Without this the six calls above would still be recorded and the check for none after
    // openUrl would fail.
    hostCalls().clear();
    QNSpread::openUrl("a", "b", "c", "d", "e");
    EXPECT_TRUE(hostCalls().calls().empty());
    // The two log lines show that openUrl did run, which an empty call list alone would not prove.
    EXPECT_TRUE(harness_->log().contains(">>>>>>openRewardUrl1"));
    EXPECT_TRUE(harness_->log().contains(">>>>>>openRewardUrl2"));
}

}  // namespace
