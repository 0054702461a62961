// The desktop stand-in for the phone host: what the window build does with
// analytics, pictures, the exit question, the stand-in rewarded video and
// everything else.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/testing/Harness.h"
#include "host/DesktopHost.h"
#include "host/HostCallbacks.h"

namespace {

const std::string kS = "Ljava/lang/String;";

// Reads the whole file. A missing file gives an empty string and no error, so a comparison with
// expected bytes then fails by itself.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// getline drops the line ends, and a newline at the very end adds no empty entry, so three logged
// events give three strings.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream ss(text);
    for (std::string line; std::getline(ss, line);) out.push_back(line);
    return out;
}

class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto owned = std::make_unique<host::DesktopHost>();
        // The pointer is taken before the move, because ownership goes to the host and the local
        // is empty afterwards. It stays usable until TearDown replaces the backend.
        desktop = owned.get();
        host::setBackend(std::move(owned));
    }
    // The backend goes first, while the harness member still exists; members are destroyed only
    // after TearDown.
    void TearDown() override { host::setBackend(nullptr); }

    void writeFile(const std::string& path, const std::string& bytes) {
        // Binary mode keeps the bytes as given on every platform. The stream closes at the end of
        // the function, so the file can be read at once, but it does not create folders: the
        // target folder must exist.
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }

    eng::testing::Harness harness;
    host::DesktopHost* desktop = nullptr;
};

TEST_F(DesktopHostTest, AnalyticsEventsAreAppendedToTheLogFile) {
    host::callVoid("logFlurryEvent", "(" + kS + ")V", {"KR_HallScene"});
    host::callVoid("logFlurryTimedEvent", "(" + kS + ")V", {"MiniGames"});
    host::callVoid("endFlurryTimedEvent", "(" + kS + ")V", {"MiniGames"});
    EXPECT_EQ(desktop->analyticsLogPath(), harness.writablePath() + "analytics.log");
    // The log is read while the backend is still installed, so events must reach the file as they
    // happen and not at shutdown.
    auto got = lines(readText(desktop->analyticsLogPath()));
    ASSERT_EQ(got.size(), 3u);
    // "<date> <time> kind name"
    auto tail = [](const std::string& l) { return l.substr(l.find(' ', l.find(' ') + 1) + 1); };
    // The helper skips past the second space, which removes the date and time that change from run
    // to run. A line with fewer than two spaces would come back whole and fail the comparison.
    EXPECT_EQ(tail(got[0]), "event KR_HallScene");
    EXPECT_EQ(tail(got[1]), "timed-start MiniGames");
    EXPECT_EQ(tail(got[2]), "timed-end MiniGames");
}

TEST_F(DesktopHostTest, AlbumPathIsAnExistingFolderEndingInASlash) {
    const std::string album = host::callString("getAlbumPath", "()" + kS);
    // The slash matters, since a file name is appended to this path directly.
    EXPECT_EQ(album, harness.writablePath() + "album/");
    EXPECT_TRUE(eng::FileUtils::getInstance().isDirectoryExist(album));
}

TEST_F(DesktopHostTest, SavingAndSharingCopyThePicture) {
    // Asked for first because the call returns a folder that exists, and the picture is written
    // into it next.
    const std::string album = host::callString("getAlbumPath", "()" + kS);
    const std::string shot = album + "screen.png";
    writeFile(shot, "picture bytes");

    host::callVoid("showNativeShareUI", "(" + kS + kS + ")V", {"", shot});
    // The copy keeps the file name and changes only the folder.
    EXPECT_EQ(readText(desktop->sharedPath() + "screen.png"), "picture bytes");

    const std::string other = harness.writablePath() + "capture.png";
    writeFile(other, "other picture");
    host::callVoid("saveToAlbumWithFile", "(" + kS + ")V", {other});
    EXPECT_EQ(readText(album + "capture.png"), "other picture");
    host::callVoid("shareByEmailWithFile", "(" + kS + ")V", {other});
    EXPECT_EQ(readText(desktop->sharedPath() + "capture.png"), "other picture");
    // Saving a picture that is already in the album keeps it.
    host::callVoid("saveToAlbumWithFile", "(" + kS + ")V", {shot});
    // Source and target are the same path here. Opening the target for writing before reading the
    // source would leave an empty picture.
    EXPECT_EQ(readText(shot), "picture bytes");
}

TEST_F(DesktopHostTest, SharingAMissingPictureSavesNothing) {
    host::callVoid("showNativeShareUI", "(" + kS + kS + ")V", {"", harness.writablePath() + "nope.png"});
    // An empty path is treated like a missing file: the call returns normally.
    host::callVoid("saveToAlbumWithFile", "(" + kS + ")V", {""});
    EXPECT_FALSE(eng::FileUtils::getInstance().isFileExist(desktop->sharedPath() + "nope.png"));
    EXPECT_TRUE(harness.log().contains("cannot be read"));
}

// The back key's confirmation asks first; only a "leave" quits.
struct ExitCase {
    const char* name;
    // Without an asker nobody can say yes, so the outcome must be the same as for stay.
    int answer;  // -1: no asker installed; 0 stay; 1 leave
    bool exits;
};

class DesktopExitTest : public DesktopHostTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(DesktopExitTest, AsksBeforeLeaving) {
    const ExitCase& c = GetParam();
    int exits = 0;
    std::vector<std::string> asked;
    // Replaces the default of ending the director, so leaving is only counted and no scene has to
    // run.
    desktop->setExitHandler([&] { ++exits; });
    if (c.answer >= 0) {
        desktop->setExitAsker([&](const std::string& title, const std::string& text) {
            asked.push_back(title + ": " + text);
            return c.answer == 1;
        });
    }
    host::callVoid("showExitConfirmDlg", "()V");
    // Checked before the second call, because another "leave" would raise the count to 2.
    EXPECT_EQ(exits, c.exits ? 1 : 0);
    ASSERT_EQ(desktop->questionsAsked().size(), 1u) << "the question is recorded";
    EXPECT_EQ(desktop->questionsAsked()[0], host::DesktopHost::kExitQuestion);
    // The question is recorded even when no asker is there, so the two lists differ in length in
    // that case.
    EXPECT_EQ(asked.size(), c.answer >= 0 ? 1u : 0u);
    host::callVoid("showExitConfirmDlg", "()V");
    EXPECT_EQ(desktop->questionsAsked().size(), 2u) << "asked again at each back key";
}

// The last argument turns the name field into the test name, so the names must be unique and free
// of spaces.
INSTANTIATE_TEST_SUITE_P(Answers, DesktopExitTest,
                         ::testing::Values(ExitCase{"NobodyToAnswerStays", -1, false}, ExitCase{"StayStays", 0, false},
                                           ExitCase{"LeaveQuits", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopHostTest, LeavingEndsTheDirectorByDefault) {
    // No exit handler is set in this test, so the backend's own way of leaving is used, and that
    // needs a running director.
    harness.run(eng::Scene::create());
    desktop->setExitAsker([](const std::string&, const std::string&) { return false; });
    host::callVoid("showExitConfirmDlg", "()V");
    EXPECT_FALSE(harness.director()->isEnded());
    desktop->setExitAsker([](const std::string&, const std::string&) { return true; });
    host::callVoid("showExitConfirmDlg", "()V");
    EXPECT_TRUE(harness.director()->isEnded());
}

// The stand-in video reports a finished video through the host callbacks
// after its pause of frame time, once per request.
TEST_F(DesktopHostTest, RewardedVideoFinishesAfterAPauseThroughTheCallbacks) {
    // The pause is measured in frame time, so without a running scene and stepped frames the
    // report would not come.
    harness.run(eng::Scene::create());
    int finished = 0;
    host::HostCallbacks::instance().setHandler(host::callbacks::kDidCompleteVideo,
                                               [&](const host::HostArgs&) { ++finished; });
    host::callVoid("loadRewardedVideo", "()V");
    // The steps stop 0.2 seconds before the end and then go 0.2 past it, so both a report that is
    // too early and one that is too late are caught.
    harness.director()->runSeconds(host::DesktopHost::kVideoSeconds - 0.2);
    EXPECT_EQ(finished, 0) << "the video is still playing";
    harness.director()->runSeconds(0.4);
    EXPECT_EQ(finished, 1);
    harness.director()->runSeconds(5);
    EXPECT_EQ(finished, 1) << "one report per video";

    // A second request after the first has finished starts a pause of its own and gives one more
    // report.
    host::callVoid("loadRewardedVideo", "()V");
    harness.director()->runSeconds(host::DesktopHost::kVideoSeconds + 0.2);
    EXPECT_EQ(finished, 2);
    // The handler refers to a local counter, while the callbacks object outlives the test. Left in
    // place, it would write to a variable that is gone.
    host::HostCallbacks::instance().clearAll();
}

struct AnswerCase {
    const char* name;
    std::string method, signature;
    host::HostArgs args;
    // Says whether the method exists, apart from its answer: a void method is found although its
    // boolean stays false.
    bool found;
    bool b;
};

class DesktopAnswerTest : public DesktopHostTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(DesktopAnswerTest, Answers) {
    const AnswerCase& c = GetParam();
    host::HostResult r = host::call(c.method, c.signature, c.args);
    EXPECT_EQ(r.found, c.found);
    EXPECT_EQ(r.b, c.b);
    // The lookup and the call must agree, or a caller that asks first would skip a method that
    // works or try one that does not.
    EXPECT_EQ(desktop->hasMethod(host::kHostClass, c.method, c.signature), c.found);
}

// The signatures here are built from the string constant at the top, which is initialised first
// because it stands earlier in the same file. The last two entries show that both name and
// signature must match: the same method with one argument less is not found.
const AnswerCase kAnswerCases[] = {
    {"RewardNeverOffered", "shouldShowReward", "()Z", {}, true, false},
    {"CanShare", "canShare", "()Z", {}, true, true},
    {"AdsShowNothing", "showADInterstritial", "()V", {}, true, false},
    {"Sticker", "showMCAdStickee", "(ZI)V", {true, 2}, true, false},
    {"Video", "loadRewardedVideo", "()V", {}, true, false},
    {"Notification", "setLocalNotification", "(I" + kS + kS + "I)V", {1, "", "m", 3600}, true, false},
    {"UnknownMethod", "noSuchThing", "()V", {}, false, false},
    {"OtherSignature", "showMCAdStickee", "(Z)V", {true}, false, false},
};

INSTANTIATE_TEST_SUITE_P(Host, DesktopAnswerTest, ::testing::ValuesIn(kAnswerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopHostTest, OtherClassesAreMissing) {
    // The method and signature are ones that the host class does answer, so only the class name
    // can make this call fail.
    EXPECT_FALSE(desktop->call("com/example/Other", "canShare", "()Z", {}).found);
}

}  // namespace
