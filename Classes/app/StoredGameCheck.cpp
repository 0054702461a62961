/*
 * Compares the stored settings with the ranges and spellings the game relies on, and gathers one
 * line of text for each broken rule. checkStoredGame holds the list of rules; checkRange and
 * checkFlag each test one key and append to the same list, so one bad value does not stop the
 * later checks. Unset keys pass, and nothing is written to the store. Tool counts are checked only
 * once the shared service has its catalogue, which the application sets at start-up.
 */
#include "app/StoredGameCheck.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "eng/RefContainers.h"
#include "eng/Settings.h"
#include "state/EconomyKeys.h"
#include "state/GameSharedService.h"
#include "state/KR_ToolInfoClass.h"

namespace {

// The stored text of an integer key as a whole number; false when the key
// is unset (nothing to check) and `bad` set when it is not a number.
bool storedInteger(const std::string& key, long long& value, bool& bad) {
    eng::Settings& settings = eng::Settings::getInstance();
    bad = false;
    if (!settings.hasKey(key)) return false;
    const std::string text = settings.getString(key, "");
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good value look bad.
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    // Each test catches a different case: "" leaves end on the terminator and needs its own check,
    // "12abc" stops at the a, and a number too long for long long sets ERANGE.
    bad = text.empty() || *end != '\0' || errno == ERANGE;
    return true;
}

void checkRange(std::vector<std::string>& problems, const std::string& key, long long lo, long long hi) {
    long long value = 0;
    bool bad = false;
    if (!storedInteger(key, value, bad)) return;
    // storedInteger answers true for unreadable text as well, so bad has to be tested before value
    // means anything.
    if (bad) {
        problems.push_back(key + " is \"" + eng::Settings::getInstance().getString(key, "") + "\", not a number");
        return;
    }
    // Both limits are allowed values. Comparing as long long means a stored 3000000000 is reported
    // as it stands, not wrapped into an int first.
    if (value < lo || value > hi)
        problems.push_back(key + " is " + std::to_string(value) + " (" + std::to_string(lo) + ".." +
                           std::to_string(hi) + ")");
}

void checkFlag(std::vector<std::string>& problems, const std::string& key) {
    eng::Settings& settings = eng::Settings::getInstance();
    if (!settings.hasKey(key)) return;
    const std::string text = settings.getString(key, "");
    // The spelling must match exactly, so "True" or "1" is reported too.
    if (text != "true" && text != "false") problems.push_back(key + " is \"" + text + "\", not true or false");
}

}  // namespace

std::vector<std::string> checkStoredGame() {
    std::vector<std::string> problems;
    checkRange(problems, keys::kCoins, 0, 999999999);
    checkRange(problems, keys::kGems, 0, 999999999);
    checkRange(problems, keys::kLevel, 1, 4);
    checkRange(problems, keys::kBonusTimes, 0, 10);
    checkRange(problems, keys::kWinCoins, 0, 540);
    checkRange(problems, keys::kDoor, 1, 4);
    for (const char* score : {"GAME_FIVE_HIGHSCORE", "GAME_SIX_HIGHSCORE", "GAME_HITBRICK_HIGHSCORE",
                              "GAME_JUMPLADDER_HIGHSCORE", "GAME_TWO_HIGHSCORE", "GAME_ONE_HIGHSCORE",
                              "GAME_FISHING_HIGHSCORE", "GAME_THREE_HIGHSCORE", "GAME_FOUR_HIGHSCORE"})
        checkRange(problems, score, 0, INT_MAX);
    if (eng::RefArray* catalogue = GameSharedService::getGameInstance()->toolCatalogue) {
        // Entries that are not tools are passed over, as are tools without a key name, since there
        // is no key to look up.
        for (size_t i = 0; i < catalogue->count(); ++i)
            if (auto* tool = catalogue->objectAtAs<KR_ToolInfoClass>(i))
                if (!tool->getKeyName().empty()) checkRange(problems, tool->getKeyName(), 0, 999999);
    }
    checkFlag(problems, keys::kTipLevel1);
    for (const char* passed : {keys::kLevel1Passed, keys::kLevel2Passed, keys::kLevel3Passed}) checkFlag(problems, passed);
    for (int i = 1; i <= 8; ++i) {
        checkFlag(problems, "mq" + std::to_string(i) + "_UNLOCK_KEY");
        checkFlag(problems, "jiaobu" + std::to_string(i) + "_UNLOCK_KEY");
    }
    return problems;
}
