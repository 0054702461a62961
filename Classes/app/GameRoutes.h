#pragma once
#include <string>

// The ways between rooms that point up the stack of folders: the gift button
// and the gems dialogs open the mini-game hub, the hub's cards open the game
// scenes by id, and the tool preparation opens a room's treatment scene. The
// screens below only hold a builder; the application registers the real ones
// here at start-up (and tests do so in their fixture).
void registerGameRoutes();

// Scenes nothing in the game opens, by name, for the runners ("card-memory":
// the card memory game); null for any other name.
namespace eng {
class Scene;
}
eng::Scene* createHospitalSceneByName(const std::string& name);
