// libhospital.so as the phone runs it: a JVM of its own loads it through the
// project's Java shell (System.loadLibrary), which drives a short visit and
// answers the game's host calls. Checked: the calls both ways, the screens
// passed, the coins of the finished video in the stored settings, a
// screenshot, and that the library shows nothing but its JNI entry points.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "eng/Image.h"

namespace {

#ifndef SHELL_TEST_SKIP

struct ShellRun {
    int status = -1;
    std::vector<std::string> lines;
    bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    // The position of the first line starting with `prefix`, or -1.
    long indexOf(const std::string& prefix) const {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0) return static_cast<long>(i);
        return -1;
    }
};

std::string folderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

ShellRun runShell(const std::string& writable, const std::string& shots) {
    const std::string command = std::string("'") + SHELL_JAVA + "' -Djava.library.path='" + folderOf(SHELL_LIBRARY) +
                                "' -cp '" + SHELL_JAR + "' hospitalshell.Shell --resources '" +
                                HOSPITAL_RESOURCES_DIR + "' --writable '" + writable + "/' --album '" + writable +
                                "/album/' --script '" + SHELL_SCRIPT + "' --shots '" + shots + "' 2>&1";
    ShellRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    std::string pendingLine;
    while (fgets(buffer.data(), buffer.size(), pipe)) {
        pendingLine += buffer.data();
        if (!pendingLine.empty() && pendingLine.back() == '\n') {
            pendingLine.pop_back();
            run.lines.push_back(pendingLine);
            pendingLine.clear();
        }
    }
    if (!pendingLine.empty()) run.lines.push_back(pendingLine);
    run.status = pclose(pipe);
    return run;
}

class ShellProcess : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = std::string(SHELL_OUTPUT_DIR);
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ + "/writable/album");
        std::filesystem::create_directories(root_ + "/shots");
        run_ = new ShellRun(runShell(root_ + "/writable", root_ + "/shots"));
    }
    static void TearDownTestSuite() {
        delete run_;
        run_ = nullptr;
    }
    static std::string log() {
        std::string all;
        for (const std::string& l : run_->lines) all += l + "\n";
        return all;
    }
    void checkScreens();
    void checkHostCalls();
    void checkVideoPayment();
    void checkScreenshot();
    static std::string root_;
    static ShellRun* run_;
};
std::string ShellProcess::root_;
ShellRun* ShellProcess::run_ = nullptr;

// One run of the shell (a JVM start and 700 frames) serves every check.
TEST_F(ShellProcess, AShortVisitThroughTheJavaShell) {
    EXPECT_EQ(run_->status, 0) << log();
    EXPECT_GE(run_->indexOf("shell: done after"), 0) << log();
    checkScreens();
    checkHostCalls();
    checkVideoPayment();
    checkScreenshot();
}

void ShellProcess::checkScreens() {
    SCOPED_TRACE("the screens follow the touches");
    const long start = run_->indexOf("scene KR_StartScene");
    const long hall = run_->indexOf("scene KR_HallScene");
    const long page = run_->indexOf("scene KR_SelectLevelTipLayer");
    const long prepare = run_->indexOf("scene KR_PrepareToolsScene");
    ASSERT_GE(start, 0) << log();
    EXPECT_LT(start, hall) << log();
    EXPECT_LT(hall, page) << log();
    EXPECT_LT(page, prepare) << log();
}

void ShellProcess::checkHostCalls() {
    SCOPED_TRACE("the game calls the host's static methods");
    // Start-up sets the daily-bonus reminders; each screen logs its event.
    EXPECT_GE(run_->indexOf("host setLocalNotification 1"), 0) << log();
    EXPECT_TRUE(run_->has("host logFlurryEvent KR_HallScene")) << log();
    EXPECT_TRUE(run_->has("host logFlurryEvent KR_PrepareToolsScene")) << log();
    // The back key, taken by the game, asks the host to confirm leaving.
    const long key = run_->indexOf("call key back taken");
    ASSERT_GE(key, 0) << log();
    EXPECT_GT(run_->indexOf("host showExitConfirmDlg"), key) << log();
}

void ShellProcess::checkVideoPayment() {
    SCOPED_TRACE("a finished video the game asked for pays its coins");
    const long offer = run_->indexOf("call showWarnVideo");
    const long asked = run_->indexOf("host loadRewardedVideo");
    const long done = run_->indexOf("call didCompleteVideo");
    ASSERT_GE(offer, 0) << log();
    EXPECT_LT(offer, asked) << log();
    EXPECT_LT(asked, done) << log();
    // 200 first-launch coins and 100 for the video, flushed to the store.
    std::ifstream in(root_ + "/writable/settings.xml");
    std::stringstream settings;
    settings << in.rdbuf();
    EXPECT_NE(settings.str().find("\"My_Coins\" value=\"300\""), std::string::npos) << settings.str();
}

void ShellProcess::checkScreenshot() {
    SCOPED_TRACE("the screenshot shows the drawn preparation");
    ASSERT_TRUE(run_->has("shot " + root_ + "/shots/prepare.png ok")) << log();
    eng::Image* image = eng::Image::createWithFile(root_ + "/shots/prepare.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 640);
    EXPECT_EQ(image->getHeight(), 960);
    // Not one flat colour.
    const std::vector<uint8_t>& rgba = image->getData();
    size_t differing = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (rgba[i] != rgba[0] || rgba[i + 1] != rgba[1] || rgba[i + 2] != rgba[2]) ++differing;
    EXPECT_GT(differing, rgba.size() / 4 / 4);
}

TEST(ShellLibrary, ShowsItsJniEntryPointsAndNothingElse) {
    void* library = dlopen(SHELL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : {"JNI_OnLoad", "Java_com_plinkar_tamez_template_HospitalNative_nativeInit",
                             "Java_com_plinkar_tamez_template_HospitalNative_nativeRender",
                             "Java_com_plinkar_tamez_template_HospitalNative_nativeTouchesBegin",
                             "Java_com_plinkar_tamez_template_HospitalNative_nativeKeyDown",
                             "Java_com_plinkar_tamez_template_HospitalNative_nativeOnPause",
                             "Java_com_plinkar_tamez_template_PubShareService_didCompleteVideo",
                             "Java_com_plinkar_tamez_template_PubShareService_showWarnVideo",
                             "Java_com_plinkar_tamez_template_PubShareService_didReceiveRewardResponse"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    // The game's and the engine's own functions stay inside.
    for (const char* hidden : {"_Z25createHospitalApplicationv", "_ZN3eng8Director11getInstanceEv"})
        EXPECT_EQ(dlsym(library, hidden), nullptr) << hidden;
    dlclose(library);
}

#else

TEST(ShellProcess, Skipped) { GTEST_SKIP() << SHELL_TEST_SKIP; }

#endif

}  // namespace
