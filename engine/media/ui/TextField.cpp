/*
 * Edits a UTF-8 string by whole characters while the field is typing. BeginTyping() turns on text
 * entry in Input, onFrame() then feeds typed text and keys into the field, and EndTyping() or
 * disabling turns it off. Typed text goes through setText(), which applies the rule and then the
 * limit; erase() and setCharacterLimit() cut text_ directly.
 */
#include "engine/media/ui/TextField.hpp"

#include "engine/core/SceneTree.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/Input.hpp"

namespace ts {
namespace {

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

// The byte length of the first `count` characters of s.
std::size_t prefixBytes(std::string_view s, int count) {
    // For "aéb" and a count of 2, i goes to 1, then over both bytes of é to 3. A count past the
    // end gives the whole size.
    std::size_t i = 0;
    for (int n = 0; i < s.size(); ++n) {
        if (n == count) break;
        ++i;
        while (i < s.size() && continuation(s[i])) ++i;
    }
    return i;
}

} // namespace

void TextField::describe(Schema<TextField>& s) {
    s.field("text", &TextField::text_).field("placeholder", &TextField::placeholder).field("characterLimit", &TextField::characterLimit_)
        .op("BeginTyping", &TextField::BeginTyping)
        .op("EndTyping", &TextField::EndTyping);
}

void TextField::validate(Validation& v) const {
    if (characterLimit_ < 0) v.error("characterLimit", "must be 0 (no limit) or more, is " + std::to_string(characterLimit_));
    else if (characterLimit_ > 0 && characterCount(text_) > characterLimit_)
        v.error("text", "has " + std::to_string(characterCount(text_)) + " characters, more than characterLimit " +
                            std::to_string(characterLimit_));
}

int TextField::characterCount(std::string_view utf8) {
    int n = 0;
    for (char c : utf8) n += !continuation(c);
    return n;
}

void TextField::BeginTyping() {
    typing_ = true;
    tree().service<Input>().setTextEntry(true, &object());
}

void TextField::EndTyping() {
    // Without this check, disabling an idle field would turn off text entry that another field had
    // begun.
    if (!typing_) return;
    typing_ = false;
    tree().service<Input>().setTextEntry(false);
}

void TextField::onDisable() { EndTyping(); }

void TextField::onFrame() {
    if (!typing_) return;
    const Input& input = tree().service<Input>();
    // Text comes before the keys, so a Backspace in the same frame takes off the last character
    // just typed.
    if (!input.typed().empty()) typeText(input.typed());
    if (input.keyDown(Key::Backspace)) erase();
    if (input.keyDown(Key::Enter)) EndTyping();
}

void TextField::setText(std::string_view text) {
    const std::string ruled = rule_ ? rule_(text) : std::string();
    const std::string_view kept = rule_ ? std::string_view(ruled) : text;
    // Cutting after the rule keeps the limit even when the rule lengthens the text.
    text_.assign(characterLimit_ > 0 ? kept.substr(0, prefixBytes(kept, characterLimit_)) : kept);
}

void TextField::setRule(std::function<std::string(std::string_view)> rule) {
    rule_ = std::move(rule);
    // The copy keeps setText() from reading text_ while it assigns to it.
    setText(std::string(text_));
}

void TextField::typeText(std::string_view typed) {
    std::string joined = text_;
    joined.append(typed);
    setText(joined);
}

void TextField::erase() {
    if (text_.empty()) return;
    std::size_t i = text_.size() - 1;
    while (i > 0 && continuation(text_[i])) --i;
    text_.erase(i);
}

void TextField::setCharacterLimit(int limit) {
    characterLimit_ = limit > 0 ? limit : 0;
    if (characterLimit_ > 0) text_.resize(prefixBytes(text_, characterLimit_));
}

} // namespace ts
