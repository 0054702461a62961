#pragma once
// The mini-games' prize machinery around the games:
//  - MiniGamePropInfo, the record of one prize prop (its picture, the
//    settings key set to true once it is won, a box number);
//  - MiniGameCommomPopLayer, the pop-up that offers a prop: opening it makes
//    the prop the prize of MiniGameSharedService; its win button opens the
//    hub keeping the prize, its close button only dismisses it;
//  - MiniGamePurchasePopLayer, the pop-up that unlocks something for gems
//    ("My_Gems"): unlock pays and tells its listener, play opens the hub,
//    close dismisses it. The payment reads the gems again, so it never
//    writes back a balance that changed while the pop-up was open;
//  - MiniGameLevel, the notice of the level the current game needs, which
//    asks for an interstitial ad half a second after it opens.
#include <string>

#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/Sprite.h"
#include "minigames/MiniGameFrame.h"
#include "minigames/MiniGamePopLayer.h"

class MiniGamePropInfo : public eng::Ref {
public:
    static MiniGamePropInfo* create();
    bool init() { return true; }
    std::string getPicName() const { return picName_; }
    void setPicName(const std::string& name) { picName_ = name; }
    std::string getKeyName() const { return keyName_; }
    void setKeyName(const std::string& name) { keyName_ = name; }
    int getBoxNum() const { return boxNum_; }
    void setBoxNum(int n) { boxNum_ = n; }

private:
    std::string picName_;
    std::string keyName_;
    int boxNum_ = 1;
};

class MiniGameCommomPopLayer : public MiniGameBaseLayer {
public:
    // Stores `prop` (may be null: no prize) as the prize and answers a scene
    // with the pop-up at z 0.
    static eng::Scene* scene(MiniGamePropInfo* prop);
    static MiniGameCommomPopLayer* create();
    bool init() override;
    void UseThisProp(eng::Ref* sender);
    void ClosePopLayer(eng::Ref* sender);

    MINIGAMEUI::MiniGamePopLayer* getDimmer() const { return dimmer_; }
    eng::Sprite* getBoard() const { return board_; }
    eng::MenuItem* getWinItem() const { return winItem_; }
    eng::MenuItem* getCloseItem() const { return closeItem_; }

private:
    MINIGAMEUI::MiniGamePopLayer* dimmer_ = nullptr;  // a child
    eng::Sprite* board_ = nullptr;                    // in the dimmer
    eng::MenuItem* winItem_ = nullptr;
    eng::MenuItem* closeItem_ = nullptr;
};

class MiniGamePurchaseFinishedDelegate {
public:
    virtual void purchaseFinished(eng::Node* node) = 0;
};

class MiniGamePurchasePopLayer : public eng::Layer {
public:
    // A node holding the pop-up at z 1, for the caller to add over its screen.
    static eng::Node* scene(int price, MiniGamePurchaseFinishedDelegate* listener);
    static MiniGamePurchasePopLayer* create();
    bool init() override;
    void initInfo();
    void close();
    void closeCallback(eng::Ref* sender);
    void unlockCallback(eng::Ref* sender);
    void playCallback(eng::Ref* sender);

    int getPrice() const { return price_; }
    int getGems() const { return gems_; }
    eng::MenuItem* getUnlockItem() const { return unlockItem_; }
    eng::MenuItem* getPlayItem() const { return playItem_; }
    eng::MenuItem* getCloseItem() const { return closeItem_; }
    MiniGameImageLabelSprite* getGemsLabel() const { return gemsLabel_; }
    MiniGameImageLabelSprite* getPriceLabel() const { return priceLabel_; }

private:
    MINIGAMEUI::MiniGamePopLayer* dimmer_ = nullptr;  // a child
    int price_ = 0;
    int gems_ = 0;
    MiniGamePurchaseFinishedDelegate* listener_ = nullptr;  // not retained
    eng::MenuItem* unlockItem_ = nullptr;
    eng::MenuItem* playItem_ = nullptr;
    eng::MenuItem* closeItem_ = nullptr;
    MiniGameImageLabelSprite* gemsLabel_ = nullptr;
    MiniGameImageLabelSprite* priceLabel_ = nullptr;
};

class MiniGameLevel : public MiniGameBaseLayer {
public:
    static eng::Node* scene();
    static MiniGameLevel* create();
    bool init() override;
    void actionEndCallback(eng::Ref* sender);
    void close();
    void loadADInterstitial(float dt = 0);

    MiniGameImageLabelSprite* getLevelLabel() const { return levelLabel_; }
    eng::MenuItem* getOkItem() const { return okItem_; }

private:
    MINIGAMEUI::MiniGamePopLayer* dimmer_ = nullptr;  // a child
    MiniGameImageLabelSprite* levelLabel_ = nullptr;  // on the board
    eng::MenuItem* okItem_ = nullptr;
};
