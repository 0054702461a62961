/*
 * Saves rendered frames as image files, measures their pixels, and records which scenes a run
 * passes through. SceneTracker is meant to be called after each frame; it adds a name when the
 * scene changes, looking through a cross-fade to the scene coming in.
 */
#include "runner/Capture.h"

#include <cstring>

#include "eng/Image.h"
#include "eng/Log.h"
#include "eng/Renderer.h"
#include "eng/Transition.h"
#include "runner/App.h"

namespace runner {

bool writeScreenshot(eng::Renderer& renderer, const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!renderer.readPixels(rgba, w, h) || w <= 0 || h <= 0) {
        ENG_WARN("runner: the frame cannot be read back; no screenshot %s", path.c_str());
        return false;
    }
    eng::Image* shot = eng::Image::createWithRGBA(w, h, std::move(rgba), true);
    if (!shot || !shot->saveToFile(path, false)) {
        ENG_WARN("runner: screenshot %s cannot be written", path.c_str());
        return false;
    }
    return true;
}

PixelStats pixelStats(const std::vector<uint8_t>& rgba, int width, int height) {
    PixelStats s;
    // A buffer too short for the stated size yields the untouched default figures.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return s;
    s.total = static_cast<long>(width) * height;
    const uint8_t* first = rgba.data();
    for (long i = 0; i < s.total; ++i) {
        const uint8_t* p = rgba.data() + i * 4;
        // Three bytes are compared, so alpha is ignored. In the next test (8, 8, 8) still counts
        // as black and (9, 0, 0) does not.
        if (std::memcmp(p, first, 3) != 0) ++s.differing;
        if (p[0] > 8 || p[1] > 8 || p[2] > 8) ++s.nonBlack;
    }
    return s;
}

SceneTracker::~SceneTracker() { reset(); }

// Drops the scene reference but keeps the names, so path() still works afterwards.
void SceneTracker::reset() {
    if (scene_) scene_->release();
    scene_ = nullptr;
}

bool SceneTracker::afterFrame(eng::Director& director) {
    eng::Scene* now = director.getRunningScene();
    if (auto* fade = dynamic_cast<eng::TransitionCrossFade*>(now)) now = fade->getInScene();
    if (now == scene_ || !now) return false;
    // The held reference keeps the old scene's address from being reused by a new one, which the
    // pointer comparison would miss.
    now->retain();
    reset();
    scene_ = now;
    names_.push_back(describeScene(now));
    return true;
}

const std::string& SceneTracker::current() const {
    static const std::string none;
    return names_.empty() ? none : names_.back();
}

std::string SceneTracker::path() const {
    std::string s;
    for (size_t i = 0; i < names_.size(); ++i) s += (i ? " -> " : "") + names_[i];
    return s;
}

std::string safeFileName(const std::string& name) {
    std::string out;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        // For example, "a/b c.png" becomes "a_b_c.png".
        out += ok ? c : '_';
    }
    return out.empty() ? "scene" : out;
}

}  // namespace runner
