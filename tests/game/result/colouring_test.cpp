// The colouring book's hand-over: the book asks its delegate in the
// agreed order and hands back the picture and a new drawing; the result
// scene lends its picture, continues the last drawing and keeps the one
// that comes back.
#include <string>
#include <vector>

#include "ResultFixture.h"
#include "hospital/KR_HallScene.h"
#include "kit/base/VXBgLayer.h"

namespace {

using resulttest::ResultTest;

// A delegate that writes down every call and answers nodes of its own.
class RecordingDelegate : public BriselDraw::DrawSceneDelegate {
public:
    RecordingDelegate() {
        holder = eng::Node::create();
        holder->retain();
        background = eng::Node::create();
        background->setContentSize(eng::Size(320, 480));
        background->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        cover = eng::Node::create();
        holder->addChild(background);
        holder->addChild(cover);
    }
    ~RecordingDelegate() {
        holder->release();
        if (finishedDoodle) finishedDoodle->release();
    }

    eng::Node* backgroundNode(eng::Layer* layer) override {
        calls.push_back("backgroundNode");
        askedBy.push_back(layer);
        return answerNodes ? background : nullptr;
    }
    eng::Node* coverDoodleNode(eng::Layer* layer) override {
        calls.push_back("coverDoodleNode");
        askedBy.push_back(layer);
        return answerNodes ? cover : nullptr;
    }
    void didDoodleFinish(eng::Node* returnedBackground, eng::Node* doodle) override {
        calls.push_back("didDoodleFinish");
        finishedBackground = returnedBackground;
        // Kept like the result scene keeps it (the book lets go of it
        // when it is destroyed).
        if (doodle) doodle->retain();
        if (finishedDoodle) finishedDoodle->release();
        finishedDoodle = doodle;
    }

    bool answerNodes = true;
    eng::Node* holder = nullptr;
    eng::Node* background = nullptr;
    eng::Node* cover = nullptr;
    std::vector<std::string> calls;
    std::vector<eng::Layer*> askedBy;
    eng::Node* finishedBackground = nullptr;
    eng::Node* finishedDoodle = nullptr;
};

class Colouring : public ResultTest {
protected:
    // The book pushed over a plain scene, as the result scene pushes it.
    BriselDraw::DrawScene* pushBook(RecordingDelegate& delegate) {
        harness_->run(eng::Scene::create());
        eng::Scene* book = BriselDraw::DrawScene::scene(&delegate);
        if (!book) return nullptr;
        director()->pushScene(book);
        director()->stepFrame();
        return running<BriselDraw::DrawScene>();
    }
    BriselDraw::DrawScene* book() { return running<BriselDraw::DrawScene>(); }

    // The drawings lying over the picture.
    static std::vector<eng::RenderTarget*> drawingsOver(KR_DisplayScene* result) {
        std::vector<eng::RenderTarget*> found;
        for (eng::RenderTarget* target : childrenOf<eng::RenderTarget>(result->getContentLayer()))
            if (target->getZOrder() == 100) found.push_back(target);
        return found;
    }
};

TEST_F(Colouring, BookAsksBackgroundThenCoverOnceAndHandsBothBack) {
    RecordingDelegate delegate;
    BriselDraw::DrawScene* layer = pushBook(delegate);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"backgroundNode", "coverDoodleNode"}));
    EXPECT_EQ(delegate.askedBy, (std::vector<eng::Layer*>{layer, layer}));
    EXPECT_EQ(hostCalls().methodNames(),
              (std::vector<std::string>{"showLoadingIndicator", "hideLoadingIndicator"}));

    // The background shown below the top bar, the cover taken in.
    EXPECT_EQ(delegate.background->getParent(), layer);
    EXPECT_EQ(delegate.background->getZOrder(), 1);
    // Centred on the area below the bar, on whole pixels: 57 points of bar
    // leave a 423-point canvas, so the 480-point picture hangs 29 below it.
    EXPECT_EQ(layer->getTopBarHeight(), 57);
    EXPECT_EQ(delegate.background->getPosition(), eng::Vec2(160, 240 - 29));
    EXPECT_EQ(delegate.cover->getParent(), nullptr);
    EXPECT_EQ(layer->getCover(), delegate.cover);

    layer->retain();  // kept to look at after it has popped
    press(layer->getBackItem());
    EXPECT_EQ(delegate.calls,
              (std::vector<std::string>{"backgroundNode", "coverDoodleNode", "didDoodleFinish"}));
    EXPECT_EQ(delegate.finishedBackground, delegate.background);
    auto* doodle = dynamic_cast<eng::RenderTarget*>(delegate.finishedDoodle);
    ASSERT_NE(doodle, nullptr) << "the drawing comes back as a render texture";
    EXPECT_EQ(doodle->getPixelsWide(), 320);
    EXPECT_EQ(doodle->getPixelsHigh(), 480);
    EXPECT_EQ(layer->getCover(), doodle) << "the new drawing replaces the kept cover";
    EXPECT_TRUE(layer->hasLeft());
    layer->release();
    director()->stepFrame();
    EXPECT_EQ(director()->getSceneCount(), 1u) << "the book popped itself";
    EXPECT_EQ(book(), nullptr);
}

TEST_F(Colouring, BookWithoutBackgroundOrCoverStillHandsBackADrawingOnce) {
    RecordingDelegate delegate;
    delegate.answerNodes = false;
    BriselDraw::DrawScene* layer = pushBook(delegate);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getBackground(), nullptr);
    layer->retain();
    director()->queueBackKey();  // the back key leaves like the back button
    director()->stepFrame();
    layer->leave();  // once only
    EXPECT_EQ(delegate.calls,
              (std::vector<std::string>{"backgroundNode", "coverDoodleNode", "didDoodleFinish"}));
    EXPECT_EQ(delegate.finishedBackground, nullptr);
    EXPECT_NE(delegate.finishedDoodle, nullptr);
    layer->release();
    director()->stepFrame();
    EXPECT_EQ(director()->getSceneCount(), 1u);
}

TEST_F(Colouring, ColourButtonLendsThePictureAndTakesTheDrawingBack) {
    KR_DisplayScene* result = openResult(2);
    ASSERT_NE(result, nullptr);
    eng::Scene* resultScene = director()->getRunningScene();
    eng::Node* picture = result->getPictureNode();
    VXBgLayer* background = result->getBackgroundLayer();
    eng::Node* emptyCover = result->getCoverNode();

    press(result->getDrawItem());
    EXPECT_TRUE(played("main_button.wav"));
    EXPECT_TRUE(result->isColouring());
    director()->stepFrame();
    BriselDraw::DrawScene* first = book();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(director()->getSceneCount(), 2u);
    // The whole picture, hospital background inside, is the book's background.
    EXPECT_EQ(first->getBackground(), picture);
    EXPECT_EQ(picture->getParent(), first);
    EXPECT_EQ(background->getParent(), picture);
    EXPECT_EQ(background->getZOrder(), -500);
    EXPECT_EQ(first->getCover(), emptyCover);
    EXPECT_EQ(emptyCover->getParent(), nullptr);

    press(first->getBackItem());
    director()->stepFrame();
    ASSERT_EQ(running<KR_DisplayScene>(), result);
    EXPECT_EQ(director()->getSceneCount(), 1u);
    EXPECT_FALSE(result->isColouring());
    EXPECT_EQ(result->getPictureNode(), picture);
    EXPECT_EQ(picture->getParent(), result->getContentLayer());
    EXPECT_EQ(picture->getZOrder(), 0);
    EXPECT_EQ(picture->getPosition(), eng::Vec2(160, 240));
    EXPECT_EQ(background->getParent(), resultScene);
    EXPECT_EQ(background->getZOrder(), -500) << "behind everything";
    EXPECT_EQ(resultScene->getChildren().front(), background);
    std::vector<eng::RenderTarget*> drawings = drawingsOver(result);
    ASSERT_EQ(drawings.size(), 1u);
    eng::RenderTarget* firstDrawing = drawings[0];
    EXPECT_EQ(result->getCoverNode(), firstDrawing);
    EXPECT_EQ(firstDrawing->getPosition(), picture->getPosition());

    // A second visit continues the first drawing; one drawing comes back.
    press(result->getDrawItem());
    director()->stepFrame();
    BriselDraw::DrawScene* second = book();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getCover(), firstDrawing);
    EXPECT_EQ(firstDrawing->getParent(), nullptr);
    press(second->getBackItem());
    director()->stepFrame();
    drawings = drawingsOver(result);
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_NE(drawings[0], firstDrawing);
    EXPECT_EQ(result->getCoverNode(), drawings[0]);
    EXPECT_EQ(background->getParent(), resultScene);

    // Done leaves the drawing behind: the next result scene has none.
    press(result->getDoneItem());
    ASSERT_NE(running<KR_HallScene>(), nullptr);
    KR_DisplayScene* next = openResult(2);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(drawingsOver(next).empty());
    EXPECT_EQ(next->getCoverNode()->getChildrenCount(), 0u);
}

TEST_F(Colouring, TwoQuickTapsOpenOneBook) {
    KR_DisplayScene* result = openResult(1);
    ASSERT_NE(result, nullptr);
    // Both within one frame, before the book has taken over the screen.
    result->getDrawItem()->activate();
    result->getDrawItem()->activate();
    director()->stepFrame();
    director()->stepFrame();
    EXPECT_EQ(director()->getSceneCount(), 2u);
    EXPECT_EQ(hostCalls().countOf("showLoadingIndicator"), 1);
}

TEST_F(Colouring, NoBackgroundBackLeavesTheSceneAsItWas) {
    KR_DisplayScene* result = openResult(1);
    ASSERT_NE(result, nullptr);
    eng::Node* picture = result->getPictureNode();
    eng::Node* cover = result->getCoverNode();
    result->didDoodleFinish(nullptr, eng::Node::create());
    EXPECT_EQ(result->getPictureNode(), picture);
    EXPECT_EQ(result->getCoverNode(), cover);
    EXPECT_EQ(picture->getParent(), result->getContentLayer());
}

}  // namespace
