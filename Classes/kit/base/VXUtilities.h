#pragma once
// Layout, device and bookkeeping helpers every screen uses. Window sizes are
// in design points; the design size is what the caller passes (in practice
// kSizeDevice, 320 x 480).
#include <string>
#include <vector>

#include "eng/Node.h"
#include "eng/Sprite.h"
#include "eng/Touch.h"
#include "eng/Types.h"

class KR_LevelNeedToolsClass;
class TZImageLabelSpriteFormated;

class VXUtilities {
public:
    // --- layout -------------------------------------------------------------
    static float calculateFitScaleTimes(const eng::Size& design);
    static float calculateFillScaleTimes(const eng::Size& design);
    // Anchor (0, 0), scale by the fit scale, and pin the scaled design
    // rectangle to a corner or edge of the window.
    static void scaleLayerToLeftTop(eng::Node* layer, const eng::Size& design);
    static void scaleLayerToLeftbottom(eng::Node* layer, const eng::Size& design);
    static void scaleLayerToMiddleTop(eng::Node* layer, const eng::Size& design);
    static void scaleLayerToMiddleBottom(eng::Node* layer, const eng::Size& design);
    static void scaleLayerToRightTop(eng::Node* layer, const eng::Size& design);
    static void scaleLayerToRightbottom(eng::Node* layer, const eng::Size& design);

    // --- device -------------------------------------------------------------------
    static bool isIpadShow();
    static bool isShowHighRetinaImages();
    static bool shouldShowHighRetinaImages();
    // Whether the render-texture drawing of the result scene can be used:
    // only non-power-of-two textures are needed (no compressed ones are
    // used), which OpenGL ES 2 always offers.
    static bool isGlVersionCorrect();

    // --- touch and nodes ----------------------------------------------------------
    static eng::Vec2 getLocationByTouchesInNode(const eng::TouchSet& touches, eng::Node* node);
    static void changZOrderForNode(eng::Node* node, int z);
    static eng::Sprite* addLockOnNode(eng::Node* node, int tag);
    static void addAdvert(eng::Node*) {}

    // --- numbers and text ----------------------------------------------------------
    static std::string convertIntToString(int value);
    // A number label with "0".."9" mapped to "0.png".."9.png"; null on failure.
    static TZImageLabelSpriteFormated* font_gk_number(int fileType, int alignment, unsigned maxLength,
                                                      unsigned remainder);
    static std::string getBonusPath(const char* name);

    // --- coins and levels ------------------------------------------------------------
    static int getMyCoins();
    // Writes and flushes "My_Coins", then posts the coins notification.
    static void setMyCoins(int coins);
    // The tool list of a room (index = door - 1), or null when the index is
    // outside the table or no table is loaded; callers treat null as a room
    // that needs no tools.
    static KR_LevelNeedToolsClass* getLevelInfoBylevelIndex(int index);
    static int getToolsNeedCoinsByLevelIndex(int index);
    // Cost of reaching level 2, 3 or 4; 0 for any other level.
    static int getLevelUpNeedCoins(int level);
    static int getLevelUpNeedGems(int level);
    // The cell count a scroll view's delegate reports for `view`, times
    // `ratio`, truncated towards zero; 0 without a delegate. Any delegate
    // with numberOfCellInScrollView(view) serves (the pop-up list's, the
    // tool shelf's). Nothing in the game calls it.
    template <class Delegate, class View>
    static int getBeginAddLockIndex(Delegate* delegate, View* view, float ratio) {
        if (!delegate) return 0;
        return static_cast<int>(static_cast<float>(delegate->numberOfCellInScrollView(view)) * ratio);
    }

    // --- daily-bonus reminders --------------------------------------------------------
    // Schedules the three reminders unless ten bonuses have been taken, in
    // which case they are cancelled.
    static void sendLifeFullNotification(int seconds);

    // --- pictures -------------------------------------------------------------------------
    // Renders the nodes into a picture of the window and writes it as an RGB
    // PNG at album path + fileName. Answers whether the file was written.
    static bool saveScreenToFile(const char* fileName, const std::vector<eng::Node*>& nodes);
    static void save(eng::Ref* sender);
    static void mail(eng::Ref* sender);
    static void facebook(eng::Ref* sender, void* delegate);
};
