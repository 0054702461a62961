#pragma once
// The title screen: the title and the patients' picture, and six buttons:
// start (to the hall), mini-games (the hub pushed over it), music on/off,
// more apps, the maker's portal (with the animated portal logo) and the
// home-screen shortcut. On the fifth launch of the app the first title
// screen of the run offers the shortcut by itself.
#include "eng/ControlButton.h"
#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/Sprite.h"
#include "kit/base/VXIAPScene.h"

class VXBgLayer;

class KR_StartScene : public VXIAPScene {
public:
    // The title scene: background, this layer and its sub-layers.
    static eng::Scene* scene();
    static KR_StartScene* create();
    ~KR_StartScene() override;
    bool init() override;

    // Button actions.
    void toStart(eng::Ref* sender);
    void toMini(eng::Ref* sender);
    void toMusic(eng::Ref* sender);
    void toMore(eng::Ref* sender);
    void openzintuClick(eng::Ref* sender, unsigned event);
    // Logs the display, opens the shortcut dialog over the running scene
    // and starts the launch count again from 0.
    void openAddShortcutDiglog();

    // The launch count at which the shortcut is offered by itself.
    static constexpr int kShortcutOfferLaunch = 5;

    // --- read access for tests ----------------------------------------------------------
    eng::Node* getTopMiddleLayer() const { return titleLayer_; }
    eng::Node* getMusicLayer() const { return musicLayer_; }
    eng::Node* getMoreLayer() const { return moreLayer_; }
    eng::Node* getMiniLayer() const { return miniLayer_; }
    eng::Node* getPortalLayer() const { return portalLayer_; }
    eng::Node* getPatientsLayer() const { return patientsLayer_; }
    eng::Node* getStartButtonLayer() const { return startButtonLayer_; }
    eng::Sprite* getTitle() const { return title_; }
    eng::Sprite* getPatients() const { return patients_; }
    eng::MenuItem* getStartItem() const { return startItem_; }
    eng::Menu* getStartMenu() const { return startMenu_; }
    eng::MenuItem* getMiniItem() const { return miniItem_; }
    eng::ImageMenuItem* getMusicItem() const { return musicItem_; }
    eng::MenuItem* getMoreItem() const { return moreItem_; }
    eng::ControlButton* getPortalButton() const { return portalButton_; }
    eng::MenuItem* getShortcutItem() const { return shortcutItem_; }

private:
    void shortcutClicked(eng::Ref* sender);
    void autoShortcutOffer(float dt);
    void setMusicPictures(bool on);
    void addPortalLogo();

    // Retained from set-up until destruction; the builder adds them to the
    // scene beside this layer.
    eng::Node* titleLayer_ = nullptr;
    eng::Node* musicLayer_ = nullptr;
    eng::Node* moreLayer_ = nullptr;
    eng::Node* miniLayer_ = nullptr;
    eng::Node* portalLayer_ = nullptr;
    eng::Node* patientsLayer_ = nullptr;
    eng::Node* startButtonLayer_ = nullptr;

    // Owned by the layers above (not retained here).
    eng::Sprite* title_ = nullptr;
    eng::Sprite* patients_ = nullptr;
    eng::MenuItem* startItem_ = nullptr;
    eng::Menu* startMenu_ = nullptr;
    eng::MenuItem* miniItem_ = nullptr;
    eng::ImageMenuItem* musicItem_ = nullptr;
    eng::MenuItem* moreItem_ = nullptr;
    eng::ControlButton* portalButton_ = nullptr;
    eng::MenuItem* shortcutItem_ = nullptr;
};
