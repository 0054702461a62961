// The JNI host bridge against a real JVM started in this process. The Java
// stand-ins (java/...) record how each method was reached.
#include <gtest/gtest.h>

#ifdef HOST_JNI_TEST_SKIP

// Calls Java methods through host::JniBackend, then asks the Java class over raw JNI what it saw.
// With HOST_JNI_TEST_SKIP defined, only a skipped test showing that text is built. Otherwise every
// fixture test builds its own backend on the one VM of the process; set-up drains the Java record,
// the test compares answers and record, and tear-down insists that no Java exception is pending.
// Tables feed the calls that arrive, the strings that round-trip and the methods that are missing.
// The last test goes the other way: a Java thread fires callbacks, and they run only when
// Director::stepFrame does.
TEST(JniBridge, NeedsAJdk) { GTEST_SKIP() << HOST_JNI_TEST_SKIP; }

#else

#include <jni.h>

#include <string>
#include <thread>
#include <vector>

#include "eng/Director.h"
#include "host/HostCallbacks.h"
#include "host/JniBackend.h"
#include "support/TestJvm.h"

// The JVM relies on SIGSEGV for its own null checks and safepoints; the
// sanitizer must let it have the signal.
extern "C" const char* __asan_default_options() { return "handle_segv=0:allow_user_segv_handler=1"; }

namespace {

using host::HostArg;
using host::HostArgs;
using host::HostResult;
using host::HostResultType;

const char* kQN = host::kHostClass;
// Has to stay above the case tables: they splice it into signatures during static initialization,
// which follows the order of definition within a file. "(" + kS + ")V" gives
// (Ljava/lang/String;)V.
const std::string kS = "Ljava/lang/String;";

// One VM per process (a JVM cannot be started twice).
JavaVM* sharedVM() { return testjvm::sharedVM(HOST_JNI_TEST_JAR); }

// A JNIEnv belongs to a single thread, so this pointer must not be handed to a worker.
JNIEnv* mainEnv() { return testjvm::envOf(sharedVM()); }

// What the Java side recorded since the last take (raw JNI, independent of
// the bridge).
std::vector<std::string> takeCalls(JNIEnv* env) {
    std::vector<std::string> out;
    jclass c = env->FindClass(kQN);
    jmethodID m = env->GetStaticMethodID(c, "takeCalls", "()[Ljava/lang/String;");
    auto arr = static_cast<jobjectArray>(env->CallStaticObjectMethod(c, m));
    // JNI allows very few calls while an exception is pending, and TearDown would report it too,
    // so it is cleared before the failure is noted. ADD_FAILURE does not stop the test; the caller
    // goes on with an empty list.
    if (env->ExceptionCheck() || !arr) {
        env->ExceptionClear();
        ADD_FAILURE() << "QNJni.takeCalls failed";
        env->DeleteLocalRef(c);
        return out;
    }
    const jsize n = env->GetArrayLength(arr);
    for (jsize i = 0; i < n; ++i) {
        auto s = static_cast<jstring>(env->GetObjectArrayElement(arr, i));
        out.push_back(host::fromJavaString(env, s));
        // Released on each pass because this native code was not called from Java: no returning
        // Java frame frees the references for it.
        env->DeleteLocalRef(s);
    }
    env->DeleteLocalRef(arr);
    env->DeleteLocalRef(c);
    return out;
}

class JniBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, but gtest still runs TearDown, which is why
        // env starts as null and is checked there.
        ASSERT_NE(sharedVM(), nullptr) << "the JDK is installed but its JVM does not start";
        env = mainEnv();
        ASSERT_NE(env, nullptr);
        backend = std::make_unique<host::JniBackend>(sharedVM());
        // The VM outlives each test, and some tests never take their records, so leftovers are
        // thrown away before the body runs.
        takeCalls(env);
    }
    void TearDown() override {
        if (env) {
            EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
        }
    }

    JNIEnv* env = nullptr;
    std::unique_ptr<host::JniBackend> backend;
};

// --- calls arrive with their names, signatures and arguments ----------------------

struct CallCase {
    const char* name;
    std::string method, signature;
    HostArgs args;
    // Method name and signature joined, then the arguments separated by spaces with strings in
    // quotes, as in: showMCAdStickee(ZI)V true 2.
    std::string recorded;  // what the Java side saw
    HostResult expected;   // type and value (found is always true)
};

// Sets the type and its one matching field. The other fields keep their defaults, and the test
// compares those as well.
HostResult boolResult(bool b) {
    HostResult r;
    r.type = HostResultType::Bool;
    r.b = b;
    return r;
}
HostResult intResult(int i) {
    HostResult r;
    r.type = HostResultType::Int;
    r.i = i;
    return r;
}
HostResult stringResult(std::string s) {
    HostResult r;
    r.type = HostResultType::String;
    r.s = std::move(s);
    return r;
}

class JniCallTest : public JniBridgeTest, public ::testing::WithParamInterface<CallCase> {};

// Checks both ends of one call: the HostResult that came back and the text Java recorded. All
// value fields are compared whatever the type, so an int answer that also set the bool or the
// string would fail.
TEST_P(JniCallTest, ArrivesAsCalled) {
    const CallCase& c = GetParam();
    HostResult r = backend->call(kQN, c.method, c.signature, c.args);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.type, c.expected.type);
    EXPECT_EQ(r.b, c.expected.b);
    EXPECT_EQ(r.i, c.expected.i);
    EXPECT_EQ(r.s, c.expected.s);
    EXPECT_FALSE(env->ExceptionCheck());
    // The list must hold exactly this one entry, so a call that never arrived and a call made
    // twice both fail.
    EXPECT_EQ(takeCalls(env), std::vector<std::string>{c.recorded});
}

// An expected value of {} is a default HostResult, used for the void methods. The two pick rows
// share a name and differ only in signature, so they show that the signature selects the overload.
// 1.5 and 2.25 are exact in binary, which keeps the recorded text free of rounding.
const CallCase kCallCases[] = {
    {"NoArguments", "showExitConfirmDlg", "()V", {}, "showExitConfirmDlg()V", {}},
    {"BoolAndInt", "showMCAdStickee", "(ZI)V", {true, 2}, "showMCAdStickee(ZI)V true 2", {}},
    {"FalseAndZero", "showMCAdStickee", "(ZI)V", {false, 0}, "showMCAdStickee(ZI)V false 0", {}},
    {"OneString", "logFlurryEvent", "(" + kS + ")V", {"KR_HallScene"},
     "logFlurryEvent(Ljava/lang/String;)V \"KR_HallScene\"", {}},
    {"IntStringStringInt", "setLocalNotification", "(I" + kS + kS + "I)V",
     {1, "", "Your Daily Bonus is ready! Get it Now!", 3600},
     "setLocalNotification(ILjava/lang/String;Ljava/lang/String;I)V 1 \"\" \"Your Daily Bonus is ready! Get it Now!\" 3600",
     {}},
    {"TwoStringsInOrder", "showNativeShareUI", "(" + kS + kS + ")V", {"", "/album/screen.png"},
     "showNativeShareUI(Ljava/lang/String;Ljava/lang/String;)V \"\" \"/album/screen.png\"", {}},
    {"FloatAndDouble", "tune", "(FD)V", {1.5f, 2.25}, "tune(FD)V 1.5 2.25", {}},
    {"IntResult", "sum", "(II)I", {40, 2}, "sum(II)I 40 2", intResult(42)},
    {"NegativeInts", "sum", "(II)I", {-7, -8}, "sum(II)I -7 -8", intResult(-15)},
    {"BoolResult", "shouldShowReward", "()Z", {}, "shouldShowReward()Z", boolResult(true)},
    {"StringResult", "getAlbumPath", "()" + kS, {}, "getAlbumPath()Ljava/lang/String;",
     stringResult("/sdcard/Pictures/hospital/")},
    {"OverloadByInt", "pick", "(I)V", {3}, "pick(I)V 3", {}},
    {"OverloadByString", "pick", "(" + kS + ")V", {"x"}, "pick(Ljava/lang/String;)V \"x\"", {}},
};

// The name becomes part of the test's name, so it must be unique within the table and use only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Host, JniCallTest, ::testing::ValuesIn(kCallCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- strings ---------------------------------------------------------------------------

struct StringCase {
    const char* name;
    std::string sent;
    // Equals sent for valid UTF-8; each malformed sequence in the table comes back as U+FFFD, the
    // bytes EF BF BD.
    std::string back;  // what comes back through Java
    int units;         // UTF-16 units Java sees
};

class JniStringTest : public JniBridgeTest, public ::testing::WithParamInterface<StringCase> {};

// The echo alone could pass if the two conversions made opposite mistakes, so Java also counts the
// units it received.
TEST_P(JniStringTest, RoundTrips) {
    const StringCase& c = GetParam();
    const std::string echo = "(" + kS + ")" + kS;
    EXPECT_EQ(backend->call(kQN, "echo", echo, {c.sent}).s, c.back);
    EXPECT_EQ(backend->call(kQN, "units", "(" + kS + ")I", {c.sent}).i, c.units);
    EXPECT_FALSE(env->ExceptionCheck());
}

// Units are not bytes: the Latin row sends six bytes and Java sees 5 units. A malformed sequence
// is replaced as a whole, so the two bytes C0 AF and the three bytes ED A0 80 each give 1 unit.
// The NUL row passes a length because a plain literal would end at the NUL. Literals such as
// "a\xFF" "b" are split so that the hex escape does not swallow the b.
const StringCase kStringCases[] = {
    {"Empty", "", "", 0},
    {"Ascii", "KR_BloodTestScene", "KR_BloodTestScene", 17},
    {"Spaces", "free gems.png", "free gems.png", 13},
    {"Latin", "h\xC3\xA9llo", "h\xC3\xA9llo", 5},
    {"Japanese", "\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC", 2},
    // Outside the basic plane: one code point, two UTF-16 units (modified
    // UTF-8 would have mangled it).
    {"Emoji", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", 2},
    {"EmbeddedNul", std::string("a\0b", 3), std::string("a\0b", 3), 3},
    {"InvalidByte", "a\xFF" "b", "a\xEF\xBF\xBD" "b", 3},
    {"TruncatedSequence", "a\xC3", "a\xEF\xBF\xBD", 2},
    {"StrayContinuation", "\x80z", "\xEF\xBF\xBDz", 2},
    {"OverlongSlash", "\xC0\xAF", "\xEF\xBF\xBD", 1},
    {"EncodedSurrogate", "\xED\xA0\x80", "\xEF\xBF\xBD", 1},
};

INSTANTIATE_TEST_SUITE_P(Host, JniStringTest, ::testing::ValuesIn(kStringCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JniBridgeTest, EmojiIsOneCodePointInJava) {
    // The emoji takes two UTF-16 units and the exclamation mark one, yet Java must count 2 code
    // points, not 3.
    EXPECT_EQ(backend->call(kQN, "codePoints", "(" + kS + ")I", {"\xF0\x9F\x98\x80!"}).i, 2);
}

// Found stays true, which tells a method that answered null from one that does not exist; the
// string is empty in both cases.
TEST_F(JniBridgeTest, NullStringAnswerReadsAsEmpty) {
    HostResult r = backend->call(kQN, "nullString", "()" + kS, {});
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.s, "");
}

TEST_F(JniBridgeTest, UnpairedSurrogateFromJavaIsReplaced) {
    // A lone surrogate has no valid UTF-8 form, so U+FFFD takes its place and the letters on
    // either side survive.
    EXPECT_EQ(backend->call(kQN, "unpairedSurrogate", "()" + kS, {}).s, "a\xEF\xBF\xBD" "b");
}

// --- missing or failing methods are harmless -----------------------------------------

struct MissingCase {
    const char* name;
    std::string className, method, signature;
    HostArgs args;
    HostResultType type;
};

class JniMissingTest : public JniBridgeTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(JniMissingTest, AnswersNeutrallyWithNothingPending) {
    const MissingCase& c = GetParam();
    HostResult r = backend->call(c.className, c.method, c.signature, c.args);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.type, c.type);
    EXPECT_FALSE(r.b);
    EXPECT_EQ(r.i, 0);
    EXPECT_EQ(r.s, "");
    // A failed JNI lookup of a class or method leaves an exception pending, so the bridge has to
    // clear it before it returns.
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_TRUE(takeCalls(env).empty());
    // The bridge still works afterwards.
    EXPECT_EQ(backend->call(kQN, "sum", "(II)I", {1, 2}).i, 3);
}

// JNI matches the whole descriptor, so shouldShowReward, which exists as ()Z, is missing when
// asked for as ()I. Lookup is for static methods only, hence the instance row. The takeCalls row
// names a real method, but the bridge does not accept its array return.
const MissingCase kMissingCases[] = {
    {"UnknownVoid", kQN, "showUnityAds", "()V", {}, HostResultType::Void},
    {"UnknownBool", kQN, "canShare", "()Z", {}, HostResultType::Bool},
    {"UnknownInt", kQN, "noSuchCounter", "()I", {}, HostResultType::Int},
    {"UnknownString", kQN, "noSuchPath", "()" + kS, {}, HostResultType::String},
    {"WrongSignature", kQN, "logFlurryEvent", "(I)V", {5}, HostResultType::Void},
    {"WrongReturnType", kQN, "shouldShowReward", "()I", {}, HostResultType::Int},
    {"InstanceMethod", kQN, "instanceOnly", "()V", {}, HostResultType::Void},
    {"MissingClass", "com/plinkar/tamez/template/NoSuchHost", "getAlbumPath", "()" + kS, {},
     HostResultType::String},
    {"MalformedClassName", "com..plinkar//x", "showExitConfirmDlg", "()V", {}, HostResultType::Void},
    {"ArgumentsDoNotFit", kQN, "showMCAdStickee", "(ZI)V", {"two"}, HostResultType::Void},
    {"TooFewArguments", kQN, "sum", "(II)I", {1}, HostResultType::Void},
    {"UnsupportedSignature", kQN, "takeCalls", "()[" + kS, {}, HostResultType::Void},
};

INSTANTIATE_TEST_SUITE_P(Host, JniMissingTest, ::testing::ValuesIn(kMissingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A method that throws was still reached, so found is true and the record holds its call; only the
// value falls back to false or an empty string. The final sum shows that the bridge works after
// three exceptions in a row.
TEST_F(JniBridgeTest, ThrowingMethodsAreClearedAndAnswerNeutrally) {
    HostResult v = backend->call(kQN, "boom", "()V", {});
    EXPECT_TRUE(v.found);
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(takeCalls(env), std::vector<std::string>{"boom()V"});
    EXPECT_FALSE(backend->call(kQN, "boomBool", "()Z", {}).b);
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(backend->call(kQN, "boomString", "()" + kS, {}).s, "");
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(backend->call(kQN, "sum", "(II)I", {2, 2}).i, 4);
}

TEST_F(JniBridgeTest, PendingExceptionBeforeACallIsCleared) {
    jclass c = env->FindClass("java/lang/IllegalStateException");
    env->ThrowNew(c, "left over");
    // DeleteLocalRef is one of the few JNI functions that may be called while an exception is
    // pending.
    env->DeleteLocalRef(c);
    // Must give 21: the old exception is neither left to block the lookup nor taken for a failure
    // of this call.
    EXPECT_EQ(backend->call(kQN, "sum", "(II)I", {20, 1}).i, 21);
    EXPECT_FALSE(env->ExceptionCheck());
}

TEST_F(JniBridgeTest, HasMethodTellsPresentFromMissing) {
    EXPECT_TRUE(backend->hasMethod(kQN, "showMCAdStickee", "(ZI)V"));
    // The name exists, but only with (ZI)V, so a name without its exact signature counts as
    // missing.
    EXPECT_FALSE(backend->hasMethod(kQN, "showMCAdStickee", "()V"));
    EXPECT_FALSE(backend->hasMethod("no/Such", "x", "()V"));
    EXPECT_FALSE(env->ExceptionCheck());
}

// A std::thread starts with no JNIEnv, so the backend must attach it before it can call Java. The
// second call shows that the same thread can go on using the bridge.
TEST_F(JniBridgeTest, ThreadUnknownToTheVmIsAttached) {
    std::string name, echoed;
    std::thread worker([&] {
        name = backend->call(kQN, "threadName", "()" + kS, {}).s;
        echoed = backend->call(kQN, "echo", "(" + kS + ")" + kS, {"from a worker"}).s;
    });
    // The join also orders the worker's writes to name and echoed before the reads below.
    worker.join();
    EXPECT_FALSE(name.empty());
    EXPECT_NE(name, "main");
    EXPECT_EQ(echoed, "from a worker");
}

TEST_F(JniBridgeTest, InstalledBackendServesTheWrappersHelpers) {
    host::setBackend(std::make_unique<host::JniBackend>(sharedVM()));
    EXPECT_TRUE(host::callBool("shouldShowReward", "()Z"));
    EXPECT_EQ(host::callString("getAlbumPath", "()" + kS), "/sdcard/Pictures/hospital/");
    EXPECT_EQ(host::callInt("sum", "(II)I", {5, 6}), 11);
    EXPECT_FALSE(host::callBool("canShare", "()Z"));
    // The installed backend is global, so it is removed here to keep later tests from inheriting
    // it.
    host::setBackend(nullptr);
}

// --- callbacks from the host's thread reach the frame loop -----------------------------

TEST_F(JniBridgeTest, CallbacksFromAJavaThreadRunOnTheNextFrameInOrder) {
    // A fresh director has no work queued by an earlier test that could run in the frame below.
    eng::Director::destroyInstance();
    eng::Director* director = eng::Director::getInstance();
    // Has to come before fireFromThread, whose Java code calls these native methods.
    ASSERT_EQ(host::registerNativeCallbacks(env), 7);

    struct Got {
        std::string name;
        HostArgs args;
        std::thread::id thread;
    };
    std::vector<Got> got;
    for (const char* name :
         {host::callbacks::kShowWarnVideo, host::callbacks::kRemoveWarnVideo, host::callbacks::kDidCompleteVideo,
          host::callbacks::kDidReceiveRewardResponse, host::callbacks::kDidFailToReceiveRewardResponse,
          host::callbacks::kPictureDidSave, host::callbacks::kChangeTotalMoney}) {
        // The handler keeps its own copy of the name but only a reference to got, so it must not
        // outlive this test.
        host::HostCallbacks::instance().setHandler(
            name, [&got, n = std::string(name)](const HostArgs& a) { got.push_back({n, a, std::this_thread::get_id()}); });
    }

    jclass service = env->FindClass(host::kCallbackClass);
    ASSERT_NE(service, nullptr);
    jmethodID fire = env->GetStaticMethodID(service, "fireFromThread", "()V");
    // Only one frame follows, so the test relies on all seven callbacks being queued by the time
    // this returns.
    env->CallStaticVoidMethod(service, fire);
    ASSERT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(service);

    EXPECT_TRUE(got.empty()) << "callbacks must wait for the frame loop";
    director->stepFrame();

    std::vector<std::string> names;
    for (const auto& g : got) names.push_back(g.name);
    // This is the order in which Java fires them, not the order in which the handlers were set
    // above.
    EXPECT_EQ(names, (std::vector<std::string>{"showWarnVideo", "pictureDidSave", "didReceiveRewardResponse",
                                               "didFailToReceiveRewardResponse", "changeTotalMoney",
                                               "didCompleteVideo", "removeWarnVideo"}));
    for (const auto& g : got) EXPECT_EQ(g.thread, std::this_thread::get_id()) << g.name;
    // Fatal on purpose: the lines below index into got.
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[1].args, (HostArgs{7}));
    // The five strings after the unread first one; null reads as "".
    EXPECT_EQ(got[2].args, (HostArgs{"icon.png", "Get the app \xC3\xA9\xF0\x9F\x98\x80", "l1", "", "l3"}));
    EXPECT_TRUE(got[0].args.empty());

    // Drops the handlers while the got they refer to still exists.
    host::HostCallbacks::instance().clearAll();
    eng::Director::destroyInstance();
}

}  // namespace

#endif
