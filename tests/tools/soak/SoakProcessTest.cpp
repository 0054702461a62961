// A short soak of every walk: the runner plays the walk and, at each screen
// the walk takes a shot of, forks children that send seeded random input
// (taps on what is on screen, drags, two fingers, back and menu keys, tilts)
// and then check the stored economy. A run fails on a crash, a sanitizer
// report or a broken invariant; its replay script stays in the output
// folder. The longer soak is scripts/soak.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

#ifndef SOAK_TEST_SKIP

// The walk scripts: the main walk and every one under scripts/walks/.
std::vector<std::string> walks() {
    std::vector<std::string> found{std::string(SOAK_SCRIPTS_DIR) + "/walkthrough.txt"};
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(std::string(SOAK_SCRIPTS_DIR) + "/walks", ec))
        if (entry.path().extension() == ".txt") found.push_back(entry.path().string());
    std::sort(found.begin() + 1, found.end());
    return found;
}

std::string run(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    std::array<char, 4096> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
    status = pclose(pipe);
    return output;
}

class Soak : public ::testing::TestWithParam<std::string> {};

TEST_P(Soak, RandomInputOnEveryScreenOfTheWalkKeepsTheGameWhole) {
    const std::string walk = GetParam();
    const std::string name = fs::path(walk).stem().string();
    const std::string folder = std::string(SOAK_OUTPUT_DIR) + "/" + name;
    fs::remove_all(folder);
    fs::create_directories(folder + "/store");
    const std::string command = "HOSPITAL_WRITABLE_PATH='" + folder + "/store/' '" + SOAK_RUNNER +
                                "' --script '" + walk + "' --soak-seeds 1-2 --soak-events 120 --soak-parallel 4" +
                                " --soak-dir '" + folder + "/soak' --out '" + folder + "/last.png' 2>&1";
    int status = 0;
    const std::string output = run(command, status);
    std::smatch summary;
    ASSERT_TRUE(std::regex_search(output, summary, std::regex(R"(soak: (\d+) runs, (\d+) failed, (\d+) events, (\d+) screens)")))
        << output;
    RecordProperty("soak_runs", summary[1].str());
    RecordProperty("soak_events", summary[3].str());
    RecordProperty("soak_screens", summary[4].str());
    EXPECT_EQ(summary[2].str(), "0") << output;
    EXPECT_GT(std::stoi(summary[4].str()), 0) << "the walk took no shot, so no screen was soaked";
    EXPECT_EQ(status, 0) << output;
}

// The check itself: a store that already breaks a rule fails every run, and
// each failing run leaves the script that replays it.
TEST(SoakCheck, ABrokenInvariantFailsTheRunAndKeepsItsReplay) {
    const std::string folder = std::string(SOAK_OUTPUT_DIR) + "/damaged";
    fs::remove_all(folder);
    fs::create_directories(folder + "/store");
    {
        std::FILE* store = std::fopen((folder + "/store/settings.xml").c_str(), "w");
        ASSERT_NE(store, nullptr);
        std::fputs("<?xml version=\"1.0\"?>\n<settings>\n<entry key=\"My_Gems\" value=\"-3\"/>\n"
                   "<entry key=\"App_first_launch\" value=\"1\"/>\n</settings>\n",
                   store);
        std::fclose(store);
    }
    const std::string walk = std::string(SOAK_SCRIPTS_DIR) + "/walkthrough.txt";
    int status = 0;
    const std::string output =
        run("HOSPITAL_WRITABLE_PATH='" + folder + "/store/' '" + SOAK_RUNNER + "' --script '" + walk +
                "' --soak-seeds 1 --soak-events 5 --soak-dir '" + folder + "/soak' --out '" + folder + "/last.png' 2>&1",
            status);
    EXPECT_NE(status, 0) << output;
    EXPECT_NE(output.find("My_Gems is -3"), std::string::npos) << output;
    const std::string replay = folder + "/soak/start-seed1.txt";
    ASSERT_TRUE(fs::exists(replay)) << output;
    // The replay is a script the runner plays: the walk to the screen, then the events.
    fs::create_directories(folder + "/replay-store");
    const std::string replayed = run("HOSPITAL_WRITABLE_PATH='" + folder + "/replay-store/' '" +
                                         std::string(SOAK_RUNNER) + "' --null-renderer --script '" + replay + "' 2>&1",
                                     status);
    EXPECT_EQ(status, 0) << replayed;
}

INSTANTIATE_TEST_SUITE_P(Walks, Soak, ::testing::ValuesIn(walks()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n = fs::path(info.param).stem().string();
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

#else

TEST(Soak, Skipped) { GTEST_SKIP() << SOAK_TEST_SKIP; }

#endif

}  // namespace
