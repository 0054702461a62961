#pragma once
// The last screen of a patient visit: the patient, happy, behind a table
// over the hospital background, with a burst of particles. Share sends a
// picture of it to the host's share sheet, colour opens the colouring book
// over it (the drawing comes back laid over the picture), the portal logo
// and the home-screen shortcut offer sit below the share button, and done
// returns to the hall for the next patient.
//
// The scene is the colouring book's delegate: it lends its picture node
// (with the hospital background tucked inside it), hands over the previous
// drawing and takes both back when the book closes.
#include <string>

#include "drawing/DrawSceneDelegate.h"
#include "eng/ControlButton.h"
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/ParticleSystem.h"
#include "eng/RenderTarget.h"
#include "eng/Sprite.h"
#include "kit/base/VXIAPScene.h"

class VXBgLayer;

class KR_DisplayScene : public VXIAPScene, public BriselDraw::DrawSceneDelegate {
public:
    // The result scene. `picture` and `overlay` are added to the picture,
    // `drawing` is laid over it; each may be null (the game passes nulls and
    // the scene shows the visit's own patient).
    static eng::Scene* scene(eng::Node* picture, eng::RenderTarget* drawing, eng::Node* overlay);
    static KR_DisplayScene* create();
    ~KR_DisplayScene() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    virtual void fbSharePictureDidFailed();
    virtual void fbSharePictureDidFinish();
    virtual void fbLoginDidFailed(const std::string& error);
    virtual void fbLoginDidFinish(const std::string&, const std::string&, const std::string&, const std::string&,
                                  const std::string&, double) {}

    // --- the colouring book's hand-over -----------------------------------------------
    eng::Node* backgroundNode(eng::Layer* layer) override;
    eng::Node* coverDoodleNode(eng::Layer* layer) override;
    void didDoodleFinish(eng::Node* background, eng::Node* doodle) override;

    // --- buttons and timers ---------------------------------------------------------------
    // Share: captures background and picture into "screen.png" in the album
    // folder and hands that file to the share sheet; the button stays off
    // until the app comes back to the foreground. When the picture cannot
    // be written the sheet is not opened and the button is on again.
    void facebookClickCallBack(eng::Ref* sender);
    void doneMenuCallBack(eng::Ref* sender);
    void clickDrawButton(eng::Ref* sender);
    void openzintuClick(eng::Ref* sender, unsigned event);
    void openAddShortcutDiglog();
    void particleEffect();
    void enableShareButton(eng::Ref* object);
    // Further picture operations that no button reaches: mail the picture,
    // save it to the photo album, start over.
    void emailClickCallBack(eng::Ref* sender);
    void screenshotsClickCallBack(eng::Ref* sender);
    void replayClickCallBack(eng::Ref* sender);
    void addToScreen();
    // Five endless sparkles at random places of the star layer (nothing
    // starts them); each one that has faded is replaced by a new one.
    void showStarAnimation();
    void removeStarCallFunc(eng::Node* node);
    static constexpr int kStarCount = 5;

    void initPeople_1();
    // Other figures in the patient's place, layered from the "nan2", "nan3"
    // and "nan5" pictures (body, eyes, hair). Nothing in the game calls them.
    void initPeople_2();
    void initPeople_3();
    void initPeople_4();
    // The album picture's file name: the setting "picture" (negative read
    // as 0) + ".png".
    static std::string getPicturePath();

    // --- read access for tests ----------------------------------------------------------
    VXBgLayer* getBackgroundLayer() const { return backgroundLayer_; }
    eng::Node* getContentLayer() const { return contentLayer_; }
    eng::Node* getDoneLayer() const { return doneLayer_; }
    eng::Node* getButtonLayer() const { return buttonLayer_; }
    eng::Node* getStarLayer() const { return starLayer_; }
    eng::Node* getSpareLayer() const { return spareLayer_; }
    eng::Node* getPromoLayer() const { return promoLayer_; }
    eng::Node* getPictureNode() const { return pictureNode_; }
    eng::Node* getCoverNode() const { return coverNode_; }
    eng::RenderTarget* getDrawing() const { return drawing_; }
    eng::Sprite* getPatientSprite() const { return patientSprite_; }
    eng::Sprite* getTable() const { return table_; }
    eng::MenuItem* getShareItem() const { return shareItem_; }
    eng::MenuItem* getDoneItem() const { return doneItem_; }
    eng::MenuItem* getDrawItem() const { return drawItem_; }
    eng::Sprite* getDrawButtonBackground() const { return drawButtonBg_; }
    eng::ControlButton* getPortalButton() const { return portalButton_; }
    eng::MenuItem* getShortcutItem() const { return shortcutItem_; }
    eng::ParticleSystem* getParticles() const { return particles_; }
    bool isColouring() const { return colouring_; }

private:
    void shortcutClicked(eng::Ref* sender);
    void initLayeredFigure(const char* family);
    bool addStar();
    void addPortalButton(float x, float y);
    // Keeps one reference in `slot` (the new node is retained before the
    // old one is released).
    template <class T>
    static void hold(T*& slot, T* node) {
        if (slot == node) return;
        if (node) node->retain();
        if (slot) slot->release();
        slot = node;
    }
    // Captures background and picture into album path + fileName; answers
    // the path written, or "" when nothing could be written.
    std::string capture(const char* fileName);

    eng::Size designSize_;
    // The scene's layers: retained from set-up until destruction (the
    // builder puts them into the scene).
    VXBgLayer* backgroundLayer_ = nullptr;
    eng::Node* contentLayer_ = nullptr;
    eng::Node* doneLayer_ = nullptr;
    eng::Node* buttonLayer_ = nullptr;
    eng::Node* starLayer_ = nullptr;
    eng::Node* spareLayer_ = nullptr;
    eng::Node* promoLayer_ = nullptr;
    // Retained for the scene's life: the picture and the drawing travel to
    // the colouring book and back, and the particles remove themselves.
    eng::Node* pictureNode_ = nullptr;
    eng::Node* coverNode_ = nullptr;
    eng::RenderTarget* drawing_ = nullptr;
    eng::ParticleSystem* particles_ = nullptr;
    // Owned by their parents.
    eng::Sprite* patientSprite_ = nullptr;
    eng::Sprite* table_ = nullptr;
    eng::MenuItem* shareItem_ = nullptr;
    eng::MenuItem* doneItem_ = nullptr;
    eng::MenuItem* drawItem_ = nullptr;
    eng::Sprite* drawButtonBg_ = nullptr;
    eng::ControlButton* portalButton_ = nullptr;
    eng::MenuItem* shortcutItem_ = nullptr;
    // The colouring book is open (pushed and not yet handed back).
    bool colouring_ = false;
    bool observing_ = false;
};
