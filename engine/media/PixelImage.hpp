// PixelImage: an RGBA8 picture in memory (rows top to bottom, straight alpha) and the few
// drawing helpers the generated pictures are made with.
//
// Drawing is anti-aliased from signed distances: a pixel is covered by clamp(0.5 - d, 0, 1),
// d being the distance in pixels from its centre to the shape's edge (negative inside), and
// blended over what is there. Points are in pixels, x right, y down, (0,0) the top-left corner
// of the top-left pixel. Colours go in as given (0..1 to 0..255), with no gamma.
//
// A plain aggregate: PixelImage{w, h, bytes} makes one, and rgba must hold w * h * 4 bytes
// before any helper is called.
#pragma once

#include "engine/scene/Color.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace ts {

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // rows top to bottom

    bool empty() const { return rgba.empty(); }

    // A width x height image of one colour (transparent black by default).
    static PixelImage blank(int width, int height, Color colour = {0.f, 0.f, 0.f, 0.f});

    // The pixel at (x, y) as 0..1 channels; the caller keeps x and y inside.
    Color at(int x, int y) const;
    // Every pixel the same bytes (a plain picture).
    bool uniform() const;

    // Blends `colour` over pixel (x, y) with this much coverage (0..1). Outside is ignored.
    void blend(int x, int y, Color colour, float coverage) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
        const float sa = std::clamp(colour.a * coverage, 0.f, 1.f);
        if (sa >= 1.f) {  // the inside of opaque shapes, most of what is painted
            p[0] = toByte(colour.r), p[1] = toByte(colour.g), p[2] = toByte(colour.b), p[3] = 255;
        } else if (sa > 0.f) {
            blendPartly(p, colour, sa);
        }
    }
    // Sets every pixel (no blending).
    void fill(Color colour);

    // A colour that runs from `top` at y0 to `bottom` at y1 (and stays so beyond them).
    struct Gradient {
        Color top, bottom;
        float y0 = 0.f, y1 = 1.f;
        Gradient(Color colour) : top(colour), bottom(colour) {}  // one colour
        Gradient(Color top, Color bottom, float y0, float y1) : top(top), bottom(bottom), y0(y0), y1(y1) {}
        Color at(float y) const;
    };

    // Paints the shape `distance(p)` describes, visiting only the pixels whose centres fall in
    // [lo, hi) (the caller keeps the shape inside, widened by a pixel for the soft edge).
    // `distance` must change no faster than the point moves (a true distance, or a min / max
    // of true ones): blocks far from the edge are then filled or skipped without asking it.
    template <class Distance> void paint(glm::vec2 lo, glm::vec2 hi, Distance&& distance, const Gradient& colour) {
        const int x0 = std::max(0, int(std::floor(lo.x - 1.f))), x1 = std::min(width, int(std::ceil(hi.x + 1.f)));
        const int y0 = std::max(0, int(std::floor(lo.y - 1.f))), y1 = std::min(height, int(std::ceil(hi.y + 1.f)));
        constexpr int kBlock = 16;
        for (int y = y0; y < y1; y += kBlock)
            for (int x = x0; x < x1; x += kBlock)
                paintBlock(x, y, std::min(kBlock, x1 - x), std::min(kBlock, y1 - y), distance, colour);
    }
    // The same over the whole image.
    template <class Distance> void paint(Distance&& distance, const Gradient& colour) {
        paint(glm::vec2{0.f}, glm::vec2{float(width), float(height)}, distance, colour);
    }

    // Takes coverage away from the alpha instead: holes through what is drawn.
    template <class Distance> void cut(glm::vec2 lo, glm::vec2 hi, Distance&& distance) {
        const int x0 = std::max(0, int(std::floor(lo.x - 1.f))), x1 = std::min(width, int(std::ceil(hi.x + 1.f)));
        const int y0 = std::max(0, int(std::floor(lo.y - 1.f))), y1 = std::min(height, int(std::ceil(hi.y + 1.f)));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const float coverage = std::clamp(0.5f - distance(glm::vec2{float(x) + 0.5f, float(y) + 0.5f}), 0.f, 1.f);
                std::uint8_t& a = rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + 3];
                a = std::uint8_t(std::lround(float(a) * (1.f - coverage)));
            }
    }

    // Common shapes.
    void fillCircle(glm::vec2 centre, float radius, Color colour);
    void fillRing(glm::vec2 centre, float innerRadius, float outerRadius, Color colour);
    // Top colour to bottom colour, from lo.y to hi.y.
    void fillRoundedRect(glm::vec2 lo, glm::vec2 hi, float radius, Color top, Color bottom);
    void fillRoundedRect(glm::vec2 lo, glm::vec2 hi, float radius, Color colour);
    // Any simple polygon, either winding; `rounding` grows it with round corners.
    void fillPolygon(std::span<const glm::vec2> points, Color colour, float rounding = 0.f);
    // A line of this thickness through the points, with round ends and joints.
    void strokePolyline(std::span<const glm::vec2> points, float thickness, Color colour, bool closed = false);
    // Block letters and digits drawn from strokes, in a box `height` tall starting at `lo`
    // (top-left); each character is 0.6 * height wide plus a gap. Unknown characters leave a
    // gap. Returns the width drawn.
    float strokeText(std::string_view text, glm::vec2 lo, float height, float thickness, Color colour);
    static float textWidth(std::string_view text, float height);

    // Signed distances (negative inside), for composing shapes with paint().
    static float circleDistance(glm::vec2 p, glm::vec2 centre, float radius);
    static float roundedRectDistance(glm::vec2 p, glm::vec2 lo, glm::vec2 hi, float radius);
    static float segmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b);
    static float polygonDistance(glm::vec2 p, std::span<const glm::vec2> points);
    static float polylineDistance(glm::vec2 p, std::span<const glm::vec2> points, bool closed = false);

private:
    static std::uint8_t toByte(float v) { return std::uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }
    static void blendPartly(std::uint8_t* pixel, Color colour, float alpha);

    // Pixels x .. x+w-1 of row y, fully covered.
    void fillRow(int x, int y, int w, Color colour);

    // A w x h block at (x, y): skipped, filled, or split in four, by the distance at its centre.
    template <class Distance> void paintBlock(int x, int y, int w, int h, Distance& distance, const Gradient& colour) {
        const glm::vec2 centre{float(x) + float(w) * 0.5f, float(y) + float(h) * 0.5f};
        const float d = distance(centre);
        const float reach = 0.5f * std::sqrt(float((w - 1) * (w - 1) + (h - 1) * (h - 1)));  // to its farthest pixel centre
        if (d - reach >= 0.5f) return;
        if (d + reach <= -0.5f) {
            for (int j = y; j < y + h; ++j) fillRow(x, j, w, colour.at(float(j) + 0.5f));
            return;
        }
        if (w == 1 && h == 1) {
            blend(x, y, colour.at(centre.y), std::clamp(0.5f - d, 0.f, 1.f));
            return;
        }
        const int w0 = (w + 1) / 2, h0 = (h + 1) / 2;
        paintBlock(x, y, w0, h0, distance, colour);
        if (w > w0) paintBlock(x + w0, y, w - w0, h0, distance, colour);
        if (h > h0) {
            paintBlock(x, y + h0, w0, h - h0, distance, colour);
            if (w > w0) paintBlock(x + w0, y + h0, w - w0, h - h0, distance, colour);
        }
    }
};

} // namespace ts
