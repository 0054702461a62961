#pragma once
// Shared set-up of the tests of the road from the hall to the treatment: the
// hall's fixture (generated art, layout globals, fixed clock) plus the tool
// catalogue and room lists, either the shipped files or small tables made
// in the test, and helpers to read what was flushed to the settings file.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../hall/HallFixture.h"
#include "eng/NotificationCenter.h"
#include "eng/Settings.h"
#include "eng/Sound.h"
#include "state/EconomyKeys.h"
#include "state/GameSharedService.h"
#include "state/KR_LevelNeedToolsClass.h"
#include "state/KR_ToolInfoClass.h"

namespace preptest {

class PrepTest : public halltest::HallTest {
protected:
    void SetUp() override {
        HallTest::SetUp();
        store(keys::kCoins, 200);
        store(keys::kGems, 10);
    }

    // The catalogue and room lists shipped with the game.
    void loadShippedData() {
        GameSharedService* shared = GameSharedService::getGameInstance();
        shared->setToolCatalogue(KR_ToolInfoClass::getMaterialsArry());
        shared->setLevelToolTable(KR_LevelNeedToolsClass::getLevelToolsArry());
    }

    // A catalogue of `tools` entries, index n (1-based), picture of a shipped
    // tool, price `price` (or prices[n - 1]), key "T<n>_OWNED".
    static void makeCatalogue(int tools, int price = 10, const std::vector<int>& prices = {}) {
        static const char* const kPictures[] = {"tool_syringe.png", "tool_alcohol.png", "tool_swab.png",
                                                "tool_medicine.png", "tool_drip.png", "tool_tape.png",
                                                "tool_tourniquet.png", "tool_tube.png", "tool_slide.png",
                                                "tool_oral.png", "tool_spray.png", "tool_ointment.png"};
        eng::RefArray* list = eng::RefArray::create();
        for (int n = 1; n <= tools; ++n) {
            KR_ToolInfoClass* tool = KR_ToolInfoClass::create();
            tool->setIndex(n);
            tool->setName("tool " + std::to_string(n));
            tool->setImageName(kPictures[(n - 1) % 12]);
            tool->setCoinsNum(static_cast<size_t>(n - 1) < prices.size() ? prices[n - 1] : price);
            tool->setKeyName(ownedKey(n));
            list->add(tool);
        }
        GameSharedService::getGameInstance()->setToolCatalogue(list);
    }
    static std::string ownedKey(int n) { return "T" + std::to_string(n) + "_OWNED"; }

    // Room lists: one list of catalogue numbers per room (room 1 first).
    static void makeRooms(std::initializer_list<std::vector<int>> rooms) {
        eng::RefArray* table = eng::RefArray::create();
        int index = 0;
        for (const std::vector<int>& materials : rooms) {
            KR_LevelNeedToolsClass* room = KR_LevelNeedToolsClass::create();
            room->setIndex(++index);
            room->setMakeKeyName("ROOM_" + std::to_string(index));
            for (int n : materials)
                if (KR_ToolInfoClass* tool = KR_LevelNeedToolsClass::getMaterialInfoByIndex(n)) room->addMaterial(tool);
            table->add(room);
        }
        GameSharedService::getGameInstance()->setLevelToolTable(table);
    }

    static void setDoor(int door) { GameSharedService::getGameInstance()->currentDoor = door; }

    // The value of `key` as the settings file on disk holds it ("" when the
    // file lacks it): what a restart of the app would find.
    static std::string onDisk(const std::string& key) {
        std::ifstream file(eng::Settings::getInstance().getPath());
        std::stringstream text;
        text << file.rdbuf();
        const std::regex entry("<entry key=\"" + key + "\" value=\"([^\"]*)\"");
        std::smatch match;
        const std::string all = text.str();
        return std::regex_search(all, match, entry) ? match[1].str() : std::string();
    }

    int effects(const std::string& file) {
        int n = 0;
        for (const eng::SoundCall& call : harness_->sound().calls())
            if (call.op == "playEffect" && call.file == file) ++n;
        return n;
    }

    // Counts the posts of the coins notification from now on.
    class NotificationCounter : public eng::Ref {
    public:
        explicit NotificationCounter(const char* name) {
            eng::NotificationCenter::getInstance().addObserver(this, ENG_CALLFUNCO(NotificationCounter::heard), name);
        }
        ~NotificationCounter() override { eng::NotificationCenter::getInstance().removeAllObservers(this); }
        void heard(eng::Ref*) { ++count; }
        int count = 0;
    };
};

}  // namespace preptest
