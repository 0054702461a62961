// The bridge's shared rules (signatures, neutral answers, the installed
// backend) and the recording host that game tests use in place of the phone.
#include <gtest/gtest.h>

#include <thread>

#include "eng/Director.h"
#include "eng/Log.h"
#include "host/HostCallbacks.h"
#include "host/RecordingHost.h"

namespace {

using host::HostArg;
using host::HostArgs;
using host::HostResultType;

// Tests the host layer without a JVM. The first part needs no fixture: it parses signatures,
// checks argument kinds and calls the helpers with no backend set. The fixture then installs a
// RecordingHost as the global backend, so host::call and its typed helpers land in rec, which
// stores each call and gives canned or neutral answers. Callbacks go the other way: rec fires
// them, HostCallbacks holds the handlers, and nothing runs until director->stepFrame(). Director,
// backend, handlers and log echo are shared by the whole process, so tear-down resets them all.
const std::string kS = "Ljava/lang/String;";

// Gives each test a new director and a new recorder. The rec pointer is only borrowed from the
// installed backend and must not be used once that backend is replaced.
class RecordingHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::destroyInstance();
        director = eng::Director::getInstance();
        rec = &host::installRecordingHost();
        eng::setLogEcho(false);
    }
    void TearDown() override {
        // Handlers capture locals of the test body, which are gone by now, so none may stay
        // registered.
        host::HostCallbacks::instance().clearAll();
        host::setBackend(nullptr);
        eng::Director::destroyInstance();
        eng::setLogEcho(true);
    }
    eng::Director* director = nullptr;
    host::RecordingHost* rec = nullptr;
};

// --- signatures --------------------------------------------------------------------

struct SigCase {
    const char* name;
    std::string signature;
    // When false, the two fields below are not compared; they are only filled in to complete the
    // row.
    bool ok;
    // One letter for each parameter, with L for a whole String: (I, String, String, I) becomes I,
    // L, L, I.
    std::vector<char> params;
    HostResultType result;
};

class SignatureTest : public ::testing::TestWithParam<SigCase> {};

TEST_P(SignatureTest, Parses) {
    const SigCase& c = GetParam();
    host::Signature sig;
    ASSERT_EQ(host::parseSignature(c.signature, sig), c.ok);
    // After a refusal nothing is promised about what sig holds.
    if (!c.ok) return;
    EXPECT_EQ(sig.params, c.params);
    EXPECT_EQ(sig.result, c.result);
}

// The accepted set is narrower than JNI's own: long, arrays and objects other than String are
// valid descriptors there but are refused here. The whole text must be used up, so ()VV fails on
// its second V.
const SigCase kSigCases[] = {
    {"Void", "()V", true, {}, HostResultType::Void},
    {"BoolInt", "(ZI)V", true, {'Z', 'I'}, HostResultType::Void},
    {"Notification", "(I" + kS + kS + "I)V", true, {'I', 'L', 'L', 'I'}, HostResultType::Void},
    {"StringResult", "()" + kS, true, {}, HostResultType::String},
    {"FloatDoubleBool", "(FD)Z", true, {'F', 'D'}, HostResultType::Bool},
    {"IntResult", "(II)I", true, {'I', 'I'}, HostResultType::Int},
    {"Empty", "", false, {}, HostResultType::Void},
    {"NoParens", "V", false, {}, HostResultType::Void},
    {"Unclosed", "(I", false, {}, HostResultType::Void},
    {"NoReturn", "(I)", false, {}, HostResultType::Void},
    {"OtherObject", "(Ljava/lang/Object;)V", false, {}, HostResultType::Void},
    {"Array", "()[I", false, {}, HostResultType::Void},
    {"LongParam", "(J)V", false, {}, HostResultType::Void},
    {"TrailingJunk", "()VV", false, {}, HostResultType::Void},
    {"StringMissingSemicolon", "(Ljava/lang/String)V", false, {}, HostResultType::Void},
};

INSTANTIATE_TEST_SUITE_P(Host, SignatureTest, ::testing::ValuesIn(kSigCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A string literal would convert to bool more readily than to std::string, so the L for "a" shows
// that C strings have a constructor of their own. A null pointer is accepted and reads as an empty
// string.
TEST(HostArgTest, KindsFollowTheConstructor) {
    EXPECT_EQ(HostArg("a").typeLetter(), 'L');
    EXPECT_EQ(HostArg(std::string("a")).typeLetter(), 'L');
    EXPECT_EQ(HostArg(static_cast<const char*>(nullptr)).str(), "");
    EXPECT_EQ(HostArg(3).typeLetter(), 'I');
    EXPECT_EQ(HostArg(true).typeLetter(), 'Z');
    EXPECT_EQ(HostArg(1.5f).typeLetter(), 'F');
    EXPECT_EQ(HostArg(1.5).typeLetter(), 'D');
    // Equality compares the kind as well as the value: 1 and true are equal in plain C++, and so
    // are 1.5f and 1.5, yet as arguments they differ.
    EXPECT_FALSE(HostArg(1) == HostArg(true));
    EXPECT_FALSE(HostArg(1.5f) == HostArg(1.5));
}

// --- with no host every method is missing --------------------------------------------

TEST(NullHostTest, EveryCallAnswersNeutrally) {
    // Set explicitly because the backend is global and another test may have run before this one.
    host::setBackend(nullptr);
    host::callVoid("showExitConfirmDlg", "()V");
    EXPECT_FALSE(host::callBool("shouldShowReward", "()Z"));
    EXPECT_EQ(host::callInt("anything", "()I"), 0);
    EXPECT_EQ(host::callString("getAlbumPath", "()" + kS), "");
    host::HostResult r = host::call("getAlbumPath", "()" + kS);
    EXPECT_FALSE(r.found);
    // Even with no host, the type comes from the signature, so a caller can tell which neutral
    // value it was given.
    EXPECT_EQ(r.type, HostResultType::String);
}

// --- recording ---------------------------------------------------------------------------

TEST_F(RecordingHostTest, RecordsEveryCallInOrderWithItsArguments) {
    host::callVoid("showMCAdStickee", "(ZI)V", {true, 2});
    host::callVoid("logFlurryEvent", "(" + kS + ")V", {"KR_HallScene"});
    host::callVoid("setLocalNotification", "(I" + kS + kS + "I)V", {1, "", "msg", 59});
    host::callVoid("tune", "(FD)V", {0.5f, 0.25});

    auto calls = rec->calls();
    ASSERT_EQ(calls.size(), 4u);
    // The helpers take no class name; they fill in the host class themselves.
    EXPECT_EQ(calls[0].className, host::kHostClass);
    EXPECT_EQ(calls[0].method, "showMCAdStickee");
    EXPECT_EQ(calls[0].signature, "(ZI)V");
    // Because equality includes the kind, this also proves that true was kept as a bool and not
    // stored as the int 1.
    EXPECT_EQ(calls[0].args, (HostArgs{true, 2}));
    EXPECT_EQ(calls[1].args, (HostArgs{"KR_HallScene"}));
    EXPECT_EQ(calls[2].args, (HostArgs{1, "", "msg", 59}));
    EXPECT_EQ(calls[3].args, (HostArgs{0.5f, 0.25}));
    // The text form puts commas between the arguments and quotes around strings, so the empty
    // title is still visible as "".
    EXPECT_EQ(calls[2].toString(), "setLocalNotification(ILjava/lang/String;Ljava/lang/String;I)V 1, \"\", \"msg\", 59");
    EXPECT_EQ(rec->methodNames(),
              (std::vector<std::string>{"showMCAdStickee", "logFlurryEvent", "setLocalNotification", "tune"}));
    EXPECT_EQ(rec->countOf("logFlurryEvent"), 1);
    rec->clear();
    EXPECT_TRUE(rec->calls().empty());
}

// Unlike a real host, the recorder treats every method as present until told otherwise, so found
// is true even before an answer is set. Canned answers are looked up by method name; no signature
// is given when they are set.
TEST_F(RecordingHostTest, AnswersCannedResultsAndNeutralOnesByDefault) {
    EXPECT_FALSE(host::callBool("shouldShowReward", "()Z"));
    EXPECT_EQ(host::callString("getAlbumPath", "()" + kS), "");
    EXPECT_TRUE(host::call("getAlbumPath", "()" + kS).found);
    rec->setBoolResult("shouldShowReward", true);
    rec->setStringResult("getAlbumPath", "/album/");
    rec->setIntResult("count", 7);
    EXPECT_TRUE(host::callBool("shouldShowReward", "()Z"));
    EXPECT_EQ(host::callString("getAlbumPath", "()" + kS), "/album/");
    EXPECT_EQ(host::callInt("count", "()I"), 7);
}

struct MissingCase {
    const char* name;
    std::string signature;
    HostArgs args;
};

class RecordingMissingTest : public RecordingHostTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(RecordingMissingTest, MissingMethodAnswersNeutrallyAndIsRecordedAsMissing) {
    const MissingCase& c = GetParam();
    // All three kinds of answer are set first, so the neutral result below shows that being
    // missing outranks them.
    rec->setBoolResult("m", true);
    rec->setIntResult("m", 9);
    rec->setStringResult("m", "x");
    rec->setMissing("m");
    host::HostResult r = host::call("m", c.signature, c.args);
    EXPECT_FALSE(r.found);
    EXPECT_FALSE(r.b);
    EXPECT_EQ(r.i, 0);
    EXPECT_EQ(r.s, "");
    auto calls = rec->callsTo("m");
    ASSERT_EQ(calls.size(), 1u);
    // The attempt is still recorded, marked as not found, so a test can see that the game tried
    // the call.
    EXPECT_FALSE(calls[0].found);
    // Back again.
    rec->setMissing("m", false);
    // Lifting the mark is enough; the method does not have to be set up again.
    EXPECT_TRUE(host::call("m", c.signature, c.args).found);
}

const MissingCase kMissingCases[] = {
    {"Void", "()V", {}},
    {"Bool", "()Z", {}},
    {"Int", "(I)I", {3}},
    {"String", "(" + kS + ")" + kS, {"a"}},
};

INSTANTIATE_TEST_SUITE_P(Host, RecordingMissingTest, ::testing::ValuesIn(kMissingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordingHostTest, AllMissingExceptThePresentOnes) {
    rec->setAllMissing(true);
    // An exception to the blanket rule: only this method is found, and hasMethod must agree with
    // call on both.
    rec->setPresent("logFlurryEvent");
    EXPECT_FALSE(host::call("showExitConfirmDlg", "()V").found);
    EXPECT_TRUE(host::call("logFlurryEvent", "(" + kS + ")V", {"e"}).found);
    EXPECT_FALSE(rec->hasMethod(host::kHostClass, "canShare", "()Z"));
    EXPECT_TRUE(rec->hasMethod(host::kHostClass, "logFlurryEvent", "(" + kS + ")V"));
}

TEST_F(RecordingHostTest, MissingClassHidesEveryMethod) {
    rec->setClassMissing(host::kHostClass);
    EXPECT_FALSE(host::call("showExitConfirmDlg", "()V").found);
    // Goes to rec directly because the host helpers always use the host class. The same method on
    // another class is still found, so the mark belongs to the class and not to the name.
    EXPECT_TRUE(rec->call("other/Class", "showExitConfirmDlg", "()V", {}).found);
}

// The arguments are swapped: an int and a bool where (ZI) wants a bool and an int. Nothing is
// converted to make them fit. The second call passes no arguments, so its refusal can only come
// from the J in the signature, and it logs a different message.
TEST_F(RecordingHostTest, ArgumentsThatDoNotFitTheSignatureAreRefused) {
    eng::LogCapture log;
    host::HostResult r = host::call("showMCAdStickee", "(ZI)V", {2, true});
    EXPECT_FALSE(r.found);
    EXPECT_TRUE(log.contains("do not fit"));
    r = host::call("x", "(J)V", {});
    EXPECT_FALSE(r.found);
    EXPECT_TRUE(log.contains("unsupported signature"));
}

// --- callbacks ---------------------------------------------------------------------------

TEST_F(RecordingHostTest, CallbacksFromAnotherThreadRunOnTheNextFrameInArrivalOrder) {
    std::vector<std::string> seen;
    std::vector<std::thread::id> threads;
    auto& cbs = host::HostCallbacks::instance();
    for (const char* name : {host::callbacks::kShowWarnVideo, host::callbacks::kPictureDidSave,
                             host::callbacks::kDidReceiveRewardResponse}) {
        // The name is copied into the handler because the loop variable is gone by the time a
        // frame runs it.
        cbs.setHandler(name, [&, n = std::string(name)](const HostArgs& args) {
            std::string s = n;
            for (const auto& a : args) s += " " + a.toString();
            seen.push_back(s);
            threads.push_back(std::this_thread::get_id());
        });
    }
    // The fixed order expected below relies on each of these calls having queued its callback
    // before it returns.
    rec->fireCallbackFromThread(host::callbacks::kShowWarnVideo);
    rec->fireCallbackFromThread(host::callbacks::kPictureDidSave, {1});
    rec->fireCallbackFromThread(host::callbacks::kDidReceiveRewardResponse, {"a", "b", "c", "d", "e"});
    EXPECT_TRUE(seen.empty());
    director->stepFrame();
    EXPECT_EQ(seen, (std::vector<std::string>{"showWarnVideo", "pictureDidSave 1",
                                              "didReceiveRewardResponse \"a\" \"b\" \"c\" \"d\" \"e\""}));
    // The handlers ran on the thread that steps the frame, not on the threads that fired the
    // callbacks.
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    // A second frame with nothing new queued must leave the count at 3.
    director->stepFrame();
    EXPECT_EQ(seen.size(), 3u) << "each callback runs once";
}

TEST_F(RecordingHostTest, CallbackPostedDuringAFrameWaitsForTheNextOne) {
    int runs = 0;
    auto& cbs = host::HostCallbacks::instance();
    cbs.setHandler(host::callbacks::kShowWarnVideo, [&](const HostArgs&) {
        ++runs;
        // Fires again from inside the handler, but only on the first run; without that check every
        // frame would queue another. The first frame gives runs 1 and leaves the new callback
        // waiting, and the second gives 2.
        if (runs == 1) rec->fireCallback(host::callbacks::kShowWarnVideo);
    });
    rec->fireCallback(host::callbacks::kShowWarnVideo);
    director->stepFrame();
    EXPECT_EQ(runs, 1);
    director->stepFrame();
    EXPECT_EQ(runs, 2);
}

TEST_F(RecordingHostTest, CallbackWithoutHandlerIsDroppedAndTheHandlerAtRunTimeCounts) {
    auto& cbs = host::HostCallbacks::instance();
    rec->fireCallback(host::callbacks::kDidCompleteVideo);
    // The callback is used up here, not kept for later: newRuns ends at 1 below, where a replay
    // would have made it 2.
    director->stepFrame();  // no handler: dropped

    int oldRuns = 0, newRuns = 0;
    // The handler is looked up when the frame runs, not when the callback is fired, so this one is
    // never called although it was set at the moment of firing.
    cbs.setHandler(host::callbacks::kDidCompleteVideo, [&](const HostArgs&) { ++oldRuns; });
    rec->fireCallbackFromThread(host::callbacks::kDidCompleteVideo);
    // Replaced before the frame: the handler present when the work runs wins.
    cbs.setHandler(host::callbacks::kDidCompleteVideo, [&](const HostArgs&) { ++newRuns; });
    director->stepFrame();
    EXPECT_EQ(oldRuns, 0);
    EXPECT_EQ(newRuns, 1);
    cbs.clearHandler(host::callbacks::kDidCompleteVideo);
    EXPECT_FALSE(cbs.hasHandler(host::callbacks::kDidCompleteVideo));
    rec->fireCallback(host::callbacks::kDidCompleteVideo);
    director->stepFrame();
    // Still 1, because the callback fired after clearHandler was dropped as well.
    EXPECT_EQ(newRuns, 1);
}

TEST_F(RecordingHostTest, ManyThreadsAtOnceLoseNothing) {
    // A plain int is enough: the worker threads only queue, and the additions all happen inside
    // stepFrame on this thread.
    int total = 0;
    host::HostCallbacks::instance().setHandler(host::callbacks::kPictureDidSave,
                                               [&](const HostArgs& a) { total += a.at(0).i(); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) rec->fireCallback(host::callbacks::kPictureDidSave, {1});
        });
    // All threads must finish before the single frame below, or callbacks queued late would miss
    // it.
    for (auto& t : threads) t.join();
    director->stepFrame();
    // 8 threads times 100 callbacks, each adding 1.
    EXPECT_EQ(total, 800);
}

}  // namespace
