// Scenes: backgrounds that read as places (the hall, a treatment room, the
// mini-game worlds, the colouring page) and the drawn patient, made of
// gradients and simple shapes at whatever size the manifest gives. Every
// position is a fraction of the size, so a scene fits any picture; the
// picture's colour tints it, so rooms of one kind still differ.
#include <algorithm>
#include <cmath>

#include "artgen/Draw.h"

namespace artgen {
namespace {

using paint::Colour;

// Channels are narrowed to eight bits without clamping, so callers must keep them within 0..255:
// 256 would come out as 0. Alpha is opaque unless given.
Colour rgb(int r, int g, int b, int a = 255) { return Colour{uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)}; }
Colour tint(Rgb c) { return Colour{c.r, c.g, c.b, 255}; }

// A small deterministic sequence for scattering clouds, flowers, pebbles.
struct Scatter {
    // Every draw moves this on, so one extra next() in a scene changes what the later draws give
    // and shifts the shapes placed after it.
    uint32_t state;
    // Seed 0 is replaced by 1, so those two seeds scatter alike.
    explicit Scatter(uint32_t seed) : state(seed ? seed : 1u) {}
    int next(int n) {
        state = state * 1664525u + 1013904223u;
        // The low eight bits are dropped because in a sequence of this type they repeat after very
        // short cycles. With seed 1 the first state is 1015568748, shifted 3967065, so next(10)
        // gives 5. An n of zero or less gives 0 instead of dividing by it, but the state has still
        // moved on.
        return n > 0 ? int((state >> 8) % uint32_t(n)) : 0;
    }
};

const Colour kSkin = rgb(255, 214, 170);
const Colour kSkinShade = rgb(236, 178, 130);
const Colour kWhite = rgb(255, 255, 255);

// The four ovals overlap into one puff. At size 100 it reaches from 70 left of x to 76 right of
// it, so the size is about two thirds of the real width. The lower edges lie at 30 to 32 below y,
// which makes the base nearly level.
void cloud(Canvas& c, double x, double y, double size) {
    const Colour white = rgb(255, 255, 255, 235);
    paint::ellipse(c, x, y, size * 0.55, size * 0.32, white);
    paint::ellipse(c, x - size * 0.38, y + size * 0.08, size * 0.32, size * 0.22, white);
    paint::ellipse(c, x + size * 0.4, y + size * 0.06, size * 0.36, size * 0.24, white);
    paint::ellipse(c, x + size * 0.05, y - size * 0.2, size * 0.3, size * 0.26, white);
}

// Twelve rays stand 30 degrees apart and start at 1.25 r, leaving a ring of sky between them and
// the disc. The paler spot, up and to the left, is drawn last so that it lies on the disc.
void sun(Canvas& c, double x, double y, double r) {
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        paint::capsule(c, x + std::cos(a) * r * 1.25, y + std::sin(a) * r * 1.25, x + std::cos(a) * r * 1.6,
                       y + std::sin(a) * r * 1.6, std::max(1.0, r * 0.09), rgb(255, 200, 40));
    }
    paint::ellipse(c, x, y, r, r, rgb(255, 214, 60));
    paint::ellipse(c, x - r * 0.25, y - r * 0.25, r * 0.45, r * 0.45, rgb(255, 236, 130));
}

// Fills the strip from the top down to y1, not the whole canvas, so scenes with a horizon pass its
// height. The sun comes before the clouds, so a cloud can drift across it.
void sky(Canvas& c, int y1, Rgb colour, Scatter& s, bool withSun) {
    const int w = c.width;
    const Colour top = paint::mix(rgb(70, 150, 235), tint(colour), 15);
    paint::verticalGradient(c, 0, 0, w, y1, top, rgb(200, 232, 255));
    // The radius follows the shorter side, so a shallow strip gets a small sun. Above the minimum
    // of 4, the rays reach at most 0.128 of y1 from the centre, which lies 0.14 of y1 plus 4 down,
    // so they stay below the top edge.
    if (withSun) sun(c, w * 0.8, y1 * 0.14 + 4, std::max(4.0, std::min(w, y1) * 0.08));
    const int clouds = 3 + s.next(2);
    // The clouds share out 0.8 of the width evenly, then get a random nudge of less than w/12.
    // With four clouds the starting points are 0.12, 0.32, 0.52 and 0.72 of the width, so they
    // don't all bunch up on one side.
    for (int i = 0; i < clouds; ++i) {
        const double size = std::max(6.0, w * (0.16 + s.next(10) / 100.0));
        cloud(c, w * (0.12 + 0.8 * i / clouds) + s.next(std::max(1, w / 12)),
              y1 * (0.18 + s.next(50) / 100.0), size);
    }
}

void planks(Canvas& c, int y0, int y1, Colour wood, bool vertical) {
    const int w = c.width;
    paint::rect(c, 0, y0, w, y1, wood);
    // The minimum of 4 keeps the loops below moving: a tiny picture would otherwise give a step of
    // 0 and they would not end. A floor 200 high has boards of 50, with seams at 50, 100 and 150
    // from its top.
    const int plank = std::max(4, vertical ? w / 8 : (y1 - y0) / 4);
    const Colour seam = paint::shade(wood, 78);
    if (vertical) {
        for (int x = plank; x < w; x += plank) paint::rect(c, x, y0, x + std::max(1, w / 160), y1, seam);
    } else {
        for (int y = y0 + plank; y < y1; y += plank) paint::rect(c, 0, y, w, y + std::max(1, plank / 10), seam);
        // Board ends, staggered.
        int row = 0;
        // Odd rows start their joints w/6 further right, so the ends of neighbouring boards don't
        // line up. At width 320 the even rows have joints at 64 and 224, the odd ones at 117 and
        // 277.
        for (int y = y0; y < y1; y += plank, ++row)
            for (int x = (row % 2) * w / 6 + w / 5; x < w; x += w / 2)
                paint::rect(c, x, y, x + std::max(1, w / 160), std::min(y1, y + plank), seam);
    }
    // Black fading to nothing over the top sixth reads as the shadow at the foot of the wall. It
    // must come after the boards, since it darkens what is already there.
    paint::verticalGradient(c, 0, y0, w, y0 + std::max(1, (y1 - y0) / 6), rgb(0, 0, 0, 40), rgb(0, 0, 0, 0));
}

void tiles(Canvas& c, int y0, int y1, Colour a, Colour b) {
    const int w = c.width;
    // Tiles are half as high as wide, to look foreshortened: 40 by 20 at width 320. The minimum of
    // 4 leaves a row step of 2, so neither loop can stall on a tiny picture.
    const int size = std::max(4, w / 8);
    for (int y = y0, row = 0; y < y1; y += size / 2, ++row)
        for (int x = 0, col = 0; x < w; x += size, ++col)
            paint::rect(c, x, y, x + size, std::min(y1, y + size / 2), (row + col) % 2 ? a : b);
    paint::verticalGradient(c, 0, y0, w, y0 + std::max(1, (y1 - y0) / 5), rgb(0, 0, 0, 50), rgb(0, 0, 0, 0));
}

// The bars are 0.36 r thick and 1.2 r long, with their edges cut to whole pixels. A radius of 3,
// the smallest the callers pass, gives a thickness of 1.08, so a bar still covers at least one
// pixel; a smaller radius could lose it.
void redCross(Canvas& c, double x, double y, double r) {
    paint::ellipse(c, x, y, r, r, kWhite);
    paint::ellipse(c, x, y, r * 0.9, r * 0.9, rgb(255, 240, 240));
    paint::rect(c, int(x - r * 0.18), int(y - r * 0.6), int(x + r * 0.18), int(y + r * 0.6), rgb(230, 50, 60));
    paint::rect(c, int(x - r * 0.6), int(y - r * 0.18), int(x + r * 0.6), int(y + r * 0.18), rgb(230, 50, 60));
}

void window(Canvas& c, double x0, double y0, double x1, double y1, Scatter& s) {
    const double f = std::max(2.0, (x1 - x0) * 0.06);
    paint::roundRect(c, x0, y0, x1, y1, f, kWhite);
    // The sky paints from the canvas's left edge across its full width, so it needs a canvas of
    // its own to stay inside the frame. Both sides are kept at 1 or more for windows smaller than
    // their frame.
    Canvas pane(std::max(1, int(x1 - x0 - 2 * f)), std::max(1, int(y1 - y0 - 2 * f)));
    sky(pane, pane.height, Rgb{120, 180, 240}, s, true);
    for (int y = 0; y < pane.height; ++y)
        for (int x = 0; x < pane.width; ++x) {
            const uint8_t* p = pane.at(x, y);
            // The pane's alpha is passed as the coverage, with the colour itself opaque, so a
            // see-through pane pixel would leave the white behind it showing.
            paint::blend(c, int(x0 + f) + x, int(y0 + f) + y, Colour{p[0], p[1], p[2], 255}, p[3]);
        }
    // The glazing bars come after the pane, or the copied sky would cover them.
    paint::rect(c, int((x0 + x1) / 2 - f / 2), int(y0), int((x0 + x1) / 2 + f / 2), int(y1), kWhite);
    paint::rect(c, int(x0), int((y0 + y1) / 2 - f / 2), int(x1), int((y0 + y1) / 2 + f / 2), kWhite);
}

void drawHall(Canvas& c, Rgb colour, Scatter& s) {
    const int w = c.width, h = c.height;
    // Multiplying before dividing keeps the fraction exact to the pixel: h = 150 gives 90, while h
    // / 100 * 60 would give 60.
    const int floorY = h * 60 / 100;
    const Colour wall = paint::mix(rgb(214, 240, 228), tint(colour), 12);
    paint::verticalGradient(c, 0, 0, w, floorY, paint::lighten(wall, 30), wall);
    // A stripe along the wall and the skirting board.
    paint::rect(c, 0, floorY * 80 / 100, w, floorY * 84 / 100, paint::mix(wall, rgb(90, 170, 200), 45));
    paint::rect(c, 0, floorY - std::max(2, h / 60), w, floorY, rgb(150, 110, 80));
    tiles(c, floorY, h, rgb(250, 236, 205), rgb(236, 214, 176));
    // The radius follows the shorter side, so the badge stays round and modest in both wide and
    // tall halls.
    redCross(c, w * 0.5, h * 0.07, std::max(4.0, std::min(w, h) * 0.05));
    // A plant in each corner.
    for (double px : {w * 0.06, w * 0.94}) {
        // The pot ends a little below the floor line, so it stands on the tiles in front of the
        // skirting board. The plants are drawn last for the same reason.
        paint::roundRect(c, px - w * 0.035, floorY - h * 0.05, px + w * 0.035, floorY + h * 0.01, 2, rgb(200, 110, 70));
        paint::ellipse(c, px, floorY - h * 0.08, w * 0.05, h * 0.045, rgb(70, 170, 90));
        paint::ellipse(c, px - w * 0.02, floorY - h * 0.11, w * 0.03, h * 0.03, rgb(90, 190, 100));
    }
    (void)s;
}

void drawRoom(Canvas& c, Rgb colour, Scatter& s) {
    const int w = c.width, h = c.height;
    const int floorY = h * 62 / 100;
    const Colour wall = paint::mix(rgb(210, 232, 250), tint(colour), 22);
    paint::verticalGradient(c, 0, 0, w, floorY, paint::lighten(wall, 35), wall);
    // Wallpaper dots.
    for (int y = h / 24; y < floorY - h / 24; y += std::max(6, h / 16))
        for (int x = (y / std::max(6, h / 16)) % 2 * w / 16 + w / 32; x < w; x += std::max(6, w / 8))
            paint::ellipse(c, x, y, std::max(1.0, w / 120.0), std::max(1.0, w / 120.0), paint::shade(wall, 92));
    // The window draws its clouds from the same sequence as the room, so the seed changes the view
    // outside. Its sky has a fixed blue and doesn't take the room's colour.
    window(c, w * 0.08, h * 0.14, w * 0.4, h * 0.38, s);
    // A cabinet with the red cross.
    paint::roundRect(c, w * 0.62, h * 0.16, w * 0.9, h * 0.36, 3, kWhite);
    // The line at 0.76 halves the cabinet, which runs from 0.62 to 0.9, into two doors. The cross
    // at 0.69 is the middle of the left one.
    paint::rect(c, int(w * 0.76), int(h * 0.17), int(w * 0.76) + std::max(1, w / 160), int(h * 0.35), rgb(200, 200, 210));
    redCross(c, w * 0.69, h * 0.26, std::max(3.0, w * 0.04));
    paint::rect(c, 0, floorY - std::max(2, h / 60), w, floorY, rgb(120, 150, 190));
    planks(c, floorY, h, paint::mix(rgb(222, 184, 135), tint(colour), 10), false);
}

void drawWater(Canvas& c, Rgb colour, Scatter& s) {
    const int w = c.width, h = c.height;
    const int seaY = h * 22 / 100, sandY = h * 92 / 100;
    // The sky ends at the sea, so the sun is scaled to that strip: at 480 by 800 the strip is 176
    // high and the sun's radius about 14.
    sky(c, seaY, Rgb{120, 180, 240}, s, true);
    paint::verticalGradient(c, 0, seaY, w, sandY, paint::mix(rgb(70, 200, 220), tint(colour), 10), rgb(20, 70, 150));
    // Each row of glints starts at a new random x, so they don't form columns. The step minimums
    // keep both loops advancing on small pictures.
    for (int y = seaY + h / 30; y < sandY; y += std::max(6, h / 14))
        for (int x = s.next(std::max(1, w / 6)); x < w; x += std::max(8, w / 4))
            paint::capsule(c, x, y, x + w * 0.08, y, std::max(1.0, h / 300.0), rgb(255, 255, 255, 90));
    // Waves along the surface.
    for (int x = 0; x < w; x += std::max(4, w / 10))
        paint::ellipse(c, x + w / 20.0, seaY, w / 20.0, std::max(2.0, h / 90.0), rgb(120, 220, 235));
    paint::verticalGradient(c, 0, sandY, w, h, rgb(245, 220, 160), rgb(220, 190, 120));
    for (int i = 0; i < 8; ++i)
        paint::ellipse(c, s.next(w), sandY + s.next(std::max(1, h - sandY)), w / 60.0 + 1, h / 200.0 + 1,
                       rgb(200, 170, 120));
    // Each weed is four ovals stacked upwards from the sand and shifted 2 pixels left and right in
    // turn, which makes it wavy. At height 800 they are 20 apart and 32 tall, so they join up. The
    // starting points are a quarter of the width apart and the nudge is below a tenth, so weeds
    // keep their order on pictures at least 10 wide.
    for (int i = 0; i < 4; ++i) {
        const double x = w * (0.1 + 0.25 * i) + s.next(std::max(1, w / 10));
        for (int k = 0; k < 4; ++k)
            paint::ellipse(c, x + (k % 2 ? 2 : -2), sandY - k * h * 0.025, w * 0.012 + 1, h * 0.02, rgb(40, 150, 80));
    }
}

void drawBricks(Canvas& c, Rgb colour, Scatter& s) {
    const int w = c.width, h = c.height;
    const Colour mortar = rgb(70, 60, 90);
    paint::rect(c, 0, 0, w, h, mortar);
    // The minimums leave a brick something to show after the one-pixel inset on each side: 4 by 8
    // still gives a face of 2 by 6. The mortar seen between two bricks is the sum of their insets,
    // 2 pixels.
    const int bh = std::max(4, h / 24), bw = std::max(8, w / 6);
    const Colour brick = paint::mix(rgb(120, 80, 150), tint(colour), 30);
    int row = 0;
    for (int y = 0; y < h; y += bh, ++row)
        for (int x = (row % 2) ? -bw / 2 : 0; x < w; x += bw) {
            // One draw per brick gives a shade from 80 to 97, so the wall is uneven but repeats
            // for the same seed and size.
            const Colour b = paint::shade(brick, 80 + s.next(18));
            paint::rect(c, x + 1, y + 1, x + bw - 1, y + bh - 1, b);
            paint::rect(c, x + 1, y + 1, x + bw - 1, y + 1 + std::max(1, bh / 6), paint::lighten(b, 15));
        }
    // Darker towards the bottom, where the paddle plays.
    paint::verticalGradient(c, 0, 0, w, h, rgb(0, 0, 30, 0), rgb(0, 0, 30, 120));
}

void drawLadder(Canvas& c, Rgb colour, Scatter& s) {
    const int w = c.width, h = c.height;
    sky(c, h, colour, s, false);
    const Colour wood = rgb(170, 110, 60);
    const double left = w * 0.3, right = w * 0.7, rail = std::max(2.0, w * 0.025);
    // The rungs end exactly where the rails begin, so the two don't overlap. The step of at least
    // 6 stays above the smallest rung thickness of 2, so gaps remain on a small picture.
    for (int y = int(h * 0.03); y < h; y += std::max(6, h / 12))
        paint::rect(c, int(left), y, int(right), y + std::max(2, h / 90), paint::lighten(wood, 10));
    paint::rect(c, int(left - rail), 0, int(left), h, wood);
    paint::rect(c, int(right), 0, int(right + rail), h, wood);
    // Both ends have the same green and differ in alpha alone, so the grass fades in over the sky
    // without a dark band.
    paint::verticalGradient(c, 0, h * 9 / 10, w, h, rgb(90, 190, 90, 0), rgb(90, 190, 90, 255));
}

void drawGrass(Canvas& c, Rgb colour, Scatter& s) {
    const int w = c.width, h = c.height;
    const int groundY = h * 68 / 100;
    // The sky is carried past the horizon to h/10 below it, while the ground starts at h/12 below,
    // so no unpainted strip can show between the hills. At height 480 they overlap from 366 to
    // 374.
    sky(c, groundY + h / 10, colour, s, true);
    paint::ellipse(c, w * 0.2, groundY + h * 0.08, w * 0.6, h * 0.14, rgb(120, 200, 100));
    paint::ellipse(c, w * 0.85, groundY + h * 0.1, w * 0.55, h * 0.16, rgb(100, 185, 90));
    paint::verticalGradient(c, 0, groundY + h / 12, w, h, rgb(100, 190, 80), rgb(60, 150, 60));
    for (int i = 0; i < 10; ++i) {
        // Flowers start h/8 below the horizon, clear of the ground's upper edge. At height 480
        // that puts their centres between 386 and 479.
        const double x = s.next(w), y = groundY + h / 8 + s.next(std::max(1, h - groundY - h / 8));
        const Colour petal = i % 3 == 0 ? rgb(255, 120, 160) : i % 3 == 1 ? rgb(255, 230, 90) : kWhite;
        const double r = std::max(1.5, w / 90.0);
        for (int k = 0; k < 4; ++k)
            paint::ellipse(c, x + std::cos(k * M_PI / 2) * r, y + std::sin(k * M_PI / 2) * r, r, r, petal);
        // The petals' circles all touch the flower's centre, so the heart is drawn after them to
        // cover the place where they meet.
        paint::ellipse(c, x, y, r * 0.8, r * 0.8, rgb(250, 180, 40));
    }
}

void drawPage(Canvas& c, Rgb colour, Scatter&) {
    const int w = c.width, h = c.height;
    paint::rect(c, 0, 0, w, h, paint::mix(rgb(255, 250, 240), tint(colour), 5));
    // Rules are one pixel thick at any size, and the margin line is drawn later so that it runs
    // unbroken across them.
    for (int y = h / 10; y < h; y += std::max(6, h / 18)) paint::rect(c, 0, y, w, y + 1, rgb(205, 225, 245));
    paint::rect(c, w / 10, 0, w / 10 + std::max(1, w / 200), h, rgb(245, 170, 170));
    paint::rect(c, 0, 0, w, std::max(1, h / 160), rgb(220, 210, 190));
    paint::rect(c, 0, h - std::max(1, h / 160), w, h, rgb(220, 210, 190));
}

void drawWood(Canvas& c, Rgb colour, Scatter&) {
    const int w = c.width, h = c.height;
    const Colour wood = paint::mix(rgb(205, 150, 95), tint(colour), 12);
    planks(c, 0, h, wood, false);
    // The light edge covers the upper half of the shadow that planks lays over the top sixth; the
    // lower half stays and sets the edge off from the boards.
    paint::rect(c, 0, 0, w, std::max(2, h / 12), paint::lighten(wood, 25));
    paint::rect(c, 0, h - std::max(1, h / 20), w, h, paint::shade(wood, 70));
}

void drawPanel(Canvas& c, Rgb colour, Scatter&) {
    const int w = c.width, h = c.height;
    const double r = std::max(4.0, std::min(w, h) * 0.1);
    const Colour base = tint(colour);
    paint::roundRect(c, 0, 0, w, h, r, paint::shade(base, 60));
    const double b = std::max(2.0, std::min(w, h) * 0.025);
    // The radius shrinks by the inset, so the inner corners stay concentric with the rim. At 400
    // by 400 the rim has radius 40 and the border, 10 further in, has 30.
    paint::roundRect(c, b, b, w - b, h - b, r - b, paint::lighten(base, 70));
    Canvas grad(w, h);
    paint::verticalGradient(grad, 0, 0, w, h, paint::lighten(base, 88), paint::lighten(base, 55));
    const double b2 = b * 2.2;
    // A gradient fills a plain rectangle, so the rounded shape is drawn on its own canvas and its
    // alpha then decides how much of the gradient reaches each pixel. Pixels outside the shape
    // have alpha 0 and are skipped, which relies on a new canvas starting transparent.
    Canvas shapeMask(w, h);
    // On small panels the minimum sizes make the inset larger than the corner: with a shorter side
    // of 40, r is 4 and b2 is 4.4, so the radius must be held at 1.
    paint::roundRect(shapeMask, b2, b2, w - b2, h - b2, std::max(1.0, r - b2), kWhite);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t cover = shapeMask.at(x, y)[3];
            if (!cover) continue;
            const uint8_t* g = grad.at(x, y);
            paint::blend(c, x, y, Colour{g[0], g[1], g[2], 255}, cover);
        }
}

// A standing child, for the hall: the head circle where the face part
// goes, then neck, shirt, arms, trousers and shoes down to the bottom.
void drawChild(Canvas& c, const PictureStyle& st, Rgb colour) {
    const int w = c.width, h = c.height;
    // The head's diameter sets the widths of the body and the picture's height its length, so a
    // taller picture gives a longer child, not a broader one. headX and headY count only when
    // headD is above zero. At 200 by 400 with no head given, d is 90, the neck is at about 91 and
    // the hip at about 252.
    const double d = st.headD > 0 ? st.headD : std::min(w, h) * 0.45;
    const double hx = st.headD > 0 ? st.headX : w / 2.0, hy = st.headD > 0 ? st.headY : d * 0.55;
    const double neck = hy + d * 0.46;
    const double hip = neck + (h - neck) * 0.52;
    const double shoulder = d * 0.5;
    const Colour shirt = tint(colour), trousers = rgb(60, 90, 160), shoes = rgb(120, 60, 40);
    // Legs and shoes.
    for (double side : {-1.0, 1.0}) {
        const double lx = hx + side * shoulder * 0.42;
        paint::capsule(c, lx, hip, lx, h - d * 0.12, d * 0.16, trousers);
        // The shoe's centre is as far above the bottom edge as its own half-height, so the soles
        // rest exactly on that edge.
        paint::ellipse(c, lx + side * d * 0.06, h - d * 0.09, d * 0.2, d * 0.09, shoes);
    }
    // Arms behind the shirt, hands at the sides.
    for (double side : {-1.0, 1.0}) {
        const double ax = hx + side * shoulder * 0.95, handY = hip + (h - hip) * 0.1;
        paint::capsule(c, ax, neck + d * 0.15, ax + side * d * 0.1, handY, d * 0.12, paint::shade(shirt, 88));
        paint::ellipse(c, ax + side * d * 0.1, handY + d * 0.06, d * 0.11, d * 0.11, kSkin);
    }
    paint::capsule(c, hx, neck - d * 0.1, hx, neck + d * 0.08, d * 0.12, kSkinShade);
    paint::roundRect(c, hx - shoulder, neck, hx + shoulder, hip + d * 0.05, d * 0.22, shirt);
    // The waistband starts above the shirt's hem and reaches below it, which hides the hem and the
    // tops of the legs. It has to follow both.
    paint::roundRect(c, hx - shoulder, hip - d * 0.05, hx + shoulder, hip + d * 0.12, d * 0.06, trousers);
    // A red cross on the patient's shirt pocket would be too much: a heart.
    paint::ellipse(c, hx - d * 0.05, neck + d * 0.35, d * 0.07, d * 0.07, paint::lighten(shirt, 45));
    paint::ellipse(c, hx + d * 0.05, neck + d * 0.35, d * 0.07, d * 0.07, paint::lighten(shirt, 45));
    // The head under the face part: hair and skin.
    paint::ellipse(c, hx, hy - d * 0.04, d * 0.53, d * 0.53, rgb(120, 75, 40));
    // The face circle is smaller than the hair and sits a little lower, so the hair shows as a
    // broad cap on top and hardly at all under the chin.
    paint::ellipse(c, hx, hy, d * 0.48, d * 0.48, kSkin);
}

// A child lying on its front on the bench, seen from the side, the bottom
// bared where the needle goes (the spot) and the head, turned to the
// player, where head=x,y,d puts it (else well left of the bottom).
void drawLying(Canvas& c, const PictureStyle& st, Rgb colour) {
    const int w = c.width, h = c.height;
    // A negative coordinate means not given, and 0 is a real position; x and y are decided
    // separately. The head instead counts as given when its diameter is above zero.
    const double sx = st.spotX >= 0 ? st.spotX : w * 0.7, sy = st.spotY >= 0 ? st.spotY : h * 0.3;
    const double r = std::max(6.0, w * 0.09);  // the bottom's radius
    // The body's middle is placed 0.9 r below the spot, so the spot falls just inside the upper
    // edge of the shape drawn there. At 400 by 300 with nothing given, r is 36, the spot is at
    // 280, 90 and this line at 122.4.
    const double line = sy + r * 0.9;          // the middle of the body
    const double d = st.headD > 0 ? st.headD : r * 1.8;
    // The default keeps 4.5 r between head and spot, but never goes so far left that the head
    // would leave the picture.
    const double headX = st.headD > 0 ? st.headX : std::max(d * 0.6, sx - r * 4.5);
    const double headY = st.headD > 0 ? st.headY : line;
    const Colour shirt = tint(colour), shorts = rgb(70, 100, 180);
    // The bed: legs down to the floor, the frame, a sheet.
    const double bedLeft = headX - d * 1.1, bedTop = line + r * 0.55, bedBottom = line + r * 1.3;
    for (double x : {bedLeft + r * 0.4, w - r * 0.8})
        paint::rect(c, int(x - r * 0.15), int(bedBottom), int(x + r * 0.15), int(line + r * 3.2), rgb(150, 160, 175));
    // The right end lies beyond the picture's edge, so its rounded corners are cut off and the bed
    // seems to continue.
    paint::roundRect(c, bedLeft, bedTop, w + r, bedBottom, r * 0.25, rgb(120, 170, 220));
    paint::roundRect(c, bedLeft, bedTop - r * 0.2, w + r, bedTop + r * 0.35, r * 0.2, rgb(240, 248, 255));
    // Pillow under the head.
    paint::roundRect(c, headX - d * 0.9, headY + d * 0.1, headX + d * 0.7, headY + d * 0.75, d * 0.25, kWhite);
    // Legs to the right, feet up.
    paint::capsule(c, sx + r * 0.6, line + r * 0.1, w - r * 0.6, line + r * 0.25, r * 0.55, shorts);
    // Drawn over the shorts-coloured shape and starting further right, so the blue remains only
    // near the hip.
    paint::capsule(c, sx + r * 1.6, line + r * 0.15, w - r * 0.6, line + r * 0.3, r * 0.45, kSkin);
    paint::ellipse(c, w - r * 0.5, line - r * 0.05, r * 0.3, r * 0.5, kSkinShade);
    // The back, in the shirt, from the shoulders to the bottom.
    paint::capsule(c, headX + d * 0.35, (headY + line) / 2 + r * 0.1, sx - r * 0.4, line, r * 0.72, shirt);
    // An arm along the pillow.
    paint::capsule(c, headX + d * 0.5, headY + d * 0.3, headX - d * 0.2, headY + d * 0.45, std::max(1.0, d * 0.12),
                   kSkin);
    // The bared bottom, then the shorts pulled down below it.
    paint::ellipse(c, sx, line, r * 1.05, r * 0.98, kSkin);
    paint::ellipse(c, sx - r * 0.1, line - r * 0.2, r * 0.6, r * 0.5, rgb(255, 226, 190));
    paint::capsule(c, sx + r * 0.85, line - r * 0.55, sx + r * 0.95, line + r * 0.7, r * 0.3, shorts);
    // The head: hair, face, closed eyes and a small smile (the face part
    // goes over it where the room shows one).
    paint::ellipse(c, headX, headY - d * 0.04, d * 0.53, d * 0.53, rgb(120, 75, 40));
    paint::ellipse(c, headX, headY + d * 0.02, d * 0.45, d * 0.45, kSkin);
    for (double side : {-1.0, 1.0})
        paint::capsule(c, headX + side * d * 0.17 - d * 0.07, headY, headX + side * d * 0.17 + d * 0.07, headY,
                       std::max(1.0, d * 0.035), rgb(60, 40, 30));
    paint::ellipse(c, headX, headY + d * 0.22, d * 0.1, d * 0.06, rgb(220, 90, 90));
}

// A needle for the syringe: a steel needle from the top down to a coloured
// hub, the rest see-through, so the barrel the needle carries shows.
void drawNeedle(Canvas& c, const PictureStyle&, Rgb colour) {
    const int w = c.width, h = c.height;
    const double cx = w / 2.0, hubTop = h * 0.26, hubBottom = h * 0.36;
    // The shaft runs one pixel into the hub, which is drawn after it and hides the end, so no gap
    // opens between them. The minimum width keeps it visible on a narrow picture.
    paint::capsule(c, cx, 1, cx, hubTop + 1, std::max(0.8, w * 0.045), rgb(150, 160, 170));
    paint::capsule(c, cx - w * 0.02, 1, cx - w * 0.02, hubTop, std::max(0.5, w * 0.015), rgb(235, 240, 245));
    paint::roundRect(c, cx - w * 0.22, hubTop, cx + w * 0.22, hubBottom, w * 0.06, tint(colour));
    paint::roundRect(c, cx - w * 0.32, hubBottom - h * 0.02, cx + w * 0.32, hubBottom + h * 0.02, w * 0.04,
                     paint::shade(tint(colour), 80));
}

// A glass barrel: see-through, with marks and a finger flange at the
// bottom, so the plunger behind it and the medicine inside show.
void drawBarrel(Canvas& c, const PictureStyle&, Rgb colour) {
    const int w = c.width, h = c.height;
    // Both colours carry alpha 110, so mixing in the tint changes the hue and not how see-through
    // the glass is.
    const Colour glass = paint::mix(rgb(225, 245, 255, 110), Colour{colour.r, colour.g, colour.b, 110}, 20);
    paint::roundRect(c, w * 0.14, h * 0.02, w * 0.86, h * 0.94, w * 0.18, glass);
    paint::rect(c, int(w * 0.2), int(h * 0.05), int(w * 0.28), int(h * 0.9), rgb(255, 255, 255, 120));
    // Seven marks run from 0.2 to 0.8 of the height. Odd ones are longer, ending at 0.8 of the
    // width instead of 0.7.
    for (int i = 1; i < 8; ++i) {
        const int y = int(h * (0.1 + 0.1 * i));
        paint::rect(c, int(w * 0.55), y, int(w * (i % 2 ? 0.8 : 0.7)), y + std::max(1, h / 128), rgb(60, 90, 120, 200));
    }
    paint::roundRect(c, 0, h * 0.9, w, h * 0.97, w * 0.1, rgb(200, 220, 235, 230));
}

// The plunger: a rubber stopper at the top, a rod, and a wide thumb pad at
// the bottom that sticks out of the barrel.
void drawPlunger(Canvas& c, const PictureStyle&, Rgb colour) {
    const int w = c.width, h = c.height;
    paint::rect(c, int(w * 0.38), int(h * 0.08), int(w * 0.62), int(h * 0.92), rgb(235, 240, 245, 255));
    // The stopper and the pad are drawn after the rod and overlap its two ends, so the three parts
    // read as one piece.
    paint::roundRect(c, w * 0.12, 0, w * 0.88, h * 0.12, w * 0.12, rgb(70, 70, 80));
    paint::roundRect(c, 0, h * 0.9, w, h, w * 0.2, tint(colour));
}

// The common signature for scenes that need nothing beyond a colour and a scatter sequence.
// Figures and syringe parts take a PictureStyle, and the sky a height and a sun flag, so they
// can't be listed here.
struct SceneKind {
    const char* name;
    void (*draw)(Canvas&, Rgb, Scatter&);
};

// An entry here is picked up by isSceneName, sceneNames and drawScene alike. The six names outside
// the table are written out in each of those functions and must be kept in step by hand. Two names
// may share a function, as water and sea do.
constexpr SceneKind kScenes[] = {
    {"hall", drawHall},   {"room", drawRoom}, {"water", drawWater}, {"sea", drawWater},
    {"bricks", drawBricks}, {"ladder", drawLadder}, {"grass", drawGrass}, {"page", drawPage},
    {"wood", drawWood},   {"panel", drawPanel},
};

}  // namespace

// Names must match exactly, including case. A name accepted here is one that drawScene can draw.
bool isSceneName(const std::string& scene) {
    if (scene == "sky" || scene == "child" || scene == "lying" || scene == "needle" || scene == "barrel" ||
        scene == "plunger")
        return true;
    for (const SceneKind& k : kScenes)
        if (scene == k.name) return true;
    return false;
}

std::vector<std::string> sceneNames() {
    std::vector<std::string> names{"sky", "child", "lying", "needle", "barrel", "plunger"};
    for (const SceneKind& k : kScenes) names.push_back(k.name);
    // The sort merges the six separate names with the table's, so the order of the table doesn't
    // show in the result.
    std::sort(names.begin(), names.end());
    return names;
}

bool drawScene(Canvas& canvas, const std::string& scene, const PictureStyle& style, Rgb colour, uint32_t seed) {
    // The sequence starts afresh for every picture, so drawing one scene has no effect on the
    // next.
    Scatter s(seed);
    if (scene == "sky") {
        sky(canvas, canvas.height, colour, s, true);
        return true;
    }
    if (scene == "child") {
        drawChild(canvas, style, colour);
        return true;
    }
    if (scene == "lying") {
        drawLying(canvas, style, colour);
        return true;
    }
    if (scene == "needle" || scene == "barrel" || scene == "plunger") {
        (scene == "needle" ? drawNeedle : scene == "barrel" ? drawBarrel : drawPlunger)(canvas, style, colour);
        return true;
    }
    for (const SceneKind& k : kScenes)
        if (scene == k.name) {
            k.draw(canvas, colour, s);
            return true;
        }
    // An unknown name leaves the canvas untouched, and the caller learns of it only from this
    // result.
    return false;
}

}  // namespace artgen
