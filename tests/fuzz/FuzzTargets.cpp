/*
 * Holds the table of fuzz targets and the engine process they share. findTarget looks up a table
 * entry by name, setUp starts the harness once and prepares a private folder, and then the chosen
 * target's run function is called for each input. Targets either hand the bytes straight to a
 * parser or write them to that folder and let the normal loaders find them. Since one process
 * handles many inputs, targets that change shared engine or game state reset it before returning.
 */
#include "FuzzTargets.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "eng/BitmapFontLabel.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Image.h"
#include "eng/Log.h"
#include "eng/ParticleSystem.h"
#include "eng/Plist.h"
#include "eng/Settings.h"
#include "eng/SpriteFrame.h"
#include "eng/TextureCache.h"
#include "eng/testing/Harness.h"
#include "kit/base/VXLanguages.h"
#include "state/GameSharedService.h"
#include "state/KR_LevelNeedToolsClass.h"
#include "state/KR_ToolInfoClass.h"

namespace fuzzing {

namespace {

struct Process {
    std::unique_ptr<eng::testing::Harness> harness;
    std::string folder;     // the targets' own resource folder
    std::string resources;  // the generated art
};

// Kept until the process ends (never destroyed: the engine's singletons go
// first at exit, and a harness taken down after them would touch them).
Process& process() {
    static Process* p = new Process;
    return *p;
}

// The input as a file of the targets' folder for as long as the target runs
// (the folder is searched before the shipped files, so the input stands in
// for the shipped file of that name).
class InputFile {
public:
    // The name is appended to the folder as is, so the folder must end in a slash, and setUp must
    // have run first. The stream closes when the constructor ends, so the bytes are on disk before
    // a loader opens the file.
    InputFile(const std::string& name, const uint8_t* data, size_t size) : path_(process().folder + name) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ~InputFile() {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Frees what the last input made (autoreleased objects, cached textures).
void settle() {
    // The pool is drained first so that textures held only by pooled objects are already unused
    // when the cache is swept.
    eng::Director::getInstance()->drainPool();
    eng::TextureCache::getInstance()->removeUnusedTextures();
}

void plist(const uint8_t* data, size_t size) { (void)eng::readPlistData(data, size); }

void settingsFile(const uint8_t* data, size_t size) {
    InputFile input("settings.xml", data, size);
    eng::Settings& settings = eng::Settings::getInstance();
    // Values from an earlier input must not answer the reads below, so the store is reset before
    // it is pointed at the new file.
    settings.resetForTests();
    settings.setPath(input.path());
    (void)settings.getInteger("My_Coins", 0);
    (void)settings.getDouble("SANDBOX_BONUS_PRE_SAVE_TIME", 0);
    (void)settings.getBool("Tip_Level_1", false);
    (void)settings.getString("note", "");
    settings.resetForTests();
    std::error_code ec;
    // InputFile removes only settings.xml itself. Files whose names start with
    // settings.xml.corrupt are deleted here, or they would pile up over the run.
    for (const auto& entry : std::filesystem::directory_iterator(process().folder, ec))
        if (entry.path().filename().string().rfind("settings.xml.corrupt", 0) == 0)
            std::filesystem::remove(entry.path(), ec);
}

void languageFile(const uint8_t* data, size_t size) {
    VXSupports::VXLanguages* table = VXSupports::VXLanguages::curLanguages();
    table->parse(reinterpret_cast<const char*>(data), size);
    (void)table->valueForString("Two-color pen");
    (void)table->valueForString("");
    VXSupports::VXLanguages::resetForTests();
}

void toolCatalogue(const uint8_t* data, size_t size) {
    InputFile input("tool.plist", data, size);
    GameSharedService* shared = GameSharedService::getGameInstance();
    shared->setToolCatalogue(KR_ToolInfoClass::getMaterialsArry());
    shared->setLevelToolTable(KR_LevelNeedToolsClass::getLevelToolsArry());
    // Drops the shared instance with both tables, so the next input starts from a new one.
    GameSharedService::resetForTests();
    settle();
}

void roomToolLists(const uint8_t* data, size_t size) {
    InputFile input("levelTools.plist", data, size);
    GameSharedService* shared = GameSharedService::getGameInstance();
    shared->setToolCatalogue(KR_ToolInfoClass::getMaterialsArry());
    shared->setLevelToolTable(KR_LevelNeedToolsClass::getLevelToolsArry());
    GameSharedService::resetForTests();
    settle();
}

void spriteSheet(const uint8_t* data, size_t size) {
    InputFile input("sheet.plist", data, size);
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("sheet.plist", "sheet.png");
    // The frames go before settle, because a cached frame would keep its texture in use.
    frames->removeSpriteFrames();
    settle();
}

void bitmapFont(const uint8_t* data, size_t size) {
    eng::BitmapFontData font;
    (void)font.parse(std::string(reinterpret_cast<const char*>(data), size), "");
}

void particles(const uint8_t* data, size_t size) {
    const eng::ParticleSettings settings = eng::ParticleSettings::fromValue(eng::readPlistData(data, size));
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = eng::Scene::create();
    if (eng::ParticleSystem* system = eng::ParticleSystem::createWithSettings(settings)) scene->addChild(system);
    director->runWithScene(scene);
    // Three steps of 0.25 s run the system for 0.75 s. The empty scene and the extra step then
    // take the particle scene off stage so that settle can free it.
    for (int i = 0; i < 3; ++i) director->stepFrame(0.25);
    director->replaceScene(eng::Scene::create());
    director->stepFrame();
    settle();
}

void picture(const uint8_t* data, size_t size) {
    (void)eng::Image::createWithData(data, size);
    settle();
}

}  // namespace

// The seeds are file name patterns where a leading * matches any ending, and an empty list copies
// no seeds.
const std::vector<Target>& targets() {
    static const std::vector<Target> all = {
        {"plist", plist, {"*.plist"}},
        {"settings", settingsFile, {}},
        {"languages", languageFile, {"en.txt", "jp.txt"}},
        {"tool_catalogue", toolCatalogue, {"tool.plist"}},
        {"room_tool_lists", roomToolLists, {"levelTools.plist"}},
        {"sprite_sheet", spriteSheet, {"*.plist"}},
        {"bitmap_font", bitmapFont, {"*.fnt"}},
        {"particles", particles, {"pop.plist", "jilu_ok.plist", "gold.plist"}},
        {"picture", picture, {"*.png", "*.jpg"}},
    };
    return all;
}

// Needs no setUp, so seeds can be written without starting the engine. The pointer stays valid
// because the table never changes; an unknown name gives null.
const Target* findTarget(const std::string& name) {
    for (const Target& t : targets())
        if (name == t.name) return &t;
    return nullptr;
}

void setUp(const std::string& resources) {
    Process& p = process();
    // A second call does nothing, so the first resource folder stays in force.
    if (p.harness) return;
    eng::testing::HarnessOptions options;
    options.quietLog = true;
    p.harness = std::make_unique<eng::testing::Harness>(options);
    p.folder = p.harness->writablePath() + "fuzz-res/";
    p.resources = resources;
    std::filesystem::create_directories(p.folder);
    // The catalogue targets read the shipped other half from the generated
    // folder; the targets' own folder is searched first.
    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setResourceRoot(resources.empty() ? p.folder : resources);
    files.setSearchPaths({p.folder});
    // 16 * 16 pixels of 4 bytes make 1024 bytes, all 200. The saved sheet.png is the texture
    // spriteSheet pairs with each input.
    std::vector<uint8_t> rgba(16 * 16 * 4, 200);
    if (eng::Image* texture = eng::Image::createWithRGBA(16, 16, rgba)) texture->saveToFile(p.folder + "sheet.png");
    eng::Director::getInstance()->drainPool();
}

}  // namespace fuzzing
