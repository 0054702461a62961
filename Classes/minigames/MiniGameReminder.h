#pragma once
// The intro card the hub pushes before a game: the game's name in the top
// bar, a picture that shows how to play and a start button. Start plays the
// button sound and, 0.5 s later, replaces the card with the game's scene
// (so leaving the game returns straight to the hub); the button goes dead
// on the first press, so the card is replaced once. An id with no game
// scene leaves the card as it is.
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "minigames/MiniGameFrame.h"

class MiniGameReminder : public MiniGameBaseLayer {
public:
    // The card of the game globle_GameId names (the int is not used).
    static eng::Scene* scene(int unused);
    static MiniGameReminder* create();
    ~MiniGameReminder() override;
    bool init() override;
    void initReminderLayer();

    void closeReminder(eng::Ref* sender);
    void closeScene(float dt = 0);

    int getGameId() const { return gameId_; }
    eng::MenuItem* getStartItem() const { return startItem_; }
    eng::Node* getTopLayer() const { return topLayer_; }

private:
    eng::Size design_;
    eng::Node* topLayer_ = nullptr;  // the builder puts it in the card's scene
    bool holdsTopLayer_ = false;
    int gameId_ = -1;
    bool started_ = false;
    eng::MenuItem* startItem_ = nullptr;
};
