// Image: a picture (or a plain colour when it names none) drawn in its UiRect, optionally
// only partly filled: a progress bar (Horizontal) or a countdown ring (Radial360).
//
// fillAmount always reads within 0..1: the setter clamps, and so does loading a scene (a
// value outside is taken as the nearest end, not refused; NaN as 0). The picture name must be
// in PictureLibrary when the scene loads.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/scene/Color.hpp"

#include <string>

namespace ts {

class Validation;
template <class T> class Schema;

enum class FillMethod { Horizontal = 0, Radial360 = 1, None = 2 };

// A float kept within 0..1, for fields that clamp what they are given.
struct UnitFloat {
    float value = 1.f;
    static float clamp(float v) { return v > 0.f ? (v < 1.f ? v : 1.f) : 0.f; }
};

class Image : public Component {
public:
    std::string picture;  // empty: a plain rectangle of `color`
    Color color;
    FillMethod fillMethod = FillMethod::None;
    // Horizontal: 0 fills from the left, 1 from the right. Radial360: where the ring starts,
    // 0 bottom, 1 right, 2 top, 3 left, filling clockwise.
    int fillOrigin = 0;

    static void describe(Schema<Image>& s);
    void validate(Validation& v) const;

    float fillAmount() const { return fill_.value; }
    void setFillAmount(float amount) { fill_.value = UnitFloat::clamp(amount); }

private:
    UnitFloat fill_;
};

} // namespace ts
