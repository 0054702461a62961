#pragma once
// Shared set-up for the portal logo and the shortcut dialog: the pictures at
// chosen sizes in the test's own folder, a layer beneath everything that
// counts the touches it gets, and a switch to the generated art.
#include <string>

#include "support/GameFixture.h"
#include "eng/FileUtils.h"
#include "eng/Menu.h"
#include "eng/MenuItem.h"

namespace portaltest {

using gametest::Beneath;
using gametest::Receiver;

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

};

}  // namespace portaltest
