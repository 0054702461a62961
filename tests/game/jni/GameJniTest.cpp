// The game's host wrappers and service classes against a real JVM started in
// this process, through the real JNI backend. The Java stand-ins (java/...)
// record what reached them.
//
// Only one VM can be made per process, so every test shares it. The full
// stand-in host class sits on the VM's class path; the stand-ins for a host
// that lacks the methods, or has no host class at all, sit on class loaders
// of their own. Native code sees them while a native method of a class from
// such a loader runs (JNI looks classes up through the loader of the running
// native method's class), so those tests call the wrappers from inside
// gamejni.IsolatedRunner.run().
#include <gtest/gtest.h>

#ifdef GAME_JNI_TEST_SKIP

TEST(GameJni, NeedsAJdk) { GTEST_SKIP() << GAME_JNI_TEST_SKIP; }

#else

#include <jni.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/HostBackend.h"
#include "host/JniBackend.h"
#include "shell/QNJni.h"
#include "shell/QNServices.h"
#include "support/TestJvm.h"

// The JVM relies on SIGSEGV for its own null checks and safepoints; the
// sanitizer must let it have the signal.
extern "C" const char* __asan_default_options() { return "handle_segv=0:allow_user_segv_handler=1"; }
// The VM keeps allocations of its own (made through its os::malloc and
// os::strdup, and zlib state of the class-path jars) until the process
// ends; leaks allocated by the VM itself are not ours to report.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:os::malloc\n"
           "leak:os::strdup\n"
           "leak:Java_java_util_zip_Inflater_init\n"
           "leak:libz.so\n";
}

namespace {

using Lines = std::vector<std::string>;

// --- the shared VM and raw JNI helpers (independent of the bridge) ------------------

JavaVM* sharedVM() { return testjvm::sharedVM(GAME_JNI_HOST_JAR); }

JNIEnv* mainEnv() { return testjvm::envOf(sharedVM()); }

// A static "()[Ljava/lang/String;" method's answer; a failure is reported
// and reads as an empty list.
Lines staticStrings(JNIEnv* env, jclass owner, const char* method) {
    Lines out;
    jmethodID id = env->GetStaticMethodID(owner, method, "()[Ljava/lang/String;");
    auto array = id ? static_cast<jobjectArray>(env->CallStaticObjectMethod(owner, id)) : nullptr;
    if (env->ExceptionCheck() || !array) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        ADD_FAILURE() << method << " failed";
        return out;
    }
    const jsize count = env->GetArrayLength(array);
    for (jsize i = 0; i < count; ++i) {
        auto line = static_cast<jstring>(env->GetObjectArrayElement(array, i));
        out.push_back(host::fromJavaString(env, line));
        env->DeleteLocalRef(line);
    }
    env->DeleteLocalRef(array);
    return out;
}

Lines staticStrings(JNIEnv* env, const char* className, const char* method) {
    jclass owner = env->FindClass(className);
    if (!owner) {
        env->ExceptionClear();
        ADD_FAILURE() << className << " not found";
        return {};
    }
    Lines out = staticStrings(env, owner, method);
    env->DeleteLocalRef(owner);
    return out;
}

// What the full stand-in recorded since the last take.
Lines takeCalls(JNIEnv* env) { return staticStrings(env, "gamejni/CallLog", "take"); }

// --- the isolated runners -----------------------------------------------------------

std::function<void(JNIEnv*)>* g_insideRunner = nullptr;

void JNICALL runInside(JNIEnv* env, jclass) {
    if (g_insideRunner) (*g_insideRunner)(env);
}

// gamejni.IsolatedRunner loaded from `jar` on a class loader of its own,
// with run() bound to runInside (kept for the whole process); nullptr on
// failure.
jclass isolatedRunner(JNIEnv* env, const std::string& jar) {
    static std::map<std::string, jclass> runners;
    if (auto it = runners.find(jar); it != runners.end()) return it->second;
    jclass loaders = env->FindClass("gamejni/Loaders");
    if (!loaders) {
        env->ExceptionClear();
        return nullptr;
    }
    jmethodID load = env->GetStaticMethodID(loaders, "isolatedRunner", "(Ljava/lang/String;)Ljava/lang/Class;");
    jstring path = env->NewStringUTF(jar.c_str());
    auto local = static_cast<jclass>(env->CallStaticObjectMethod(loaders, load, path));
    env->DeleteLocalRef(path);
    env->DeleteLocalRef(loaders);
    if (env->ExceptionCheck() || !local) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        return nullptr;
    }
    JNINativeMethod run{const_cast<char*>("run"), const_cast<char*>("()V"), reinterpret_cast<void*>(&runInside)};
    const bool bound = env->RegisterNatives(local, &run, 1) == JNI_OK;
    if (!bound) env->ExceptionClear();
    auto global = bound ? static_cast<jclass>(env->NewGlobalRef(local)) : nullptr;
    env->DeleteLocalRef(local);
    if (global) runners[jar] = global;
    return global;
}

// Runs `body` on this thread inside the runner's native run().
void runIsolated(JNIEnv* env, jclass runner, std::function<void(JNIEnv*)> body) {
    g_insideRunner = &body;
    jmethodID run = env->GetStaticMethodID(runner, "run", "()V");
    env->CallStaticVoidMethod(runner, run);
    g_insideRunner = nullptr;
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        ADD_FAILURE() << "IsolatedRunner.run threw";
    }
}

bool runnerSeesHostClass(JNIEnv* env, jclass runner) {
    jmethodID sees = env->GetStaticMethodID(runner, "seesHostClass", "()Z");
    const bool answer = env->CallStaticBooleanMethod(runner, sees) == JNI_TRUE;
    env->ExceptionClear();
    return answer;
}

// --- every game-side operation that reaches (or must not reach) the host ------------

// An operation, what the host sees of it (one line per host call: method
// name, then the arguments, strings quoted with their non-ASCII characters
// as code points) and its answer, printed: "" for void, "true"/"false", or
// the string.
struct WrapperCase {
    std::string name;
    std::function<std::string()> call;
    Lines recorded;
    std::string answer;   // from the full stand-in
    std::string neutral;  // when the host lacks the method
};

std::ostream& operator<<(std::ostream& out, const WrapperCase& wrapperCase) { return out << wrapperCase.name; }

WrapperCase voidCase(std::string name, std::function<void()> operation, Lines recorded) {
    return {std::move(name), [operation] { operation(); return std::string(); }, std::move(recorded), "", ""};
}
WrapperCase boolCase(std::string name, std::function<bool()> operation, Lines recorded) {
    return {std::move(name), [operation] { return std::string(operation() ? "true" : "false"); },
            std::move(recorded), "true", "false"};
}
WrapperCase stringCase(std::string name, std::function<std::string()> operation, Lines recorded,
                       std::string answer) {
    return {std::move(name), std::move(operation), std::move(recorded), std::move(answer), ""};
}

// "KR_Hallé 日本 😀" in UTF-8: Latin-1, two basic-plane and one supplementary
// character, and how the host must see them.
const char* const kNonAscii = "KR_Hall\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80";
const std::string kNonAsciiSeen = R"("KR_Hall\u{e9} \u{65e5}\u{672c} \u{1f600}")";

const std::string kReminder = R"("Your Daily Bonus is ready! Get it Now!")";

std::vector<WrapperCase> wrapperCases() {
    return {
        // The back-key handlers call this wrapper directly.
        voidCase("ExitConfirm", [] { showExitConfirmDlgJNI(); }, {"showExitConfirmDlg"}),
        voidCase("Interstitial", [] { QNAD::showInterstritial(); }, {"showADInterstritial"}),
        voidCase("StickeeShown", [] { QNAD::showStickee(true, 2); }, {"showMCAdStickee true 2"}),
        voidCase("StickeeHiddenOtherKind", [] { QNAD::showStickee(false, 5); }, {"showMCAdStickee false 5"}),
        voidCase("RewardedVideo", [] { QNAD::showRewardedVideo(); }, {"loadRewardedVideo"}),
        voidCase("EventNonAscii", [] { QNAD::logFlurryEvent(kNonAscii); }, {"logFlurryEvent " + kNonAsciiSeen}),
        voidCase("EventNullName", [] { QNAD::logFlurryEvent(nullptr); }, {R"(logFlurryEvent "")"}),
        voidCase("TimedEventStart", [] { QNAD::logFlurryTimedEvent("MiniGames"); },
                 {R"(logFlurryTimedEvent "MiniGames")"}),
        voidCase("TimedEventEnd", [] { QNAD::endFlurryTimedEvent("MiniGames"); },
                 {R"(endFlurryTimedEvent "MiniGames")"}),
        voidCase("AdDown", [] { QNAD::moveAdToBottom(); }, {"moveAdDown"}),
        voidCase("AdTop", [] { QNAD::moveAdToTop(); }, {"moveAdTop"}),
        // Empty title, then the message; the delay truncated, the last argument dropped.
        voidCase("Notification", [] { QNSpread::setLocalNotification("Checkup at 9 \xE2\x9C\x93", 2, 59.9, 7); },
                 {R"(setLocalNotification 2 "" "Checkup at 9 \u{2713}" 59)"}),
        voidCase("NotificationCancel", [] { QNSpread::cancelLocalNotification(3); }, {"cancelLocalNotification 3"}),
        voidCase("BonusReminders", [] { QNSpread::scheduleBonusNotification(3600); },
                 {"cancelLocalNotification 1", "cancelLocalNotification 2", "cancelLocalNotification 3",
                  "setLocalNotification 1 \"\" " + kReminder + " 3600",
                  "setLocalNotification 2 \"\" " + kReminder + " 90000",
                  "setLocalNotification 3 \"\" " + kReminder + " 176400"}),
        voidCase("BonusRemindersCancelled", [] { QNSpread::cancelBonusNotification(); },
                 {"cancelLocalNotification 1", "cancelLocalNotification 2", "cancelLocalNotification 3"}),
        voidCase("Shortcut", [] { QNSpread::addToScreen(); }, {"addToScreen"}),
        voidCase("Portal", [] { QNSpread::openzintuUrl(); }, {"openzintuUrl"}),
        voidCase("MoreApps", [] { QNSpread::showMoreApp(); }, {"showMoreApp"}),
        voidCase("ChartboostTrue", [] { QNSpread::loadChartBoost(true); }, {"loadChartBoost"}),
        voidCase("ChartboostFalse", [] { QNSpread::loadChartBoost(false); }, {"loadChartBoost"}),
        stringCase("AlbumPath", [] { return QNSpread::getAlbumPath(); }, {"getAlbumPath"}, "/album/"),
        voidCase("RewardRequest", [] { QNSpread::loadRewardRequest("offer-7"); }, {R"(loadRewardRequest "offer-7")"}),
        voidCase("RewardRequestCancelled", [] { QNSpread::cancleRewardRequest(); }, {"cancleRewardRequest"}),
        boolCase("ShouldShowReward", [] { return QNSpread::shouldShowReward(); }, {"shouldShowReward"}),
        // The download button's call never reaches the host.
        voidCase("OpenUrlStaysHome", [] { QNSpread::openUrl("a", "b", "c", "d", "e"); }, {}),
        voidCase("ShareEmptyTextFirst", [] { QNSharers::showNativeShareUI("", "/album/screen.png"); },
                 {R"(showNativeShareUI "" "/album/screen.png")"}),
        voidCase("ShareTextThenPath", [] { QNSharers::showNativeShareUI(kNonAscii, "/album/\xE7\x94\xBB.png"); },
                 {"showNativeShareUI " + kNonAsciiSeen + R"( "/album/\u{753b}.png")"}),
        voidCase("SaveToAlbum", [] { QNSharers::saveToAlbumWithFile("/album/0.png"); },
                 {R"(saveToAlbumWithFile "/album/0.png")"}),
        voidCase("Mail", [] { QNSharers::shareByEmailWithFile("/album/mail.png"); },
                 {R"(shareByEmailWithFile "/album/mail.png")"}),
        voidCase("PickPhoto", [] { QNSharers::showPickPhotoWindow(); }, {"showPickPhotoWindow"}),
        voidCase("LoadingShown", [] { QNLoadingIndicator::showLoadingIndicator(); }, {"showLoadingIndicator"}),
        voidCase("LoadingHidden", [] { QNLoadingIndicator::hideLoadingIndicator(); }, {"hideLoadingIndicator"}),
        voidCase("SharersLoadingShown", [] { QNSharers::showLoadingIndicator(); }, {"showLoadingIndicator"}),
        voidCase("SharersLoadingHidden", [] { QNSharers::hideLoadingIndicator(); }, {"hideLoadingIndicator"}),
        // Wrappers without a service operation.
        voidCase("UnityAds", [] { showUnityAdsJNI(); }, {"showUnityAds"}),
        voidCase("TJ", [] { showTJJNI(); }, {"showTJ"}),
        voidCase("Inmobi", [] { loadInmobiJNI(); }, {"loadInmobi"}),
        boolCase("CanShare", [] { return canShareJNI(); }, {"canShare"}),
        voidCase("IssuedNotificationCancelled", [] { cancelIssuedNotificationJNI(9); },
                 {"cancelIssuedNotification 9"}),
    };
}

// --- fixtures -----------------------------------------------------------------------

class GameJniTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(sharedVM(), nullptr) << "the JDK is installed but its JVM does not start";
        env = mainEnv();
        ASSERT_NE(env, nullptr);
        // Each test finds the host class afresh (the bridge keeps classes
        // it found once).
        host::forgetClasses(env);
        host::setBackend(std::make_unique<host::JniBackend>(sharedVM()));
        takeCalls(env);
    }
    void TearDown() override {
        host::setBackend(nullptr);
        if (!env) return;
        EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
        env->ExceptionClear();
        host::forgetClasses(env);
    }

    JNIEnv* env = nullptr;
};

// --- the full host ------------------------------------------------------------------

class GameJniCall : public GameJniTest, public ::testing::WithParamInterface<WrapperCase> {};

TEST_P(GameJniCall, ReachesTheHostOnceWithItsArgumentsAndAnswers) {
    const WrapperCase& wrapperCase = GetParam();
    EXPECT_EQ(wrapperCase.call(), wrapperCase.answer);
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(takeCalls(env), wrapperCase.recorded);
}

INSTANTIATE_TEST_SUITE_P(Wrappers, GameJniCall, ::testing::ValuesIn(wrapperCases()),
                         [](const auto& info) { return info.param.name; });

// The table above reaches every method the stand-in host offers, and nothing
// else.
TEST_F(GameJniTest, EveryHostMethodOfTheStandInIsCovered) {
    std::set<std::string> reached;
    for (const WrapperCase& wrapperCase : wrapperCases())
        for (const std::string& line : wrapperCase.recorded) reached.insert(line.substr(0, line.find(' ')));
    EXPECT_EQ(Lines(reached.begin(), reached.end()), staticStrings(env, "gamejni/Loaders", "hostMethods"));
}

// A whole sequence keeps its order across host calls of different kinds.
TEST_F(GameJniTest, CallsInARowArriveInOrder) {
    QNLoadingIndicator::showLoadingIndicator();
    const std::string album = QNSpread::getAlbumPath();
    QNSharers::showNativeShareUI("", (album + "screen.png").c_str());
    QNLoadingIndicator::hideLoadingIndicator();
    EXPECT_EQ(takeCalls(env), (Lines{"showLoadingIndicator", "getAlbumPath",
                                     R"(showNativeShareUI "" "/album/screen.png")", "hideLoadingIndicator"}));
}

// --- hosts without the methods ----------------------------------------------------

struct MissingHost {
    const char* name;
    const char* jar;
    bool hasHostClass;
};

std::ostream& operator<<(std::ostream& out, const MissingHost& missing) { return out << missing.name; }

class GameJniMissing : public GameJniTest, public ::testing::WithParamInterface<MissingHost> {};

TEST_P(GameJniMissing, EveryWrapperAnswersNeutrallyAndLaterCallsStillWork) {
    const MissingHost& missing = GetParam();
    jclass runner = isolatedRunner(env, missing.jar);
    ASSERT_NE(runner, nullptr) << "cannot load the isolated runner from " << missing.jar;
    ASSERT_EQ(runnerSeesHostClass(env, runner), missing.hasHostClass);

    host::forgetClasses(env);
    int callsMade = 0;
    runIsolated(env, runner, [&](JNIEnv* inner) {
        for (const WrapperCase& wrapperCase : wrapperCases()) {
            EXPECT_EQ(wrapperCase.call(), wrapperCase.neutral) << wrapperCase.name;
            EXPECT_FALSE(inner->ExceptionCheck()) << wrapperCase.name << " left a Java exception pending";
            inner->ExceptionClear();
            ++callsMade;
        }
        // The bridge, asked directly, agrees that the method is not there.
        EXPECT_FALSE(host::getBackend().hasMethod(kQNJniClassPath, "shouldShowReward", "()Z"));
    });
    EXPECT_EQ(callsMade, static_cast<int>(wrapperCases().size()));
    EXPECT_FALSE(env->ExceptionCheck());
    // Neither the near-misses of the trimmed host nor the full host were reached.
    EXPECT_EQ(staticStrings(env, runner, "hostCalls"), Lines{});
    EXPECT_EQ(takeCalls(env), Lines{});

    // Back on a host that has the methods, the same wrappers work again.
    host::forgetClasses(env);
    EXPECT_TRUE(QNSpread::shouldShowReward());
    EXPECT_EQ(QNSpread::getAlbumPath(), "/album/");
    EXPECT_TRUE(canShareJNI());
    QNAD::logFlurryEvent(kNonAscii);
    EXPECT_EQ(takeCalls(env), (Lines{"shouldShowReward", "getAlbumPath", "canShare", "logFlurryEvent " + kNonAsciiSeen}));
}

const MissingHost kMissingHosts[] = {
    {"HostClassLacksTheMethods", GAME_JNI_BARE_JAR, true},
    {"NoHostClass", GAME_JNI_NOCLASS_JAR, false},
};

INSTANTIATE_TEST_SUITE_P(Hosts, GameJniMissing, ::testing::ValuesIn(kMissingHosts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#endif
