#pragma once
// The state the hospital's scenes hand to each other during one run: the
// patient and room of the current visit, the room a level-up just opened,
// the music switch, the first-start flag and the two data tables loaded at
// start-up. Everything that must survive a restart lives in the settings
// store instead (see EconomyKeys.h).
#include <string>

#include "eng/Node.h"
#include "eng/Ref.h"
#include "eng/RefContainers.h"

class GameSharedService : public eng::Ref {
public:
    // The one instance of the process, made on first use, never freed.
    static GameSharedService* getGameInstance();

    // Per-visit reset before going back to the hall: everything carries over.
    void resetPart();
    // Like resetPart, and forgets the patient and both doors.
    void resetAll();

    // Stores a new table, releasing the previous one first.
    void setToolCatalogue(eng::RefArray* catalogue);
    void setLevelToolTable(eng::RefArray* table);

    // Five retained node slots (0..4); other indices give null or do nothing.
    eng::Node* getNodeSlot(int index) const;
    void setNodeSlot(int index, eng::Node* node);

    // A one-off reward of 50 coins announced by a message box.
    void scheduleOneOffReward();
    void giveOneOffReward();

    // Members are read and written directly by the scenes.
    bool rewardAnswered = false;
    bool rewardSucceeded = false;
    std::string rewardOfferTexts[5];
    bool musicOn = true;
    int passedTreatment = 0;
    int patientIndex = 1;
    int forcedDoor = 0;
    int currentDoor = 0;
    eng::RefArray* toolCatalogue = nullptr;
    eng::RefArray* levelToolTable = nullptr;
    bool firstStartScene = false;

    // Tests only: a fresh instance (the old one's tables are released).
    static void resetForTests();

private:
    GameSharedService() = default;
    ~GameSharedService() override;
    eng::Node* slots_[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    bool rewardPending_ = false;
};
