#pragma once
// One medical tool of the catalogue ("tool.plist"): its number, name,
// picture, price in coins and the settings key that counts owned pieces.
#include <string>

#include "eng/Ref.h"
#include "eng/RefContainers.h"

class KR_ToolInfoClass : public eng::Ref {
public:
    static KR_ToolInfoClass* create();  // autoreleased
    bool init() { return true; }

    // Reads "tool.plist": one record per "material" dictionary, in file
    // order. A missing or unreadable file shows the "Assert error" message
    // box and gives an empty array.
    static eng::RefArray* getMaterialsArry();

    void setIndex(int v) { index = v; }
    int getIndex() const { return index; }
    void setName(const std::string& v) { name = v; }
    std::string getName() const { return name; }
    void setImageName(const std::string& v) { imageName = v; }
    std::string getImageName() const { return imageName; }
    void setCoinsNum(int v) { coinsNum = v; }
    int getCoinsNum() const { return coinsNum; }
    void setKeyName(const std::string& v) { keyName = v; }
    std::string getKeyName() const { return keyName; }

    int index = 0;
    std::string name;
    std::string imageName;
    int coinsNum = 0;
    std::string keyName;
};
