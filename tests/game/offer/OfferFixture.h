#pragma once
// Shared set-up of the offer bar's and purchase dialogs' tests: the hall's
// generated-art fixture, the game's host-callback handlers registered, a
// running scene with a touch counter at the bottom, and an opener that
// records what the dialogs tell it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../hall/HallFixture.h"
#include "dialogs/UI_PurchaseCoinsLayer.h"
#include "dialogs/UI_PurchaseGemsLayer.h"
#include "eng/MessageBox.h"
#include "eng/NotificationCenter.h"
#include "eng/Settings.h"
#include "eng/Sound.h"
#include "state/EconomyKeys.h"
#include "kit/offers/VXAutoWarnVideo.h"
#include "app/QNHostCallbacks.h"

namespace offertest {

// Records the listener calls of both purchase dialogs, in order, and the
// coins notices.
class Opener : public eng::Layer, public UI_PurchaseCoinsDelegate, public UI_PurchaseGemsDelegate {
public:
    static Opener* create() { return eng::createAutoreleased<Opener>(); }
    void onPurchaseCoinsSucceeded() override { calls.push_back("coinsSucceeded"); }
    void onClosePurchaseCoins() override { calls.push_back("coinsClosed"); }
    void onPurchaseGemsSucceeded() override { calls.push_back("gemsSucceeded"); }
    void onClosePurchaseGems() override { calls.push_back("gemsClosed"); }
    void heard(eng::Ref*) { ++notices; }

    std::vector<std::string> calls;
    int notices = 0;
};

class OfferTest : public halltest::HallTest {
protected:
    void SetUp() override {
        halltest::HallTest::SetUp();
        forgetOfferState();
        QNHostCallbacks::registerAll();
    }
    void TearDown() override {
        if (opener_) eng::NotificationCenter::getInstance().removeAllObservers(opener_);
        forgetOfferState();
        halltest::HallTest::TearDown();
    }
    static void forgetOfferState() {
        VXAutoWarnVideo::resetForTests();
        QNHostCallbacks::resetForTests();
        eng::MessageBoxRecorder::clear();
    }

    // A running scene: the touch counter (z 0) and the opener (z 1), which
    // counts the coins notices.
    eng::Scene* runScene() {
        eng::Scene* scene = eng::Scene::create();
        beneath_ = gametest::Beneath::create();
        opener_ = Opener::create();
        scene->addChild(beneath_, 0);
        scene->addChild(opener_, 1);
        eng::NotificationCenter::getInstance().addObserver(opener_, ENG_CALLFUNCO(Opener::heard), notes::kCoinsChanged);
        harness_->run(scene);
        return scene;
    }

    UI_PurchaseCoinsLayer* openExchange(bool withOpener = true, int z = 110) {
        UI_PurchaseCoinsLayer* dialog = UI_PurchaseCoinsLayer::create(withOpener ? opener_ : nullptr);
        if (!dialog) return nullptr;
        director()->getRunningScene()->addChild(dialog, z);
        director()->runSeconds(0.3);
        return dialog;
    }
    UI_PurchaseGemsLayer* openFreeGems(bool withOpener = true, int z = 111) {
        UI_PurchaseGemsLayer* dialog = UI_PurchaseGemsLayer::create(withOpener ? opener_ : nullptr);
        if (!dialog) return nullptr;
        director()->getRunningScene()->addChild(dialog, z);
        director()->runSeconds(0.3);
        return dialog;
    }

    bool onStage(const eng::Node* node) {
        for (eng::Node* child : director()->getRunningScene()->getChildren())
            if (child == node) return true;
        return false;
    }
    template <class T>
    int countOnStage() {
        int n = 0;
        for (eng::Node* child : director()->getRunningScene()->getChildren())
            if (dynamic_cast<T*>(child)) ++n;
        return n;
    }

    int effects(const std::string& file) {
        int n = 0;
        for (const eng::SoundCall& call : harness_->sound().calls())
            if (call.op == "playEffect" && call.file == file) ++n;
        return n;
    }
    int eventCount(const std::string& name) {
        int n = 0;
        for (const auto& call : hostCalls().callsTo("logFlurryEvent"))
            if (!call.args.empty() && call.args[0].str() == name) ++n;
        return n;
    }

    // What a restart would see: the store read again from its file.
    static void reloadFromDisk() {
        eng::Settings& settings = eng::Settings::getInstance();
        const std::string path = settings.getPath();
        settings.setPath(path);
    }

    gametest::Beneath* beneath_ = nullptr;
    Opener* opener_ = nullptr;
};

}  // namespace offertest
