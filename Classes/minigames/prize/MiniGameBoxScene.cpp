/*
 * Runs a prize draw in which one closed box is picked, opened and answered with a win or a loss.
 * scene() creates the layer, whose init() builds the board, and only then passes the box count and
 * calls InitBox(), which also fixes the winning tag. OpenBox() decides the outcome in won_ and
 * starts stage 1; from there update() moves through the stages by counting frames, and
 * DoneProcess() answers only in stage 4. Children of the board are placed by fractions of
 * boardSize_.
 */
#include "minigames/prize/MiniGameBoxScene.h"

#include "eng/Actions.h"
#include "eng/Animation.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Settings.h"
#include "eng/SpriteFrame.h"
#include "minigames/prize/MiniGamePrizePopups.h"
#include "shell/QNServices.h"

namespace {
std::string common(const std::string& name) { return MiniGameUtil::getUICommonPath(name); }
}  // namespace

eng::Scene* MiniGameBoxScene::scene(int boxCount) {
    eng::Scene* scene = eng::Scene::create();
    // Only the top scene is drawn: the mini-games' backdrop under the dimmed
    // board, so the draw does not stand on black.
    if (MiniGameBgLayer* bg = MiniGameBgLayer::layerWithFile(common("gamebg.png"))) scene->addChild(bg, -1);
    MiniGameBoxScene* layer = create();
    if (!layer) {
        ENG_WARN("box draw: the layer could not be set up");
        return scene;
    }
    // The count is not known while create() runs init(), so the boxes are made in this second
    // step, before the layer is shown.
    layer->boxCount_ = boxCount;
    layer->InitBox();
    scene->addChild(layer, 0);
    return scene;
}

MiniGameBoxScene* MiniGameBoxScene::create() { return eng::createAutoreleased<MiniGameBoxScene>(); }

MiniGameBoxScene::~MiniGameBoxScene() {
    // Matches the retain() in InitBox(), one release for each stored box.
    for (eng::MenuItem* item : boxItems_) item->release();
}

bool MiniGameBoxScene::init() {
    if (!eng::Layer::init()) return false;
    dimmer_ = MINIGAMEUI::MiniGamePopLayer::create();
    if (!dimmer_) return false;
    dimmer_->setIsSelfDismiss(false);
    MiniGameUtil::scaleLayerToLeftbottom(dimmer_, kMiniGameSizeDevice);
    dimmer_->setColor(eng::Color3B(0, 0, 0));
    dimmer_->setOpacity(0);
    dimmer_->runAction(eng::FadeTo::create(0.3f, 150));
    addChild(dimmer_);

    board_ = eng::Sprite::create(common("boxBar.png"));
    if (!board_) {
        ENG_WARN("box draw: board picture boxBar.png is missing");
        return false;
    }
    boardSize_ = board_->getContentSize();
    // The board's own unscaled size, so the places worked out from it hold while the board is
    // still growing from 0.3 to full scale.
    const float W = boardSize_.width, H = boardSize_.height;
    board_->setPosition(eng::Vec2(0.5f * kMiniGameSizeDevice.width, 0.5f * kMiniGameSizeDevice.height));
    if (eng::Sprite* title = eng::Sprite::create(common("choose.png"))) {
        title->setPosition(eng::Vec2(0.5f * W, 0.84f * H));
        board_->addChild(title);
    }
    doneItem_ = eng::ImageMenuItem::create(common("done1.png"), common("done2.png"), this,
                                           ENG_MENU(MiniGameBoxScene::DoneProcess));
    doneMenu_ = eng::Menu::create();
    if (doneItem_) {
        doneItem_->setPosition(eng::Vec2(0.5f * W, 0.18f * H));
        doneMenu_->addChild(doneItem_);
    }
    doneMenu_->setPosition(eng::Vec2(0, 0));
    doneMenu_->setVisible(false);
    // Hidden and disabled from the start: it becomes visible when the result appears but takes
    // taps only in stage 4.
    doneMenu_->setEnabled(false);
    board_->addChild(doneMenu_);
    board_->setScale(0.3f);
    board_->runAction(eng::ScaleTo::create(0.3f, 1.f));
    dimmer_->addChild(board_);
    scheduleUpdate();
    return true;
}

// Places the boxes by their count: one at half the board's width, two at 0.3 and 0.7, three at
// 0.25, 0.5 and 0.75. Tags run from 10, and the winning one is drawn from the same range, so a
// single box always carries it.
void MiniGameBoxScene::InitBox() {
    if (!board_) return;
    const float W = boardSize_.width, H = boardSize_.height;
    for (int i = 0; i < boxCount_; ++i) {
        eng::MenuItem* box = eng::ImageMenuItem::create(common("xz1.png"), common("xz1.png"), this,
                                                        ENG_MENU(MiniGameBoxScene::OpenBox));
        if (!box) continue;
        float x = 0.25f * (i + 1) * W;
        if (boxCount_ == 1) x = 0.5f * W;
        if (boxCount_ == 2) x = (i == 0 ? 0.3f : 0.7f) * W;
        box->setPosition(eng::Vec2(x, 0.3f * H));
        box->setTag(i + 10);
        box->setScale(0.5f);
        // Keeps the box alive once OpenBox() removes the menu, which happens while that box's own
        // tap is being handled.
        box->retain();
        boxItems_.push_back(box);
    }
    boxMenu_ = eng::Menu::createWithArray(boxItems_);
    boxMenu_->setPosition(eng::Vec2(0, 0));
    board_->addChild(boxMenu_);
    winningTag_ = boxCount_ == 1 ? 10 : boxCount_ == 2 ? createRandomInt(10, 11) : createRandomInt(10, 12);
}

// Takes the first tap only, since stage_ leaves 0 here. The whole menu goes away, so a plain
// sprite with the same picture is put in the tapped box's place to do the flying and opening.
void MiniGameBoxScene::OpenBox(eng::Ref* sender) {
    auto* box = dynamic_cast<eng::Node*>(sender);
    if (!box || stage_ != 0 || !board_) return;
    const int tag = box->getTag();
    const eng::Vec2 from = box->getPosition();
    openedBox_ = eng::Sprite::create(common("xz1.png"));
    if (openedBox_) {
        openedBox_->setPosition(from);
        board_->addChild(openedBox_);
    }
    if (boxMenu_) {
        boxMenu_->removeFromParentAndCleanup(true);
        boxMenu_ = nullptr;
    }
    if (openedBox_) {
        openedBox_->setScale(0.5f);
        // The flight takes 0.5 s, which is the 30 frames stage 1 waits at 60 frames a second.
        openedBox_->runAction(
            eng::Spawn::create(eng::MoveTo::create(0.5f, eng::Vec2(board_->getPosition().x, 0.35f * kMiniGameSizeDevice.height)),
                               eng::ScaleTo::create(0.5f, 0.85f)));
    }
    stage_ = 1;
    frameCounter_ = 0;
    // Without a prize prop there is nothing to win: the draw is a loss.
    const bool hasPrize = dynamic_cast<MiniGamePropInfo*>(MiniGameSharedService::getGameInstance()->getPropInfo());
    if (tag == winningTag_ && !hasPrize) ENG_WARN("box draw: the winning box, but no prize prop is stored");
    // The outcome is settled here; the later stages and DoneProcess() only read won_.
    won_ = tag == winningTag_ && hasPrize;
}

// In each timed stage the counter is raised first and compared for equality, so the stage's work
// runs once, on its last frame. The waits add up to 30 + 30 + 120 = 180 frames, about 3 s at 60 a
// second.
void MiniGameBoxScene::update(float) {
    if (stage_ == 1) {
        if (++frameCounter_ != 30) return;
        if (openedBox_) {
            std::vector<eng::SpriteFrame*> frames;
            // A win plays all five opening pictures and a loss stops after the third. At 0.1 s
            // each the longer run takes 0.5 s, the length of stage 2. Pictures that fail to load
            // are skipped.
            const int pictures = won_ ? 5 : 3;
            for (int i = 1; i <= pictures; ++i)
                if (eng::SpriteFrame* frame =
                        eng::SpriteFrame::createWithFile(common("xz" + std::to_string(i) + ".png")))
                    frames.push_back(frame);
            if (!frames.empty()) openedBox_->runAction(eng::Animate::create(eng::Animation::create(frames, 0.1f)));
        }
        stage_ = 2;
        frameCounter_ = 0;
    } else if (stage_ == 2) {
        if (++frameCounter_ != 30) return;
        const float W = boardSize_.width, H = boardSize_.height;
        doneMenu_->setOpacity(0);
        doneMenu_->setVisible(true);
        doneMenu_->runAction(eng::FadeTo::create(2.f, 255));
        if (eng::Sprite* message = eng::Sprite::create(common(won_ ? "congrat.png" : "sorry.png"))) {
            message->setPosition(eng::Vec2(0.5f * W, 0.72f * H));
            message->setOpacity(0);
            message->runAction(eng::FadeTo::create(2.f, 255));
            board_->addChild(message, 1);
        }
        // Fetched again rather than kept from OpenBox(), so it is checked for null once more
        // before use.
        auto* prop = dynamic_cast<MiniGamePropInfo*>(MiniGameSharedService::getGameInstance()->getPropInfo());
        if (won_ && prop) {
            if (eng::Sprite* picture = eng::Sprite::create(prop->getPicName())) {
                picture->setPosition(eng::Vec2(0.5f * W, 0.5f * H));
                picture->setOpacity(0);
                picture->setScale(0.05f);
                picture->runAction(
                    eng::Spawn::create(eng::FadeTo::create(2.f, 255), eng::ScaleTo::create(2.f, 1.f)));
                board_->addChild(picture, 2);
            } else {
                ENG_WARN("box draw: prize picture %s is missing", prop->getPicName().c_str());
            }
            eng::Settings& settings = eng::Settings::getInstance();
            // The prize is recorded as soon as it is revealed, not when done is pressed, and also
            // when its picture is missing.
            settings.setBool(prop->getKeyName(), true);
            settings.flush();
        }
        if (openedBox_) openedBox_->runAction(eng::FadeOut::create(1.f));
        stage_ = 3;
        frameCounter_ = 0;
    } else if (stage_ == 3) {
        // 120 frames match the 2 s fades of the message, prize and done button, so the button
        // works only once they are fully visible.
        if (++frameCounter_ != 120) return;
        stage_ = 4;
        doneMenu_->setEnabled(true);
    }
}

void MiniGameBoxScene::DoneProcess(eng::Ref*) {
    // left_ lets a single press through; a repeated one would pop further scenes off the stack.
    if (stage_ != 4 || left_) return;
    left_ = true;
    eng::Director* director = eng::Director::getInstance();
    director->popScene();
    // Only a win pops a second scene and ends the timed event; after a loss the player is back at
    // the scene directly beneath.
    if (won_) {
        director->popScene();
        QNAD::endFlurryTimedEvent("MiniGames");
        QNAD::logFlurryEvent("UnlockKeySuccessful!");
    }
}
