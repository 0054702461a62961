// The hall's patient with the generated art: each of the four is a body
// picture whose drawn head sits exactly where the hall hangs the face part,
// so the child on screen is one figure, not a box beside a face.
#include <gtest/gtest.h>

#include <memory>

#include "HallFixture.h"
#include "hospital/KR_HallScene.h"

namespace {

using halltest::ReferenceLcg;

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

class HallPatientArt : public halltest::HallTest {};

TEST_F(HallPatientArt, EachFaceSitsOnItsBodysHead) {
    for (int patient = 1; patient <= 4; ++patient) {
        // The patient comes from the clock's second: find one that draws it.
        long second = 1800000000;
        while (static_cast<int>(ReferenceLcg(second).next() % 4) + 1 != patient) ++second;
        eng::Clock::setFixedTime(double(second));
        KR_HallScene* hall = KR_HallScene::create();
        ASSERT_NE(hall, nullptr);
        ASSERT_EQ(hall->getPatient(), patient);
        eng::Sprite* body = hall->getPatientSprite();
        eng::Sprite* face = hall->getFaceSprite();
        ASSERT_TRUE(body && face) << "patient " << patient;

        // The face's box, in the body's points.
        const eng::Size f = face->getContentSize(), b = body->getContentSize();
        const eng::Vec2 origin = face->getPosition() - eng::Vec2(f.width * face->getAnchorPoint().x,
                                                                 f.height * face->getAnchorPoint().y);
        EXPECT_GE(origin.x, 0) << "patient " << patient;
        EXPECT_GE(origin.y, 0) << "patient " << patient;
        EXPECT_LE(origin.x + f.width, b.width) << "patient " << patient;
        EXPECT_LE(origin.y + f.height, b.height) << "patient " << patient;

        // The body picture draws its head (skin) under the face's middle and
        // nothing a hand's width above the face: the face is the top of the
        // child, not floating beside it.
        auto picture = decode(pictureOf(body));
        ASSERT_NE(picture, nullptr);
        auto pixel = [&](float x, float y) { return picture->pixelAt(int(x), picture->getHeight() - 1 - int(y)); };
        const eng::Color4B middle = pixel(origin.x + f.width / 2, origin.y + f.height / 2);
        EXPECT_EQ(middle.a, 255) << "patient " << patient;
        EXPECT_TRUE(middle.r > 200 && middle.r > middle.b + 40) << "patient " << patient << ": no head under the face";
        const float above = origin.y + f.height * 1.15f;
        if (above < b.height) {
            EXPECT_EQ(pixel(origin.x + f.width / 2, above).a, 0) << "patient " << patient;
        }
        // And a body below the face: the shirt under the chin.
        EXPECT_EQ(pixel(origin.x + f.width / 2, origin.y - f.height * 0.3f).a, 255) << "patient " << patient;
    }
}

}  // namespace
