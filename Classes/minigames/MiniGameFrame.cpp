/*
 * Turns window size and device type into scales and positions for the mini-game pages, and keeps
 * the globals and the prize offer that outlive any single page. Sizes are worked out afresh from
 * the current window on each call: the anchored layers take the fit scale, which shows all of a
 * layer, and the background takes the fill scale, which may crop the picture. The tables near the
 * top are indexed by game id less one, and this code does no range check on them.
 */
#include "minigames/MiniGameFrame.h"

#include <algorithm>
#include <cstdint>

#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Platform.h"
#include "eng/Random.h"
#include "eng/TextureCache.h"
#include "shell/QNJni.h"

int globle_GameId = -1;
int target[8] = {40, 50, 80, 5500, 10000, 1300, 70, 80};
int targetScore = 0;
int getCoin = 0;
const float fullCoinsScore[8] = {120, 20000, 2500, 100, 20000, 2500, 80, 100};

namespace {
eng::Size winSize() { return eng::Director::getInstance()->getWinSize(); }

// The fit scale leaves free space along one axis at most, and fx and fy say which share of it goes
// to the left of and below the layer. A 320 x 480 layer in a 640 x 1136 window gets scale 2 and
// 176 free points of height, so fy 1 puts it at y 176 and fy 0 at y 0.
void pin(eng::Node* layer, const eng::Size& size, float fx, float fy) {
    if (!layer) return;
    const eng::Size win = winSize();
    const float s = MiniGameUtil::calculateFitScaleTimes(size);
    layer->setAnchorPoint(eng::Vec2(0, 0));
    layer->setScale(s);
    layer->setPosition(eng::Vec2((win.width - s * size.width) * fx, (win.height - s * size.height) * fy));
}
}  // namespace

// --- base layer ---------------------------------------------------------------

bool MiniGameBaseLayer::init() {
    if (!eng::Layer::init()) return false;
    setKeypadEnabled(true);
    return true;
}

void MiniGameBaseLayer::keyBackClicked() { showExitConfirmDlgJNI(); }

// --- background -----------------------------------------------------------------

MiniGameBgLayer* MiniGameBgLayer::layerWithFile(const std::string& file) {
    eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(file);
    if (!texture) ENG_WARN("mini-game background %s is missing", file.c_str());
    return layerWithTexture(texture);
}

// The layer comes back autoreleased, so the caller has to add it to a parent or retain it. A null
// texture still gives a layer.
MiniGameBgLayer* MiniGameBgLayer::layerWithTexture(eng::Texture2D* texture) {
    auto* layer = new (std::nothrow) MiniGameBgLayer();
    if (layer && layer->initWithTexture(texture)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool MiniGameBgLayer::initWithFile(const std::string& file) {
    return initWithTexture(eng::TextureCache::getInstance()->addImage(file));
}

bool MiniGameBgLayer::initWithTexture(eng::Texture2D* texture) {
    if (!eng::Layer::init()) return false;
    // Without its picture the page still opens, on an empty background.
    if (!texture) return true;
    // The scale comes from this design size and not from the texture's own, so a picture of
    // another size would not cover the window exactly. For 640 x 960 in a 640 x 1136 window the
    // larger ratio, about 1.18, wins and the sides are cropped.
    const eng::Size design = MiniGameUtil::shouldShowHighRetinaImages() ? eng::Size(640, 960) : kMiniGameSizeDevice;
    background_ = eng::Sprite::createWithTexture(texture);
    if (!background_) return true;
    addChild(background_);
    const eng::Size win = winSize();
    background_->setPosition(eng::Vec2(win.width * 0.5f, win.height * 0.5f));
    background_->setScale(MiniGameUtil::calculateFillScaleTimes(design));
    return true;
}

// --- helpers -----------------------------------------------------------------------

bool MiniGameUtil::isIpad() { return eng::getTargetPlatform() == eng::TargetPlatform::IPad; }

bool MiniGameUtil::shouldShowHighRetinaImages() {
    const eng::TargetPlatform platform = eng::getTargetPlatform();
    if (platform == eng::TargetPlatform::IPad) return true;
    return platform == eng::TargetPlatform::IPhone && winSize().width > 320;
}

float MiniGameUtil::calculateFitScaleTimes(const eng::Size& size) {
    if (size.width <= 0 || size.height <= 0) return 1.f;
    const eng::Size win = winSize();
    return std::min(win.width / size.width, win.height / size.height);
}

float MiniGameUtil::calculateFillScaleTimes(const eng::Size& size) {
    if (size.width <= 0 || size.height <= 0) return 1.f;
    const eng::Size win = winSize();
    return std::max(win.width / size.width, win.height / size.height);
}

std::string MiniGameUtil::convertIntToString(int value) { return std::to_string(value); }

void MiniGameUtil::scaleLayerToLeftbottom(eng::Node* layer, const eng::Size& size) { pin(layer, size, 0, 0); }
void MiniGameUtil::scaleLayerToMiddleTop(eng::Node* layer, const eng::Size& size) { pin(layer, size, 0.5f, 1); }
void MiniGameUtil::scaleLayerToMiddleBottom(eng::Node* layer, const eng::Size& size) { pin(layer, size, 0.5f, 0); }

float dynamicValue(float x) { return MiniGameUtil::shouldShowHighRetinaImages() ? 2 * x : x; }

int createRandomInt(int lo, int hi) {
    if (lo > hi) return lo;
    eng::Random& random = eng::Random::getInstance();
    // Widened to 64 bits because hi - lo can overflow an int: the full int range gives a span of
    // 2^32.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    // A negative lo takes the offset directly: for -2 to 2 the span is 5, and a draw of 13 gives
    // offset 3, so 1.
    if (lo < 0) return static_cast<int>(lo + static_cast<int64_t>(random.u32() % span));
    // Draws in [0, hi] until one is at least lo, as the games have always
    // drawn; after many misses (a narrow range far from 0) it takes the
    // offset of the last draw instead, so it always ends.
    const uint64_t modulus = static_cast<uint64_t>(hi) + 1;
    uint64_t r = random.u32() % modulus;
    for (int tries = 0; r < static_cast<uint64_t>(lo); ++tries) {
        // For 90 to 99 nine draws in ten miss. After the first draw and 64 more, a last r of 47
        // gives 90 + 47 % 10, which is 97.
        if (tries >= kMaxRandomDraws) return static_cast<int>(lo + static_cast<int64_t>(r % span));
        r = random.u32() % modulus;
    }
    return static_cast<int>(r);
}

// --- shared service ------------------------------------------------------------------

MiniGameSharedService* MiniGameSharedService::getGameInstance() {
    static MiniGameSharedService* instance = new MiniGameSharedService();
    return instance;
}

MiniGameSharedService::~MiniGameSharedService() {
    if (propInfo_) propInfo_->release();
}

// The new offer is retained before the old one is released, in case the old one holds the last
// reference to it. Null just drops the current offer.
void MiniGameSharedService::setPropInfo(eng::Ref* info) {
    if (info == propInfo_) return;
    if (info) info->retain();
    if (propInfo_) propInfo_->release();
    propInfo_ = info;
}

void MiniGameSharedService::resetForTests() {
    globle_GameId = -1;
    targetScore = 0;
    getCoin = 0;
    getGameInstance()->releasePropInfo();
}
