/*
 * Implements a full-window node that can receive touches, keys and accelerometer samples, and a
 * subclass that fills its area with one colour. What a layer listens to is kept in flags that can
 * be set at any time. On entering the stage the layer registers with the Director's dispatchers
 * according to those flags, and on exit it undoes the same registrations. A setter called while
 * the layer is running also updates the dispatcher at once, so flags and registrations stay in
 * step.
 */
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Node.h"

namespace eng {

Layer* Layer::create() { return createAutoreleased<Layer>(); }

Layer::Layer() {
    ignoreAnchor_ = true;
    anchor_ = Vec2(0.5f, 0.5f);
}

Layer::~Layer() = default;

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

// Reads mode, priority and swallowing at the moment of registration. A later change to those
// fields has no effect on the dispatcher until the layer registers again, which is why their
// setters go through LAYER_REREGISTER.
void Layer::registerWithTouchDispatcher() {
    TouchDispatcher* d = Director::getInstance()->getTouchDispatcher();
    if (touchMode_ == TouchMode::Standard)
        d->addStandardDelegate(this, touchPriority_);
    else
        d->addTargetedDelegate(this, touchPriority_, swallowsTouches_);
}

void Layer::unregisterWithTouchDispatcher() { Director::getInstance()->getTouchDispatcher()->removeDelegate(this); }

void Layer::setTouchEnabled(bool enabled) {
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    // Off stage only the flag changes; onEnter reads it later. Registering here as well would make
    // onEnter register the layer a second time.
    if (!running_) return;
    if (enabled)
        registerWithTouchDispatcher();
    else
        unregisterWithTouchDispatcher();
}

// Changing how the layer registers while it is registered re-registers it.
#define LAYER_REREGISTER(assign)                                   \
    do {                                                           \
        bool live = touchEnabled_ && running_;                     \
        if (live) unregisterWithTouchDispatcher();                 \
        assign;                                                    \
        if (live) registerWithTouchDispatcher();                   \
    } while (0)

void Layer::setTouchMode(TouchMode mode) {
    if (touchMode_ == mode) return;
    // The assignment is passed into the macro so that it falls between unregistering and
    // registering; the new registration then picks up the new value.
    LAYER_REREGISTER(touchMode_ = mode);
}

void Layer::setTouchPriority(int priority) {
    if (touchPriority_ == priority) return;
    LAYER_REREGISTER(touchPriority_ = priority);
}

void Layer::setSwallowsTouches(bool swallows) {
    if (swallowsTouches_ == swallows) return;
    LAYER_REREGISTER(swallowsTouches_ = swallows);
}
#undef LAYER_REREGISTER

void Layer::setKeypadEnabled(bool enabled) {
    if (keypadEnabled_ == enabled) return;
    keypadEnabled_ = enabled;
    if (!running_) return;
    KeypadDispatcher* k = Director::getInstance()->getKeypadDispatcher();
    if (enabled)
        k->addDelegate(this);
    else
        k->removeDelegate(this);
}

void Layer::setAccelerometerEnabled(bool enabled) {
    if (accelerometerEnabled_ == enabled) return;
    accelerometerEnabled_ = enabled;
    if (!running_) return;
    Accelerometer* a = Director::getInstance()->getAccelerometer();
    if (enabled)
        a->setDelegate(this);
    else
        a->removeDelegate(this);
}

// The interval belongs to the Director's accelerometer, not to this layer. It takes effect even
// when this layer is off stage or not listening, and it stays after the layer leaves.
void Layer::setAccelerometerInterval(double seconds) {
    Director::getInstance()->getAccelerometer()->setInterval(seconds);
}

void Layer::onEnter() {
    // A parent registers before its children.
    Director* d = Director::getInstance();
    // The order matters for keys: the keypad dispatcher calls the last delegate added, so a child
    // layer that enters after its parent hears the key first.
    if (touchEnabled_) registerWithTouchDispatcher();
    if (keypadEnabled_) d->getKeypadDispatcher()->addDelegate(this);
    if (accelerometerEnabled_) d->getAccelerometer()->setDelegate(this);
    Node::onEnter();
}

void Layer::onExit() {
    Director* d = Director::getInstance();
    if (touchEnabled_) unregisterWithTouchDispatcher();
    if (keypadEnabled_) d->getKeypadDispatcher()->removeDelegate(this);
    if (accelerometerEnabled_) d->getAccelerometer()->removeDelegate(this);
    Node::onExit();
}

// --- ColorLayer ---------------------------------------------------------------

ColorLayer* ColorLayer::create() { return createAutoreleased<ColorLayer>(); }

// A failed allocation gives null instead of throwing, and deleting null is harmless, so both
// failures end in the same two lines. On success the autorelease pool owns the layer until someone
// retains it.
ColorLayer* ColorLayer::create(const Color4B& color) {
    auto* layer = new (std::nothrow) ColorLayer();
    if (layer && layer->initWithColor(color)) return static_cast<ColorLayer*>(layer->autorelease());
    delete layer;
    return nullptr;
}

ColorLayer* ColorLayer::create(const Color4B& color, float width, float height) {
    auto* layer = new (std::nothrow) ColorLayer();
    if (layer && layer->initWithColor(color, width, height)) return static_cast<ColorLayer*>(layer->autorelease());
    delete layer;
    return nullptr;
}

bool ColorLayer::initWithColor(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool ColorLayer::initWithColor(const Color4B& color, float width, float height) {
    // Layer::init sizes the layer to the window, so the requested size has to be set after it.
    if (!Layer::init()) return false;
    // The colour is split: red, green and blue go to color_, alpha to opacity_. Color4B(255, 0, 0,
    // 128) becomes pure red with opacity 128.
    color_ = Color3B(color.r, color.g, color.b);
    opacity_ = color.a;
    setContentSize(Size(width, height));
    return true;
}

void ColorLayer::draw(Renderer& renderer, const AffineTransform& world) {
    // With premultiplied blending, zero opacity adds nothing and leaves the background as it is,
    // so the quad can be skipped. Other blend functions may still change the background and are
    // drawn.
    if (opacity_ == 0 && blend_ == BlendFunc::PREMULTIPLIED) return;
    Color4B c = premultipliedColor(color_, opacity_);
    float w = contentSize_.width, h = contentSize_.height;
    Quad q;
    // Corners are transformed one by one, so rotation and skew in the world transform carry over
    // to the quad. No texture is passed, so the vertex colour alone fills it.
    q.bl = {world.apply({0, 0}), c, 0, 0};
    q.br = {world.apply({w, 0}), c, 1, 0};
    q.tl = {world.apply({0, h}), c, 0, 1};
    q.tr = {world.apply({w, h}), c, 1, 1};
    renderer.drawQuads(nullptr, &q, 1, blend_);
}

}  // namespace eng
