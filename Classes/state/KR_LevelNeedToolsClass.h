#pragma once
// The tool list of one treatment room ("levelTools.plist"), and one tool a
// room needs as the preparation scene counts it.
#include <string>

#include "eng/Ref.h"
#include "eng/RefContainers.h"
#include "state/KR_ToolInfoClass.h"

class KR_LevelNeedToolsClass : public eng::Ref {
public:
    static KR_LevelNeedToolsClass* create();  // autoreleased
    bool init() { return true; }
    ~KR_LevelNeedToolsClass() override;

    // Reads "levelTools.plist": one record per room dictionary, in file
    // order. Needs the catalogue in the shared game state. A "materials"
    // number outside 1..N (N catalogue entries) is skipped with a log line.
    static eng::RefArray* getLevelToolsArry();

    // A fresh copy of catalogue entry n (counted from 1); null (and a log
    // line) when n is outside the catalogue or there is no catalogue.
    static KR_ToolInfoClass* getMaterialInfoByIndex(int n);

    void setIndex(int v) { index = v; }
    int getIndex() const { return index; }
    void setName(const std::string& v) { name = v; }
    std::string getName() const { return name; }
    void setMakeKeyName(const std::string& v) { makeKeyName = v; }
    std::string getMakeKeyName() const { return makeKeyName; }
    void setUnlockLevel(int v) { unlockLevel = v; }
    int getUnlockLevel() const { return unlockLevel; }
    // Creates the array on first use; null tools are ignored.
    void addMaterial(KR_ToolInfoClass* tool);

    int index = 0;
    std::string name;
    std::string makeKeyName;
    int unlockLevel = 0;
    eng::RefArray* materials = nullptr;  // one element per needed piece; null until the first
};

class KW_NeedToolOb : public eng::Ref {
public:
    static KW_NeedToolOb* create();  // autoreleased
    bool init() { return true; }
    int index = 0;
    int count = 0;
};
