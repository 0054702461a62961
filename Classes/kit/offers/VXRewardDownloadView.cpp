/*
 * Shows a reward panel that first waits and then presents either an offer or a failure. Entering
 * the scene builds the frame, starts a poll and sends the request; each poll turns the spinner and
 * lets QNSpread::checkRewardResult look at the shared game state. Once an answer is there, that
 * function stops the poll, copies the texts into the panel and calls loadDownloadUI or
 * loadFailedUI. Key, name and dollar must be set before the panel is added to a running parent,
 * because onEnter uses the name and dollar at once.
 */
#include "kit/offers/VXRewardDownloadView.h"

#include "eng/Actions.h"
#include "eng/BitmapFontLabel.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/Scheduler.h"
#include "eng/TextLabel.h"
#include "state/GameSharedService.h"
#include "kit/base/VXPopLayer.h"
#include "kit/net/VXSpriteWeb.h"
#include "kit/base/VXUtilities.h"
#include "shell/Globals.h"
#include "shell/QNServices.h"

namespace {
constexpr float kPollInterval = 0.08f;
constexpr const char* kIconPlaceholder = "rew_ui_icond.png";
}  // namespace

// Deletes the view directly on failure, which is correct only because autorelease has not been
// called yet. On success the pool owns it, so the caller has to add it to a parent to keep it.
VXRewardDownloadView* VXRewardDownloadView::spriteWithFileName(const char* file) {
    auto* view = new VXRewardDownloadView();
    if (!file || !view->initWithFile(file)) {
        ENG_WARN("reward panel: picture %s is missing", file ? file : "(null)");
        delete view;
        return nullptr;
    }
    view->name_ = view->key_ = view->dollar_ = view->offerText_ = view->iconAddress_ = "";
    view->link1_ = view->link3_ = view->link2_ = "";
    view->initSprite();
    view->autorelease();
    return view;
}

void VXRewardDownloadView::initSprite() {
    dollar_ = "";
    spinner_ = nullptr;
}

void VXRewardDownloadView::onEnter() {
    eng::Sprite::onEnter();
    // Built once: entering again (after a scene push) keeps what is shown.
    if (built_) return;
    built_ = true;
    const eng::Size size = getContentSize();

    board_ = eng::Sprite::create("rew_ui_msd.png");
    if (board_) {
        board_->setPosition(eng::Vec2(size.width * 0.5f, size.height * 0.75f + kSizeDevice.width * 0.03125f));
        addChild(board_, 20);
        // The title text is fixed here, so a name set later does not change it.
        title_ = eng::BitmapFontLabel::create(kTitlePrefix + name_, "rew_title_font.fnt");
        if (title_) {
            const eng::Size boardSize = board_->getContentSize();
            title_->setPosition(eng::Vec2(boardSize.width * 0.5f, boardSize.height * 0.5f));
            title_->setScale(VXUtilities::shouldShowHighRetinaImages() ? 0.7f : 0.35f);
            board_->addChild(title_);
        } else {
            ENG_WARN("reward panel: title font is missing");
        }
    } else {
        ENG_WARN("reward panel: board picture is missing");
    }

    eng::ImageMenuItem* closeItem =
        eng::ImageMenuItem::create("rew_ui_gbbtn.png", "rew_ui_gbbtn_1.png", "rew_ui_gbbtn_1.png", this,
                                   ENG_MENU(VXRewardDownloadView::clickCloseButton));
    if (closeItem) {
        eng::Menu* menu = eng::Menu::create(closeItem, nullptr);
        if (menu) {
            const eng::Size item = closeItem->getContentSize();
            menu->setPosition(eng::Vec2(0, 0));
            // Puts the button in the upper right corner, raised by a sixteenth of the design
            // height, so it can stand above the panel's edge.
            closeItem->setPosition(eng::Vec2(size.width - item.width * 0.5f,
                                             size.height - item.height * 0.5f + kSizeDevice.height * 0.0625f));
            addChild(menu, 100);
            closeMenu_ = menu;
        }
    } else {
        ENG_WARN("reward panel: close button pictures are missing");
    }

    spinner_ = eng::Sprite::create("gt_zr1.png");
    if (spinner_) {
        spinner_->setPosition(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
        addChild(spinner_);
    } else {
        ENG_WARN("reward panel: spinner picture is missing");
    }

    // The poll starts before the request goes out and keeps running until an answer arrives or the
    // panel is closed.
    schedule(ENG_SCHEDULE(VXRewardDownloadView::checkForDownloadInfo), kPollInterval);
    QNSpread::loadRewardRequest(dollar_.c_str());
}

// Runs on every poll. checkRewardResult may unschedule this method and replace the spinner during
// the call, so the spinner is turned first.
void VXRewardDownloadView::checkForDownloadInfo(float) {
    if (spinner_) spinner_->setRotation(spinner_->getRotation() - 30);
    QNSpread::checkRewardResult(this);
}

// Expects the icon address, offer text and links to be filled in already. Each part is optional,
// so a missing picture leaves the rest of the offer in place.
void VXRewardDownloadView::loadDownloadUI() {
    const float retina = VXUtilities::shouldShowHighRetinaImages() ? 2.0f : 1.0f;
    const eng::Size size = getContentSize();
    const eng::Vec2 centre(size.width * 0.5f, size.height * 0.5f);
    if (spinner_) {
        spinner_->removeFromParent();
        spinner_ = nullptr;
    }
    if (VXUI::VXSpriteWeb* icon =
            VXUI::VXSpriteWeb::create(iconAddress_.c_str(), kIconPlaceholder, nullptr, nullptr, false)) {
        icon->setPosition(centre);
        // The icon lies at 1 beneath the frame at 10, with the text and the download button above
        // both at 20.
        addChild(icon, 1);
        icon_ = icon;
    }
    if (eng::Sprite* frame = eng::Sprite::create("rew_ui_bgtm.png")) {
        frame->setPosition(centre);
        addChild(frame, 10);
    } else {
        ENG_WARN("reward panel: icon frame picture is missing");
    }
    if (eng::TextLabel* text = eng::TextLabel::create(offerText_, "Arial", 16 * retina)) {
        text->setColor(eng::Color3B(235, 235, 235));
        // With a panel height of 500 and a retina factor of 2, the text is centred at 125 + 40 =
        // 165 and the button below at 100 - 20 = 80.
        text->setPosition(eng::Vec2(size.width * 0.5f, size.height * 0.25f + 20 * retina));
        addChild(text, 20);
    }
    eng::ImageMenuItem* downloadItem = eng::ImageMenuItem::create(
        "rew_ui_xzbtn.png", "rew_ui_xzbtn_1.png", this, ENG_MENU(VXRewardDownloadView::clickDownloadButton));
    if (downloadItem) {
        if (eng::Menu* menu = eng::Menu::create(downloadItem, nullptr)) {
            menu->setPosition(eng::Vec2(0, 0));
            downloadItem->setPosition(eng::Vec2(size.width * 0.5f, size.height / 5 - 10 * retina));
            addChild(menu, 20);
            downloadMenu_ = menu;
        }
    } else {
        ENG_WARN("reward panel: download button pictures are missing");
    }
    ENG_DEBUG("---------------------%f---------------", size.width);
}

// Reuses the title board for the message and moves it to the middle, where the spinner was. No
// download button is added, so the close button remains.
void VXRewardDownloadView::loadFailedUI() {
    if (spinner_) {
        spinner_->removeFromParent();
        spinner_ = nullptr;
    }
    if (title_) title_->setString(kFailedTitle);
    const eng::Size size = getContentSize();
    if (board_) board_->setPosition(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
}

void VXRewardDownloadView::clickDownloadButton(eng::Ref*) {
    QNSpread::openUrl(link1_.c_str(), link2_.c_str(), link3_.c_str(), key_.c_str(), name_.c_str());
}

void VXRewardDownloadView::clickCloseButton(eng::Ref*) {
    // Stops the poll first, so no later answer builds UI on a panel that is being removed.
    unschedule(ENG_SCHEDULE(VXRewardDownloadView::checkForDownloadInfo));
    // Keep this panel alive until the callback returns; the modal layer and
    // the panel go with the pool at the end of the frame.
    retain();
    autorelease();
    // The parent is the modal layer made for this panel, so removing it takes the dimming and the
    // touch blocking away too. The child pointers are forgotten beforehand.
    if (eng::Node* modal = getParent()) {
        spinner_ = nullptr;
        board_ = nullptr;
        title_ = nullptr;
        icon_ = nullptr;
        downloadMenu_ = nullptr;
        closeMenu_ = nullptr;
        modal->removeFromParent();
    }
    // Sent whether or not an answer has already come in.
    QNSpread::cancleRewardRequest();
}

// --- the host side ---------------------------------------------------------------------

void QNSpread::showRewardDownloadViewWithKeyAndName(const char* key, const char* name, const char* dollar) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) {
        ENG_WARN("reward panel: no running scene");
        return;
    }
    VXUI::VXPopLayer* modal = VXUI::VXPopLayer::create();
    if (!modal) {
        ENG_ERROR("reward panel: modal layer could not be made");
        return;
    }
    // Leaves clickCloseButton to take the layer away, since that also stops the poll and cancels
    // the request.
    modal->setIsSelfDismiss(false);
    VXUtilities::scaleLayerToLeftbottom(modal, kSizeDevice);
    modal->setColor(eng::Color3B(0, 0, 0));
    modal->setOpacity(0);
    scene->addChild(modal, 10);

    VXRewardDownloadView* view = VXRewardDownloadView::spriteWithFileName("rew_ui_bgt.png");
    if (!view) return;
    const eng::Size content = modal->getContentSize();
    view->setPosition(eng::Vec2(content.width * 0.5f, content.height * 0.5f));
    // These values go in before addChild, because entering the running scene triggers onEnter,
    // which builds the title and sends the request.
    view->setDollar(dollar);
    view->setKey(key ? key : "");
    view->setName(name ? name : "");
    modal->addChild(view);

    // Pops up from almost nothing to 110 percent and settles at full size after 0.4 seconds in
    // all.
    view->setScale(0.01f);
    view->runAction(eng::Sequence::create(eng::ScaleTo::create(0.3f, 1.1f), eng::ScaleTo::create(0.1f, 1.0f)));
    modal->runAction(eng::FadeTo::create(0.3f, 100));
}

void QNSpread::checkRewardResult(VXRewardDownloadView* view) {
    if (!view) return;
    GameSharedService* state = GameSharedService::getGameInstance();
    // Without an answer nothing changes, and the next poll asks again.
    if (!state->rewardAnswered) return;
    // Stopped before the UI is built, so one answer builds it once.
    view->unschedule(ENG_SCHEDULE(VXRewardDownloadView::checkForDownloadInfo));
    if (state->rewardSucceeded) {
        view->iconAddress_ = state->rewardOfferTexts[0];
        view->offerText_ = state->rewardOfferTexts[1];
        // The link order differs from the text order: text 3 becomes link1_, text 2 becomes link2_
        // and text 4 becomes link3_.
        view->link1_ = state->rewardOfferTexts[3];
        view->link2_ = state->rewardOfferTexts[2];
        view->link3_ = state->rewardOfferTexts[4];
        view->loadDownloadUI();
    } else {
        view->loadFailedUI();
    }
    // The answer is used up here, after its texts were copied, so the next panel does not mistake
    // it for its own.
    state->rewardAnswered = false;
    state->rewardSucceeded = false;
    for (auto& text : state->rewardOfferTexts) text.clear();
}
