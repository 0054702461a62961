#pragma once
// Shared set-up for the daily bonus, the portal logo and the shortcut
// dialog: the pictures at the sizes the game ships, a fixed wall clock, a
// scene with a counting layer beneath everything, and helpers to read the
// settings file as it lies on disk.
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "support/GameFixture.h"
#include "eng/Clock.h"
#include "eng/Menu.h"
#include "eng/NotificationCenter.h"
#include "eng/Settings.h"
#include "state/EconomyKeys.h"

namespace bonustest {

constexpr double kNow = 1700000000.0;  // a fixed "now" for the wall clock

using gametest::Beneath;
using gametest::Receiver;

// Counts posts of one notification.
class NoteCounter : public eng::Ref {
public:
    explicit NoteCounter(const char* name) : name_(name) {
        eng::NotificationCenter::getInstance().addObserver(this, ENG_CALLFUNCO(NoteCounter::heard), name_);
    }
    ~NoteCounter() override { eng::NotificationCenter::getInstance().removeObserver(this, name_); }
    void heard(eng::Ref*) { ++count; }
    int count = 0;

private:
    std::string name_;
};

// Keeps a NoteCounter of the coins notification alive for a test's span.
struct NoteCounterHolder {
    NoteCounterHolder() : counter(*new NoteCounter("NOTIFICATION_COINS_NUM_CHANGE")) {}
    ~NoteCounterHolder() { counter.release(); }
    NoteCounter& counter;
};

class BonusTest : public gametest::GameTest {
protected:
    void SetUp() override {
        gametest::GameTest::SetUp();
        eng::Clock::setFixedTime(kNow);
        writeBonusPictures();
    }

    void writeBonusPictures() {
        for (const char* b : {"b1.png", "b2.png", "b3.png"}) writePicture(std::string("bonus/") + b, 64, 64);
        writePicture("bonus/b4.png", 84, 84);
        writePicture("bonus/bonus.png", 56, 22);
        writePicture("bonus/sbox.png", 260, 150);
        for (int n = 1; n <= 4; ++n) writePicture("bonus/box" + std::to_string(n) + ".png", 100, 100);
        writePicture("bonus/guang.png", 220, 220);
        writePicture("bonus/jia.png", 30, 30);
        writePicture("bonus/jb.png", 40, 40);
        for (int d = 0; d <= 9; ++d) writePicture("bonus/" + std::to_string(d) + ".png", 20, 28);
    }

    void TearDown() override {
        eng::Clock::resetTimeSource();
        gametest::GameTest::TearDown();
    }

    static eng::Settings& settings() { return eng::Settings::getInstance(); }

    // Stored bonus state: `count` bonuses taken, the waiting time started
    // `elapsed` seconds before now.
    static void storeBonus(int count, double elapsed) {
        settings().setInteger(keys::kBonusTimes, count);
        settings().setDouble(keys::kBonusPreSaveTime, kNow - elapsed);
        settings().flush();
    }

    // The value of `key` as the settings file on disk holds it ("" when absent).
    static std::string onDisk(const std::string& key) {
        std::ifstream in(settings().getPath(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::smatch m;
        const std::regex re("key=\"" + key + "\" value=\"([^\"]*)\"");
        return std::regex_search(text, m, re) ? m[1].str() : std::string();
    }

    void stepSeconds(double seconds) { director()->runSeconds(seconds); }

    // The app is stopped now, with no further frame, and launched again: a
    // fresh engine (nothing in memory survives) whose settings file is the
    // one the stopped app left on disk.
    void stopAndRelaunch() {
        std::ifstream in(settings().getPath(), std::ios::binary);
        const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        start({});
        eng::Clock::setFixedTime(kNow);
        writeBonusPictures();
        const std::string path = harness_->writablePath() + eng::Settings::kFileName;
        std::ofstream(path, std::ios::binary) << file;
        settings().setPath(path);
    }
};

}  // namespace bonustest
