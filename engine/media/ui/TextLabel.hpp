// TextLabel: a line (or lines) of text drawn in its UiRect.
// fontSize is in the canvas's reference pixels, like the rect's sizes.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/scene/Color.hpp"

#include <string>

namespace ts {

class Validation;
template <class T> class Schema;

// Where the text sits inside its rect.
enum class TextAlignment { TopLeft = 0, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class TextLabel : public Component {
public:
    std::string text;
    Color color;
    float fontSize = 48.f;
    TextAlignment alignment = TextAlignment::Center;

    static void describe(Schema<TextLabel>& s);
    void validate(Validation& v) const;
};

} // namespace ts
