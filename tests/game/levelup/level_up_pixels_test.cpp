// Drawn with the GL renderer: the level-up dialog dims the whole hall
// beneath it, and the dimming is gone again once the new hall shows.
#include <cstdint>
#include <vector>

#include "LevelUpFixture.h"
#include "eng/Director.h"

namespace {

class LevelUpPixels : public leveluptest::LevelUpTest {
protected:
    void SetUp() override {
        LevelUpTest::SetUp();
        restart(windowOf(320, 480, true));
        storeBool(keys::kTipLevel1, true);  // a new engine starts with a new store
    }

    // The mean brightness (0..255) of a 20 x 20 patch at the window's
    // bottom-left corner, away from the board.
    double cornerBrightness() {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        EXPECT_TRUE(director()->getRenderer().readPixels(rgba, width, height));
        if (width < 20 || height < 20) return -1;
        double sum = 0;
        // The rows come top-down: the last 20 are the bottom of the window.
        for (int y = height - 20; y < height; ++y)
            for (int x = 0; x < 20; ++x) {
                const size_t at = (static_cast<size_t>(y) * width + x) * 4;
                sum += (rgba[at] + rgba[at + 1] + rgba[at + 2]) / 3.0;
            }
        return sum / 400;
    }
};

TEST_F(LevelUpPixels, TheDialogDimsTheHallUntilTheNewHallShows) {
    storeEconomy(1, 100, 100);
    KR_HallScene* hall = showHall();
    ASSERT_NE(hall, nullptr);
    director()->stepFrame();
    const double before = cornerBrightness();
    ASSERT_GT(before, 20) << "the hall's picture is drawn";

    UI_LevelUpDialog* dialog = openLevelUp(hall);
    ASSERT_NE(dialog, nullptr);
    director()->runSeconds(0.1);
    const double dimmed = cornerBrightness();
    // Opacity 150 of 255 black over the hall.
    EXPECT_NEAR(dimmed, before * (1 - 150.0 / 255), 0.1 * before + 2);

    tapOn(dialog->getDoneItem());
    director()->runSeconds(2.6);
    ASSERT_NE(running<KR_HallScene>(), nullptr);
    EXPECT_EQ(running<UI_LevelUpDialog>(), nullptr);
    director()->stepFrame();
    EXPECT_NEAR(cornerBrightness(), before, 0.1 * before + 2);
}

}  // namespace
