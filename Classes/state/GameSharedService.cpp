/*
 * Keeps the single shared state object that scenes reach through getGameInstance, and manages the
 * references it holds. The two tables and the five node slots are retained when stored and
 * released when replaced or when the object is destroyed. The one-off reward works in two steps:
 * scheduling sets a flag, and giving clears it, adds the coins to the stored settings and shows a
 * message.
 */
#include "state/GameSharedService.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/MessageBox.h"
#include "eng/Scheduler.h"
#include "eng/Settings.h"
#include "state/EconomyKeys.h"

namespace {
// Returns a reference to the pointer itself, so that getGameInstance can fill it and resetForTests
// can empty it.
GameSharedService*& instanceSlot() {
    static GameSharedService* instance = nullptr;
    return instance;
}
}  // namespace

GameSharedService* GameSharedService::getGameInstance() {
    GameSharedService*& s = instanceSlot();
    if (!s) s = new GameSharedService();
    return s;
}

void GameSharedService::resetForTests() {
    GameSharedService*& s = instanceSlot();
    if (s) s->release();
    s = nullptr;
}

GameSharedService::~GameSharedService() {
    if (toolCatalogue) toolCatalogue->release();
    if (levelToolTable) levelToolTable->release();
    for (auto*& n : slots_) {
        if (n) n->release();
        n = nullptr;
    }
}

void GameSharedService::resetPart() {}

void GameSharedService::resetAll() {
    resetPart();
    // Leaves 0 here, whereas a new instance starts with patient 1.
    patientIndex = 0;
    forcedDoor = 0;
    currentDoor = 0;
}

void GameSharedService::setToolCatalogue(eng::RefArray* catalogue) {
    if (catalogue) catalogue->retain();  // before the release: the same array may be stored again
    if (toolCatalogue) toolCatalogue->release();
    toolCatalogue = catalogue;
}

void GameSharedService::setLevelToolTable(eng::RefArray* table) {
    // Retain comes first for the same reason as in setToolCatalogue.
    if (table) table->retain();
    if (levelToolTable) levelToolTable->release();
    levelToolTable = table;
}

eng::Node* GameSharedService::getNodeSlot(int index) const {
    if (index < 0 || index > 4) return nullptr;
    return slots_[index];
}

void GameSharedService::setNodeSlot(int index, eng::Node* node) {
    if (index < 0 || index > 4) return;
    if (node) node->retain();
    if (slots_[index]) slots_[index]->release();
    // A null node simply empties the slot.
    slots_[index] = node;
}

void GameSharedService::scheduleOneOffReward() { rewardPending_ = true; }

void GameSharedService::giveOneOffReward() {
    if (!rewardPending_) return;
    // Cleared before paying, so another call without a new schedule pays nothing.
    rewardPending_ = false;
    constexpr int kReward = 50;
    eng::Settings& s = eng::Settings::getInstance();
    // A damaged count (below zero, or near the top of the range) must not
    // wrap around.
    const int coins = std::clamp(s.getInteger(keys::kCoins, 0), 0, INT_MAX - kReward);
    // A stored -5 counts as 0 and becomes 50; a stored INT_MAX is first lowered by 50 and so ends
    // at INT_MAX again.
    s.setInteger(keys::kCoins, coins + kReward);
    s.flush();
    char text[64];
    std::snprintf(text, sizeof text, "You've got %d coins!", kReward);
    eng::messageBox(text, "Congratulations!");
}
