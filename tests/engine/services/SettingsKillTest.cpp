// The phone may kill the game at any moment, also in the middle of a flush.
// A child process flushes a numbered set of values again and again and
// reports each flush that returned; the test kills it with SIGKILL at a
// random moment, many times, and then opens the store as the next start
// would: it must open, every value must come from one flush (the last one
// reported, or the one that was being written), and no half-written copy may
// be left beside it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "ServicesFixture.h"
#include "eng/Settings.h"

namespace services_test {
namespace {

constexpr int kTrials = 150;

// The child: flush forever, telling the parent each flush that completed.
[[noreturn]] void flushForever(const std::string& path, int reportFd) {
    eng::Settings& settings = eng::Settings::getInstance();
    settings.setPath(path);
    const int start = settings.getInteger("round", 0);
    // A long value makes each write span several pages, so kills land mid-write.
    const std::string filler(3000, 'x');
    for (int round = start + 1;; ++round) {
        settings.setInteger("round", round);
        settings.setInteger("coins", round * 10);
        settings.setString("note", "round " + std::to_string(round) + " " + filler);
        if (!settings.flush()) _exit(3);
        if (::write(reportFd, &round, sizeof round) != sizeof round) _exit(4);
    }
}

class SettingsKill : public ServicesTest {};

TEST_F(SettingsKill, AKilledFlushLeavesTheLastFlushOrTheOneBefore) {
    const std::string path = dir() + "killed/settings.xml";
    std::mt19937 random(20261226);
    int lastSeen = 0;
    int cutOffWrites = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            flushForever(path, fds[1]);
        }
        ::close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 15000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;

        int reported = lastSeen, value = 0;
        while (::read(fds[0], &value, sizeof value) == sizeof value) reported = value;
        ::close(fds[0]);
        if (exists(path + ".tmp")) ++cutOffWrites;

        // The next start.
        eng::Settings& settings = eng::Settings::getInstance();
        settings.resetForTests();
        settings.setPath(path);
        const int round = settings.getInteger("round", 0);
        EXPECT_TRUE(round == reported || round == reported + 1)
            << "trial " << trial << ": stored round " << round << ", last reported " << reported;
        if (round == 0) {
            // Killed before the first flush finished: nothing stored yet.
            EXPECT_FALSE(settings.hasKey("coins")) << "trial " << trial;
        } else {
            EXPECT_EQ(settings.getInteger("coins", -1), round * 10) << "trial " << trial << ": values of two flushes";
            EXPECT_EQ(settings.getString("note", "").rfind("round " + std::to_string(round) + " ", 0), 0u)
                << "trial " << trial;
        }
        EXPECT_FALSE(exists(path + ".tmp")) << "trial " << trial << ": a half-written copy was left";
        EXPECT_FALSE(exists(path + ".corrupt")) << "trial " << trial << ": the store was taken for damaged";
        settings.resetForTests();
        lastSeen = round;
        if (HasFailure()) break;
    }
    // Not a check of the store, only that the trials hit writes in progress.
    RecordProperty("cut_off_writes", cutOffWrites);
    EXPECT_GT(lastSeen, 0) << "no flush ever completed";
}

}  // namespace
}  // namespace services_test
