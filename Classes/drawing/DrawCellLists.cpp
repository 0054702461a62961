/*
 * Builds grids of picker cells from the resource loader's records and keeps track of the selected
 * one. A list makes its cells with makeCell, hands them to setAllButtons, which puts them into the
 * node tree, and then calls setLayout, which places the cells present at that moment. A touch
 * comes back through penCellSelectedCallback, which turns the cell's tag into its record's index,
 * selects it and then calls the listener.
 */
#include "drawing/DrawCellLists.h"

#include <algorithm>
#include <new>

#include "drawing/DrawPickerParts.h"
#include "drawing/ResourcesLoader.h"

namespace BriselDraw {

// ---------------------------------------------------------------- grid

DrawCellGrid::~DrawCellGrid() {
    if (buttons_) buttons_->release();
}

HUPlusControlButton* DrawCellGrid::cellAt(int index) const {
    if (!buttons_ || index < 0 || static_cast<size_t>(index) >= buttons_->count()) return nullptr;
    return buttons_->objectAtAs<HUPlusControlButton>(static_cast<size_t>(index));
}

// The index is stored even when no cell has it: with -1 every cell ends up enabled and
// getSelectedIndex gives -1. Enabling all cells first means the one selected before needs no
// separate lookup.
void DrawCellGrid::setSelectedIndex(int index) {
    selected_ = index;
    if (!buttons_) return;
    for (size_t i = 0; i < buttons_->count(); ++i)
        if (auto* cell = buttons_->objectAtAs<eng::Control>(i)) cell->setEnabled(true);
    if (HUPlusControlButton* cell = cellAt(index)) cell->setEnabled(false);
}

// The new array is retained before the old one is given up, so the current array can be passed
// again. selected_ and the layout are left as they were: the caller has to run setLayout
// afterwards, and setSelectedIndex if a cell is to look selected.
void DrawCellGrid::setAllButtons(eng::RefArray* buttons) {
    if (!buttons) return;
    buttons->retain();
    if (buttons_) {
        for (size_t i = 0; i < buttons_->count(); ++i)
            if (auto* node = buttons_->objectAtAs<eng::Node>(i)) node->removeFromParentAndCleanup(true);
        // Autoreleased rather than released, because the change may come from the callback of one
        // of these cells, which must outlive its own call.
        buttons_->autorelease();
    }
    buttons_ = buttons;
    for (size_t i = 0; i < buttons_->count(); ++i)
        if (auto* node = buttons_->objectAtAs<eng::Node>(i)) addChild(node, 0);
}

void DrawCellGrid::setLayout(const std::vector<int>& rows) {
    layout_ = rows;
    // The longest row sets the column width, and shorter rows start at the left. In a grid 600 by
    // 400 with rows {6, 6, 6, 6} a place is 100 by 100, so cell 0 is centred at (50, 350) and cell
    // 7, second in the second row, at (150, 250).
    const int columns = rows.empty() ? 0 : *std::max_element(rows.begin(), rows.end());
    if (columns <= 0 || !buttons_) return;
    const eng::Size size = getContentSize();
    const double cellWidth = static_cast<double>(size.width) / columns;
    const double cellHeight = static_cast<double>(size.height) / static_cast<double>(rows.size());
    size_t i = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int k = 0; k < rows[r]; ++k) {
            if (i >= buttons_->count()) return;
            if (auto* node = buttons_->objectAtAs<eng::Node>(i))
                node->setPosition(eng::Vec2(static_cast<float>(cellWidth * (k + 0.5)),
                                            static_cast<float>(cellHeight * (static_cast<double>(rows.size()) - r - 0.5))));
            ++i;
        }
    }
}

// A cell tagged 10091 gives index 10091 - 10086 = 5. The selection is made before the listener is
// called, so the listener already reads the new index.
void DrawCellGrid::penCellSelectedCallback(eng::Ref* sender, unsigned) {
    auto* cell = dynamic_cast<eng::Node*>(sender);
    if (!cell) return;
    setSelectedIndex(cell->getTag() - kFirstCellTag);
    if (listener_ && selector_) (listener_->*selector_)(this);
}

// Without a normal background no size is set. The index goes into the tag, which is how a touch
// finds its way back to the record, so it has to be the record's number and not the count of cells
// made so far.
HUPlusControlButton* DrawCellGrid::makeCell(eng::NineSliceSprite* normal, eng::NineSliceSprite* disabled, int index) {
    HUPlusControlButton* cell = HUPlusControlButton::create();
    if (!cell) return nullptr;
    if (normal) {
        cell->setBackgroundSpriteForState(normal, eng::ControlState::Normal);
        cell->setPreferredSize(normal->getOriginalSize());
    }
    if (disabled) cell->setBackgroundSpriteForState(disabled, eng::ControlState::Disabled);
    cell->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    cell->setZoomOnTouchDown(false);
    cell->addTargetWithActionForControlEvents(this, ENG_CONTROL(DrawCellGrid::penCellSelectedCallback),
                                              eng::ControlEvent::TouchDown);
    cell->setTag(kFirstCellTag + index);
    return cell;
}

// ---------------------------------------------------------------- pen colours

DrawPensListLayer* DrawPensListLayer::create(float width, float height) {
    auto* layer = new (std::nothrow) DrawPensListLayer();
    if (layer && layer->initWithWidthAndHeight(width, height)) return static_cast<DrawPensListLayer*>(layer->autorelease());
    delete layer;
    return nullptr;
}

bool DrawPensListLayer::initWithWidthAndHeight(float width, float height) {
    if (!eng::Node::init()) return false;
    setContentSize(eng::Size(width, height));
    // Has to differ from kNormalPen, or the next call would return at once and leave the grid
    // without cells.
    penType_ = kNone;
    setPenType(kNormalPen);
    return true;
}

void DrawPensListLayer::setPenType(int type) {
    if (type == penType_) return;
    // Recorded before the range check: a type outside 0 to 4 leaves the old cells standing, yet
    // asking for the former type again then rebuilds them.
    penType_ = type;
    if (type < kNormalPen || type > kRandomColorPen) return;
    const ResourcesLoader* loader = VXSingleton<ResourcesLoader>::instance();
    eng::RefArray* cells = eng::RefArray::create();
    if (!cells) return;
    // One cell per record, each look carrying its own copy of the pictures.
    auto colourCell = [&](int index, float down, auto&& dress) {
        eng::NineSliceSprite* normal = picker::background("draw_xzd1.png");
        eng::NineSliceSprite* disabled = picker::background("draw_xzd.png");
        // dress runs at once, inside this call, so the lambdas below may capture records and i by
        // reference.
        dress(normal, 0.f);
        dress(disabled, down);
        if (HUPlusControlButton* cell = makeCell(normal, disabled, index)) cells->add(cell);
    };
    switch (type) {
        case kNormalPen: {
            const auto& records = loader->getNormalPenFiles();
            for (size_t i = 0; i < records.size(); ++i)
                colourCell(static_cast<int>(i), 1, [&](eng::Node* bg, float down) {
                    if (eng::Sprite* s = picker::addCentred(bg, "draw_qbbc.png", 1, down)) s->setColor(records[i].color);
                });
            break;
        }
        case kLightPen: {
            const auto& records = loader->getLightPenFiles();
            for (size_t i = 0; i < records.size(); ++i)
                colourCell(static_cast<int>(i), 1, [&](eng::Node* bg, float down) {
                    if (eng::Sprite* s = picker::addCentred(bg, "draw_scb.png", 0.6f, down)) s->setColor(records[i].color);
                });
            break;
        }
        case kDoubleColorPen: {
            const auto& records = loader->getDoubleColorPenFiles();
            for (size_t i = 0; i < records.size(); ++i)
                colourCell(static_cast<int>(i), 2, [&](eng::Node* bg, float down) {
                    if (eng::Sprite* s = picker::addCentred(bg, "draw_sscb1.png", 1, down))
                        s->setColor(records[i].insideColor);
                    if (eng::Sprite* s = picker::addCentred(bg, "draw_sscb2.png", 1, down))
                        s->setColor(records[i].outsideColor);
                });
            break;
        }
        case kChalkPen: {
            const auto& records = loader->getChalkPenFiles();
            for (size_t i = 0; i < records.size(); ++i)
                colourCell(static_cast<int>(i), 4, [&](eng::Node* bg, float down) {
                    if (eng::Sprite* s = picker::addCentred(bg, "draw_fbbc.png", 1, down)) s->setColor(records[i].color);
                });
            break;
        }
        default:
            if (HUPlusControlButton* cell = makeCell(picker::background("draw_cbd.png"), nullptr, 0)) cells->add(cell);
            break;
    }
    // The cells go in first, because setLayout places only the cells already stored.
    setAllButtons(cells);
    if (type == kRandomColorPen)
        setLayout({1});
    else
        setLayout({6, 6, 6, 6});
}

// ---------------------------------------------------------------- stamps

DrawStampsListLayer* DrawStampsListLayer::create(float width, float height) {
    auto* layer = new (std::nothrow) DrawStampsListLayer();
    if (layer && layer->initWithWidthAndHeight(width, height)) return static_cast<DrawStampsListLayer*>(layer->autorelease());
    delete layer;
    return nullptr;
}

bool DrawStampsListLayer::initWithWidthAndHeight(float width, float height) {
    if (!eng::Node::init()) return false;
    setContentSize(eng::Size(width, height));
    loadButtons();
    return true;
}

void DrawStampsListLayer::loadButtons() {
    eng::RefArray* cells = eng::RefArray::create();
    if (!cells) return;
    const auto& stamps = VXSingleton<ResourcesLoader>::instance()->getStampFiles();
    for (size_t i = 0; i < stamps.size(); ++i) {
        eng::NineSliceSprite* normal = picker::background("draw_xkd.png");
        eng::NineSliceSprite* disabled = picker::background("draw_xjd.png");
        picker::addCentred(normal, stamps[i].fileName, 0.45f);
        picker::addCentred(disabled, stamps[i].fileName, 0.45f, 1);
        if (HUPlusControlButton* cell = makeCell(normal, disabled, static_cast<int>(i))) cells->add(cell);
    }
    setAllButtons(cells);
    // Room for 24 stamps: stamp 5 goes to the second place of the second row. A shorter list ends
    // the placing early, and a longer one would leave its extra cells unplaced.
    setLayout({4, 4, 4, 4, 4, 4});
}

}  // namespace BriselDraw
