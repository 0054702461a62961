#pragma once
// What the stored settings must always hold, whatever a child did: coins and
// gems 0..999,999,999, every tool's owned count 0..999,999, the level 1..4,
// the bonus count 0..10, the visit's reward one of the rooms' (or unset), the
// best scores not negative, and the unlock and passed keys "true" or "false".
// Used by the soak runs (runner --soak) after their random input.
#include <string>
#include <vector>

// One line per broken rule ("My_Coins is -5 (0..999999999)"); empty when
// every rule holds. Reads the settings store as it is now.
std::vector<std::string> checkStoredGame();
