// TextField: a line the player types into (the racer's name).
//
// characterLimit counts characters (UTF-8 code points), not bytes; 0 means no limit. setText
// and typeText() keep to the field's rule (when the game set one), then cut what goes past
// the limit, at a character boundary. The placeholder is shown
// while the text is empty.
//
// Typing: BeginTyping (bound to a tap on the field) makes it take the frame's typed text and
// Backspace until Enter, EndTyping or its object going away; while it does, Input::textEntry
// is set, so the window passes typed text on and a phone shows its keyboard. A scene has one
// field typing at a time.
#pragma once

#include "engine/core/Component.hpp"

#include <functional>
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
    void onFrame() override;
    void onDisable() override;

    void BeginTyping();
    void EndTyping();
    bool typing() const { return typing_; }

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

    // What the field may hold (the game's rule for a name): every change of the text goes
    // through it before the limit cuts. None: any text.
    void setRule(std::function<std::string(std::string_view)> rule);

    // Characters (code points) in a UTF-8 string.
    static int characterCount(std::string_view utf8);

private:
    std::string text_;
    int characterLimit_ = 0;
    bool typing_ = false;
    std::function<std::string(std::string_view)> rule_;
};

} // namespace ts
