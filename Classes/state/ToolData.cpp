/*
 * Loads the tool catalogue and the rooms' tool lists from two property lists into
 * reference-counted records. Both loaders read through readDataFile, which answers a bad file with
 * a message box and an empty dictionary, so they go on and return an empty list. The catalogue has
 * to be stored in GameSharedService before the room lists are read, because each room's material
 * numbers are looked up there and copied.
 */
#include <cstdio>
#include <cstdlib>

#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/MessageBox.h"
#include "eng/Plist.h"
#include "state/GameSharedService.h"
#include "state/KR_LevelNeedToolsClass.h"
#include "state/KR_ToolInfoClass.h"

namespace {

// The loaders' message for a data file that cannot be read, in the form the
// rest of the kit uses for failed checks.
void assertBox(const char* file, const char* function, int line) {
    char text[256];
    std::snprintf(text, sizeof text, "%s function:%s line:%d", file, function, line);
    eng::messageBox(text, "Assert error");
}

eng::Value readDataFile(const char* name, const char* file, const char* function, int line) {
    const std::string path = eng::FileUtils::getInstance().fullPathForFilename(name);
    bool readable = false;
    eng::Value root = eng::readPlistFile(path, &readable);
    // A file that parses but whose top level is not a dictionary is treated like an unreadable
    // one, since the callers look up keys in the result.
    if (!readable || !root.isDict()) {
        ENG_WARN("%s is missing or unreadable", name);
        assertBox(file, function, line);
        return eng::Value::dict();
    }
    return root;
}

}  // namespace

KR_ToolInfoClass* KR_ToolInfoClass::create() { return eng::createAutoreleased<KR_ToolInfoClass>(); }

eng::RefArray* KR_ToolInfoClass::getMaterialsArry() {
    // The path, function name and 67 are fixed labels for the message box; they do not follow the
    // position of this call.
    eng::Value root = readDataFile("tool.plist", "jni/../Classes/KR_ToolInfoClass", "getMaterialsArry", 67);
    eng::RefArray* list = eng::RefArray::create();
    const eng::Value& material = root["material"];
    int position = 0;
    for (const eng::Value& d : material.asArray()) {
        ++position;
        KR_ToolInfoClass* tool = KR_ToolInfoClass::create();
        tool->setIndex(d["index"].asInt());
        tool->setCoinsNum(d["coins"].asInt());
        tool->setName(d["name"].asString());
        tool->setImageName(d["image"].asString());
        tool->setKeyName(d["buy_number_key"].asString());
        // Lookups go by position, not by this number, so a mismatch is only logged. If the third
        // entry says index 5, it is still added and material number 3 finds it.
        if (tool->getIndex() != position)
            ENG_WARN("tool.plist: entry %d has index %d (expected its position)", position, tool->getIndex());
        list->add(tool);
    }
    return list;
}

KR_LevelNeedToolsClass* KR_LevelNeedToolsClass::create() {
    return eng::createAutoreleased<KR_LevelNeedToolsClass>();
}

KR_LevelNeedToolsClass::~KR_LevelNeedToolsClass() {
    if (materials) materials->release();
}

void KR_LevelNeedToolsClass::addMaterial(KR_ToolInfoClass* tool) {
    if (!materials) {
        materials = eng::RefArray::create();
        // Keeps the array alive for as long as the room; the destructor's release is its
        // counterpart.
        materials->retain();
    }
    // The array already exists at this point, so even a null tool leaves materials empty rather
    // than null.
    if (tool) materials->add(tool);
}

KR_ToolInfoClass* KR_LevelNeedToolsClass::getMaterialInfoByIndex(int n) {
    eng::RefArray* catalogue = GameSharedService::getGameInstance()->toolCatalogue;
    // The test for n < 1 must stay: 0 would pass the upper check, and n - 1 would then turn into a
    // huge size_t index.
    if (!catalogue || n < 1 || static_cast<size_t>(n) > catalogue->count()) {
        ENG_WARN("levelTools.plist: tool %d is not in the catalogue (%zu entries); skipped", n,
                 catalogue ? catalogue->count() : size_t(0));
        return nullptr;
    }
    auto* from = catalogue->objectAtAs<KR_ToolInfoClass>(static_cast<size_t>(n - 1));
    if (!from) return nullptr;
    // Each call builds a separate record, so changing a room's tool leaves the catalogue and the
    // other rooms untouched.
    KR_ToolInfoClass* copy = KR_ToolInfoClass::create();
    copy->setIndex(from->getIndex());
    copy->setCoinsNum(from->getCoinsNum());
    copy->setName(from->getName());
    copy->setImageName(from->getImageName());
    copy->setKeyName(from->getKeyName());
    return copy;
}

eng::RefArray* KR_LevelNeedToolsClass::getLevelToolsArry() {
    eng::Value root =
        readDataFile("levelTools.plist", "jni/../Classes/KR_LevelNeedToolsClass", "getLevelToolsArry", 88);
    eng::RefArray* list = eng::RefArray::create();
    for (const eng::Value& d : root["tools"].asArray()) {
        KR_LevelNeedToolsClass* room = KR_LevelNeedToolsClass::create();
        room->setIndex(d["index"].asInt());
        room->setUnlockLevel(d["unlock_level"].asInt());
        room->setName(d["name"].asString());
        room->setMakeKeyName(d["make_key"].asString());
        for (const eng::Value& m : d["materials"].asArray()) {
            // atoi gives 0 for text that does not start with a number, and the lookup then skips
            // it. A number listed twice yields two copies, one per needed piece.
            const int n = std::atoi(m.asString().c_str());
            // Only found tools are added, so a room without a valid number keeps materials null,
            // and readers must allow for that.
            if (KR_ToolInfoClass* tool = getMaterialInfoByIndex(n)) room->addMaterial(tool);
        }
        list->add(room);
    }
    return list;
}

KW_NeedToolOb* KW_NeedToolOb::create() { return eng::createAutoreleased<KW_NeedToolOb>(); }
