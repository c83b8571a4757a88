#include "engine/media/ui/Image.hpp"

#include "engine/media/ui/PictureLibrary.hpp"
#include "engine/scene/Schema.hpp"

namespace ts {

// Loading clamps instead of refusing: the field means "how full", and a designer's 1.2 is
// a full bar. Only Image.cpp reads this type, so the codec lives here.
template <> struct Codec<UnitFloat> : PlainCopy<UnitFloat> {
    // Any number reads (clamped), so the tools see a float.
    static Json shape() { return plainShape("float"); }
    static bool read(const Json& j, UnitFloat& out, ReadContext& ctx) {
        float v = 0.f;
        if (!readFloat(j, v, ctx)) return false;
        out.value = UnitFloat::clamp(v);
        return true;
    }
};

void Image::describe(Schema<Image>& s) {
    s.field("picture", &Image::picture)
        .field("color", &Image::color)
        .field("fillAmount", &Image::fill_)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin);
}

void Image::validate(Validation& v) const {
    if (!picture.empty() && !PictureLibrary::global().has(picture))
        v.error("picture", "no picture is named \"" + picture + "\"");
    const int origins = fillMethod == FillMethod::Horizontal ? 2 : fillMethod == FillMethod::Radial360 ? 4 : 1;
    if (fillMethod != FillMethod::None && (fillOrigin < 0 || fillOrigin >= origins))
        v.error("fillOrigin", "must be within 0.." + std::to_string(origins - 1) + " for this fill method, is " +
                                  std::to_string(fillOrigin));
}

} // namespace ts
