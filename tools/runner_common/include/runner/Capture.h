#pragma once
// Screenshots and the scenes a run passed through.
#include <string>
#include <vector>

#include "eng/Director.h"

namespace runner {

// Reads the screen back and writes an RGB PNG. False (logged) on failure.
bool writeScreenshot(eng::Renderer& renderer, const std::string& path);

// Counts the pixels that differ from the first one, and those that are not
// black, in an RGBA picture (rows top-down). A blank frame has none.
struct PixelStats {
    long differing = 0;
    long nonBlack = 0;
    long total = 0;
};
PixelStats pixelStats(const std::vector<uint8_t>& rgba, int width, int height);

// Call after each frame; answers true when the running scene changed.
class SceneTracker {
public:
    SceneTracker() = default;
    SceneTracker(const SceneTracker&) = delete;
    SceneTracker& operator=(const SceneTracker&) = delete;
    ~SceneTracker();

    bool afterFrame(eng::Director& director);
    const std::vector<std::string>& scenes() const { return names_; }
    const std::string& current() const;
    // "A -> B -> C"
    std::string path() const;
    // Lets go of the scene it holds (call before the director goes).
    void reset();

private:
    eng::Scene* scene_ = nullptr;  // retained, so its address is not reused while tracked
    std::vector<std::string> names_;
};

// "shots/" + "007-HallScene.png": a file-name-safe form of a scene name.
std::string safeFileName(const std::string& name);

}  // namespace runner
