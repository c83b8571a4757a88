// How well a text reads on what lies behind it: the contrast ratio of two colours from their
// relative luminance (sRGB, each channel linearised), 1:1 for the same colour up to 21:1 for
// black on white. Colours blend as the interface draws them: in sRGB, by alpha, no gamma step.
#pragma once

#include "engine/media/PixelImage.hpp"
#include "engine/scene/Color.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace ts::test {

inline double linearChannel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

inline double relativeLuminance(Color c) {
    return 0.2126 * linearChannel(c.r) + 0.7152 * linearChannel(c.g) + 0.0722 * linearChannel(c.b);
}

inline double contrastRatio(Color a, Color b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `top` drawn over an opaque `below`.
inline Color drawnOver(Color top, Color below) {
    const float a = top.a;
    return {top.r * a + below.r * (1.f - a), top.g * a + below.g * (1.f - a), top.b * a + below.b * (1.f - a), 1.f};
}

inline Color tintedBy(Color picture, Color tint) {
    return {picture.r * tint.r, picture.g * tint.g, picture.b * tint.b, picture.a * tint.a};
}

// "#rrggbb" or "#rrggbbaa", as scene files write colours.
inline Color colorFromHex(const std::string& hex) {
    if (hex.size() != 7 && hex.size() != 9) throw std::invalid_argument("not a colour: " + hex);
    auto byte = [&](std::size_t at) { return float(std::strtol(hex.substr(at, 2).c_str(), nullptr, 16)) / 255.f; };
    return {byte(1), byte(3), byte(5), hex.size() == 9 ? byte(7) : 1.f};
}

// The mean colour of a picture's middle half (a quarter in from each side), where a label
// centred on it lies: a panel's or button's face without its rim. Alpha-weighted, so a
// translucent picture gives its mean colour and its mean cover.
inline Color middleColour(const PixelImage& img) {
    double r = 0, g = 0, b = 0, a = 0;
    int n = 0;
    for (int y = img.height / 4; y < img.height * 3 / 4; ++y)
        for (int x = img.width / 4; x < img.width * 3 / 4; ++x) {
            const Color c = img.at(x, y);
            r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
            ++n;
        }
    if (n == 0 || a <= 0) return {0.f, 0.f, 0.f, 0.f};
    return {float(r / a), float(g / a), float(b / a), float(a / n)};
}

} // namespace ts::test
