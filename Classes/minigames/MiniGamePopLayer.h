#pragma once
// Two small pieces every mini-game overlay and counter is made of.
//
// MINIGAMEUI::MiniGamePopLayer: the modal shield under each overlay
// (count-down, tap hint, game-over panel, result board). It is the kit's
// pop layer (a transparent window-sized colour layer that, once on stage and
// visible with all its ancestors, claims every touch at -128 and swallows
// it; the overlay's own menus, registered later at the same priority, are
// asked first) laid out against the mini-games' design size, and it records
// that it was touched: the tap hint starts its game on that record.
//
// MiniGameImageLabelSprite: a number or short text drawn with one picture
// per character. Its own content size stays zero; its position is the left
// end (alignment 0), the middle (1) or the right end (other) of the text, at
// the text's bottom edge.
#include <map>
#include <string>
#include <vector>

#include "eng/Node.h"
#include "eng/Sprite.h"
#include "kit/base/VXPopLayer.h"

namespace MINIGAMEUI {

class MiniGamePopLayer : public VXUI::VXPopLayer {
public:
    static MiniGamePopLayer* create();
    bool init() override;
    bool onTouchBegan(eng::Touch* touch) override;

    // Set by the first touch the layer claims; never cleared.
    bool isTouched() const { return touched; }
    bool touched = false;
};

}  // namespace MINIGAMEUI

// 0: the mapped names are picture files; anything else: sprite-frame names.
using MiniGameImageLabelSpriteFileType = int;
// 0 left, 1 centre, anything else right.
using MiniGameImageLabelSpriteTextAlignment = int;

class MiniGameImageLabelSprite : public eng::Node {
public:
    static MiniGameImageLabelSprite* node();
    ~MiniGameImageLabelSprite() override;

    void mapTextWithImageName(const std::string& text, const std::string& imageName);
    // Maps the ten digits to prefix + digit + ".png".
    void mapDigits(const std::string& prefix);
    // Redraws the label. A character without a picture (or whose picture is
    // missing) is logged and left out.
    void setTextWithSpace(const std::string& text, float spacing, MiniGameImageLabelSpriteFileType fileType,
                          MiniGameImageLabelSpriteTextAlignment alignment);

    const std::string& getText() const { return text_; }
    const std::vector<eng::Sprite*>& getSprites() const { return sprites_; }

private:
    void clearSprites();

    std::vector<eng::Sprite*> sprites_;  // retained, in text order
    std::map<std::string, std::string> characterMap_;
    std::string text_;
};
