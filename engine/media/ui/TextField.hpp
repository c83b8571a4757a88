// TextField: a line the player types into (the racer's name).
//
// characterLimit counts characters (UTF-8 code points), not bytes; 0 means no limit. setText
// and typeText() cut what goes past the limit, at a character boundary. The placeholder is shown
// while the text is empty.
#pragma once

#include "engine/core/Component.hpp"

#include <string>
#include <string_view>

namespace ts {

class Validation;
template <class T> class Schema;

class TextField : public Component {
public:
    std::string placeholder;

    static void describe(Schema<TextField>& s);
    void validate(Validation& v) const;

    const std::string& text() const { return text_; }
    void setText(std::string_view text);
    // Appends typed text, up to the limit.
    void typeText(std::string_view typed);
    // Removes the last character.
    void erase();
    int characterLimit() const { return characterLimit_; }
    // Cuts the current text when it is longer. Negative is taken as 0 (no limit).
    void setCharacterLimit(int limit);
    // The text, or the placeholder while the text is empty.
    const std::string& shownText() const { return text_.empty() ? placeholder : text_; }

    // Characters (code points) in a UTF-8 string.
    static int characterCount(std::string_view utf8);

private:
    std::string text_;
    int characterLimit_ = 0;
};

} // namespace ts
