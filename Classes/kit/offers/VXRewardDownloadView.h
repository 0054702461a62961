#pragma once
// The offer panel that proposes downloading another app to unlock something:
// it asks the host for an app to promote, turns a wheel while it waits, then
// shows the app's icon (downloaded by a web sprite), its text and a download
// button, or a message that no app is available.
#include <string>

#include "eng/Sprite.h"

namespace eng {
class BitmapFontLabel;
}

class VXRewardDownloadView : public eng::Sprite {
public:
    static constexpr const char* kFailedTitle = "No App Available for Download Now!";
    static constexpr const char* kTitlePrefix = "Download this app to unlock ";

    // Null when the picture can't be loaded.
    static VXRewardDownloadView* spriteWithFileName(const char* file);
    virtual void initSprite();

    void setDollar(const char* dollar) { dollar_ = dollar ? dollar : ""; }
    void setKey(const std::string& key) { key_ = key; }
    void setName(const std::string& name) { name_ = name; }

    void onEnter() override;

    void checkForDownloadInfo(float dt);
    void loadDownloadUI();
    void loadFailedUI();
    void clickDownloadButton(eng::Ref* sender);
    void clickCloseButton(eng::Ref* sender);

    // What the host's answer filled in.
    const std::string& getOfferText() const { return offerText_; }
    const std::string& getIconAddress() const { return iconAddress_; }
    const std::string& getLink1() const { return link1_; }
    const std::string& getLink2() const { return link2_; }
    const std::string& getLink3() const { return link3_; }
    eng::Sprite* getSpinner() const { return spinner_; }
    eng::Sprite* getBoard() const { return board_; }
    eng::BitmapFontLabel* getTitle() const { return title_; }
    eng::Node* getIcon() const { return icon_; }
    eng::Node* getDownloadMenu() const { return downloadMenu_; }
    eng::Node* getCloseMenu() const { return closeMenu_; }

private:
    friend class QNSpread;

    std::string name_;
    std::string key_;
    std::string dollar_;
    std::string offerText_;
    std::string iconAddress_;
    std::string link1_;
    std::string link3_;
    std::string link2_;
    eng::Sprite* spinner_ = nullptr;
    eng::Sprite* board_ = nullptr;
    eng::BitmapFontLabel* title_ = nullptr;
    eng::Node* icon_ = nullptr;
    eng::Node* downloadMenu_ = nullptr;
    eng::Node* closeMenu_ = nullptr;
    bool built_ = false;
};
