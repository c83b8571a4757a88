/*
 * Draws logos, notices, icons, countdown steps, panels and buttons in code and offers them by
 * name. makers() is the one table behind it: names() lists it, draw() runs the matching entry at
 * once, and registerGeneratedPictures() hands each entry's size, border and draw function to a
 * PictureLibrary. Coordinates are pixels with y growing downward, so -90 degrees is up and growing
 * angles turn clockwise. Shapes are often given as signed distances, negative inside: min joins
 * two, max keeps what they share, and max with a negated one cuts it out. Later layers cover
 * earlier ones, so the order of calls is part of each picture.
 */
#include "menus/GeneratedPictures.hpp"

#include "engine/media/ui/PictureLibrary.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <glm/geometric.hpp>
#include <memory>
#include <numbers>

namespace ts {
namespace {

using V = glm::vec2;
constexpr float kPi = std::numbers::pi_v<float>;

// Takes 0xRRGGBB. The shift binds tighter than the mask, so for 0x1b2440 the red is 0x1b, 27 / 255
// or about 0.106.
Color hex(std::uint32_t rgb, float a = 1.f) {
    return {float(rgb >> 16 & 0xff) / 255.f, float(rgb >> 8 & 0xff) / 255.f, float(rgb & 0xff) / 255.f, a};
}
Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

const Color kWhite{1.f, 1.f, 1.f, 1.f};
const Color kInk = hex(0x1b2440);  // outlines and dark strokes

// Points of a regular star (or polygon, when inner == outer) around c, the first one straight up.
std::vector<V> starPoints(V c, int tips, float outer, float inner, float turn = 0.f) {
    std::vector<V> p;
    for (int i = 0; i < tips * 2; ++i) {
        // Half a tip's angle per point: even points lie on the outer radius and odd ones on the
        // inner. Five tips give ten points 36 degrees apart.
        const float a = -kPi / 2.f + turn + float(i) * kPi / float(tips);
        p.push_back(c + (i % 2 ? inner : outer) * V{std::cos(a), std::sin(a)});
    }
    return p;
}
std::vector<V> polygonPoints(V c, int sides, float radius, float turn = 0.f) {
    std::vector<V> p;
    for (int i = 0; i < sides; ++i) {
        // The first corner points straight up when turn is 0, so four sides make a diamond
        // standing on its tip.
        const float a = -kPi / 2.f + turn + float(i) * 2.f * kPi / float(sides);
        p.push_back(c + radius * V{std::cos(a), std::sin(a)});
    }
    return p;
}
std::vector<V> arcPoints(V c, float r, float fromDeg, float toDeg) {
    std::vector<V> p;
    // Steps of about 6 degrees and never fewer than two, with both ends included: 180 to 360 gives
    // 30 steps and 31 points. When toDeg is less than fromDeg the arc runs anticlockwise.
    const int steps = std::max(2, int(std::abs(toDeg - fromDeg) / 6.f));
    for (int i = 0; i <= steps; ++i) {
        const float a = (fromDeg + (toDeg - fromDeg) * float(i) / float(steps)) * kPi / 180.f;
        p.push_back(c + r * V{std::cos(a), std::sin(a)});
    }
    return p;
}
PixelImage::Gradient vertical(float y0, float y1, Color top, Color bottom) { return {top, bottom, y0, y1}; }

// Text centred on c, with an outline and a soft shadow below it.
void outlinedText(PixelImage& img, std::string_view text, V c, float height, float thickness, float outline,
                  Color fill, Color edge) {
    const V lo = c - V{PixelImage::textWidth(text, height), height} * 0.5f;
    // Shadow, edge, then fill. The outline is added twice because a stroke grows to both sides:
    // thickness 30.6 with outline 9 makes an edge stroke 48.6 wide, of which 9 shows on each side
    // of the fill.
    img.strokeText(text, lo + V{0.f, outline * 0.6f}, height, thickness + outline * 2.f, withAlpha(kInk, 0.35f));
    img.strokeText(text, lo, height, thickness + outline * 2.f, edge);
    img.strokeText(text, lo, height, thickness, fill);
}

// ---- Publishers: one look each, shared by the logo and the consent picture ----

struct Brand {
    Color main, dark, light, accent;
    // The initial drawn on the logo; 0 draws none.
    char letter;
};

// The index is the brand number: the cases of drawEmblem, the special sizes in logo() and the
// publisher names in makers() all follow this order, so a row moved here must be moved there too.
const std::array<Brand, 6> kBrands{{
    {hex(0x12a6a0), hex(0x0b5f63), hex(0x9ff0e6), hex(0xf2c14e), 'T'},  // Tolvane: teal badge, gold ring
    {hex(0x7b3fe4), hex(0x3d1a8a), hex(0xd9c6ff), hex(0xff8a3d), 'Q'},  // Quarrow: violet diamond, orange arrow
    {hex(0xe23b4e), hex(0x8e1630), hex(0xffd0d5), hex(0xfff1dc), 'M'},  // Meddick: red hexagon
    {hex(0x2456c8), hex(0x0f2a6b), hex(0xbcd3ff), hex(0xffd23f), 'O'},  // Ostrevan: blue square, gold star
    {hex(0x3fa34d), hex(0x1d5e2a), hex(0xc9f5c4), hex(0x8b5a2b), 'P'},  // Pallisyn: green shield, stakes
    {hex(0x8a93a6), hex(0x4a5163), hex(0xe3e7ef), hex(0xffffff), 0},    // default: grey, a play sign
}};

// The brand's emblem filling a square of side `size` around c.
void drawEmblem(PixelImage& img, int brand, V c, float size) {
    // brand indexes the table unchecked and must be 0 to 5.
    const Brand& b = kBrands[std::size_t(brand)];
    // Every measure below is a fraction of this half side, so one drawing serves both the logo at
    // 500 pixels and the consent header at 52.
    const float h = size * 0.5f;
    const V lo = c - h, hi = c + h;
    auto shade = vertical(lo.y, hi.y, b.main, b.dark);
    switch (brand) {
    case 0:  // a badge: gold ring round a teal disc, a wave under the letter
        img.fillCircle(c, h * 0.98f, b.accent);
        // The disc stops at 0.86 of h over a gold one of 0.98, which leaves a ring 0.12 of h wide:
        // 30 pixels in the logo, where h is 250.
        img.paint(lo, hi, [&](V p) { return PixelImage::circleDistance(p, c, h * 0.86f); }, shade);
        img.fillRing(c, h * 0.74f, h * 0.78f, withAlpha(b.light, 0.6f));
        {
            std::vector<V> wave;
            for (int i = 0; i <= 24; ++i) {
                const float t = float(i) / 24.f;
                // One full sine period, 1.1 h wide and centred 0.52 h below the middle.
                wave.push_back(c + V{(t - 0.5f) * h * 1.1f, h * 0.52f + std::sin(t * 2.f * kPi) * h * 0.07f});
            }
            img.strokePolyline(wave, h * 0.07f, b.light);
        }
        break;
    case 1: {  // a diamond crossed by an arrow
        const std::vector<V> diamond = polygonPoints(c, 4, h * 0.9f);
        // Taking a constant off the distance grows the diamond and rounds its corners. The tips
        // reach 0.9 + 0.08 = 0.98 of h, still inside the lo to hi box that is painted.
        img.paint(lo, hi, [&](V p) { return PixelImage::polygonDistance(p, diamond) - h * 0.08f; }, shade);
        const std::vector<V> shaft{c + V{-h * 0.7f, h * 0.55f}, c + V{h * 0.45f, -h * 0.6f}};
        img.strokePolyline(shaft, h * 0.09f, b.accent);
        const std::vector<V> head{c + V{h * 0.62f, -h * 0.78f}, c + V{h * 0.2f, -h * 0.62f}, c + V{h * 0.48f, -h * 0.32f}};
        img.fillPolygon(head, b.accent, h * 0.02f);
        break;
    }
    case 2: {  // a hexagon with a paler rim and two dots
        // A turn of 30 degrees puts flat sides at the top and bottom instead of corners.
        const std::vector<V> hexagon = polygonPoints(c, 6, h * 0.92f, kPi / 6.f);
        img.fillPolygon(hexagon, b.light, h * 0.04f);
        const std::vector<V> inner = polygonPoints(c, 6, h * 0.8f, kPi / 6.f);
        img.paint(lo, hi, [&](V p) { return PixelImage::polygonDistance(p, inner) - h * 0.04f; }, shade);
        img.fillCircle(c + V{-h * 0.5f, h * 0.55f}, h * 0.06f, b.accent);
        img.fillCircle(c + V{h * 0.5f, h * 0.55f}, h * 0.06f, b.accent);
        break;
    }
    case 3: {  // a rounded square holding a gold star
        img.fillRoundedRect(lo + h * 0.06f, hi - h * 0.06f, h * 0.3f, b.main, b.dark);
        // Centred slightly low, because a five-tipped star reaches a full radius up but only about
        // 0.81 of it down.
        img.fillPolygon(starPoints(c + V{0.f, h * 0.05f}, 5, h * 0.78f, h * 0.34f), b.accent, h * 0.03f);
        break;
    }
    case 4: {  // a shield with a row of pointed stakes
        // The two top corners come first, then the curve runs from right to left, so the points go
        // once round the outline without crossing.
        std::vector<V> shield{lo + V{h * 0.12f, h * 0.08f}, V{hi.x - h * 0.12f, lo.y + h * 0.08f}};
        for (int i = 0; i <= 16; ++i) {  // the curved point at the bottom
            const float t = float(i) / 16.f;
            const float x = hi.x - h * 0.12f - t * (size - h * 0.24f);
            // The sides end 0.15 h below the centre, at t = 0 and 1, and the point at t = 0.5 lies
            // 0.9 h below it.
            const float y = c.y + h * 0.15f + std::sin(t * kPi) * h * 0.75f;
            shield.push_back({x, y});
        }
        img.paint(lo, hi, [&](V p) { return PixelImage::polygonDistance(p, shield) - h * 0.04f; }, shade);
        for (int i = 0; i < 5; ++i) {
            const float x = c.x + (float(i) - 2.f) * h * 0.3f;
            const float l = x - h * 0.1f, r = x + h * 0.1f;
            const std::vector<V> stake{{l, c.y + h * 0.7f}, {l, c.y + h * 0.38f}, {x, c.y + h * 0.24f},
                                       {r, c.y + h * 0.38f}, {r, c.y + h * 0.7f}};
            // The max keeps only what lies in both stake and shield, and the added 0.04 h holds
            // the stakes back from the edge. It matters for the outer two: 0.7 h off the centre
            // the shield's outline ends about 0.39 h down, while the stake runs to 0.7 h.
            img.paint({x - h * 0.12f, c.y + h * 0.2f}, {x + h * 0.12f, c.y + h * 0.72f},
                      [&](V p) {
                          // Inside the shield only.
                          return std::max(PixelImage::polygonDistance(p, stake),
                                          PixelImage::polygonDistance(p, shield) + h * 0.04f);
                      },
                      b.accent);
        }
        break;
    }
    default: {  // no publisher: a grey tile with a play sign
        img.fillRoundedRect(lo + h * 0.06f, hi - h * 0.06f, h * 0.3f, b.main, b.dark);
        const std::vector<V> play{c + V{-h * 0.3f, -h * 0.42f}, c + V{h * 0.45f, 0.f}, c + V{-h * 0.3f, h * 0.42f}};
        img.fillPolygon(play, b.accent, h * 0.08f);
        break;
    }
    }
}

PixelImage logo(int brand) {
    PixelImage img = PixelImage::blank(512, 512);
    // 500 of the 512 pixels leaves a margin of 6 on each side.
    drawEmblem(img, brand, {256.f, 256.f}, 500.f);
    if (char letter = kBrands[std::size_t(brand)].letter) {
        // The initial, a little above the centre (the emblems keep their lower part busy), or
        // inside the star.
        const float height = brand == 3 ? 120.f : brand == 4 ? 170.f : 190.f;
        // The star's letter sits on the star's own centre, 256 + 0.05 * 250 = 268.5, not on the
        // canvas's.
        const V at{256.f, brand == 3 ? 268.f : brand == 4 ? 190.f : 236.f};
        const std::string text(1, letter);
        // The white letter on the gold star gets an opaque dark edge; the other emblems take a
        // translucent one.
        const Color edge = brand == 3 ? kBrands[3].dark : withAlpha(kInk, 0.55f);
        outlinedText(img, text, at, height, height * 0.16f, height * 0.05f, kWhite, edge);
    }
    return img;
}

// A notice in the publisher's colours: its emblem, a shield with a tick, lines of "text".
PixelImage consent(int brand) {
    const Brand& b = kBrands[std::size_t(brand)];
    PixelImage img = PixelImage::blank(512, 320);
    img.fillRoundedRect({4.f, 4.f}, {508.f, 316.f}, 36.f, b.light, kWhite);
    img.fillRoundedRect({4.f, 4.f}, {508.f, 64.f}, 36.f, b.main, b.main);
    // A strip with square corners over the lower part of the header fills in its rounded bottom
    // corners, so it meets the pale body in a straight line. The top corners stay round.
    img.fillRoundedRect({4.f, 40.f}, {508.f, 64.f}, 0.f, b.main, b.main);
    drawEmblem(img, brand, {48.f, 34.f}, 52.f);
    img.fillRoundedRect({84.f, 24.f}, {264.f, 44.f}, 10.f, withAlpha(kWhite, 0.85f));  // a title
    // The shield, its tick in the brand's colour.
    const V c{150.f, 190.f};
    std::vector<V> shield{c + V{-80.f, -90.f}, c + V{80.f, -90.f}};
    for (int i = 0; i <= 16; ++i) {
        const float t = float(i) / 16.f;
        // From the right side to the left, closing the outline: the sides end 10 above c and the
        // point hangs 90 below it.
        shield.push_back(c + V{80.f - t * 160.f, -10.f + std::sin(t * kPi) * 100.f});
    }
    img.fillPolygon(shield, b.dark, 10.f);
    img.fillPolygon(shield, b.main, 2.f);
    const std::vector<V> tick{c + V{-40.f, 0.f}, c + V{-10.f, 32.f}, c + V{45.f, -35.f}};
    img.strokePolyline(tick, 22.f, kWhite);
    // Lines of a notice, the last one shorter.
    for (int i = 0; i < 5; ++i) {
        const float y = 110.f + float(i) * 36.f;
        // The widths come out as 220, 190, 220, 190 and 120.
        const float w = i == 4 ? 120.f : 220.f - float(i % 2) * 30.f;
        img.fillRoundedRect({260.f, y}, {260.f + w, y + 16.f}, 8.f, withAlpha(b.dark, 0.55f));
    }
    return img;
}

// ---- Icons: white on clear (images tint them), save the coin, the star and the gift ----

constexpr float kIcon = 128.f;
// The whole icon canvas, as the box to paint in; a single value fills both coordinates.
const V kIconLo{0.f}, kIconHi{kIcon};

// A speaker facing right, for the two sound icons.
void speaker(PixelImage& img) {
    const std::vector<V> cone{{18.f, 48.f}, {38.f, 48.f}, {64.f, 24.f}, {64.f, 104.f}, {38.f, 80.f}, {18.f, 80.f}};
    img.fillPolygon(cone, kWhite, 4.f);
}

// Takes the name without its "Icon" prefix. A name with no branch here falls through to a blank
// picture, so an icon added to makers() needs a branch too.
PixelImage icon(std::string_view which) {
    PixelImage img = PixelImage::blank(int(kIcon), int(kIcon));
    const V c{64.f, 64.f};
    if (which == "Coin") {
        // The darker disc is 8 pixels larger in radius than the one painted over it and shows as
        // the coin's rim.
        img.fillCircle(c, 58.f, hex(0xc98a00));
        img.paint(kIconLo, kIconHi, [&](V p) { return PixelImage::circleDistance(p, c, 50.f); },
                  vertical(14.f, 114.f, hex(0xffe07a), hex(0xf0a800)));
        img.fillRing(c, 40.f, 44.f, hex(0xd99400));
        img.fillPolygon(starPoints(c, 5, 28.f, 12.f), hex(0xfff3b8), 2.f);
    } else if (which == "Lock") {
        // 180 to 360 degrees passes over the top. The two legs below go down to 62, past the
        // body's top edge at 58, so no gap shows between shackle and body.
        img.strokePolyline(arcPoints({64.f, 56.f}, 24.f, 180.f, 360.f), 12.f, kWhite);
        img.strokePolyline(std::vector<V>{{40.f, 56.f}, {40.f, 62.f}}, 12.f, kWhite);
        img.strokePolyline(std::vector<V>{{88.f, 56.f}, {88.f, 62.f}}, 12.f, kWhite);
        img.paint(kIconLo, kIconHi,
                  [&](V p) {
                      const float body = PixelImage::roundedRectDistance(p, {26.f, 58.f}, {102.f, 114.f}, 12.f);
                      // The keyhole is a circle joined to a slot, cut from the body by the max
                      // below; being clear, it shows whatever lies behind the icon.
                      const float hole = std::min(PixelImage::circleDistance(p, {64.f, 80.f}, 8.f),
                                                  PixelImage::roundedRectDistance(p, {60.f, 80.f}, {68.f, 100.f}, 3.f));
                      return std::max(body, -hole);
                  },
                  kWhite);
    } else if (which == "Pause") {
        img.fillRoundedRect({32.f, 24.f}, {56.f, 104.f}, 8.f, kWhite);
        img.fillRoundedRect({72.f, 24.f}, {96.f, 104.f}, 8.f, kWhite);
    } else if (which == "Play") {
        img.fillPolygon(std::vector<V>{{40.f, 26.f}, {100.f, 64.f}, {40.f, 102.f}}, kWhite, 8.f);
    } else if (which == "Home") {
        const std::vector<V> roof{{64.f, 16.f}, {116.f, 62.f}, {12.f, 62.f}};
        img.paint(kIconLo, kIconHi,
                  [&](V p) {
                      const float house = std::min(PixelImage::polygonDistance(p, roof) - 4.f,
                                                   PixelImage::roundedRectDistance(p, {28.f, 54.f}, {100.f, 112.f}, 6.f));
                      // The door reaches down to 120, beyond the walls' end at 112, so the cut
                      // opens the bottom edge instead of leaving a sill.
                      const float door = PixelImage::roundedRectDistance(p, {54.f, 76.f}, {74.f, 120.f}, 4.f);
                      return std::max(house, -door);
                  },
                  kWhite);
    } else if (which == "Restart") {
        // Clockwise round from the upper right to the upper left, the head at the end.
        const float end = 220.f * kPi / 180.f;
        // The arc stops at 212 degrees, short of the head at 220, so that its blunt end lies under
        // the head.
        img.strokePolyline(arcPoints(c, 36.f, -60.f, 212.f), 14.f, kWhite);
        // out points away from the centre, and ahead is out turned a quarter, the direction of
        // travel for a growing angle. The tip lies 20 ahead of the arc's end, the base corners 6
        // behind it and 18 to either side.
        const V at = c + 36.f * V{std::cos(end), std::sin(end)}, out{std::cos(end), std::sin(end)}, ahead{-out.y, out.x};
        const std::vector<V> head{at + ahead * 20.f, at + out * 18.f - ahead * 6.f, at - out * 18.f - ahead * 6.f};
        img.fillPolygon(head, kWhite, 2.f);
    } else if (which == "Next") {
        img.fillPolygon(std::vector<V>{{26.f, 28.f}, {84.f, 64.f}, {26.f, 100.f}}, kWhite, 6.f);
        img.fillRoundedRect({88.f, 26.f}, {104.f, 102.f}, 6.f, kWhite);
    } else if (which == "SoundOn") {
        speaker(img);
        // Both waves share one centre and open to the right, 45 degrees either way.
        img.strokePolyline(arcPoints({64.f, 64.f}, 22.f, -45.f, 45.f), 9.f, kWhite);
        img.strokePolyline(arcPoints({64.f, 64.f}, 42.f, -45.f, 45.f), 9.f, kWhite);
    } else if (which == "SoundOff") {
        speaker(img);
        img.strokePolyline(std::vector<V>{{80.f, 46.f}, {112.f, 82.f}}, 10.f, kWhite);
        img.strokePolyline(std::vector<V>{{112.f, 46.f}, {80.f, 82.f}}, 10.f, kWhite);
    } else if (which == "Settings") {
        // A gear: eight flat-topped teeth round a disc, with a hole.
        std::vector<V> gear;
        for (int i = 0; i < 8; ++i) {
            const float a = float(i) * kPi / 4.f;
            // Four points a tooth: up from the root at radius 40, across the flat top at 56, and
            // down again. Teeth are 0.785 radians apart and 0.6 wide at the root, which leaves a
            // gap of about 0.185 between them.
            for (auto [da, r] : {std::pair{-0.3f, 40.f}, {-0.18f, 56.f}, {0.18f, 56.f}, {0.3f, 40.f}})
                gear.push_back(c + r * V{std::cos(a + da), std::sin(a + da)});
        }
        // The second distance is positive within 18 pixels of the centre, so the max takes that
        // disc out as the hole.
        img.paint(kIconLo, kIconHi,
                  [&](V p) { return std::max(PixelImage::polygonDistance(p, gear) - 3.f, 18.f - glm::length(p - c)); },
                  kWhite);
    } else if (which == "Star") {
        // A larger dark star under the bright one makes the rim.
        img.fillPolygon(starPoints({64.f, 68.f}, 5, 58.f, 26.f), hex(0xd99400), 3.f);
        const std::vector<V> star = starPoints({64.f, 68.f}, 5, 50.f, 22.f);
        img.paint(kIconLo, kIconHi, [&](V p) { return PixelImage::polygonDistance(p, star) - 2.f; },
                  vertical(16.f, 110.f, hex(0xfff07a), hex(0xffb400)));
    } else if (which == "Back") {
        // A hooked arrow: over the top and back to the left.
        img.strokePolyline(arcPoints({70.f, 70.f}, 30.f, 90.f, -90.f), 14.f, kWhite);
        // The arc goes from (70, 100) round the right side to (70, 40); this bar carries its upper
        // end on to the arrow head, and the last one its lower end to the left.
        img.strokePolyline(std::vector<V>{{70.f, 40.f}, {40.f, 40.f}}, 14.f, kWhite);
        img.fillPolygon(std::vector<V>{{18.f, 40.f}, {46.f, 18.f}, {46.f, 62.f}}, kWhite, 3.f);
        img.strokePolyline(std::vector<V>{{70.f, 100.f}, {44.f, 100.f}}, 14.f, kWhite);
    } else if (which == "ArrowLeft" || which == "ArrowRight") {
        const float s = which == "ArrowLeft" ? 1.f : -1.f;  // mirrored about the centre
        // Coordinates are written for the left arrow. For the right one s is -1, and the tip at x
        // = 18 goes to 64 + 46 = 110.
        auto m = [&](float x, float y) { return V{64.f + s * (x - 64.f), y}; };
        img.strokePolyline(std::vector<V>{m(54.f, 64.f), m(106.f, 64.f)}, 18.f, kWhite);
        img.fillPolygon(std::vector<V>{m(18.f, 64.f), m(62.f, 24.f), m(62.f, 104.f)}, kWhite, 4.f);
    } else if (which == "Gift") {
        const Color red = hex(0xe8384f), ribbon = hex(0xffd23f);
        // The bow's loops come first, so that the lid, starting at 40, covers their lower ends;
        // the vertical ribbon comes last, over both box and lid.
        img.strokePolyline(arcPoints({48.f, 30.f}, 13.f, 0.f, 360.f), 7.f, ribbon);
        img.strokePolyline(arcPoints({80.f, 30.f}, 13.f, 0.f, 360.f), 7.f, ribbon);
        img.fillRoundedRect({22.f, 58.f}, {106.f, 116.f}, 6.f, red, hex(0xb81f38));
        img.fillRoundedRect({14.f, 40.f}, {114.f, 62.f}, 6.f, hex(0xff5a6e), red);
        img.fillRoundedRect({56.f, 40.f}, {72.f, 116.f}, 2.f, ribbon);
    } else if (which == "Video") {
        img.fillRoundedRect({12.f, 34.f}, {86.f, 94.f}, 12.f, kWhite);
        img.fillPolygon(std::vector<V>{{90.f, 56.f}, {116.f, 38.f}, {116.f, 90.f}, {90.f, 72.f}}, kWhite, 3.f);
        const std::vector<V> play{{40.f, 50.f}, {62.f, 64.f}, {40.f, 78.f}};
        // Cut out rather than painted: the camera is white already, and a tint colours all of it
        // alike.
        img.cut({30.f, 40.f}, {70.f, 88.f}, [&](V p) { return PixelImage::polygonDistance(p, play) - 2.f; });
    }
    return img;
}

// ---- The race countdown: 3, 2, 1, GO, then a finger tapping ----

PixelImage countdown(int step) {
    PixelImage img = PixelImage::blank(256, 256);
    static const std::array<const char*, 4> texts{"3", "2", "1", "GO"};
    static const std::array<std::uint32_t, 4> fills{0xff5a5a, 0xffb23f, 0xffe14d, 0x5be37d};
    // Steps 0 to 3 are the texts, any later one the hand; a negative step would index outside the
    // arrays.
    if (step < 4) {
        // "GO" is drawn lower than the digits, since two letters take more width.
        const float height = step == 3 ? 130.f : 180.f;
        const Color fill = hex(fills[std::size_t(step)]);
        outlinedText(img, texts[std::size_t(step)], {128.f, 128.f}, height, height * 0.17f, 9.f, fill, kInk);
        return img;
    }
    // A hand, index finger up, under the ripples of a tap.
    auto hand = [](V p) {
        // A distance to a segment less 17 is a bar with round ends, 17 in radius.
        const float finger = PixelImage::segmentDistance(p, {116.f, 84.f}, {116.f, 150.f}) - 17.f;
        const float palm = PixelImage::roundedRectDistance(p, {96.f, 132.f}, {178.f, 222.f}, 30.f);
        const float thumb = PixelImage::segmentDistance(p, {104.f, 190.f}, {80.f, 156.f}) - 13.f;
        // Joined into one shape before painting, so that the outline runs round the whole hand and
        // not round each part.
        return std::min({finger, palm, thumb});
    };
    // The same hand grown by 7 pixels and painted first: what the hand leaves uncovered is its
    // outline.
    img.paint([&](V p) { return hand(p) - 7.f; }, kInk);
    // The box must hold the whole hand or it is clipped: its parts span 67 to 178 across and 67 to
    // 222 down.
    img.paint({60.f, 60.f}, {200.f, 230.f}, hand, vertical(70.f, 222.f, kWhite, hex(0xdfe6f2)));
    // The folded fingers' creases.
    for (float y : {150.f, 172.f})
        img.strokePolyline(std::vector<V>{{140.f, y}, {166.f, y}}, 4.f, withAlpha(kInk, 0.5f));
    // Ripples arch over the fingertip, as 270 degrees is straight up. The thin dark line repeats
    // the inner arc, so that it also shows on a light ground.
    img.strokePolyline(arcPoints({116.f, 72.f}, 26.f, 200.f, 340.f), 7.f, withAlpha(kWhite, 0.95f));
    img.strokePolyline(arcPoints({116.f, 72.f}, 46.f, 205.f, 335.f), 6.f, withAlpha(kWhite, 0.6f));
    img.strokePolyline(arcPoints({116.f, 72.f}, 26.f, 200.f, 340.f), 2.f, withAlpha(kInk, 0.4f));
    return img;
}

// ---- Panels and buttons, stretched by the images that use them ----

PixelImage panel(bool dark) {
    PixelImage img = PixelImage::blank(128, 128);
    if (dark) {
        // Rectangles 4 pixels apart with radii 28 and 24 share their corner centres, so the rim is
        // equally wide round the bends.
        img.fillRoundedRect({1.f, 1.f}, {127.f, 127.f}, 28.f, hex(0x3a4766, 0.95f));
        img.fillRoundedRect({5.f, 5.f}, {123.f, 123.f}, 24.f, hex(0x1e2638, 0.94f), hex(0x141a28, 0.94f));
    } else {
        img.fillRoundedRect({1.f, 1.f}, {127.f, 127.f}, 28.f, hex(0xc9d1e0));
        img.fillRoundedRect({5.f, 5.f}, {123.f, 123.f}, 24.f, kWhite, hex(0xeef1f7));
    }
    return img;
}

PixelImage button(std::uint32_t light, std::uint32_t main, std::uint32_t lip) {
    PixelImage img = PixelImage::blank(256, 128);
    // The lip ends at 126 and the face over it at 114, so 12 pixels of lip show below. The
    // translucent strip near the top is a highlight.
    img.fillRoundedRect({2.f, 10.f}, {254.f, 126.f}, 40.f, hex(lip));
    img.fillRoundedRect({2.f, 2.f}, {254.f, 114.f}, 40.f, hex(light), hex(main));
    img.fillRoundedRect({22.f, 10.f}, {234.f, 44.f}, 17.f, withAlpha(kWhite, 0.28f));
    return img;
}

PixelImage bar(bool fill) {
    PixelImage img = PixelImage::blank(256, 64);
    // The fill is inset by 2 pixels, while the back runs to the edges of the canvas.
    if (fill) {
        img.fillRoundedRect({2.f, 2.f}, {254.f, 62.f}, 30.f, hex(0x9cf27a), hex(0x34b24a));
        img.fillRoundedRect({14.f, 9.f}, {242.f, 24.f}, 7.f, withAlpha(kWhite, 0.35f));
    } else {
        img.fillRoundedRect({0.f, 0.f}, {256.f, 64.f}, 32.f, hex(0x0e1320, 0.9f));
        img.fillRoundedRect({3.f, 3.f}, {253.f, 61.f}, 29.f, hex(0x1b2233, 0.9f), hex(0x283249, 0.9f));
    }
    return img;
}

// The size is given to the library before anything is drawn, so it must equal the canvas that
// draw() makes. Names must differ, as a lookup stops at the first match.
struct Maker {
    std::string name;
    int width, height;  // what draw() gives
    std::function<PixelImage()> draw;
    int border = 0;  // kept unscaled when stretched: as far in as the rounded corners reach
};

// Built on the first call and kept until the program ends.
const std::vector<Maker>& makers() {
    static const std::vector<Maker> list = [] {
        constexpr int side = int(kIcon);  // of an icon
        std::vector<Maker> m;
        const char* publishers[] = {"Tolvane", "Quarrow", "Meddick", "Ostrevan", "Pallisyn"};
        // i is both the place in publishers and the brand number. It is captured by value, since
        // the function runs long after the loop has ended.
        for (int i = 0; i < 5; ++i) m.push_back({std::string("Logo") + publishers[i], 512, 512, [i] { return logo(i); }});
        m.push_back({"LogoDefault", 512, 512, [] { return logo(5); }});
        // Only the five named brands have a consent picture; the default one has a logo alone.
        for (int i = 0; i < 5; ++i) m.push_back({"Consent" + std::to_string(i), 512, 320, [i] { return consent(i); }});
        // n is copied as a pointer into the function; it points to a string literal, which
        // outlives the list.
        for (const char* n : {"Coin", "Lock", "Pause", "Play", "Home", "Restart", "Next", "SoundOn", "SoundOff",
                              "Settings", "Star", "Back", "ArrowLeft", "ArrowRight", "Gift", "Video"})
            m.push_back({std::string("Icon") + n, side, side, [n] { return icon(n); }});
        // Countdown0 is "3", Countdown3 is "GO" and Countdown4 the tapping hand.
        for (int i = 0; i < 5; ++i) m.push_back({"Countdown" + std::to_string(i), 256, 256, [i] { return countdown(i); }});
        // The border must cover the corner: the panel's rounding ends 1 + 28 = 29 pixels in,
        // within 32, and a button's 2 + 40 = 42 in, within 48.
        m.push_back({"Panel", 128, 128, [] { return panel(false); }, 32});
        m.push_back({"PanelDark", 128, 128, [] { return panel(true); }, 32});
        m.push_back({"ButtonGreen", 256, 128, [] { return button(0x7be07b, 0x2fa84f, 0x1d6e33); }, 48});
        m.push_back({"ButtonRed", 256, 128, [] { return button(0xff7a7a, 0xd8343f, 0x8e1a25); }, 48});
        m.push_back({"ButtonBlue", 256, 128, [] { return button(0x6fb6ff, 0x2a6fdb, 0x1a438a); }, 48});
        // 31 from above and below leaves 2 of the 64 rows to stretch; 32 would leave none.
        m.push_back({"ProgressBack", 256, 64, [] { return bar(false); }, 31});
        m.push_back({"ProgressFill", 256, 64, [] { return bar(true); }, 31});
        m.push_back({"White", 64, 64, [] { return PixelImage::blank(64, 64, kWhite); }});
        // A round face for dials that fill by angle (the timed mode's offer).
        m.push_back({"Disc", 128, 128, [] {
                         PixelImage img = PixelImage::blank(128, 128);
                         img.fillCircle({64.f, 64.f}, 62.f, kWhite);
                         return img;
                     }});
        return m;
    }();
    return list;
}

} // namespace

std::vector<std::string> GeneratedPictures::names() {
    std::vector<std::string> out;
    for (const auto& m : makers()) out.push_back(m.name);
    return out;
}

// Draws afresh on each call and keeps nothing; an unknown name gives a default-constructed image.
PixelImage GeneratedPictures::draw(std::string_view name) {
    for (const auto& m : makers())
        if (m.name == name) return m.draw();
    return {};
}

void registerGeneratedPictures(PictureLibrary& library) {
    // Names and sizes now; the pixels when the window first draws them (or in the background).
    for (const Maker& m : makers()) library.add({m.name, m.width, m.height, nullptr, m.border, m.draw});
}

void registerGeneratedPictures() { registerGeneratedPictures(PictureLibrary::global()); }

} // namespace ts
