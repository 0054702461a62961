// Room 1 with the generated art, seen as a child would see it: the patient
// lies on screen with skin where the needle goes, the syringe's parts show
// through one another, and the help picture of a held tool stays clear of
// the place the tool must go.
#include <gtest/gtest.h>

#include "Room1Fixture.h"
#include "eng/FileUtils.h"
#include "eng/Image.h"

namespace {

using room1test::Room1Test;

eng::Rect worldBox(const eng::Node* node) {
    const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0, 0));
    const eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(node->getContentSize().width, node->getContentSize().height));
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

struct ReleaseImage {
    void operator()(eng::Image* image) const { image->release(); }
};
std::unique_ptr<eng::Image, ReleaseImage> decode(const std::string& name) {
    auto* image = new eng::Image();
    if (!image->initWithFile(eng::FileUtils::getInstance().fullPathForFilename(name))) {
        image->release();
        return nullptr;
    }
    return std::unique_ptr<eng::Image, ReleaseImage>(image);
}

TEST_F(Room1Test, EveryPatientLiesOnScreenWithSkinWhereTheNeedleGoes) {
    for (int patient = 1; patient <= 4; ++patient) {
        GameSharedService::getGameInstance()->patientIndex = patient;
        KR_ButtNeedleScene* room = runRoom();
        ASSERT_NE(room, nullptr);
        eng::Sprite* body = room->getPatientPicture();
        ASSERT_NE(body, nullptr) << "patient " << patient;
        const eng::Size size = body->getContentSize();
        // The site, in the picture's own points, is inside it...
        const eng::Vec2 site = body->convertToNodeSpace(
            room->getTargetMarker()->getParent()->convertToWorldSpace(room->injectionSite()));
        ASSERT_TRUE(site.x >= 0 && site.y >= 0 && site.x < size.width && site.y < size.height)
            << "patient " << patient << ": the site (" << site.x << "," << site.y << ") is off the " << size.width
            << " x " << size.height << " picture";
        // ... on the screen, below the top bar ...
        const eng::Vec2 onScreen = body->convertToWorldSpace(site);
        const eng::Size win = director()->getWinSize();
        EXPECT_TRUE(onScreen.x > 0 && onScreen.x < win.width && onScreen.y > 0 && onScreen.y < win.height * 0.85f)
            << "patient " << patient;
        // ... and on skin: opaque, light and warm.
        auto picture = decode(pictureOf(body));
        ASSERT_NE(picture, nullptr);
        const eng::Color4B skin =
            picture->pixelAt(int(site.x), picture->getHeight() - 1 - int(site.y));
        EXPECT_EQ(skin.a, 255) << "patient " << patient;
        EXPECT_TRUE(skin.r > 200 && skin.r > skin.b + 40) << "patient " << patient << ": not skin at the site";
        // The face the room hangs at the picture's upper middle lands on the
        // drawn head.
        const eng::Color4B head = picture->pixelAt(picture->getWidth() / 2, picture->getHeight() / 4);
        EXPECT_EQ(head.a, 255) << "patient " << patient;
        EXPECT_TRUE(head.r > 200 && head.r > head.b + 40) << "patient " << patient << ": no head under the face";
    }
}

TEST_F(Room1Test, TheBarrelAndPlungerShowThroughTheNeedle) {
    KR_ButtNeedleScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    // The needle picture is see-through where it carries the barrel, and the
    // barrel is glass where the plunger sits behind it.
    auto needle = decode(pictureOf(room->getNeedle()));
    auto barrel = decode(pictureOf(room->getBarrel()));
    auto plunger = decode(pictureOf(room->getPlunger()));
    ASSERT_TRUE(needle && barrel && plunger);
    EXPECT_EQ(needle->pixelAt(needle->getWidth() / 2, needle->getHeight() * 3 / 4).a, 0);
    const eng::Color4B glass = barrel->pixelAt(barrel->getWidth() * 2 / 3, barrel->getHeight() / 2);
    EXPECT_GT(glass.a, 0);
    EXPECT_LT(glass.a, 200);
    // The plunger's thumb pad reaches past the barrel's end, so there is
    // something to pull.
    const float barrelBottom = 0, plungerBottom = room->plungerInY() - room->getPlunger()->getContentSize().height / 2;
    EXPECT_LT(plungerBottom, barrelBottom);
}

TEST_F(Room1Test, TheHeldToolsHelpPictureLeavesItsTargetClear) {
    KR_ButtNeedleScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    barrelOntoTray(room);
    director()->runSeconds(1.0);
    // The needle picked up and held: its help picture is up, and the marker
    // it must go to is not beneath it.
    eng::Node* needle = room->getNeedle();
    ASSERT_TRUE(room->getNeedle()->isTouchEnabled());
    down(worldCentre(needle));
    move(worldCentre(needle) + eng::Vec2(5, 5));
    director()->runSeconds(0.5);
    eng::Sprite* help = room->getHelpPicture();
    ASSERT_NE(help, nullptr) << "no help picture for the held needle";
    const eng::Rect helpBox = worldBox(help);
    const eng::Rect target = worldBox(room->getTargetMarker());
    const eng::Vec2 aim(target.getMidX(), target.getMidY());
    EXPECT_FALSE(helpBox.containsPoint(aim)) << "the help picture covers the target";
    const eng::Size win = director()->getWinSize();
    EXPECT_LE(helpBox.size.width * helpBox.size.height, win.width * win.height * 0.1f) << "the help picture is a hint, not a page";
    up(worldCentre(needle) + eng::Vec2(5, 5));
}

}  // namespace
