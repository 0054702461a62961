#pragma once
// Shared set-up for the portal logo and the shortcut dialog: the pictures at
// chosen sizes in the test's own folder, a layer beneath everything that
// counts the touches it gets, and a switch to the generated art.
#include <string>

#include "../GameFixture.h"
#include "eng/FileUtils.h"
#include "eng/Menu.h"
#include "eng/MenuItem.h"

namespace portaltest {

// A full-screen layer at the bottom of the scene that counts its touches.
class Beneath : public eng::Layer {
public:
    static Beneath* create() { return eng::createAutoreleased<Beneath>(); }
    bool init() override {
        if (!eng::Layer::init()) return false;
        setTouchMode(eng::TouchMode::Targeted);
        setTouchPriority(0);
        setTouchEnabled(true);
        return true;
    }
    bool onTouchBegan(eng::Touch*) override {
        ++began;
        return true;
    }
    int began = 0;
};

// Target of menu callbacks; counts them.
class Receiver : public eng::Layer {
public:
    static Receiver* create() { return eng::createAutoreleased<Receiver>(); }
    void pressed(eng::Ref*) { ++presses; }
    int presses = 0;
};

class PortalTest : public gametest::GameTest {
protected:
    // The nine letters "zintu/1.png" .. "zintu/9.png", all `width` wide.
    void writeLetters(int width, int height = 28) {
        for (int n = 1; n <= 9; ++n) writePicture("zintu/" + std::to_string(n) + ".png", width, height);
    }
    void writeShortcutPictures() {
        writePicture("shortcut/ui_tkt.png", 280, 300);
        writePicture("shortcut/ui_gb.png", 36, 36);
        writePicture("shortcut/ui_btn_1.png", 110, 44);
        writePicture("shortcut/ui_btn_2.png", 110, 44);
    }
    // The generated placeholder art, with the test's own folder searched first.
    void useGeneratedArt() {
        eng::FileUtils& files = eng::FileUtils::getInstance();
        files.setResourceRoot(HOSPITAL_RESOURCES_DIR);
        files.setSearchPaths({resources_});
    }

    // The centre of a node's content in window points.
    static eng::Vec2 centreOf(const eng::Node* node) {
        const eng::Size size = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
    }
};

}  // namespace portaltest
