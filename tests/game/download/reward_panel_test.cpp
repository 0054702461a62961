// VXRewardDownloadView: opening over the running scene, the spinner and the
// poll, the offer with its downloaded icon, the failed answer, and the
// download and close buttons with their host calls.
#include "DownloadFixture.h"
#include "eng/BitmapFontLabel.h"
#include "eng/FileUtils.h"
#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/Texture2D.h"
#include "eng/TextureCache.h"
#include "kit/base/VXPopLayer.h"
#include "kit/offers/VXRewardDownloadView.h"
#include "kit/net/VXSpriteWeb.h"
#include "shell/QNServices.h"

namespace {

using downloadtest::DownloadTest;

class RewardPanelTest : public DownloadTest {
protected:
    void SetUp() override {
        DownloadTest::SetUp();
        // Comes after the base set-up because the panel loads its own pictures, such as
        // rew_ui_icond.png, from the game's resources.
        eng::FileUtils::getInstance().setResourceRoot(HOSPITAL_RESOURCES_DIR);
        scene_ = eng::Scene::create();
        director()->runWithScene(scene_);
        director()->runFrames(1);
    }

    // Searches the scene afresh on each call instead of keeping a pointer, which would dangle once
    // the panel is closed. Null means that no modal layer is open, and the tests use it as the
    // sign of closing.
    VXUI::VXPopLayer* modal() {
        for (eng::Node* child : scene_->getChildren()) {
            if (auto* layer = dynamic_cast<VXUI::VXPopLayer*>(child)) return layer;
        }
        return nullptr;
    }
    VXRewardDownloadView* panel() {
        VXUI::VXPopLayer* layer = modal();
        if (!layer) return nullptr;
        for (eng::Node* child : layer->getChildren()) {
            if (auto* view = dynamic_cast<VXRewardDownloadView*>(child)) return view;
        }
        return nullptr;
    }
    // Plays the host's part by writing its reply into the shared state that the panel polls. The
    // slots are not in link order: slot 3 is read back as link 1, slot 2 as link 2 and slot 4 as
    // link 3. The answered flag is set last, once everything it announces is in place.
    void answer(bool succeeded, const std::string& iconUrl) {
        GameSharedService* state = GameSharedService::getGameInstance();
        state->rewardOfferTexts[0] = iconUrl;
        state->rewardOfferTexts[1] = "A fun puzzle game";
        state->rewardOfferTexts[2] = "link-two";
        state->rewardOfferTexts[3] = "link-one";
        state->rewardOfferTexts[4] = "link-three";
        state->rewardSucceeded = succeeded;
        state->rewardAnswered = true;
    }
    // Taps the centre of a menu's only item.
    void tapItemOf(eng::Node* menu) {
        ASSERT_NE(menu, nullptr);
        ASSERT_FALSE(menu->getChildren().empty());
        eng::Node* item = menu->getChildren().front();
        eng::Size size = item->getContentSize();
        // The point is given in the item's own coordinates, so half its size is its centre, and
        // the conversion accounts for where the item and its parents stand.
        director()->tap(item->convertToWorldSpace(eng::Vec2(size.width * 0.5f, size.height * 0.5f)));
        director()->runFrames(1);
    }

    eng::Scene* scene_ = nullptr;
};

TEST_F(RewardPanelTest, PresentsTheOfferWithItsDownloadedIcon) {
    const std::string icon = pngBytes(48, 48);
    // Held back so that the placeholder icon can be checked before the real picture arrives.
    server_->routeHeld("/held/app-icon.png", icon);
    const std::string iconUrl = server_->url("/held/app-icon.png");

    QNSpread::showRewardDownloadViewWithKeyAndName("unlock-key", "Room 5", "0.99");
    ASSERT_NE(modal(), nullptr);
    EXPECT_EQ(modal()->getZOrder(), 10);
    VXRewardDownloadView* view = panel();
    ASSERT_NE(view, nullptr);
    // Exactly one call must exist before element 0 is read. The third argument of the show call
    // reaches the host unchanged, as a string.
    ASSERT_EQ(hostCalls().callsTo("loadRewardRequest").size(), 1u);
    EXPECT_EQ(hostCalls().callsTo("loadRewardRequest")[0].toString(),
              R"(loadRewardRequest(Ljava/lang/String;)V "0.99")");
    ASSERT_NE(view->getTitle(), nullptr);
    EXPECT_EQ(view->getTitle()->getString(), "Download this app to unlock Room 5");
    ASSERT_NE(view->getSpinner(), nullptr);

    // No answer yet: the wheel turns and the poll goes on.
    director()->runSeconds(0.5);
    // The wheel turns towards negative angles and must have passed -100 within the half second.
    EXPECT_LT(view->getSpinner()->getRotation(), -100);
    EXPECT_EQ(view->getDownloadMenu(), nullptr);
    EXPECT_FLOAT_EQ(view->getScale(), 1.0f);
    EXPECT_EQ(modal()->getOpacity(), 100);

    answer(true, iconUrl);
    director()->runSeconds(0.1);
    EXPECT_EQ(view->getSpinner(), nullptr);
    EXPECT_EQ(view->getOfferText(), "A fun puzzle game");
    EXPECT_EQ(view->getLink1(), "link-one");
    EXPECT_EQ(view->getLink2(), "link-two");
    EXPECT_EQ(view->getLink3(), "link-three");
    GameSharedService* state = GameSharedService::getGameInstance();
    // The panel takes the answer out of the shared state, flags and texts alike, so that a panel
    // opened later does not find it again.
    EXPECT_FALSE(state->rewardAnswered);
    EXPECT_FALSE(state->rewardSucceeded);
    for (const auto& text : state->rewardOfferTexts) EXPECT_EQ(text, "");
    ASSERT_NE(view->getDownloadMenu(), nullptr);

    auto* iconSprite = dynamic_cast<VXUI::VXSpriteWeb*>(view->getIcon());
    ASSERT_NE(iconSprite, nullptr);
    // addImage gives back the cached texture for a file already loaded, so comparing pointers
    // tells which picture is shown.
    EXPECT_EQ(iconSprite->getTexture(), eng::TextureCache::getInstance()->addImage("rew_ui_icond.png"));
    server_->release();
    ASSERT_TRUE(waitUntil([&] { return iconSprite->getState() == VXUI::VXSpriteWeb::kShown; }));
    EXPECT_EQ(iconSprite->getTexture(), VXSupports::VXCacheManager::shareManager()->texture2DForURL(iconUrl.c_str()));
    EXPECT_EQ(iconSprite->getTexture()->getPixelsWide(), 48);
    EXPECT_EQ(server_->hits("/held/app-icon.png"), 1);

    // The download button hands the links on (no host method behind it)
    // and can be used again.
    hostCalls().clear();
    harness_->log().clear();
    tapItemOf(view->getDownloadMenu());
    tapItemOf(view->getDownloadMenu());
    // Two taps produce no host call, and the panel must still be open afterwards.
    EXPECT_TRUE(hostCalls().calls().empty());
    EXPECT_NE(modal(), nullptr);

    // Close: the modal layer and the panel go, the host cancels its request.
    tapItemOf(view->getCloseMenu());
    // After these frames view may no longer exist, so the checks go through modal() and the
    // recorded host calls.
    director()->runFrames(2);
    EXPECT_EQ(modal(), nullptr);
    EXPECT_EQ(hostCalls().countOf("cancleRewardRequest"), 1);
}

TEST_F(RewardPanelTest, EarlierAnswerIsConsumedAndFailureShowsTheMessage) {
    // The answer is in place before the panel opens, so its poll must find it without waiting for
    // a new one.
    answer(false, "");
    QNSpread::showRewardDownloadViewWithKeyAndName("k", "Room 2", "");
    VXRewardDownloadView* view = panel();
    ASSERT_NE(view, nullptr);
    director()->runSeconds(0.1);
    EXPECT_EQ(view->getSpinner(), nullptr);
    ASSERT_NE(view->getTitle(), nullptr);
    EXPECT_EQ(view->getTitle()->getString(), "No App Available for Download Now!");
    ASSERT_NE(view->getBoard(), nullptr);
    // Without an offer the board sits in the middle of the panel.
    EXPECT_FLOAT_EQ(view->getBoard()->getPositionX(), view->getContentSize().width * 0.5f);
    EXPECT_FLOAT_EQ(view->getBoard()->getPositionY(), view->getContentSize().height * 0.5f);
    EXPECT_EQ(view->getDownloadMenu(), nullptr);
    EXPECT_EQ(view->getIcon(), nullptr);
    EXPECT_FALSE(GameSharedService::getGameInstance()->rewardAnswered);
    EXPECT_EQ(server_->totalHits(), 0);
}

TEST_F(RewardPanelTest, ClosingWhileTheIconDownloadsDropsIt) {
    server_->routeHeld("/held/icon.png", pngBytes(8, 8));
    QNSpread::showRewardDownloadViewWithKeyAndName("k", "Room 3", "1");
    VXRewardDownloadView* view = panel();
    ASSERT_NE(view, nullptr);
    answer(true, server_->url("/held/icon.png"));
    director()->runSeconds(0.5);  // the panel has grown to full size
    // Makes sure that closing meets a transfer already under way.
    ASSERT_TRUE(waitUntil([&] { return server_->hits("/held/icon.png") == 1; }));
    tapItemOf(view->getCloseMenu());
    director()->runFrames(2);
    EXPECT_EQ(modal(), nullptr);
    // The request is withdrawn by the closing itself, while the server is still holding its
    // answer.
    EXPECT_EQ(VXSupports::VXDownloadManager::shareManager()->activeRequestCount(), 0u);
    server_->release();
    // Lets the late bytes arrive after the sprite is gone; they must cause neither a crash nor a
    // second cancel call to the host.
    director()->runFrames(3);
    EXPECT_EQ(hostCalls().countOf("cancleRewardRequest"), 1);
}

}  // namespace
