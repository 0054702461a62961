/*
 * Chooses which application a runner starts, supplies a small animated demo scene to fall back on,
 * connects the engine's host calls to a desktop backend, and turns a scene into a readable name.
 * HOSPITAL_HAS_GAME decides at build time whether the game's own scenes and application can be
 * reached; without it the lookups answer false or null and the demo is what runs. Scene names come
 * from run-time types, demangled and shortened, so renaming a class changes the name reported for
 * it.
 */
#include "runner/App.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <typeinfo>
#include <vector>

#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/Node.h"
#include "eng/Transition.h"
#include "host/DesktopHost.h"

namespace runner {

namespace {

// Coloured layers that turn and pulse, so a screenshot shows the renderer,
// the transforms and the frame loop at work.
class DemoLayer : public eng::Layer {
public:
    static DemoLayer* create() { return eng::createAutoreleased<DemoLayer>(); }
    bool init() override {
        if (!Layer::init()) return false;
        eng::Size win = eng::Director::getInstance()->getWinSize();
        auto* bg = eng::ColorLayer::create(eng::Color4B(40, 110, 170, 255));
        if (bg) addChild(bg, -1);
        const eng::Color4B colours[] = {{230, 80, 80, 255}, {250, 200, 60, 220}, {90, 200, 120, 200}, {240, 240, 240, 160}};
        for (int i = 0; i < 4; ++i) {
            auto* box = eng::ColorLayer::create(colours[i], 80, 80);
            if (!box) continue;
            box->setIgnoreAnchorPointForPosition(false);
            box->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            // The index gives the column as i % 2 and the row as i / 2, so box 3 sits at 0.75 of
            // the width and 0.7 of the height.
            box->setPosition(win.width * (0.25f + 0.5f * (i % 2)), win.height * (0.3f + 0.4f * (i / 2)));
            addChild(box, i);
            boxes_.push_back(box);
        }
        // describeScene looks for this flag, so it also makes the demo scene take its name from
        // this layer.
        setKeypadEnabled(true);
        scheduleUpdate();
        return true;
    }
    void update(float dt) override {
        t_ += dt;
        for (size_t i = 0; i < boxes_.size(); ++i) {
            // Box 0 gains 90 of rotation a second and box 3 gains 360. The scale swings between
            // 0.75 and 1.25, with i as a phase offset so the boxes do not pulse together.
            boxes_[i]->setRotation(static_cast<float>(t_ * 90.0 * (i + 1)));
            boxes_[i]->setScale(1.0f + 0.25f * static_cast<float>(std::sin(t_ * 2 + i)));
        }
    }
    void keyBackClicked() override { host::callVoid("showExitConfirmDlg", "()V"); }

private:
    std::vector<eng::Node*> boxes_;  // children; owned by the tree
    double t_ = 0;
};

std::string demangle(const char* name) {
    int status = 0;
    // The result is malloc'ed, so it is copied into s before being freed. On failure the mangled
    // name is kept.
    char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string s = (status == 0 && out) ? out : name;
    std::free(out);
    // Drop namespaces nobody needs to read ("runner::(anonymous namespace)::").
    const std::string anon = "(anonymous namespace)::";
    for (size_t p; (p = s.find(anon)) != std::string::npos;) s.erase(p, anon.size());
    // Only a leading prefix of 8 characters goes; the same text further in, as in a template
    // argument, stays.
    if (s.rfind("runner::", 0) == 0) s.erase(0, 8);
    return s;
}

}  // namespace

eng::Scene* createDemoScene() {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    if (DemoLayer* layer = DemoLayer::create()) scene->addChild(layer);
    return scene;
}

bool DemoApplication::applicationDidFinishLaunching() {
    eng::Director* director = eng::Director::getInstance();
    director->setAnimationInterval(1.0 / 60);
    eng::Scene* scene = createDemoScene();
    if (!scene) {
        ENG_ERROR("runner: the demo scene could not be built");
        return false;
    }
    director->runWithScene(scene);
    return true;
}

bool hasGame() {
#ifdef HOSPITAL_HAS_GAME
    return true;
#else
    return false;
#endif
}

eng::Scene* sceneByName(const std::string& name) {
#ifdef HOSPITAL_HAS_GAME
    return createHospitalSceneByName(name);
#else
    (void)name;
    return nullptr;
#endif
}

std::unique_ptr<eng::Application> createApplication(bool demo) {
#ifdef HOSPITAL_RESOURCES_DIR
    // Built next to the runners: the placeholder art the build generated.
    const char* env = std::getenv("HOSPITAL_RESOURCES");
    // A variable that is set but empty counts as unset, so the built-in folder applies then too.
    if (!env || !*env) eng::FileUtils::getInstance().setResourceRoot(HOSPITAL_RESOURCES_DIR);
#endif
#ifdef HOSPITAL_HAS_GAME
    if (!demo) {
        if (auto app = createHospitalApplication()) return app;
        ENG_WARN("runner: the game made no application; running the demo");
    }
#endif
    return std::make_unique<DemoApplication>();
}

void installDesktopHost(std::function<bool(const std::string& title, const std::string& text)> asker) {
    auto desktop = std::make_unique<host::DesktopHost>();
    // The handlers go in first, because ownership passes to setBackend at the end.
    desktop->setExitHandler([] { eng::Director::getInstance()->end(); });
    desktop->setExitAsker(std::move(asker));
    host::setBackend(std::move(desktop));
}

std::string describeScene(eng::Scene* scene) {
    if (!scene) return "(none)";
    // During a cross-fade the running scene is the transition itself, so the name is taken from
    // the scene coming in.
    if (auto* fade = dynamic_cast<eng::TransitionCrossFade*>(scene)) {
        if (fade->getInScene()) return describeScene(fade->getInScene());
    }
    // typeid compares the exact type: a subclass of Scene skips this block and is named after its
    // own class.
    if (typeid(*scene) == typeid(eng::Scene)) {
        // The screen's own layer is the one that takes the back key; a
        // background picture beneath it does not.
        for (eng::Node* child : scene->getChildren()) {
            auto* layer = dynamic_cast<eng::Layer*>(child);
            if (layer && layer->isKeypadEnabled()) return demangle(typeid(*layer).name());
        }
        // With no layer taking keys, the first child names the scene.
        if (!scene->getChildren().empty() && scene->getChildren().front())
            return demangle(typeid(*scene->getChildren().front()).name());
        return "Scene";
    }
    return demangle(typeid(*scene).name());
}

}  // namespace runner
