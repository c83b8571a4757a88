// Color: RGBA, each 0..1, drawn as written (no gamma step). Scene files write [r, g, b],
// [r, g, b, a] or "#rrggbb[aa]".
#pragma once

namespace ts {

struct Color {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    friend bool operator==(const Color&, const Color&) = default;
};

} // namespace ts
