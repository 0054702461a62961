// The hub: its grid and gem counter, the gem fly-in after a game, closing,
// and the intro card it opens.
#include <algorithm>
#include <string>
#include <vector>

#include "MiniHubFixture.h"
#include "kit/base/VXIAPScene.h"
#include "eng/ParticleSystem.h"

namespace {

using minihub::MiniHubTest;
using Hub = MiniHubTest;

// The scene count of 3 at the end stands for the hospital, the hub and the card, so the card is
// pushed on top of the hub and does not replace it. Pressing a cell also has to set the two
// globals, the picked game and its target score.
TEST_F(Hub, OpenedFromTheHospitalItShowsFourCellsAndTheGems) {
    store(keys::kGems, 37);
    MiniGameMainPage* page = openHub();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isReady());
    EXPECT_EQ(page->getGemLabel()->getText(), "37");
    MiniGameScrollView* grid = page->getGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getCellCount(), 4);
    EXPECT_FALSE(grid->isTouchSwitchOn()) << "456 points fit the 480-point view: no scrolling";

    // Item tops in the container, and where the ids sit.
    const eng::Vec2 tops[] = {{82.4f, 400}, {234.4f, 400}, {82.4f, 248}, {234.4f, 248}};
    // Ids start at 1 and fill the grid row by row: 1 and 2 share the upper row, 3 and 4 the lower
    // one. Neighbours are 152 points apart both ways, as in 82.4 + 152 = 234.4 and 400 - 152 =
    // 248.
    for (int id = 1; id <= 4; ++id) {
        eng::MenuItem* item = cell(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_NEAR(item->getPosition().x, tops[id - 1].x, 0.01) << id;
        EXPECT_NEAR(item->getPosition().y, tops[id - 1].y, 0.01) << id;
        EXPECT_EQ(normalPictureOf(item), "gbar1.png");
    }

    tapOn(cell(3));
    director()->stepFrame();
    MiniGameReminder* card = running<MiniGameReminder>();
    ASSERT_NE(card, nullptr) << "a plain tap presses the cell";
    EXPECT_EQ(card->getGameId(), 3);
    EXPECT_EQ(globle_GameId, 3);
    EXPECT_EQ(targetScore, 80);
    EXPECT_EQ(director()->getSceneCount(), 3u);
}

// At 426.7 points the window is shorter than the 456 points of cells, which is what switches
// scrolling on. The drag starts at the centre of a cell, so the same finger could count as a press
// or as a scroll, and only the scroll may win.
TEST_F(Hub, OnAShortScreenTheGridScrollsAndADragPressesNoCell) {
    restart(windowOf(480, 640));  // 320 x 426.7 points
    MiniGameMainPage* page = openHub();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->getGrid()->isTouchSwitchOn());
    eng::MenuItem* item = cell(1);
    const eng::Vec2 from = centreOf(item);
    drag(from, from + eng::Vec2(0, -40), 8);
    director()->runFrames(3);
    EXPECT_EQ(running<MiniGameReminder>(), nullptr) << "a drag is not a press";
    EXPECT_TRUE(item->isEnabled()) << "the cells work again once the finger is up";
    // The grid gets a second to settle before the same cell is tapped. This tap has to open the
    // card, which shows that the drag cancelled only its own press and did not leave the cells
    // disabled.
    director()->runSeconds(1);
    tapOn(cell(1));
    director()->stepFrame();
    EXPECT_NE(running<MiniGameReminder>(), nullptr);
}

TEST_F(Hub, CloseReturnsToTheScreenThatOpenedIt) {
    MiniGameMainPage* page = openHub();
    ASSERT_NE(page, nullptr);
    tapOn(page->getCloseItem());
    // A second close that got through would pop the opening scene as well or end the timed event
    // twice. The scene count of 1 and the single host call below rule out both.
    tapOn(page->getCloseItem());  // dead after the first press
    director()->runSeconds(0.7);
    EXPECT_EQ(director()->getRunningScene(), base_);
    EXPECT_EQ(director()->getSceneCount(), 1u);
    EXPECT_EQ(hostCallCount("endFlurryTimedEvent"), 1);
}

TEST_F(Hub, TheBackKeyAsksTheHostToLeave) {
    openHub();
    // The key is only queued here and takes effect in the next stepped frame. The check is on the
    // host's confirm dialog, since the hub hands the decision to the host.
    director()->queueBackKey();
    director()->stepFrame();
    EXPECT_EQ(hostCallCount("showExitConfirmDlg"), 1);
}

// The stored 40 already contains the prize of 12, so the counter has to start at 40 - 12 = 28 and
// climb back to the stored value. The game id names the cell the gem takes off from, which is why
// both globals are set before the hub is built.
TEST_F(Hub, GemsOfTheLastGameFlyInAndCountUp) {
    store(keys::kGems, 40);
    getCoin = 12;
    globle_GameId = 2;
    MiniGameMainPage* page = openHub(false);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isReady());
    EXPECT_EQ(page->getGemLabel()->getText(), "28");
    EXPECT_EQ(page->getCountStep(), 1);

    // Buttons are dead until the count-up ends.
    tapOn(cell(1));
    tapOn(page->getCloseItem());
    director()->stepFrame();
    EXPECT_EQ(running<MiniGameReminder>(), nullptr);

    // Rough timeline from here: the gem is in flight at 0.35 s, has landed on the aim point at 0.8
    // s, the counter is moving at 1.05 s and everything is done by 2.05 s. Changing a delay in the
    // hub means moving these waits with it.
    director()->runSeconds(0.35);  // the gem leaves the coin on the played cell
    ASSERT_NE(page->getFlyingGem(), nullptr);
    EXPECT_NE(findDeep<eng::ParticleSystem>(page->getFlyingGem()), nullptr) << "it sparkles";
    director()->runSeconds(0.45);
    EXPECT_NEAR(page->getFlyingGem()->getPosition().x, page->getAimPoint().x, 0.5);
    EXPECT_EQ(page->getGemLabel()->getText(), "28") << "counting starts 0.6 s after the flight";
    director()->runSeconds(0.25);
    EXPECT_GT(page->getShownGems(), 28);
    director()->runSeconds(1.0);
    EXPECT_EQ(page->getGemLabel()->getText(), "40");
    EXPECT_TRUE(page->isReady());
    EXPECT_FALSE(page->getFlyingGem()->isVisible());
    // The prize is cleared once it has been shown, otherwise the next hub would play the same
    // fly-in again.
    EXPECT_EQ(getCoin, 0);
    EXPECT_EQ(stored(keys::kGems), 40) << "the hub writes nothing";
}

TEST_F(Hub, CountUpStepGrowsWithThePrize) {
    // The table brackets the edges of each rule: up to 30 gems the step is 1, then it grows by one
    // for every further 20 begun (31 to 50 gives 2, 51 to 70 gives 3), and it stops at 10 from 191
    // on. Bigger prizes thus take bigger steps, so the count-up does not grow in proportion.
    const int table[][2] = {{1, 1}, {30, 1}, {31, 2}, {50, 2}, {51, 3}, {90, 4}, {91, 5},
                            {170, 8}, {171, 9}, {190, 9}, {191, 10}, {5000, 10}};
    for (const auto& row : table) EXPECT_EQ(MiniGameMainPage::countStepFor(row[0]), row[1]) << row[0];
}

// In each case the fly-in cannot be played: there is no cell to start from, or the start value
// would be negative, as in 3 - 5 = -2. The hub then has to show the stored gems, clear the prize
// and unlock its buttons, or the player would be stuck behind a count-up that never ends.
TEST_F(Hub, NothingToCountLeavesTheHubUsable) {
    struct Case {
        const char* what;
        int gems, prize, gameId;
    };
    const Case cases[] = {
        {"no cell of that game", 50, 5, 7},
        {"no game picked", 50, 5, -1},
        {"the counter is already there", 3, 5, 1},  // the stored gems fell below the prize
    };
    for (const Case& c : cases) {
        restart({});
        store(keys::kGems, c.gems);
        getCoin = c.prize;
        globle_GameId = c.gameId;
        MiniGameMainPage* page = openHub(false);
        ASSERT_NE(page, nullptr) << c.what;
        director()->runSeconds(1.5);
        EXPECT_TRUE(page->isReady()) << c.what;
        EXPECT_EQ(page->getGemLabel()->getText(), std::to_string(c.gems)) << c.what;
        EXPECT_EQ(getCoin, 0) << c.what;
        tapOn(page->getCloseItem());
        director()->runSeconds(0.7);
        EXPECT_EQ(director()->getRunningScene(), base_) << c.what;
    }
}

TEST_F(Hub, CardShowsItsGameAndStartsItOnce) {
    openHub();
    tapOn(cell(3));
    director()->stepFrame();
    MiniGameReminder* card = running<MiniGameReminder>();
    ASSERT_NE(card, nullptr);
    // Walks the tree with an explicit stack and collects the picture name of every node, the root
    // included. The order is of no use to the caller, which only searches the list.
    const auto sprites = [&](eng::Node* root) {
        std::vector<std::string> names;
        std::vector<eng::Node*> todo{root};
        while (!todo.empty()) {
            eng::Node* n = todo.back();
            todo.pop_back();
            names.push_back(pictureOf(n));
            for (eng::Node* c : n->getChildren()) todo.push_back(c);
        }
        return names;
    };
    const auto names = sprites(card->getTopLayer());
    EXPECT_NE(std::find(names.begin(), names.end(), "name3.png"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "remind3.png"), names.end());

    // Kept for comparing addresses only. The scene is replaced further down and may be freed by
    // then, so it must not be dereferenced.
    eng::Scene* cardScene = director()->getRunningScene();
    tapOn(card->getStartItem());
    director()->runSeconds(0.3);
    // The second press falls into the running scene change, 0.3 s after the first.
    tapOn(card->getStartItem());
    director()->runSeconds(0.3);
    EXPECT_NE(director()->getRunningScene(), cardScene);
    MiniGameStandInGame* game = running<MiniGameStandInGame>();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getGameId(), 3);
    EXPECT_EQ(director()->getSceneCount(), 3u) << "the card was replaced, once";
    eng::Scene* gameScene = director()->getRunningScene();
    // A replacement started late by the second press would show up in this extra second as a
    // different running scene.
    director()->runSeconds(1);
    EXPECT_EQ(director()->getRunningScene(), gameScene);
}

// With its builder removed, game 2 has nothing to start. The press must leave the card on top and
// its button enabled, so that the player can still act.
TEST_F(Hub, CardOfAGameWithoutASceneStaysPut) {
    MiniGameGames::setSceneBuilder(2, nullptr);
    openHub();
    tapOn(cell(2));
    director()->stepFrame();
    MiniGameReminder* card = running<MiniGameReminder>();
    ASSERT_NE(card, nullptr);
    tapOn(card->getStartItem());
    director()->runSeconds(0.7);
    EXPECT_EQ(running<MiniGameReminder>(), card);
    EXPECT_TRUE(card->getStartItem()->isEnabled());
}

}  // namespace

namespace {

using minihub::MiniHubTest;
using HubEntrances = MiniHubTest;

// A hospital screen with the base scene's gift button.
class GiftScreen : public VXIAPScene {
public:
    // A missing button makes init fail, so a test stops at its null check on the screen and does
    // not tap a null item.
    bool init() override {
        if (!VXIAPScene::init()) return false;
        gift = addMiniGameButton(this);
        return gift != nullptr;
    }
    eng::MenuItem* gift = nullptr;
};

TEST_F(HubEntrances, TheGiftButtonDropsThePrizeOfferAndTheGemsDialogsKeepIt) {
    eng::Scene* scene = eng::Scene::create();
    GiftScreen* screen = eng::createAutoreleased<GiftScreen>();
    ASSERT_NE(screen, nullptr);
    scene->addChild(screen);
    harness_->run(scene);
    director()->runSeconds(1);

    // The offer is handed to the service twice, and the hub entrance drops it in between. This
    // reference keeps the node alive through that drop and the frames that follow.
    eng::RefPtr<eng::Node> offer(eng::Node::create());
    MiniGameSharedService::getGameInstance()->setPropInfo(offer.get());
    tapOn(screen->gift);
    director()->runFrames(2);
    MiniGameMainPage* hub = running<MiniGameMainPage>();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(MiniGameSharedService::getGameInstance()->getPropInfo(), nullptr);
    EXPECT_TRUE(loggedEvent("MiniGamesFromGame"));
    tapOn(hub->getCloseItem());
    director()->runSeconds(0.7);
    EXPECT_EQ(director()->getRunningScene(), scene);

    // The start scene and the gems dialogs come in keeping the offer.
    MiniGameSharedService::getGameInstance()->setPropInfo(offer.get());
    // The scene is built but never run, so the offer has to survive the construction itself. The
    // second argument asks for it to be kept.
    eng::Scene* kept = makeMiniGameHubScene(4, true);
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(find<MiniGameMainPage>(kept), nullptr);
    EXPECT_EQ(MiniGameSharedService::getGameInstance()->getPropInfo(), offer.get());
}

}  // namespace
