#pragma once
// Shared set-up of the result scene's tests: the hall's fixture (generated
// art, layout globals, a still clock), a result scene built on its own for a
// chosen patient, an album folder of the test's own, and small helpers to
// find nodes and read back what was drawn.
#include <filesystem>
#include <string>
#include <vector>

#include "../hall/HallFixture.h"
#include "drawing/DrawScene.h"
#include "eng/Sound.h"
#include "hospital/KR_DisplayScene.h"

namespace resulttest {

class ResultTest : public halltest::HallTest {
protected:
    void SetUp() override {
        HallTest::SetUp();
        useAlbum();
    }

    // The host answers a folder of the test's own as its album.
    void useAlbum() {
        album_ = harness_->writablePath() + "album/";
        std::filesystem::create_directories(album_);
        hostCalls().setStringResult("getAlbumPath", album_);
    }

    // Builds the result scene for `patient` and runs it (one frame stepped).
    KR_DisplayScene* openResult(int patient = 1) {
        GameSharedService::getGameInstance()->patientIndex = patient;
        eng::Scene* scene = KR_DisplayScene::scene(nullptr, nullptr, nullptr);
        if (!scene) return nullptr;
        harness_->run(scene);
        return running<KR_DisplayScene>();
    }

    void wait(double seconds) { director()->runSeconds(seconds, 1.0 / 30); }

    // Taps a menu item once it has popped in (scale animations run first).
    void press(eng::Node* item) {
        ASSERT_NE(item, nullptr);
        director()->tap(centreOf(item));
        director()->stepFrame();
    }

    std::vector<std::string> effects() const { return harness_->sound().effectsPlayed(); }
    bool played(const std::string& file) const {
        for (const std::string& played : effects())
            if (played == file || (played.size() > file.size() &&
                                        played.compare(played.size() - file.size(), file.size(), file) == 0))
                return true;
        return false;
    }

    template <class T>
    static std::vector<T*> childrenOf(const eng::Node* parent) {
        std::vector<T*> found;
        if (!parent) return found;
        for (eng::Node* child : parent->getChildren())
            if (T* typed = dynamic_cast<T*>(child)) found.push_back(typed);
        return found;
    }

    std::string album_;
};

}  // namespace resulttest
