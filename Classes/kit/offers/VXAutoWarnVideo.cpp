/*
 * Keeps one offer bar that belongs to no scene but hangs on the director as its notification node.
 * Requests only schedule a one-shot timer; the timer callback then builds the bar or starts its
 * slide out, and the end of that slide detaches the tree. rootNode_ marks a bar as present, and
 * the pending and leaving flags keep repeated requests from stacking up. As the root has no parent
 * scene, its enter and exit calls are made by hand.
 */
#include "kit/offers/VXAutoWarnVideo.h"

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/MenuItem.h"
#include "eng/Scheduler.h"
#include "shell/Globals.h"
#include "shell/QNServices.h"

VXAutoWarnVideo* VXAutoWarnVideo::m_pInstance = nullptr;

namespace {

// A one-image menu; null (logged) when the picture is missing.
eng::Menu* makeButton(const char* normal, const char* selected, eng::Ref* target, eng::SEL_MenuHandler handler) {
    eng::ImageMenuItem* item = eng::ImageMenuItem::create(normal, selected, target, handler);
    if (!item) {
        ENG_WARN("offer bar: picture %s is missing; the button is left out", normal);
        return nullptr;
    }
    return eng::Menu::createWithItem(item);
}

}  // namespace

// The teardown hook is added together with the instance, so it is registered once. It empties the
// instance without deleting it, which leaves it usable for a later bar.
VXAutoWarnVideo* VXAutoWarnVideo::getInstance() {
    if (!m_pInstance) {
        m_pInstance = new VXAutoWarnVideo();
        // The nodes go with the director; forget them then.
        eng::Director::addTeardownHook([] {
            if (m_pInstance) m_pInstance->clear();
        });
    }
    return m_pInstance;
}

void VXAutoWarnVideo::resetForTests() {
    if (!m_pInstance) return;
    eng::Director* director = eng::Director::getInstance();
    // Cancels a pending show or remove first, as it would otherwise still fire after the reset.
    director->getScheduler()->unscheduleAllForTarget(m_pInstance);
    if (m_pInstance->rootNode_) {
        if (m_pInstance->bar_) m_pInstance->bar_->stopAllActions();
        if (m_pInstance->rootNode_->isRunning()) m_pInstance->rootNode_->onExit();
        m_pInstance->rootNode_->cleanup();
        if (director->getNotificationNode() == m_pInstance->rootNode_) director->setNotificationNode(nullptr);
    }
    m_pInstance->clear();
    // clear leaves this flag alone, so the reset has to drop it separately.
    m_pInstance->manuallyCloseWarn = false;
}

// Only forgets pointers and flags and detaches nothing. Callers deal with the node tree
// themselves, which is why _removeWarn copies the pointers it needs beforehand.
void VXAutoWarnVideo::clear() {
    rootNode_ = nullptr;
    bar_ = nullptr;
    playMenu_ = nullptr;
    closeMenu_ = nullptr;
    showPending_ = false;
    removePending_ = false;
    leaving_ = false;
}

// A request is dropped while a bar is up, and also while one is sliding out, because rootNode_
// stays set until _removeWarn.
void VXAutoWarnVideo::showWarnVideo() {
    if (rootNode_ || showPending_) return;
    showPending_ = true;
    eng::Director::getInstance()->getScheduler()->schedule(this, ENG_SCHEDULE(VXAutoWarnVideo::_showWarnVideo), 0, 0,
                                                           0, false);
}

void VXAutoWarnVideo::removeWarn() {
    // Only a bar that is up can go; one already sliding out is on its way.
    if (!rootNode_ || removePending_ || leaving_) return;
    removePending_ = true;
    eng::Director::getInstance()->getScheduler()->schedule(
        this, ENG_SCHEDULE(VXAutoWarnVideo::_removeWarnSchedule), 0, 0, 0, false);
}

void VXAutoWarnVideo::_showWarnVideo(float) {
    // Reset before the early returns, so a show that is refused or lacks its picture does not
    // block later requests.
    showPending_ = false;
    if (rootNode_) return;
    if (getManuallyCloseWarn()) return;
    QNAD::logFlurryEvent("DisplayAutoVideoButton");

    eng::Director* director = eng::Director::getInstance();
    eng::Sprite* bar = eng::Sprite::create("awv/bar.png");
    if (!bar) {
        ENG_WARN("offer bar: picture awv/bar.png is missing; no bar shown");
        return;
    }
    eng::Node* root = eng::Node::create();
    root->setPosition(eng::Vec2(0, 0));

    const eng::Size barSize = bar->getContentSize();
    bar->setAnchorPoint(eng::Vec2(0, 0.5f));
    // Anchored at its left middle, the bar starts one width outside the window. A bar 150 wide
    // goes from x -150 to 0.
    bar->setPosition(eng::Vec2(-barSize.width, director->getWinSize().height * 0.5f));
    bar->runAction(eng::MoveBy::create(kSlideDuration, eng::Vec2(barSize.width, 0)));
    root->addChild(bar);

    playMenu_ = makeButton("awv/f1.png", "awv/f2.png", this, ENG_MENU(VXAutoWarnVideo::menuPlayVideoCallback));
    if (playMenu_) {
        playMenu_->setPosition(eng::Vec2(barSize.width * 0.5f - 24 * sizeScale, barSize.height * 0.5f));
        bar->addChild(playMenu_);
    }

    if (eng::Sprite* flash = eng::Sprite::create("awv/bar1.png")) {
        flash->setAnchorPoint(eng::Vec2(0, 0));
        flash->setPosition(eng::Vec2(0, 0));
        // One blink takes 0.4 seconds and repeats for as long as the bar exists.
        flash->runAction(eng::RepeatForever::create(
            eng::Sequence::create({eng::FadeIn::create(0.2f), eng::FadeOut::create(0.2f)})));
        bar->addChild(flash);
    } else {
        ENG_WARN("offer bar: picture awv/bar1.png is missing; no flash");
    }

    // Withdrawn only by the host: the close button stays hidden.
    closeMenu_ = makeButton("awv/x1.png", "awv/x2.png", this, ENG_MENU(VXAutoWarnVideo::menuCloseCallback));
    if (closeMenu_) {
        closeMenu_->setPosition(eng::Vec2(142 * sizeScale, 127 * sizeScale));
        bar->addChild(closeMenu_);
        closeMenu_->setVisible(false);
    }

    // Set only after the bar picture has loaded, so the early returns above leave no half-built
    // bar recorded.
    rootNode_ = root;
    bar_ = bar;
    root->onEnter();
    root->onEnterTransitionDidFinish();
    director->setNotificationNode(root);

    // Ahead of every modal layer, so the play button works over dialogs.
    if (playMenu_) playMenu_->setHandlerPriority(kMenuPriority);
    if (closeMenu_) closeMenu_->setHandlerPriority(kMenuPriority);
}

// leaving_ takes over from removePending_ for the length of the slide, so further remove requests
// are ignored until clear resets it in _removeWarn.
void VXAutoWarnVideo::_removeWarnSchedule(float) {
    removePending_ = false;
    if (!rootNode_ || !bar_ || leaving_) return;
    leaving_ = true;
    const float barWidth = bar_->getContentSize().width;
    bar_->runAction(eng::Sequence::create({eng::MoveBy::create(kSlideDuration, eng::Vec2(-barWidth, 0)),
                                           eng::CallFunc::create(this, ENG_CALLFUNC(VXAutoWarnVideo::_removeWarn))}));
}

void VXAutoWarnVideo::_removeWarn() {
    if (!rootNode_) return;
    eng::Director* director = eng::Director::getInstance();
    // Copied to locals because clear sets the fields to null. Once cleared, a new show request is
    // accepted again.
    eng::Node* root = rootNode_;
    eng::Sprite* bar = bar_;
    clear();
    // The menus leave the touch dispatcher with the tree.
    root->retain();
    // Mirrors the enter calls made by hand in _showWarnVideo, and comes before the tree is taken
    // apart.
    if (root->isRunning()) root->onExit();
    if (bar) root->removeChild(bar, true);
    if (director->getNotificationNode() == root) director->setNotificationNode(nullptr);
    // Ends the temporary hold that kept root valid while it was being detached from the director.
    root->release();
}

// Only asks for the video; the bar stays up and no coins are paid here.
void VXAutoWarnVideo::menuPlayVideoCallback(eng::Ref*) {
    QNAD::logFlurryEvent("ClickAutoVideoButton");
    QNAD::showRewardedVideo();
}

// Takes the same route as a withdrawal, with the one-frame delay and the slide out.
void VXAutoWarnVideo::menuCloseCallback(eng::Ref*) {
    QNAD::logFlurryEvent("ClickAutoVideoCloseButton");
    removeWarn();
}
