// The two colouring-book pieces that no screen opens yet: the save-and-share
// panel and the background-type control, each reporting to its listener.
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "drawing/DrawSaveMenu.h"

namespace {

using namespace BriselDraw;

// Puts the save panel or the background-type control on a bare layer, taps it and checks what a
// listener recorded. SetUp loads the sprite sheets before a case builds its widget, then adds the
// listener to the screen. Each case connects the listener through setListener and the selectors,
// so a widget reports nothing until both are given. Calls and senders are recorded together, which
// lets a case check the order of reports and who sent them.
class Unopened : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        useGeneratedArt();
        for (const char* sheet : {"DrawResources/ui/common.plist", "DrawResources/ui/draw.plist"})
            eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        screen_ = runSceneWithLayer();
        listener_ = Listener::create();
        // The screen now owns the listener, so the plain pointer stays good for as long as the
        // screen does.
        screen_->addChild(listener_);
    }

    // One method for each selector, all ending in note(). Being a layer, it can be owned by the
    // screen like any other child.
    class Listener : public eng::Layer {
    public:
        static Listener* create() { return eng::createAutoreleased<Listener>(); }
        void close(eng::Ref* s) { note("close", s); }
        void album(eng::Ref* s) { note("album", s); }
        void twitter(eng::Ref* s) { note("twitter", s); }
        void facebook(eng::Ref* s) { note("facebook", s); }
        void mail(eng::Ref* s) { note("mail", s); }
        void changed(eng::Ref* s) { note("changed", s); }
        // Adds to both lists in one place, so entry i of each describes the same call. Senders are
        // not retained and serve only for comparing pointers.
        void note(const char* what, eng::Ref* s) {
            calls.push_back(what);
            senders.push_back(s);
        }
        std::vector<std::string> calls;
        std::vector<eng::Ref*> senders;
    };

    eng::Layer* screen_ = nullptr;
    Listener* listener_ = nullptr;
};

TEST_F(Unopened, SaveMenuButtonsEachCallTheirOwnSelector) {
    DrawSaveMenu* menu = eng::createAutoreleased<DrawSaveMenu>();
    ASSERT_NE(menu, nullptr);
    screen_->addChild(menu);
    // Nothing set: the buttons do nothing.
    tapOn(menu->shareButton(0));
    EXPECT_TRUE(listener_->calls.empty());

    menu->setListener(listener_);
    menu->setCloseSelector(ENG_CALLFUNCO(Listener::close));
    menu->setSaveToAlbumSelector(ENG_CALLFUNCO(Listener::album));
    menu->setShareToTwitterSelector(ENG_CALLFUNCO(Listener::twitter));
    menu->setShareToFacebookSelector(ENG_CALLFUNCO(Listener::facebook));
    menu->setShareWithMailSelector(ENG_CALLFUNCO(Listener::mail));
    // Buttons 0 to 3 are album, twitter, facebook and mail, in that order; a swapped selector
    // would show in the recorded list.
    for (int i = 0; i < 4; ++i) tapOn(menu->shareButton(i));
    tapOn(menu->builtCloseButton());
    // The back key goes through the same close selector as the button, which gives the second
    // "close" once the frame is stepped.
    director()->queueBackKey();
    director()->stepFrame();
    EXPECT_EQ(listener_->calls,
              (std::vector<std::string>{"album", "twitter", "facebook", "mail", "close", "close"}));
    // The sender is the panel, not the button inside it, so a listener can act on the panel
    // directly.
    for (eng::Ref* sender : listener_->senders) EXPECT_EQ(sender, menu);
    EXPECT_EQ(menu->getCloseButton(), nullptr) << "the property nothing fills";

    // The two-by-two grid round the board's centre, 2 x 20 points apart.
    const eng::Size wh = menu->shareButton(0)->getContentSize();
    // Button 0 is top left and button 3 bottom right, with both rows lowered by 50. A button of 60
    // by 40 would put them at (110, 230) and (210, 150), leaving 40 points between facing edges.
    EXPECT_EQ(menu->shareButton(0)->getPosition(), eng::Vec2(160 - 20 - wh.width / 2, 240 + 20 + wh.height / 2 - 50));
    EXPECT_EQ(menu->shareButton(3)->getPosition(), eng::Vec2(160 + 20 + wh.width / 2, 240 - 20 - wh.height / 2 - 50));
}

TEST_F(Unopened, BackgroundTypeSelectsOnTouchDownAndAsksForTheAlbumOnRelease) {
    DrawBgTypeSegmentedControl* control = eng::createAutoreleased<DrawBgTypeSegmentedControl>();
    ASSERT_NE(control, nullptr);
    screen_->addChild(control);
    EXPECT_EQ(control->getSelectedIndex(), 0);
    // The selected button is the disabled one, so exactly one of the two is enabled at a time.
    EXPECT_FALSE(control->getPureColorButton()->isEnabled());
    EXPECT_TRUE(control->getImageButton()->isEnabled());
    control->setListener(listener_);
    control->setValueChangedSelector(ENG_CALLFUNCO(Listener::changed));
    control->setSysAlbumCallSelector(ENG_CALLFUNCO(Listener::album));

    down(centreOf(control->getImageButton()));
    EXPECT_EQ(control->getSelectedIndex(), 1);
    EXPECT_TRUE(control->getPureColorButton()->isEnabled());
    // The release must not enable the button again, since being disabled is how it shows the
    // selection.
    up(centreOf(control->getImageButton()));
    EXPECT_FALSE(control->getImageButton()->isEnabled()) << "still selected after the finger lifts";

    down(centreOf(control->getSysAlbumButton()));
    EXPECT_EQ(listener_->calls, (std::vector<std::string>{"changed"})) << "the album waits for the release";
    up(centreOf(control->getSysAlbumButton()));
    EXPECT_EQ(listener_->calls, (std::vector<std::string>{"changed", "album"}));
    // The album button is an action and not a choice, so the selected index stays where it was.
    EXPECT_EQ(control->getSelectedIndex(), 1);

    control->setSelectedIndex(1);  // the current one: nothing
    control->setSelectedIndex(0);  // from code: not reported
    EXPECT_EQ(listener_->calls.size(), 2u);
    // A change from code is not reported, but the buttons still follow it.
    EXPECT_FALSE(control->getPureColorButton()->isEnabled());
}

}  // namespace
