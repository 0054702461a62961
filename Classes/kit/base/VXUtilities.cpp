/*
 * Gathers the screens' shared chores: fitting layers to the window, converting touches, reordering
 * nodes, coin bookkeeping, level costs and picture export. The class keeps no state of its own.
 * Window size comes from the Director, coins and counters from the persistent settings, and the
 * tool table from the shared game service, all read anew on each call. The six scaleLayer
 * functions differ only in the two fractions they hand to one helper.
 */
#include "kit/base/VXUtilities.h"

#include <algorithm>
#include <cstdio>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/NotificationCenter.h"
#include "eng/RenderTarget.h"
#include "eng/Settings.h"
#include "eng/TextureCache.h"
#include "state/EconomyKeys.h"
#include "state/GameSharedService.h"
#include "state/KR_LevelNeedToolsClass.h"
#include "shell/QNServices.h"

namespace {
eng::Size winSize() { return eng::Director::getInstance()->getWinSize(); }

// Places the scaled design by sharing out the slack the fit leaves. For a 640 x 1136 window and a
// 320 x 480 design the scale is 2 and the slack 0 x 176, so fy = 0, 0.5 and 1 give y = 0, 88 and
// 176. The (0, 0) anchor is what makes the position the lower left corner.
void pin(eng::Node* layer, const eng::Size& design, float fx, float fy) {
    if (!layer) return;
    const eng::Size win = winSize();
    const float s = VXUtilities::calculateFitScaleTimes(design);
    layer->setAnchorPoint(eng::Vec2(0, 0));
    layer->setScale(s);
    // fx, fy: 0 = left/bottom, 0.5 = middle, 1 = right/top.
    layer->setPosition(eng::Vec2((win.width - s * design.width) * fx, (win.height - s * design.height) * fy));
}
}  // namespace

// The smaller ratio wins, so the whole design stays visible: 640 x 1136 over 320 x 480 gives 2 and
// about 2.37, hence 2.
float VXUtilities::calculateFitScaleTimes(const eng::Size& design) {
    const eng::Size win = winSize();
    // An empty design would divide by zero; it is left unscaled.
    if (design.width <= 0 || design.height <= 0) return 1.f;
    const float sx = win.width / design.width, sy = win.height / design.height;
    return sy > sx ? sx : sy;
}

// The larger ratio wins, so the design covers the window and may stick out on the other axis; the
// same sizes give about 2.37.
float VXUtilities::calculateFillScaleTimes(const eng::Size& design) {
    const eng::Size win = winSize();
    if (design.width <= 0 || design.height <= 0) return 1.f;
    return std::max(win.width / design.width, win.height / design.height);
}

void VXUtilities::scaleLayerToLeftTop(eng::Node* l, const eng::Size& d) { pin(l, d, 0, 1); }
void VXUtilities::scaleLayerToLeftbottom(eng::Node* l, const eng::Size& d) { pin(l, d, 0, 0); }
void VXUtilities::scaleLayerToMiddleTop(eng::Node* l, const eng::Size& d) { pin(l, d, 0.5f, 1); }
void VXUtilities::scaleLayerToMiddleBottom(eng::Node* l, const eng::Size& d) { pin(l, d, 0.5f, 0); }
void VXUtilities::scaleLayerToRightTop(eng::Node* l, const eng::Size& d) { pin(l, d, 1, 1); }
void VXUtilities::scaleLayerToRightbottom(eng::Node* l, const eng::Size& d) { pin(l, d, 1, 0); }

bool VXUtilities::isIpadShow() { return eng::getTargetPlatform() == eng::TargetPlatform::IPad; }

// An iPad answers false here however wide its window is; shouldShowHighRetinaImages adds that
// case.
bool VXUtilities::isShowHighRetinaImages() {
    return eng::getTargetPlatform() == eng::TargetPlatform::IPhone && winSize().width > 320;
}

bool VXUtilities::shouldShowHighRetinaImages() { return isIpadShow() || isShowHighRetinaImages(); }

bool VXUtilities::isGlVersionCorrect() { return true; }

// Uses one touch of the set, whichever anyObject returns, and takes it from view to GL to node
// coordinates. Without a touch or node the answer is (0, 0), which a caller can't tell from a real
// touch at the node's origin.
eng::Vec2 VXUtilities::getLocationByTouchesInNode(const eng::TouchSet& touches, eng::Node* node) {
    eng::Touch* t = touches.anyObject();
    if (!t || !node) return eng::Vec2();
    const eng::Vec2 gl = eng::Director::getInstance()->convertToGL(t->getLocationInView());
    return node->convertToNodeSpace(gl);
}

void VXUtilities::changZOrderForNode(eng::Node* node, int z) {
    if (!node || !node->getParent()) return;
    // Read before the removal, which detaches the node from its parent.
    eng::Node* parent = node->getParent();
    // The parent may hold the last reference, so this one keeps the node alive between removal and
    // re-adding. The release below gives it back once the parent holds the node again.
    node->retain();
    node->removeFromParentAndCleanup(true);
    parent->addChild(node, z);
    node->release();
}

eng::Sprite* VXUtilities::addLockOnNode(eng::Node* node, int tag) {
    if (!node) return nullptr;
    eng::Sprite* lock = eng::Sprite::create("suo.png");
    if (!lock) {
        ENG_WARN("padlock picture suo.png is missing");
        return nullptr;
    }
    // A child's position is in the node's own coordinates, so half the content size centres the
    // padlock whatever the node's scale.
    const eng::Size s = node->getContentSize();
    lock->setPosition(eng::Vec2(s.width / 2, s.height / 2));
    node->addChild(lock, 0, tag);
    return lock;
}

std::string VXUtilities::convertIntToString(int value) {
    // The longest int text, "-2147483648", needs 12 bytes with its ending zero.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

std::string VXUtilities::getBonusPath(const char* name) { return std::string("bonus/") + (name ? name : ""); }

int VXUtilities::getMyCoins() { return eng::Settings::getInstance().getInteger(keys::kCoins, 0); }

// The balance is stored and flushed before the note is posted, so an observer that calls
// getMyCoins from its handler reads the new value.
void VXUtilities::setMyCoins(int coins) {
    eng::Settings& s = eng::Settings::getInstance();
    s.setInteger(keys::kCoins, coins);
    s.flush();
    eng::NotificationCenter::getInstance().post(notes::kCoinsChanged);
}

KR_LevelNeedToolsClass* VXUtilities::getLevelInfoBylevelIndex(int index) {
    eng::RefArray* table = GameSharedService::getGameInstance()->levelToolTable;
    // The sign is tested before the cast, because a negative index would turn into a huge unsigned
    // one.
    if (!table || index < 0 || static_cast<size_t>(index) >= table->count()) {
        ENG_WARN("no tool list for room index %d", index);
        return nullptr;
    }
    return table->objectAtAs<KR_LevelNeedToolsClass>(static_cast<size_t>(index));
}

// A room without a tool list or without materials costs 0, and entries that are not
// KR_ToolInfoClass objects add nothing to the sum.
int VXUtilities::getToolsNeedCoinsByLevelIndex(int index) {
    KR_LevelNeedToolsClass* level = getLevelInfoBylevelIndex(index);
    if (!level || !level->materials) return 0;
    float sum = 0;
    for (eng::Ref* r : level->materials->snapshot())
        if (auto* tool = dynamic_cast<KR_ToolInfoClass*>(r)) sum += static_cast<float>(tool->getCoinsNum());
    return static_cast<int>(sum);
}

int VXUtilities::getLevelUpNeedCoins(int level) {
    static const int costs[] = {30, 300, 980};
    // Level 2 is entry 0, so level 3 reads costs[1], which is 300. The range test must change
    // along with the table's length.
    return level >= 2 && level <= 4 ? costs[level - 2] : 0;
}

int VXUtilities::getLevelUpNeedGems(int level) {
    static const int costs[] = {10, 100, 200};
    return level >= 2 && level <= 4 ? costs[level - 2] : 0;
}

void VXUtilities::sendLifeFullNotification(int seconds) {
    const int taken = eng::Settings::getInstance().getInteger(keys::kBonusTimes, 0);
    // With 9 bonuses taken the reminders are still scheduled; the tenth cancels them.
    if (taken <= 9)
        QNSpread::scheduleBonusNotification(seconds);
    else
        QNSpread::cancelBonusNotification();
}

bool VXUtilities::saveScreenToFile(const char* fileName, const std::vector<eng::Node*>& nodes) {
    const eng::Size win = winSize();
    eng::RenderTarget* rt = eng::RenderTarget::create(static_cast<int>(win.width), static_cast<int>(win.height));
    if (!rt) {
        ENG_ERROR("screen capture: no render target");
        return false;
    }
    rt->setPosition(eng::Vec2(win.width * 0.5f, win.height * 0.5f));
    rt->begin();
    // Drawing must stay between begin and end to land in the render target. Nodes are drawn in
    // list order, later ones over earlier ones, and null entries are skipped.
    for (eng::Node* n : nodes)
        if (n) n->visit();
    rt->end();
    const std::string path = QNSpread::getAlbumPath() + (fileName ? fileName : "");
    const bool ok = rt->saveToFile(path, false);
    if (!ok) ENG_ERROR("screen capture: could not write %s", path.c_str());
    return ok;
}

void VXUtilities::save(eng::Ref*) {
    // The stored number is the file's name: 7 gives "7.png" in the writable folder, and an unset
    // value gives "0.png".
    const int n = eng::Settings::getInstance().getInteger(keys::kPicture, 0);
    const std::string path = eng::FileUtils::getInstance().getWritablePath() + convertIntToString(n) + ".png";
    QNSharers::saveToAlbumWithFile(path.c_str());
}

void VXUtilities::mail(eng::Ref*) {
    eng::TextureCache::getInstance()->removeUnusedTextures();
    // The picture is not made here; only the path of "screen.png" in the writable folder is handed
    // on.
    const std::string path = eng::FileUtils::getInstance().getWritablePath() + "screen.png";
    QNSharers::shareByEmailWithFile(path.c_str());
}

void VXUtilities::facebook(eng::Ref*, void*) {
    const std::string path = eng::FileUtils::getInstance().getWritablePath() + "screen.png";
    (void)path;
}
