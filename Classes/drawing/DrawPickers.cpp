/*
 * Lays out the pen and stamp pickers on a board picture and turns the child's choices into calls
 * to a listener. In the pen picker, setDataControl copies the settings in and shows them; the
 * slider, the segments and the colour list then write into that same copy. The pen type decides
 * which scale and colour index a change goes to, so it is stored before the controls are updated.
 * A new pen type reports a style change, a picked colour or stamp reports the change and then asks
 * to close, and the close button and back key just ask to close.
 */
#include "drawing/DrawPickers.h"

#include <new>

#include "drawing/DrawPickerParts.h"
#include "drawing/ResourcesLoader.h"
#include "eng/Log.h"
#include "eng/NineSliceSprite.h"
#include "shell/Globals.h"

namespace BriselDraw {

namespace {

// Read at each call, so a picker is laid out with the scale in force when it is built; a later
// change does not move parts already placed.
float S() { return QNConstant::s_scale; }

// The pickers' title: white text with a brown outline and a soft shadow.
HUSticker* titleSticker(eng::TextLabel*& label, const std::string& text) {
    // The label goes back to the caller through the reference, so its text can be changed later.
    // It is null when it could not be made.
    label = eng::TextLabel::create(text, "ChalkboardSE-Bold", 22 * S());
    if (!label) return nullptr;
    label->setColor(eng::Color3B(255, 255, 255));
    return HUSticker::create(label, 3 * S(), eng::Color4F(0.42f, 0.15f, 0.04f, 1.0f), eng::Size(3 * S(), -3 * S()),
                             eng::Color4F(0, 0, 0, 0.2f));
}

eng::ControlButton* closeButtonOn(eng::Layer* picker, const eng::Vec2& centre) {
    eng::NineSliceSprite* bg = picker::background("draw_gbbtn.png");
    HUMenuControlButton* button = HUMenuControlButton::create(bg);
    if (!button) return nullptr;
    if (bg) button->setPreferredSize(bg->getOriginalSize());
    button->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    button->setPosition(centre);
    picker->addChild(button, 999);
    return button;
}

// The board picture centred `down` points below the picker's middle.
eng::Sprite* boardOn(eng::Layer* picker, const char* file, float down) {
    eng::Sprite* board = eng::Sprite::create(file);
    if (!board) {
        ENG_WARN("colouring book: board '%s' is missing", file);
        return nullptr;
    }
    const eng::Size size = picker->getContentSize();
    // A positive down lowers the board: on a picker 320 high, down 35 gives a y of 160 - 35 = 125.
    board->setPosition(eng::Vec2(size.width / 2, size.height / 2 - down));
    // The order -999 puts the board behind the parts added at 0, as 999 puts the close button in
    // front of them.
    picker->addChild(board, -999);
    return board;
}

// Language keys indexed by pen type. The type must be known to lie in 0 to 4 before it is used
// here; the null check on scaleOf ensures that.
const char* const kTitleKeys[5] = {"Pencil", "Highlighter", "Two-color pen", "Chalk", "Color Pen"};
// The pen-type pick names the two-colour pen with a capital P.
const char* const kPickedTitleKeys[5] = {"Pencil", "Highlighter", "Two-color Pen", "Chalk", "Color Pen"};

}  // namespace

// ---------------------------------------------------------------- stars

StarsBar* StarsBar::create() { return eng::createAutoreleased<StarsBar>(); }

bool StarsBar::init() {
    if (!eng::Node::init()) return false;
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    setContentSize(eng::Size(320 * S(), 80 * S()));
    const struct {
        const char* frame;
        float x, y;
    } stars[] = {{"ui_xx1.png", 70, 35}, {"ui_xx2.png", 143, 52}, {"ui_xx3.png", 240, 27}};
    for (const auto& star : stars) {
        eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(star.frame);
        // A missing star is logged and skipped, and the bar still counts as built with the others.
        if (!sprite) {
            ENG_WARN("colouring book: frame '%s' is missing", star.frame);
            continue;
        }
        sprite->setPosition(eng::Vec2(star.x * S(), star.y * S()));
        addChild(sprite);
    }
    return true;
}

// ---------------------------------------------------------------- pen picker

DrawPensMenu* DrawPensMenu::create() { return eng::createAutoreleased<DrawPensMenu>(); }

// Each part is optional: when one cannot be made its pointer stays null, the rest is still laid
// out, and the other methods check before using it. Only a failing base layer makes init fail. The
// stored pen settings are not shown yet; setDataControl does that.
bool DrawPensMenu::init() {
    if (!eng::Layer::init()) return false;
    setKeypadEnabled(true);
    const eng::Size size = getContentSize();
    eng::Sprite* board = boardOn(this, "DrawResources/ui/draw_uibg3.png", 35 * S());
    // Without the board picture this fixed size feeds the layout, and the parts are added to the
    // layer itself.
    const eng::Size b = board ? board->getContentSize() : eng::Size(320 * S(), 300 * S());
    eng::Node* onBoard = board ? static_cast<eng::Node*>(board) : static_cast<eng::Node*>(this);

    // The centred board has its right edge at (size.width + b.width) / 2, for example (480 + 320)
    // / 2 = 400, so the button's centre is 15 units inside it. The board sits 35 units low, so 50
    // units down from the undropped top edge is 15 below the real one.
    closeButton_ = closeButtonOn(this, eng::Vec2((size.width + b.width) / 2 - 15 * S(),
                                                 (size.height + b.height) / 2 - 50 * S()));
    if (closeButton_)
        closeButton_->addTargetWithActionForControlEvents(this, ENG_CONTROL(DrawPensMenu::closeButtonPressedCallback),
                                                          eng::ControlEvent::TouchUpInside);

    title_ = titleSticker(titleLabel_, picker::text("Pencil"));
    if (title_) {
        title_->setPosition(eng::Vec2(b.width / 2, b.height - 34 * S()));
        onBoard->addChild(title_, 0);
    }
    if (StarsBar* stars = StarsBar::create()) {
        stars->setPosition(eng::Vec2(b.width / 2, b.height - 16 * S()));
        onBoard->addChild(stars, 0);
    }

    // Track and progress are sprites without a picture that just give the slider its 170 by 37
    // extent; the thumb is the part with a frame.
    eng::Sprite* track = eng::Sprite::create();
    eng::Sprite* progress = eng::Sprite::create();
    eng::Sprite* thumb = eng::Sprite::createWithSpriteFrameName("draw_tan.png");
    if (track && progress && thumb) {
        track->setContentSize(eng::Size(170 * S(), 37 * S()));
        progress->setContentSize(eng::Size(170 * S(), 37 * S()));
        slider_ = eng::Slider::create(track, progress, thumb);
    }
    if (slider_) {
        slider_->setDefaultTouchPriority(HUMenuControlButton::kTouchPriority);
        // The range 0 to 1 is the one scaleForValue and valueForScale are written for.
        slider_->setMinimum(0);
        slider_->setMaximum(1);
        slider_->setValue(0.5f);
        slider_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        slider_->setPosition(eng::Vec2(b.width / 2 - 28 * S(), 72 * S()));
        // Added after setValue, so the starting value of 0.5 is not reported and writes nothing
        // into dataControl.
        slider_->addTargetWithActionForControlEvents(this, ENG_CONTROL(DrawPensMenu::penWidthSliderValueChangedCallback),
                                                     eng::ControlEvent::ValueChanged);
        onBoard->addChild(slider_, 0);
    } else {
        ENG_WARN("pen picker: the width slider could not be built");
    }

    indicator_ = eng::Sprite::create("DrawResources/brush/pen_brush_1.png");
    if (indicator_) {
        indicator_->setColor(eng::Color3B(255, 255, 255));
        // The slider's right end is at -28 + 85 = 57 units from the middle, so the indicator at
        // 100 stands beside it at the same height.
        indicator_->setPosition(eng::Vec2(b.width / 2 + 100 * S(), 72 * S()));
        onBoard->addChild(indicator_, 0);
    }

    segments_ = DrawPenTypeSegmentedControl::create();
    if (segments_) {
        segments_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        segments_->setPosition(eng::Vec2(b.width / 2, b.height - 68 * S()));
        segments_->setListener(this);
        segments_->setValueChangedSelector(ENG_CALLFUNCO(DrawPensMenu::penTypeSegmentedControlValueChangedCallback));
        onBoard->addChild(segments_, 0);
    }

    list_ = DrawPensListLayer::create(250 * S(), 210 * S());
    if (list_) {
        list_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        list_->setPosition(eng::Vec2(b.width / 2, b.height / 2));
        list_->setListener(this);
        list_->setValueChangedSelector(ENG_CALLFUNCO(DrawPensMenu::drawPensListLayerValueChangedCallback));
        onBoard->addChild(list_, 0);
    }
    return true;
}

// Maps the slider linearly to a brush scale: 0, 0.5 and 1 give 0.5, 1.5 and 2.5. Types 1 and 2 get
// half of that, 0.25 to 1.25. valueForScale is the exact inverse, so the two must be changed
// together.
float DrawPensMenu::scaleForValue(int penType, float v) {
    const float s = (v + v) + 0.5f;
    return penType == 1 || penType == 2 ? s * 0.5f : s;
}

float DrawPensMenu::valueForScale(int penType, float s) {
    return penType == 1 || penType == 2 ? ((s + s) - 0.5f) * 0.5f : (s - 0.5f) * 0.5f;
}

// Points into dataControl, so callers change the stored setting through it. Null marks a type
// outside 0 to 4, and callers also rely on that before they index their five-entry tables.
float* DrawPensMenu::scaleOf(int penType) {
    switch (penType) {
        case 0:
            return &dataControl.normalPenScale;
        case 1:
            return &dataControl.lightPenScale;
        case 2:
            return &dataControl.doubleColorPenScale;
        case 3:
            return &dataControl.chalkPenScale;
        case 4:
            return &dataControl.randomColorPenScale;
        default:
            return nullptr;
    }
}

void DrawPensMenu::showWidthOf(int penType, float s) {
    // Doubling undoes the halving in scaleForValue, so one slider position shows the same dot for
    // each pen: 0.5 gives 1.5 for type 0, and 0.75 + 0.75 = 1.5 for type 1.
    if (indicator_) indicator_->setScale(penType == 1 || penType == 2 ? s + s : s);
}

void DrawPensMenu::setTitle(const char* key) {
    if (titleLabel_) titleLabel_->setString(picker::text(key));
    // Comes after the new string is set, so the sticker is reloaded with the new text in its
    // label.
    if (title_) title_->reload();
}

void DrawPensMenu::tell(eng::SEL_CallFuncO selector) {
    // The picker passes itself, so the listener can read the new settings from it. Without a
    // listener or selector the event is dropped.
    if (listener_ && selector) (listener_->*selector)(this);
}

void DrawPensMenu::setDataControl(const DataControl& data) {
    // Must come first: the slider callback set off further down reads the pen type from
    // dataControl to find the scale it writes.
    dataControl = data;
    const ResourcesLoader* loader = VXSingleton<ResourcesLoader>::instance();
    if (segments_) {
        segments_->setSelectedIndex(data.penType);
        segments_->setNormalPenColor(loader->usedColor(data.normalPenColorIndex));
        segments_->setLightPenColor(loader->usedColor(data.lightPenColorIndex));
        const ColorPair& pair = loader->doubleColor(data.doubleColorPenColorIndex);
        segments_->setDoubleColorPenColor(pair.outside, pair.inside);
        segments_->setChalkPenColor(loader->usedColor(data.chalkPenColorIndex));
    }
    const int type = data.penType;
    float* scale = scaleOf(type);
    // An unknown type stops here, before it could index the tables below. The segments have their
    // colours by then, but the list, slider, indicator and title stay as they were.
    if (!scale) return;
    // In the order of the pen types. The random-colour pen has no stored index, so the list is
    // given 0 for it.
    const int colourIndex[5] = {data.normalPenColorIndex, data.lightPenColorIndex, data.doubleColorPenColorIndex,
                                data.chalkPenColorIndex, 0};
    if (list_) {
        list_->setPenType(type);
        list_->setSelectedIndex(colourIndex[type]);
    }
    // Copied before the slider moves, because its callback overwrites *scale; the indicator is
    // then set from the value that was passed in.
    const float passed = *scale;
    if (slider_) slider_->setValue(valueForScale(type, passed));  // reported: writes the clamped scale back
    showWidthOf(type, passed);
    setTitle(kTitleKeys[type]);
}

// Runs for the child's drags and for setValue from code. It stores the width for the current pen
// and updates the dot, but tells the listener nothing.
void DrawPensMenu::penWidthSliderValueChangedCallback(eng::Ref*, unsigned) {
    if (!slider_) return;
    const int type = dataControl.penType;
    float* scale = scaleOf(type);
    if (!scale) return;
    *scale = scaleForValue(type, slider_->getValue());
    showWidthOf(type, *scale);
}

void DrawPensMenu::penTypeSegmentedControlValueChangedCallback(eng::Ref*) {
    if (!segments_) return;
    const int type = segments_->getSelectedIndex();
    // Stored before the slider is moved, so that the slider's report lands in the new pen's scale
    // and not in the previous pen's.
    dataControl.penType = type;
    float* scale = scaleOf(type);
    if (scale) {
        const int colourIndex[5] = {dataControl.normalPenColorIndex, dataControl.lightPenColorIndex,
                                    dataControl.doubleColorPenColorIndex, dataControl.chalkPenColorIndex, 0};
        if (list_) {
            list_->setPenType(type);
            list_->setSelectedIndex(colourIndex[type]);
        }
        // Each pen keeps its own scale, so the slider jumps to the one last stored for this type.
        if (slider_) slider_->setValue(valueForScale(type, *scale));
        showWidthOf(type, *scale);
        setTitle(kPickedTitleKeys[type]);
    }
    // The picker stays open after a change of pen type, so a colour can still be picked for it.
    tell(styleChanged_);
}

void DrawPensMenu::drawPensListLayerValueChangedCallback(eng::Ref*) {
    if (!list_) return;
    const int index = list_->getSelectedIndex();
    const ResourcesLoader* loader = VXSingleton<ResourcesLoader>::instance();
    // The index belongs to the current pen alone, and its segment is tinted at once to match. For
    // type 4 nothing is stored, but the listener is still told and asked to close.
    switch (dataControl.penType) {
        case 0:
            dataControl.normalPenColorIndex = index;
            if (segments_) segments_->setNormalPenColor(loader->usedColor(index));
            break;
        case 1:
            dataControl.lightPenColorIndex = index;
            if (segments_) segments_->setLightPenColor(loader->usedColor(index));
            break;
        case 2: {
            dataControl.doubleColorPenColorIndex = index;
            const ColorPair& pair = loader->doubleColor(index);
            if (segments_) segments_->setDoubleColorPenColor(pair.outside, pair.inside);
            break;
        }
        case 3:
            dataControl.chalkPenColorIndex = index;
            if (segments_) segments_->setChalkPenColor(loader->usedColor(index));
            break;
        default:
            break;
    }
    eng::RefPtr<DrawPensMenu> self(this);  // the listener may hide and free the picker
    tell(styleChanged_);
    tell(close_);
}

void DrawPensMenu::closeButtonPressedCallback(eng::Ref*, unsigned) { tell(close_); }

void DrawPensMenu::keyBackClicked() { tell(close_); }

// ---------------------------------------------------------------- stamp picker

DrawStampsMenu* DrawStampsMenu::create() { return eng::createAutoreleased<DrawStampsMenu>(); }

bool DrawStampsMenu::init() {
    if (!eng::Layer::init()) return false;
    setKeypadEnabled(true);
    selected_ = 0;
    const eng::Size size = getContentSize();
    eng::Sprite* board = boardOn(this, "DrawResources/ui/draw_uibg2.png", 40 * S());
    const eng::Size b = board ? board->getContentSize() : eng::Size(320 * S(), 360 * S());
    eng::Node* onBoard = board ? static_cast<eng::Node*>(board) : static_cast<eng::Node*>(this);

    // This board is lowered by 40 units, so 45 places the button's centre 5 units below its top
    // edge.
    closeButton_ = closeButtonOn(this, eng::Vec2((size.width + b.width) / 2 - 15 * S(),
                                                 (size.height + b.height) / 2 - 45 * S()));
    if (closeButton_)
        closeButton_->addTargetWithActionForControlEvents(this, ENG_CONTROL(DrawStampsMenu::closeButtonPressedCallback),
                                                          eng::ControlEvent::TouchUpInside);
    // The title never changes in this picker, so the label pointer is local and dropped after
    // init.
    eng::TextLabel* label = nullptr;
    if (HUSticker* title = titleSticker(label, picker::text("Stamp"))) {
        title->setPosition(eng::Vec2(b.width / 2, b.height - 22 * S()));
        onBoard->addChild(title, 0);
    }
    if (StarsBar* stars = StarsBar::create()) {
        stars->setPosition(eng::Vec2(b.width / 2, b.height - 4 * S()));
        onBoard->addChild(stars, 0);
    }
    list_ = DrawStampsListLayer::create(260 * S(), 280 * S());
    if (list_) {
        list_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        list_->setPosition(eng::Vec2(b.width / 2, b.height / 2 + 6 * S()));
        list_->setListener(this);
        list_->setValueChangedSelector(ENG_CALLFUNCO(DrawStampsMenu::drawStampsListLayerValueChangedCallback));
        onBoard->addChild(list_, 0);
    }
    return true;
}

void DrawStampsMenu::tell(eng::SEL_CallFuncO selector) {
    if (listener_ && selector) (listener_->*selector)(this);
}

// Keeps the picker's own index and the list's in step, without telling the listener. The index is
// passed on unchecked.
void DrawStampsMenu::setSelectedIndex(int index) {
    selected_ = index;
    if (list_) list_->setSelectedIndex(index);
}

void DrawStampsMenu::drawStampsListLayerValueChangedCallback(eng::Ref*) {
    // The pick is stored first, so the listener finds the new stamp when it is told of the change.
    if (list_) setSelectedIndex(list_->getSelectedIndex());
    // Holds the picker until the method ends: the second tell still reads listener_ and close_,
    // even if the first call made the owner let go of it.
    eng::RefPtr<DrawStampsMenu> self(this);
    tell(stampChanged_);
    tell(close_);
}

void DrawStampsMenu::closeButtonPressedCallback(eng::Ref*, unsigned) { tell(close_); }

// The back key takes the same way out as the close button: the selection stays as it is and no
// change is reported.
void DrawStampsMenu::keyBackClicked() { tell(close_); }

}  // namespace BriselDraw
