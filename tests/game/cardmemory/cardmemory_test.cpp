// Card memory through the real engine: the deal, the grid, taps turning
// cards (one attempt at a time), wrong pairs costing a point, the end by a
// full grid or a score of 0, and the result by the current game id.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/GameFixture.h"
#include "eng/Random.h"
#include "minigames/MiniGameEndPanels.h"
#include "minigames/MiniGameFrame.h"
#include "minigames/MiniGameGames.h"
#include "minigames/cardmemory/MiniGameCardMemoryLayer.h"

namespace {

using Card = MiniGameCardItem;

class CardMemory : public gametest::GameTest {
protected:
    void SetUp() override {
        gametest::GameTest::SetUp();
        useGeneratedArt();
        MiniGameSharedService::resetForTests();
        eng::Random::getInstance().resetForTests();
    }
    void TearDown() override {
        gametest::GameTest::TearDown();
        MiniGameSharedService::resetForTests();
    }

    // Builds and runs the scene; with `play`, waits out the count-down.
    MiniGameCardMemoryLayer* startGame(bool play = true) {
        eng::Scene* scene = MiniGameCardMemoryLayer::scene();
        EXPECT_NE(scene, nullptr);
        harness_->run(scene);
        game_ = find<MiniGameCardMemoryLayer>(scene);
        EXPECT_NE(game_, nullptr);
        if (game_ && play) {
            director()->runSeconds(4.1);
            EXPECT_EQ(game_->getState(), 0);
        }
        return game_;
    }
    std::vector<Card*> cards() {
        std::vector<Card*> all;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                if (Card* card = game_->cardAt(row, column)) all.push_back(card);
        return all;
    }
    // The cards by picture type.
    std::map<int, std::vector<Card*>> pairs() {
        std::map<int, std::vector<Card*>> byType;
        for (Card* card : cards()) byType[card->getPicType()].push_back(card);
        return byType;
    }
    // Two cards of different pictures.
    std::pair<Card*, Card*> wrongPair() {
        auto byType = pairs();
        auto first = byType.begin();
        auto second = std::next(first);
        return {first->second[0], second->second[0]};
    }
    void press(Card* card) {
        ASSERT_NE(card, nullptr);
        tapOn(card);
    }
    // The turn of a card up, its look and the comparison: 1.1 s.
    void waitTurnUp() { director()->runSeconds(1.2); }
    // A wrong pair turning back: 0.6 s.
    void waitTurnBack() { director()->runSeconds(0.7); }
    template <class T>
    T* inRunningTree() {
        return findDeep<T>(director()->getRunningScene());
    }
    template <class T>
    static T* findDeep(eng::Node* node) {
        if (!node) return nullptr;
        for (eng::Node* child : node->getChildren()) {
            if (T* t = dynamic_cast<T*>(child)) return t;
            if (T* t = findDeep<T>(child)) return t;
        }
        return nullptr;
    }

    MiniGameCardMemoryLayer* game_ = nullptr;
};

TEST_F(CardMemory, TheDealFollowsTheDraws) {
    // Kinds (taken kinds are drawn again), each followed by its variant draw
    // (at most 50: the second picture of the kind), then one slot draw per
    // card (mod the free slots left).
    std::vector<long> script = {4, 50, 4, 13 /* 4 again */, 0, 51, 8, 0, 17 /* 8 again */, 1, 99, 2, 0, 3, 77,
                                5, 7, 7, 51};
    // Every card takes the first free slot but the first, which takes the last.
    script.push_back(15);
    for (int i = 1; i < 16; ++i) script.push_back(0);
    eng::Random::getInstance().scriptLrand48(script);
    ASSERT_NE(startGame(false), nullptr);
    EXPECT_EQ(eng::Random::getInstance().scriptedLrand48Left(), 0u);
    const int kinds[8] = {4, 0, 8, 1, 2, 3, 5, 7};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(cardMemoryPicTypeArry[i], kinds[i]);
    // Slot picture types, pair by pair.
    const int slots[16] = {9, 9, 0, 0, 17, 17, 2, 2, 5, 5, 6, 6, 11, 11, 14, 14};
    // Card 1 got slot 15, the others slots 0..14 in order.
    EXPECT_EQ(game_->cardAt(0, 0)->getPicType(), slots[15]);
    for (int i = 1; i < 16; ++i) EXPECT_EQ(game_->cardAt(i / 4, i % 4)->getPicType(), slots[i - 1]) << "card " << i + 1;
}

TEST_F(CardMemory, EveryDealHasEightOfTheNineKindsOnePairEach) {
    for (long seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE(seed);
        eng::Random::getInstance().srand48(seed);
        ASSERT_NE(startGame(false), nullptr);
        std::set<int> kinds;
        for (int entry : cardMemoryPicTypeArry) {
            EXPECT_GE(entry, 0);
            EXPECT_LE(entry, 8);
            kinds.insert(entry);
        }
        EXPECT_EQ(kinds.size(), 8u) << "no kind twice";
        auto byType = pairs();
        EXPECT_EQ(byType.size(), 8u);
        for (const auto& [type, two] : byType) {
            EXPECT_EQ(two.size(), 2u) << "picture type " << type;
            EXPECT_TRUE(kinds.count(type / 2)) << "picture type " << type;
        }
    }
}

TEST_F(CardMemory, SixteenCardBacksOnACentredGrid) {
    ASSERT_NE(startGame(false), nullptr);
    EXPECT_FLOAT_EQ(game_->getCardScale(), 0.5f);
    const float xs[4] = {66.25f, 128.75f, 191.25f, 253.75f};
    const float ys[4] = {315.75f, 233.25f, 150.75f, 68.25f};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            Card* card = game_->cardAt(row, column);
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(card->getTag(), row * 4 + column + 1);
            EXPECT_FLOAT_EQ(card->getPosition().x, xs[column]);
            EXPECT_FLOAT_EQ(card->getPosition().y, ys[row]);
            EXPECT_EQ(card->getTurnState(), Card::kFaceDown);
            EXPECT_EQ(pictureOf(card->getNormalImage()), "p19.png");
        }
    }
    EXPECT_EQ(MiniGameCardMemoryLayer::score, 60);
    EXPECT_EQ(game_->getState(), -1) << "the count-down first";
    ASSERT_NE(game_->getHud(), nullptr);
    EXPECT_EQ(game_->getHud()->getTimerLabel(), nullptr);
    // The cards keep apart: none covers its neighbour.
    const eng::Size size = game_->cardAt(0, 0)->getContentSize();
    EXPECT_LT(size.width, xs[1] - xs[0]);
    EXPECT_LT(size.height, ys[0] - ys[1]);
}

TEST_F(CardMemory, TheCountDownComesFirst) {
    ASSERT_NE(startGame(false), nullptr);
    press(game_->cardAt(1, 1));
    EXPECT_EQ(game_->cardAt(1, 1)->getTurnState(), Card::kFaceDown) << "the count-down shields the cards";
    director()->runSeconds(3.5);
    EXPECT_EQ(game_->getState(), -1);
    director()->runSeconds(0.6);
    EXPECT_EQ(game_->getState(), 0);
    press(game_->cardAt(1, 1));
    EXPECT_EQ(game_->cardAt(1, 1)->getTurnState(), Card::kTurning);
}

TEST_F(CardMemory, APairStaysFaceUp) {
    ASSERT_NE(startGame(), nullptr);
    std::vector<Card*> pair = pairs().begin()->second;
    press(pair[0]);
    EXPECT_EQ(pair[0]->getTurnState(), Card::kTurning);
    press(pair[0]);  // the same card again: nothing
    EXPECT_EQ(game_->getSecondCard(), nullptr);
    waitTurnUp();
    EXPECT_EQ(pair[0]->getTurnState(), Card::kFaceUp);
    EXPECT_EQ(pictureOf(pair[0]->getNormalImage()), "p" + std::to_string(pair[0]->getPicType() + 1) + ".png");
    press(pair[0]);  // face up: nothing
    EXPECT_EQ(game_->getSecondCard(), nullptr);
    press(pair[1]);
    waitTurnUp();
    EXPECT_EQ(pair[0]->getTurnState(), Card::kFaceUp);
    EXPECT_EQ(pair[1]->getTurnState(), Card::kFaceUp);
    EXPECT_EQ(MiniGameCardMemoryLayer::score, 60);
    // The next tap starts a new attempt.
    Card* next = wrongPair().first == pair[0] ? wrongPair().second : wrongPair().first;
    press(next);
    EXPECT_EQ(game_->getFirstCard(), next);
    EXPECT_EQ(game_->getSecondCard(), nullptr);
}

TEST_F(CardMemory, AWrongPairCostsAPointAndTurnsBackBeforeTheNextAttempt) {
    ASSERT_NE(startGame(), nullptr);
    auto [a, b] = wrongPair();
    press(a);
    press(b);  // while the first is still turning
    EXPECT_EQ(b->getTurnState(), Card::kTurning);
    EXPECT_EQ(b->getPreviousCard(), a);
    // Compared only when the second card's turn ends, 1.1 s after its tap.
    director()->runSeconds(1.0);
    EXPECT_EQ(MiniGameCardMemoryLayer::score, 60);
    director()->runSeconds(0.15);
    EXPECT_EQ(MiniGameCardMemoryLayer::score, 59);
    EXPECT_EQ(a->getTurnState(), Card::kTurning);
    EXPECT_EQ(b->getTurnState(), Card::kTurning);
    // A third card while they turn back: nothing.
    Card* third = nullptr;
    for (Card* card : cards())
        if (card != a && card != b) third = card;
    press(third);
    EXPECT_EQ(third->getTurnState(), Card::kFaceDown);
    waitTurnBack();
    EXPECT_EQ(a->getTurnState(), Card::kFaceDown);
    EXPECT_EQ(b->getTurnState(), Card::kFaceDown);
    EXPECT_EQ(pictureOf(a->getNormalImage()), "p19.png");
    director()->stepFrame();
    EXPECT_EQ(game_->getHud()->getScoreLabel()->getText(), "59");
    press(third);
    EXPECT_EQ(third->getTurnState(), Card::kTurning);
    EXPECT_EQ(game_->getFirstCard(), third);
}

TEST_F(CardMemory, AFullGridEndsTheGameWithItsScore) {
    struct Case {
        int gameId, wrongPairs, prize;
    };
    // The prize follows the current game id's full-prize score; an id that
    // is no game pays nothing.
    const Case cases[] = {{1, 0, 10}, {2, 0, 0}, {4, 0, 12}, {4, 2, 11}, {-1, 0, 0}, {9, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gameId) + " / " + std::to_string(c.wrongPairs));
        store("GAME_TWO_HIGHSCORE", 58);
        globle_GameId = c.gameId;
        ASSERT_NE(startGame(), nullptr);
        for (int i = 0; i < c.wrongPairs; ++i) {
            auto [a, b] = wrongPair();
            press(a);
            press(b);
            waitTurnUp();
            waitTurnBack();
        }
        for (auto& [type, two] : pairs()) {
            press(two[0]);
            press(two[1]);
            waitTurnUp();
        }
        const int score = 60 - c.wrongPairs;
        EXPECT_EQ(MiniGameCardMemoryLayer::score, score);
        director()->stepFrame();
        EXPECT_EQ(game_->getState(), 1);
        MiniGameGameOver* over = inRunningTree<MiniGameGameOver>();
        ASSERT_NE(over, nullptr);
        tapOn(over->getOkItem());
        director()->stepFrame();
        MiniGameResult* board = inRunningTree<MiniGameResult>();
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->getScore(), score);
        EXPECT_EQ(board->getPrize(), c.prize);
        const int best = std::max(58, score);
        EXPECT_EQ(board->getBest(), best);
        EXPECT_EQ(stored("GAME_TWO_HIGHSCORE"), best);
    }
}

TEST_F(CardMemory, TheLastPointLostEndsTheGameWhileTheCardsTurnBack) {
    ASSERT_NE(startGame(), nullptr);
    MiniGameCardMemoryLayer::score = 1;
    auto [a, b] = wrongPair();
    press(a);
    press(b);
    waitTurnUp();
    EXPECT_EQ(MiniGameCardMemoryLayer::score, 0);
    EXPECT_EQ(game_->getState(), 1);
    EXPECT_EQ(a->getTurnState(), Card::kTurning);
    EXPECT_NE(inRunningTree<MiniGameGameOver>(), nullptr);
    tapOn(inRunningTree<MiniGameGameOver>()->getOkItem());
    director()->stepFrame();
    MiniGameResult* board = inRunningTree<MiniGameResult>();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getScore(), 0);
    EXPECT_EQ(board->getPrize(), 0);
    EXPECT_EQ(stored("GAME_TWO_HIGHSCORE"), -1) << "nothing to store";
}

TEST_F(CardMemory, MissingPicturesLeaveAnEmptyGameThatDoesNotCrash) {
    useNoArt();
    eng::Scene* scene = MiniGameCardMemoryLayer::scene();
    ASSERT_NE(scene, nullptr);
    harness_->run(scene);
    director()->runSeconds(4.5);
    director()->tap(eng::Vec2(100, 200));
    director()->runFrames(3);
}

}  // namespace
