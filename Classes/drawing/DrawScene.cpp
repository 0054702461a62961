#include "drawing/DrawScene.h"

#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/Sound.h"
#include "eng/Sprite.h"
#include "kit/base/VXLanguages.h"
#include "shell/QNServices.h"

namespace BriselDraw {

namespace {

const char* text(const char* key) { return VXSupports::VXLanguages::curLanguages()->valueForString(key); }

constexpr const char* kBrushPicture = "DrawResources/brush/pen_brush_1.png";
constexpr float kBrushScale = 2.4f;

}  // namespace

eng::Scene* DrawScene::scene(DrawSceneDelegate* delegate) {
    QNLoadingIndicator::showLoadingIndicator();
    DrawScene* layer = create(delegate);
    if (!layer) {
        ENG_WARN("drawing: set-up failed");
        QNLoadingIndicator::hideLoadingIndicator();
        return nullptr;
    }
    eng::Scene* s = eng::Scene::create();
    s->addChild(layer, 0);
    return s;
}

DrawScene* DrawScene::create(DrawSceneDelegate* delegate) { return eng::createAutoreleased<DrawScene>(delegate); }

DrawScene::~DrawScene() {
    if (background_) background_->release();
    if (cover_) cover_->release();
}

bool DrawScene::init(DrawSceneDelegate* delegate) {
    if (!eng::Layer::init()) return false;
    delegate_ = delegate;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    setContentSize(win);
    setKeypadEnabled(true);
    setTouchMode(eng::TouchMode::Targeted);
    setTouchPriority(0);
    setTouchEnabled(true);

    // The stand-in's page and top bar: plain colours, so it cannot be taken
    // for the finished book.
    if (auto* page = eng::ColorLayer::create(eng::Color4B(236, 232, 220, 255))) addChild(page, 0);
    canvas_ = eng::RenderTarget::create(static_cast<int>(win.width), static_cast<int>(win.height));
    if (!canvas_) return false;  // nothing could be drawn or handed back
    if (auto* bar = eng::ColorLayer::create(eng::Color4B(90, 110, 150, 255), win.width, topBarHeight_)) {
        bar->setPosition(eng::Vec2(0, win.height - topBarHeight_));
        addChild(bar, 10);
    }
    caption_ = eng::TextLabel::create(text("DRAW_STANDIN_CAPTION"), "Helvetica-Bold", 16);
    if (caption_) {
        caption_->setPosition(eng::Vec2(win.width * 0.6f, win.height - topBarHeight_ / 2));
        addChild(caption_, 11);
    }
    if (auto* backLabel = eng::TextLabel::create(text("DRAW_STANDIN_BACK"), "Helvetica-Bold", 18)) {
        backItem_ = eng::MenuItem::create(this, ENG_MENU(DrawScene::backCallback));
        backItem_->setContentSize(backLabel->getContentSize());
        backLabel->setAnchorPoint(eng::Vec2(0, 0));
        backItem_->addChild(backLabel);
        backItem_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        backItem_->setPosition(eng::Vec2(8 + backLabel->getContentSize().width / 2, win.height - topBarHeight_ / 2));
        eng::Menu* menu = eng::Menu::createWithItem(backItem_);
        menu->setPosition(eng::Vec2(0, 0));
        addChild(menu, 12);
    }

    // The picture to draw over, centred in the area below the top bar; the
    // canvas lies centred on it, so a drawing keeps its place on the picture.
    const eng::Vec2 centre(win.width / 2, (win.height - topBarHeight_) / 2);
    canvas_->setPosition(centre);
    addChild(canvas_, 2);
    if (delegate_) {
        if (eng::Node* background = delegate_->backgroundNode(this)) {
            background->retain();
            background_ = background;
            background->removeFromParentAndCleanup(true);
            background->setPosition(centre);
            addChild(background, 1);
        }
        if (eng::Node* cover = delegate_->coverDoodleNode(this)) {
            cover->retain();
            cover_ = cover;
            cover->removeFromParentAndCleanup(true);
            // Painted once, upright and centred, as the starting content.
            const eng::Vec2 kept = cover->getPosition();
            cover->setPosition(eng::Vec2(win.width / 2, win.height / 2));
            canvas_->begin();
            cover->visit();
            canvas_->end();
            cover->setPosition(kept);
        }
    }
    QNLoadingIndicator::hideLoadingIndicator();
    return true;
}

void DrawScene::paintDot(const eng::Vec2& windowPoint) {
    if (!canvas_ || left_) return;
    eng::Sprite* brush = eng::Sprite::create(kBrushPicture);
    if (!brush) {
        ENG_WARN("drawing: brush picture '%s' is missing", kBrushPicture);
        return;
    }
    brush->setColor(eng::Color3B(220, 40, 60));
    brush->setScale(kBrushScale);
    // Window point to canvas texel: the canvas is centred on its position.
    const eng::Vec2 origin = canvas_->getPosition() -
                             eng::Vec2(canvas_->getPixelsWide() * 0.5f, canvas_->getPixelsHigh() * 0.5f);
    brush->setPosition(windowPoint - origin);
    canvas_->begin();
    brush->visit();
    canvas_->end();
}

bool DrawScene::onTouchBegan(eng::Touch* touch) {
    if (left_ || !touch) return false;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    if (touch->getLocation().y >= win.height - topBarHeight_) return false;
    paintDot(touch->getLocation());
    return true;
}

void DrawScene::onTouchMoved(eng::Touch* touch) {
    if (touch) paintDot(touch->getLocation());
}

void DrawScene::backCallback(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    leave();
}

void DrawScene::keyBackClicked() { leave(); }

void DrawScene::leave() {
    if (left_) return;
    left_ = true;
    if (backItem_) backItem_->setEnabled(false);
    const eng::Size size = getContentSize();
    eng::RenderTarget* doodle = eng::RenderTarget::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (doodle && canvas_) {
        // The whole canvas, upright and centred, over transparent.
        const eng::Vec2 kept = canvas_->getPosition();
        canvas_->setPosition(eng::Vec2(size.width / 2, size.height / 2));
        doodle->beginWithClear(0, 0, 0, 0);
        canvas_->visit();
        doodle->end();
        canvas_->setPosition(kept);
        // The new drawing becomes the cover only once it is finished; the
        // earlier cover goes after that.
        doodle->retain();
        if (cover_) cover_->release();
        cover_ = doodle;
    } else {
        ENG_WARN("drawing: no render texture for the finished drawing");
        doodle = nullptr;
    }
    if (delegate_) delegate_->didDoodleFinish(background_, doodle);
    eng::Director::getInstance()->popScene();
}

}  // namespace BriselDraw
