// Particle systems from our plist format: loading and clamping, emission
// and world-space particles, self-removal when finished, drawing in one run.
#include <gtest/gtest.h>

#include <fstream>

#include "eng/FileUtils.h"
#include "eng/Image.h"
#include "eng/ParticleSystem.h"
#include "eng/Ref.h"
#include "eng/Renderer.h"
#include "eng/Texture2D.h"
#include "eng/testing/Harness.h"

using namespace eng;

namespace {

// Gives each test its own harness and a resource folder under the writable path, where the plists
// are written just before they are loaded.
class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Calling options() here, not in a constructor, lets a derived fixture's override take
        // effect.
        harness = std::make_unique<eng::testing::Harness>(options());
        root = harness->writablePath() + "res/";
        FileUtils::createDirectories(root + "fx");
        FileUtils::getInstance().setResourceRoot(root);
        // A small white dot next to the plists.
        Image* dot = Image::createWithRGBA(4, 4, std::vector<uint8_t>(4 * 4 * 4, 255));
        // If this fails, the test body is not run, so later tests of the texture can rely on the
        // file.
        ASSERT_TRUE(dot->saveToFile(root + "fx/dot.png"));
    }
    // Derived fixtures override this to change how the harness is set up.
    virtual eng::testing::HarnessOptions options() const { return {}; }

    // Wraps the given keys in a complete plist. The name is relative to the resource root. An
    // existing file is overwritten, and the stream closes on return, so the text is on disk before
    // a loader opens it.
    void writePlist(const std::string& name, const std::string& body) {
        std::ofstream out(root + name);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\"><dict>\n"
            << body << "</dict></plist>\n";
    }
    // A short burst: emits for `duration` s, each particle lives 0.3 s.
    std::string burst(float duration) {
        // At 60 a second and 0.3 s of life about 18 particles are alive at once, well under the
        // cap of 50, so the rate and not the cap decides the count.
        return "<key>duration</key><real>" + std::to_string(duration) +
               "</real>\n"
               "<key>maxParticles</key><integer>50</integer>\n"
               "<key>emissionRate</key><real>60</real>\n"
               "<key>life</key><real>0.3</real>\n"
               "<key>speed</key><real>50</real>\n"
               "<key>angle</key><real>90</real>\n"
               "<key>startSize</key><real>8</real>\n"
               "<key>textureFileName</key><string>dot.png</string>\n";
    }

    std::unique_ptr<eng::testing::Harness> harness;
    std::string root;
};

// A missing file is an ordinary failure: null for the caller and a single log line naming the
// file. An empty name gives null too.
TEST_F(ParticleTest, MissingFileGivesNullAndOneLogLine) {
    harness->log().clear();
    EXPECT_EQ(ParticleSystem::create("fx/none.plist"), nullptr);
    EXPECT_EQ(harness->log().count("fx/none.plist"), 1);
    EXPECT_EQ(ParticleSystem::create(""), nullptr);
}

TEST_F(ParticleTest, FileThatIsNotSettingsGivesNull) {
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(root + "fx/junk.plist") << "this is not xml";
    harness->log().clear();
    EXPECT_EQ(ParticleSystem::create("fx/junk.plist"), nullptr);
    EXPECT_FALSE(harness->log().lines().empty());
}

// The texture is named without its folder, so it loads only if the name is resolved against the
// plist's own folder, fx.
TEST_F(ParticleTest, ReadsEveryKeyAndFindsTheTextureNextToThePlist) {
    writePlist("fx/full.plist",
               "<key>duration</key><real>0.75</real>"
               "<key>maxParticles</key><integer>200</integer>"
               "<key>emissionRate</key><real>120</real>"
               "<key>life</key><real>0.5</real><key>lifeVariance</key><real>0.1</real>"
               "<key>angle</key><real>45</real><key>angleVariance</key><real>10</real>"
               "<key>speed</key><real>80</real><key>speedVariance</key><real>5</real>"
               "<key>gravityX</key><real>1</real><key>gravityY</key><real>-98</real>"
               "<key>startSize</key><real>12</real><key>endSize</key><real>2</real>"
               "<key>startColor</key><array><real>1</real><real>0.5</real><real>0</real><real>1</real></array>"
               "<key>endColor</key><array><real>0</real><real>0</real><real>1</real><real>0</real></array>"
               "<key>textureFileName</key><string>dot.png</string>"
               "<key>blendAdditive</key><true/>");
    ParticleSystem* ps = ParticleSystem::create("fx/full.plist");
    ASSERT_NE(ps, nullptr);
    const ParticleSettings& s = ps->getSettings();
    EXPECT_FLOAT_EQ(s.duration, 0.75f);
    EXPECT_EQ(s.maxParticles, 200);
    EXPECT_FLOAT_EQ(s.emissionRate, 120);
    EXPECT_FLOAT_EQ(s.life, 0.5f);
    EXPECT_FLOAT_EQ(s.lifeVariance, 0.1f);
    EXPECT_FLOAT_EQ(s.angle, 45);
    EXPECT_FLOAT_EQ(s.gravity.y, -98);
    EXPECT_FLOAT_EQ(s.endSize, 2);
    EXPECT_FLOAT_EQ(s.startColor.g, 0.5f);
    EXPECT_FLOAT_EQ(s.endColor.b, 1);
    EXPECT_NE(ps->getTexture(), nullptr);
    EXPECT_EQ(ps->getBlendFunc(), BlendFunc::ADDITIVE);
}

// The reader is a plain function pointer, which lambdas without captures convert to. Integer
// settings are cast to float so that one table can hold them all.
struct ClampCase {
    const char* key;
    const char* value;
    float (*read)(const ParticleSettings&);
    float expected;
};

// Some bad values move to the nearest limit, such as a duration of -5 to 0 and 1e9 to 600. Others
// are replaced: a NaN size becomes 16, and a rate of -1 becomes 100, not 0.
TEST_F(ParticleTest, ValuesOutsideTheirRangeAreClamped) {
    const ClampCase cases[] = {
        {"duration", "<real>-5</real>", [](const ParticleSettings& s) { return s.duration; }, 0},
        {"duration", "<real>1e9</real>", [](const ParticleSettings& s) { return s.duration; }, 600},
        {"maxParticles", "<integer>1000000000</integer>",
         [](const ParticleSettings& s) { return float(s.maxParticles); }, 2000},
        {"maxParticles", "<integer>-3</integer>", [](const ParticleSettings& s) { return float(s.maxParticles); }, 1},
        {"life", "<real>0</real>", [](const ParticleSettings& s) { return s.life; }, 0.01f},
        {"startSize", "<real>nan</real>", [](const ParticleSettings& s) { return s.startSize; }, 16},
        {"emissionRate", "<real>-1</real>", [](const ParticleSettings& s) { return s.emissionRate; }, 100},
    };
    for (const ClampCase& c : cases) {
        // Each pass overwrites the same file, so the loader has to read it afresh each time. The
        // other keys are absent, which must not prevent loading.
        writePlist("fx/clamp.plist", std::string("<key>") + c.key + "</key>" + c.value);
        ParticleSystem* ps = ParticleSystem::create("fx/clamp.plist");
        ASSERT_NE(ps, nullptr) << c.key;
        EXPECT_FLOAT_EQ(c.read(ps->getSettings()), c.expected) << c.key << " = " << c.value;
    }
}

// A missing picture costs the system its texture but not its life: it still emits, ages and
// removes itself.
TEST_F(ParticleTest, MissingTextureIsReportedAndTheSystemStillRuns) {
    writePlist("fx/notex.plist", "<key>textureFileName</key><string>gone.png</string><key>duration</key><real>0.2</real>");
    harness->log().clear();
    ParticleSystem* ps = ParticleSystem::create("fx/notex.plist");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->getTexture(), nullptr);
    EXPECT_TRUE(harness->log().contains("gone.png"));
    Scene* scene = Scene::create();
    ps->setAutoRemoveOnFinish(true);
    scene->addChild(ps);
    harness->run(scene);
    // Two seconds leave room for the 0.2 s of emission and for the last particles to die.
    harness->director()->runSeconds(2);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ParticleTest, EmitsAtItsRateUpToTheCapAndStopsAfterTheDuration) {
    writePlist("fx/burst.plist", burst(0.5f));
    ParticleSystem* ps = ParticleSystem::create("fx/burst.plist");
    ASSERT_NE(ps, nullptr);
    Scene* scene = Scene::create();
    scene->addChild(ps);
    harness->run(scene);
    // At 60 particles a second, 12 frames give 12 particles, and none has reached its 0.3 s of
    // life yet. The tolerance of 1 allows for rounding at frame borders.
    harness->director()->runFrames(12);  // 0.2 s at 60 per second
    EXPECT_NEAR(double(ps->getParticleCount()), 12, 1);
    // That makes 36 frames, or 0.6 s, against a duration of 0.5 s.
    harness->director()->runFrames(24);  // past the duration
    EXPECT_FALSE(ps->isEmitting());
    // Another 0.5 s is longer than the 0.3 s that the last particle can live.
    harness->director()->runFrames(30);  // every particle has died
    EXPECT_EQ(ps->getParticleCount(), 0u);
    EXPECT_FALSE(ps->isActive());
    EXPECT_EQ(ps->getParent(), scene) << "without auto-removal the system stays";

    // A finished system can be started again without being loaded or added anew; 6 frames are
    // enough for a few particles.
    ps->resetSystem();
    harness->director()->runFrames(6);
    EXPECT_GT(ps->getParticleCount(), 0u);

    // This is a copy, so the changes do not reach the first system.
    ParticleSettings capped = ps->getSettings();
    capped.maxParticles = 5;
    capped.emissionRate = 1000;
    ParticleSystem* full = ParticleSystem::createWithSettings(capped);
    scene->addChild(full);
    // Uncapped, 1000 a second would give over 160 particles in these 10 frames. None dies in that
    // time, so exactly 5 are alive.
    harness->director()->runFrames(10);
    EXPECT_EQ(full->getParticleCount(), 5u);
}

// Particles keep the world position they were emitted at; moving the emitter affects only those
// emitted later.
TEST_F(ParticleTest, ParticlesStayInWorldSpaceWhenTheEmitterMoves) {
    ParticleSettings s;
    s.duration = 0.05f;
    s.emissionRate = 100;
    // With no speed of their own, particles could shift only by following the emitter. The life of
    // 2 s outlasts the 5 frames run here.
    s.speed = 0;
    s.life = 2;
    // Only the texture's size is given, as this test looks at positions and not at pixels.
    ParticleSystem* ps = ParticleSystem::createWithSettings(s, Texture2D::createWithSizeOnly(4, 4));
    Scene* scene = Scene::create();
    Node* holder = Node::create();
    holder->setPosition(100, 100);
    holder->addChild(ps);
    ps->setPosition(10, 20);
    scene->addChild(holder);
    harness->run(scene);
    harness->director()->runFrames(3);
    // Without this check the loops below would pass on an empty list.
    ASSERT_FALSE(ps->getParticles().empty());
    // The holder at (100, 100) plus the system's own (10, 20) gives (110, 120).
    for (const auto& p : ps->getParticles()) EXPECT_TRUE(p.position.fuzzyEquals(Vec2(110, 120), 1e-3f));
    // Particles stored relative to the emitter would now appear at (10, 20).
    holder->setPosition(0, 0);
    harness->director()->runFrames(2);
    for (const auto& p : ps->getParticles()) EXPECT_TRUE(p.position.fuzzyEquals(Vec2(110, 120), 1e-3f));
}

TEST_F(ParticleTest, RemovesItselfOnlyOnceFinishedAndNoParticleIsAlive) {
    writePlist("fx/burst.plist", burst(0.25f));
    Scene* scene = Scene::create();
    harness->run(scene);
    // This reference keeps the system alive after the scene lets go of it, so its state can still
    // be read.
    RefPtr<ParticleSystem> watched(ParticleSystem::create("fx/burst.plist"));
    ASSERT_TRUE(watched);
    watched->setAutoRemoveOnFinish(true);
    scene->addChild(watched.get());
    // Emitting until 0.25 s, the last particle dies 0.3 s later.
    harness->director()->runSeconds(0.4);
    // At 0.4 s emission has ended, but the last particles live until about 0.55 s, so the system
    // must still be in the scene.
    EXPECT_EQ(watched->getParent(), scene) << "particles still alive";
    EXPECT_GT(watched->getParticleCount(), 0u);
    // At 0.7 s the last particle is gone and the removal must have happened.
    harness->director()->runSeconds(0.3);
    EXPECT_EQ(watched->getParent(), nullptr);
    EXPECT_FALSE(watched->isRunning());
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // Removed with clean-up: it is no longer updated.
    const float elapsed = watched->getElapsed();
    // If the scheduler still held the system, these frames would add to its elapsed time.
    harness->director()->runFrames(5);
    EXPECT_EQ(watched->getElapsed(), elapsed);
}

// No RefPtr is used here, so the scene's reference is the last one once the pool has drained, and
// the update that removes a system must not touch it after it is freed.
TEST_F(ParticleTest, SelfRemovalIsSafeWhenTheParentHeldTheLastReference) {
    // Under ASan: the system's own update drops the parent's reference to it.
    writePlist("fx/burst.plist", burst(0.1f));
    Scene* scene = Scene::create();
    harness->run(scene);
    // Three systems with the same settings end close together, so the removals also fall while
    // their siblings are being updated.
    for (int i = 0; i < 3; ++i) {
        ParticleSystem* ps = ParticleSystem::create("fx/burst.plist");
        ASSERT_NE(ps, nullptr);
        ps->setAutoRemoveOnFinish(true);
        ps->setPosition(50.f * i, 100);
        scene->addChild(ps);
    }
    harness->director()->runSeconds(1);
    // Only the scene is examined, because the systems are gone by now.
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// --- drawing on EGL --------------------------------------------------------------------------

class ParticleDrawTest : public ParticleTest {
protected:
    // Asks for a real EGL context, which the base fixture does without.
    eng::testing::HarnessOptions options() const override {
        eng::testing::HarnessOptions o;
        o.egl = true;
        return o;
    }
};

TEST_F(ParticleDrawTest, TwoHundredParticlesAreOneDrawCall) {
    // Machines without EGL skip the test instead of failing it.
    if (!harness->hasGL()) GTEST_SKIP() << "EGL not available";
    ParticleSettings s;
    s.duration = 10;
    s.maxParticles = 200;
    // At this rate about 166 particles are emitted per frame, so the cap of 200 is reached in the
    // second frame. The long duration and life then hold the count at 200.
    s.emissionRate = 10000;
    s.life = 5;
    s.speed = 40;
    // Spreads the particles in all directions, so they do not lie in one line.
    s.angleVariance = 180;
    s.startSize = 6;
    s.blendAdditive = true;
    const std::vector<uint8_t> white(8 * 8 * 4, 255);
    ParticleSystem* ps = ParticleSystem::createWithSettings(s, Texture2D::createWithPixels(white.data(), 8, 8));
    ps->setPosition(160, 240);
    Scene* scene = Scene::create();
    scene->addChild(ps);
    harness->run(scene);
    Renderer& renderer = harness->director()->getRenderer();
    harness->director()->runFrames(3);
    const int withNone = renderer.drawCallsLastFrame();
    ASSERT_EQ(ps->getParticleCount(), 200u);
    harness->director()->stepFrame();
    EXPECT_LE(renderer.drawCallsLastFrame(), withNone + 1);
    // The particles share one texture and one blend mode, so they can go out in a single run; a
    // call per particle would make 200.
    EXPECT_LE(renderer.drawCallsLastFrame(), 2);

    // The particles show: the emitter's point is lit.
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer.readPixels(px, w, h));
    // The buffer starts with the top row while y counts from the bottom, so the row is flipped: in
    // a buffer 480 high, y 240 is row 239. Each pixel takes 4 bytes.
    const size_t centre = (size_t(h - 1 - 240) * w + 160) * 4;
    EXPECT_GT(px[centre], 0);
}

}  // namespace
