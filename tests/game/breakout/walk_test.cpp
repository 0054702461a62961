// A break-out game played from the hall to its end by the walk script under
// the headless runner (a separate process, seeded so the game goes the same
// way every run), with its screenshots; and the same loop in the test's own
// engine, where the paddle is kept under the ball to play for gems.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "BreakOutFixture.h"
#include "eng/Image.h"
#include "state/EconomyKeys.h"

namespace {

using breakouttest::BreakOutTest;
using breakouttest::Ball;

#ifdef HOSPITAL_RUNNER_EXE

struct ProcessRun {
    int status = -1;
    std::string output;
};

ProcessRun runCommand(const std::string& command) {
    ProcessRun r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

std::string quote(const std::string& s) { return "'" + s + "'"; }

// An integer entry of a settings file the runner left, or -1.
int storedIn(const std::string& file, const std::string& key) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::smatch m;
    const std::string content = text.str();
    if (!std::regex_search(content, m, std::regex("key=\"" + key + "\" value=\"(-?[0-9]+)\""))) return -1;
    return std::stoi(m[1]);
}

// Several colours and mostly not black.
void expectNotBlank(const std::string& path) {
    eng::Image* img = eng::Image::createWithFile(path);
    ASSERT_NE(img, nullptr) << path;
    EXPECT_EQ(img->getWidth(), 320);
    EXPECT_EQ(img->getHeight(), 480);
    const uint8_t* px = img->getData().data();
    const long total = static_cast<long>(img->getWidth()) * img->getHeight();
    long differing = 0, nonBlack = 0;
    for (long i = 0; i < total; ++i) {
        const uint8_t* p = px + i * 4;
        if (p[0] != px[0] || p[1] != px[1] || p[2] != px[2]) ++differing;
        if (p[0] > 16 || p[1] > 16 || p[2] > 16) ++nonBlack;
    }
    EXPECT_GT(differing, total / 20) << path << " is one flat colour";
    EXPECT_GT(nonBlack, total / 2) << path << " is mostly black";
}

using Walk = BreakOutTest;

TEST_F(Walk, TheScriptPlaysAGameToItsEndAndBackToTheHall) {
    const std::string dir = std::string(BREAKOUT_TEST_OUTPUT_DIR) + "/walk/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string writable = harness_->writablePath() + "walk-writable/";
    ProcessRun r = runCommand("HOSPITAL_WRITABLE_PATH=" + quote(writable) + " " + quote(HOSPITAL_RUNNER_EXE) +
                              " --seed 3 --width 320 --height 480 --script " + quote(BREAKOUT_WALK) +
                              " --shots-dir " + quote(dir) + " --out " + quote(dir + "final.png"));
    if (r.output.find("no EGL context") != std::string::npos) GTEST_SKIP() << "no EGL here: " << r.output;
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("scenes passed: KR_StartScene -> KR_HallScene -> MiniGameMainPage -> MiniGameReminder -> "
                            "MiniGameBreakOutScene -> MiniGamePause -> MiniGameBreakOutScene -> MiniGameMainPage -> "
                            "KR_HallScene\n"),
              std::string::npos)
        << r.output;
    for (const char* shot : {"card.png", "start.png", "paddle.png", "pause.png", "play.png", "game-over.png",
                             "result.png", "gem-fly-in.png", "hub-after.png", "hall-again.png"})
        expectNotBlank(dir + shot);
    // The game scored, kept its best score and paid by the result rule on
    // top of the free gems the walk took.
    const std::string settings = writable + "settings.xml";
    const int best = storedIn(settings, "GAME_HITBRICK_HIGHSCORE");
    EXPECT_GE(best, 1) << r.output;
    EXPECT_EQ(storedIn(settings, keys::kGems), 10 + MiniGameGames::prizeFor(breakout::kGameId, best));
}

#endif

// In the test's engine: hub, card, game; the paddle is kept under the
// lowest ball (as a child would chase it) until 30 bricks are down, then
// the ball is let go; the board pays 6 gems and the fresh hub flies them in.
TEST_F(Walk, AChildChasingTheBallPlaysForGems) {
    store(keys::kGems, 3);
    harness_->run(eng::Scene::create());
    eng::Scene* hubScene = MiniGameMainPage::scene(4, true);
    ASSERT_NE(hubScene, nullptr);
    director()->pushScene(hubScene);
    director()->runFrames(2);
    MiniGameMainPage* hub = running<MiniGameMainPage>();
    ASSERT_NE(hub, nullptr);
    tapOn(hub->getGrid()->getMenu()->getChildByTag(breakout::kGameId));
    director()->stepFrame();
    MiniGameReminder* card = running<MiniGameReminder>();
    ASSERT_NE(card, nullptr);
    tapOn(card->getStartItem());
    director()->runSeconds(0.6);
    game_ = running<MiniGameBreakOutScene>();
    ASSERT_NE(game_, nullptr);

    // One finger on the screen, moved so the paddle's centre follows the
    // lowest ball coming down.
    eng::Vec2 finger(160, 40);
    down(finger);
    int frames = 0;
    while (game_->getScore() < 30 && game_->getState() == 0 && frames < 20000) {
        Ball* lowest = nullptr;
        for (int n = 0; n < game_->getNextBallTag(); ++n) {
            Ball* ball = game_->ballAt(n);
            if (ball && !ball->lost && (!lowest || ball->getPosition().y < lowest->getPosition().y)) lowest = ball;
        }
        ASSERT_NE(lowest, nullptr);
        const float gap = lowest->getPosition().x - game_->getPaddle()->getPosition().x;
        finger.x += std::max(-6.f, std::min(6.f, gap));
        move(finger);
        ++frames;
    }
    up(finger);
    ASSERT_GE(game_->getScore(), 30) << "after " << frames << " frames";
    // Let go: the paddle to the left wall, every ball lost in the end.
    drag(eng::Vec2(300, 40), eng::Vec2(0, 40), 5);
    for (int i = 0; i < 20000 && game_->getState() == 0; ++i) director()->stepFrame();
    director()->stepFrame();
    ASSERT_EQ(game_->getState(), 2);
    const int score = game_->getScore();
    MiniGameGameOver* over = findDeep<MiniGameGameOver>(director()->getRunningScene());
    ASSERT_NE(over, nullptr);
    tapOn(over->getOkItem());
    director()->stepFrame();
    MiniGameResult* board = findDeep<MiniGameResult>(director()->getRunningScene());
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getScore(), score);
    EXPECT_EQ(board->getPrize(), MiniGameGames::prizeFor(breakout::kGameId, score));
    const int prize = board->getPrize();
    EXPECT_GE(prize, 6);
    EXPECT_EQ(stored("GAME_HITBRICK_HIGHSCORE"), score);
    director()->runFrames(40);
    tapOn(board->getQuitItem());
    director()->runSeconds(3);
    MiniGameMainPage* fresh = running<MiniGameMainPage>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(stored(keys::kGems), 3 + prize);
    EXPECT_EQ(fresh->getGemLabel()->getText(), std::to_string(3 + prize));
}

}  // namespace
