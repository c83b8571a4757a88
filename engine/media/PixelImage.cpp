/*
 * Draws shapes and simple text into an RGBA byte image. Each shape is a signed distance function,
 * negative inside, that goes to paint with a box around the shape and a colour or gradient. Text
 * works the same way: a character's strokes sit on a small grid, and the distance found there is
 * scaled back to pixels. Row fills and blending write the bytes directly, with straight alpha.
 */
#include "engine/media/PixelImage.hpp"

#include <array>
#include <glm/geometric.hpp>
#include <numbers>

namespace ts {
namespace {

// Squared distance to a segment: polylines take one square root at the end.
float segmentDistance2(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a, ap = p - a;
    const float len2 = glm::dot(ab, ab);
    // t is where p projects onto the segment, held to its ends; a segment of no length uses a.
    // From (0,0) to (10,0), p = (13,4) gives t = 1 and a squared distance of 9 + 16 = 25.
    const float t = len2 > 0.f ? std::clamp(glm::dot(ap, ab) / len2, 0.f, 1.f) : 0.f;
    const glm::vec2 e = ap - ab * t;
    return glm::dot(e, e);
}

// Glyphs on a grid 6 wide and 10 tall, y down: each a few polylines through the strokes'
// centres. Curves are sampled every 10 degrees, enough at the sizes the pictures use.
using Stroke = std::vector<glm::vec2>;
// A few segments of a stroke and their bounds, so a point far from them skips them.
struct Piece {
    glm::vec2 lo, hi;
    Stroke points;
};
using Glyph = std::vector<Piece>;
constexpr float kGlyphWidth = 6.f, kGlyphHeight = 10.f, kGlyphGap = 1.5f;

// An elliptic arc from a0 to a1 degrees (either direction); 0 is +x, 90 is down.
Stroke arc(glm::vec2 c, glm::vec2 r, float a0, float a1, Stroke lead = {}) {
    // A full turn takes 36 steps and so 37 points, the last closing on the first. Any points in
    // lead come before the arc and join its start by a straight line.
    const int steps = std::max(2, int(std::ceil(std::abs(a1 - a0) / 10.f)));
    for (int i = 0; i <= steps; ++i) {
        const float a = (a0 + (a1 - a0) * float(i) / float(steps)) * std::numbers::pi_v<float> / 180.f;
        lead.push_back(c + r * glm::vec2{std::cos(a), std::sin(a)});
    }
    return lead;
}
// Takes the stroke by value and adds straight runs after its last point, so an arc can go on into
// lines.
Stroke then(Stroke s, std::initializer_list<glm::vec2> more) {
    s.insert(s.end(), more);
    return s;
}

Glyph pieces(std::initializer_list<Stroke> strokes) {
    constexpr std::size_t kSegments = 4;
    Glyph out;
    for (const Stroke& s : strokes)
        for (std::size_t i = 0; i + 1 < s.size(); i += kSegments) {
            // The bounds start at a real point of the stroke, not at zero, which would stretch the
            // box to the grid's corner.
            Piece piece{s[i], s[i], {}};
            // Neighbouring pieces share a point, so no segment is lost between them: 37 points
            // make 9 pieces of 5 points, the second starting at point 4.
            for (std::size_t j = i; j < std::min(s.size(), i + kSegments + 1); ++j) {
                piece.points.push_back(s[j]);
                piece.lo = glm::min(piece.lo, s[j]);
                piece.hi = glm::max(piece.hi, s[j]);
            }
            out.push_back(std::move(piece));
        }
    return out;
}

// Squared distance from q (in the glyph's grid) to its nearest stroke.
float glyphDistance2(const Glyph& g, glm::vec2 q) {
    float best = 1e18f;
    for (const Piece& piece : g) {
        // The offset from q to the piece's box, zero inside it. No point of the piece is nearer
        // than that, so a box already as far as the best distance can be skipped without changing
        // the result.
        const glm::vec2 out = glm::max(glm::max(piece.lo - q, q - piece.hi), 0.f);
        if (glm::dot(out, out) >= best) continue;
        for (std::size_t i = 1; i < piece.points.size(); ++i)
            best = std::min(best, segmentDistance2(q, piece.points[i - 1], piece.points[i]));
    }
    return best;
}

const Glyph* glyphFor(char c) {
    // Built once, on the first call, and never changed, so the pointers handed out stay valid.
    // Characters not set here keep an empty glyph.
    static const std::array<Glyph, 128> table = [] {
        std::array<Glyph, 128> g{};
        const glm::vec2 mid{3.f, 5.f}, half{3.f, 5.f};
        g['0'] = pieces({arc(mid, half, 0.f, 360.f)});
        g['1'] = pieces({{{1.2f, 2.2f}, {3.6f, 0.f}, {3.6f, 10.f}}, {{1.2f, 10.f}, {6.f, 10.f}}});
        // With y down, the arc runs from (0,3) over the top at 270 degrees and round the right
        // side to 400, about (5.3,4.9), before the diagonal and the foot.
        g['2'] = pieces({then(arc({3.f, 3.f}, {3.f, 3.f}, 180.f, 400.f), {{0.f, 10.f}, {6.f, 10.f}})});
        g['3'] = pieces({arc({3.f, 2.5f}, {2.7f, 2.5f}, 200.f, 450.f), arc({3.f, 7.5f}, {3.f, 2.5f}, 270.f, 520.f)});
        g['4'] = pieces({{{4.5f, 10.f}, {4.5f, 0.f}, {0.f, 7.f}, {6.f, 7.f}}});
        g['5'] = pieces({arc({3.f, 7.f}, {3.f, 3.f}, 230.f, 520.f, {{6.f, 0.f}, {0.8f, 0.f}, {0.4f, 4.6f}})});
        // A falling angle runs the other way round: from the upper right over the top and down the
        // left side to the bottom.
        g['6'] = pieces({arc(mid, half, -60.f, -270.f), arc({3.f, 7.f}, {3.f, 3.f}, 0.f, 360.f)});
        g['7'] = pieces({{{0.f, 0.f}, {6.f, 0.f}, {2.f, 10.f}}});
        g['8'] = pieces({arc({3.f, 2.4f}, {2.6f, 2.4f}, 0.f, 360.f), arc({3.f, 7.3f}, {3.f, 2.7f}, 0.f, 360.f)});
        g['9'] = pieces({arc(mid, half, 120.f, -90.f), arc({3.f, 3.f}, {3.f, 3.f}, 0.f, 360.f)});
        g['G'] = pieces({then(arc(mid, half, -40.f, -360.f), {{3.3f, 5.f}})});
        g['O'] = pieces({arc(mid, half, 0.f, 360.f)});
        g['Q'] = pieces({arc(mid, half, 0.f, 360.f), {{3.6f, 7.f}, {6.2f, 10.2f}}});
        g['T'] = pieces({{{0.f, 0.f}, {6.f, 0.f}}, {{3.f, 0.f}, {3.f, 10.f}}});
        g['M'] = pieces({{{0.f, 10.f}, {0.f, 0.f}, {3.f, 6.f}, {6.f, 0.f}, {6.f, 10.f}}});
        // One stroke: up the stem, along the top into the bowl, and back to the stem at 5.5.
        g['P'] = pieces({then(arc({3.2f, 2.75f}, {2.8f, 2.75f}, -90.f, 90.f, {{0.f, 10.f}, {0.f, 0.f}}), {{0.f, 5.5f}})});
        return g;
    }();
    // A plain char may be negative; as unsigned it fails the size test instead of indexing before
    // the table.
    const auto i = static_cast<unsigned char>(c);
    return i < table.size() && !table[i].empty() ? &table[i] : nullptr;
}

} // namespace

PixelImage PixelImage::blank(int width, int height, Color colour) {
    PixelImage image{std::max(0, width), std::max(0, height), {}};
    // Widened to size_t before multiplying, so a large image does not overflow int.
    image.rgba.resize(std::size_t(image.width) * std::size_t(image.height) * 4);
    image.fill(colour);
    return image;
}

Color PixelImage::at(int x, int y) const {
    // Rows run one after another, four bytes a pixel: in an image 3 wide, (1,2) starts at byte 28.
    // The caller keeps x and y inside.
    const std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

bool PixelImage::uniform() const {
    // Compares every later pixel with the first, so an image of no pixels or one counts as
    // uniform.
    for (std::size_t i = 4; i + 4 <= rgba.size(); i += 4)
        if (!std::equal(rgba.begin() + std::ptrdiff_t(i), rgba.begin() + std::ptrdiff_t(i + 4), rgba.begin())) return false;
    return true;
}

void PixelImage::blendPartly(std::uint8_t* p, Color c, float sa) {
    const float da = p[3] / 255.f;
    // The coverage sa stands in for c.a, which is not read. Half over half gives oa = 0.75, take =
    // 2/3 and keep = 1/3. One of the two alphas must be above zero, or the division below has no
    // meaning; fillRow calls this only with c.a above zero.
    const float oa = sa + da * (1.f - sa);
    // Straight alpha: mix the colours by how much each side shows.
    const float keep = da * (1.f - sa) / oa, take = sa / oa;
    p[0] = toByte(c.r * take + p[0] / 255.f * keep);
    p[1] = toByte(c.g * take + p[1] / 255.f * keep);
    p[2] = toByte(c.b * take + p[2] / 255.f * keep);
    p[3] = toByte(oa);
}

Color PixelImage::Gradient::at(float y) const {
    // A single colour returns here, before the division by the gradient's height.
    if (top == bottom) return top;
    const float t = std::clamp((y - y0) / (y1 - y0), 0.f, 1.f);
    return {top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t,
            top.a + (bottom.a - top.a) * t};
}

void PixelImage::fillRow(int x, int y, int w, Color c) {
    if (y < 0 || y >= height) return;
    // Clips the span to the image: x = -2 with w = 5 paints columns 0 to 2.
    const int from = std::max(0, x), to = std::min(width, x + w);
    std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(from)) * 4];
    if (c.a >= 1.f) {
        const std::array<std::uint8_t, 4> px{toByte(c.r), toByte(c.g), toByte(c.b), 255};
        for (int i = from; i < to; ++i, p += 4) std::copy(px.begin(), px.end(), p);
    } else if (c.a > 0.f) {
        for (int i = from; i < to; ++i, p += 4) blendPartly(p, c, c.a);
    }
}

void PixelImage::fill(Color c) {
    // Replaces every pixel, alpha included, where fillRow would blend a translucent colour.
    const std::array<std::uint8_t, 4> px{toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
    for (std::size_t i = 0; i + 4 <= rgba.size(); i += 4) std::copy(px.begin(), px.end(), rgba.begin() + std::ptrdiff_t(i));
}

float PixelImage::circleDistance(glm::vec2 p, glm::vec2 centre, float radius) { return glm::length(p - centre) - radius; }

float PixelImage::roundedRectDistance(glm::vec2 p, glm::vec2 lo, glm::vec2 hi, float radius) {
    const glm::vec2 half = (hi - lo) * 0.5f;
    // A radius beyond half the shorter side would make the corners overlap, so it is held there
    // and the ends become half circles.
    radius = std::min({radius, half.x, half.y});
    // Folds p into one quarter and measures from the corner circle's centre. For the rectangle
    // (0,0) to (10,4) with radius 1, the middle gives q = (-4,-1) and a distance of 0 - 1 - 1 =
    // -2, the way to the nearest long side.
    const glm::vec2 q = glm::abs(p - (lo + hi) * 0.5f) - half + radius;
    return glm::length(glm::max(q, 0.f)) + std::min(std::max(q.x, q.y), 0.f) - radius;
}

float PixelImage::segmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) { return std::sqrt(segmentDistance2(p, a, b)); }

float PixelImage::polygonDistance(glm::vec2 p, std::span<const glm::vec2> v) {
    if (v.empty()) return 1e9f;
    // Distance to the nearest edge, negative when the edge crossings say inside.
    float d2 = 1e18f;
    bool inside = false;
    // j trails i and starts at the last vertex, so the closing edge is included.
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const glm::vec2 e = v[j] - v[i], w = p - v[i];
        const float len2 = glm::dot(e, e);
        const glm::vec2 b = w - e * (len2 > 0.f ? std::clamp(glm::dot(w, e) / len2, 0.f, 1.f) : 0.f);
        d2 = std::min(d2, glm::dot(b, b));
        // Counts edges crossed by a ray towards +x; an odd count means inside, whichever way the
        // points wind. The first test passes over level edges, so the division is never by zero.
        if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return inside ? -std::sqrt(d2) : std::sqrt(d2);
}

float PixelImage::polylineDistance(glm::vec2 p, std::span<const glm::vec2> points, bool closed) {
    if (points.empty()) return 1e9f;
    const glm::vec2 e = p - points[0];
    // Starting from the first point lets a single point be drawn as a round dot.
    float d2 = glm::dot(e, e);
    for (std::size_t i = 1; i < points.size(); ++i) d2 = std::min(d2, segmentDistance2(p, points[i - 1], points[i]));
    // With two points the closing segment would only repeat the one already measured.
    if (closed && points.size() > 2) d2 = std::min(d2, segmentDistance2(p, points.back(), points.front()));
    return std::sqrt(d2);
}

void PixelImage::fillCircle(glm::vec2 centre, float radius, Color colour) {
    paint(centre - radius, centre + radius, [&](glm::vec2 p) { return circleDistance(p, centre, radius); }, colour);
}

void PixelImage::fillRing(glm::vec2 centre, float inner, float outer, Color colour) {
    paint(centre - outer, centre + outer,
          [&](glm::vec2 p) {
              const float r = glm::length(p - centre);
              // Negative only between the circles: with radii 3 and 5, r = 4 gives -1 and r = 2
              // gives 1.
              return std::max(r - outer, inner - r);
          },
          colour);
}

void PixelImage::fillRoundedRect(glm::vec2 lo, glm::vec2 hi, float radius, Color top, Color bottom) {
    paint(lo, hi, [&](glm::vec2 p) { return roundedRectDistance(p, lo, hi, radius); }, Gradient{top, bottom, lo.y, hi.y});
}

void PixelImage::fillRoundedRect(glm::vec2 lo, glm::vec2 hi, float radius, Color colour) {
    paint(lo, hi, [&](glm::vec2 p) { return roundedRectDistance(p, lo, hi, radius); }, colour);
}

void PixelImage::fillPolygon(std::span<const glm::vec2> points, Color colour, float rounding) {
    if (points.empty()) return;
    glm::vec2 lo = points[0], hi = points[0];
    for (auto q : points) lo = glm::min(lo, q), hi = glm::max(hi, q);
    // Taking rounding off the distance moves the outline outwards and rounds its corners, so the
    // box grows by as much.
    paint(lo - rounding, hi + rounding, [&](glm::vec2 p) { return polygonDistance(p, points) - rounding; }, colour);
}

void PixelImage::strokePolyline(std::span<const glm::vec2> points, float thickness, Color colour, bool closed) {
    if (points.empty()) return;
    glm::vec2 lo = points[0], hi = points[0];
    for (auto q : points) lo = glm::min(lo, q), hi = glm::max(hi, q);
    // Half the thickness lies on each side of the line, and open ends come out round.
    const float r = thickness * 0.5f;
    paint(lo - r, hi + r, [&](glm::vec2 p) { return polylineDistance(p, points, closed) - r; }, colour);
}

float PixelImage::textWidth(std::string_view text, float height) {
    if (text.empty()) return 0.f;
    const float unit = height / kGlyphHeight;
    // The last character has no gap after it: two characters at height 20 take (2 * 7.5 - 1.5) * 2
    // = 27. Characters without a glyph count too.
    return (float(text.size()) * (kGlyphWidth + kGlyphGap) - kGlyphGap) * unit;
}

float PixelImage::strokeText(std::string_view text, glm::vec2 lo, float height, float thickness, Color colour) {
    const float r = thickness * 0.5f;
    const float unit = height / kGlyphHeight;
    // One glyph at a time keeps each pass to its own box.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph* g = glyphFor(text[i]);
        // A character without a glyph draws nothing but keeps its place, since positions follow
        // the index i.
        if (!g) continue;
        const glm::vec2 at = lo + glm::vec2{float(i) * (kGlyphWidth + kGlyphGap) * unit, 0.f};
        // The pixel is taken into the glyph's grid and the distance scaled back by unit, so
        // thickness stays in pixels at every text height.
        paint(at - r, at + glm::vec2{kGlyphWidth, kGlyphHeight} * unit + r,
              [&](glm::vec2 p) { return std::sqrt(glyphDistance2(*g, (p - at) / unit)) * unit - r; }, colour);
    }
    return textWidth(text, height);
}

} // namespace ts
