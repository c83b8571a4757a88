/*
 * Maps key names to keys and back, and clears one frame's input before the source fills the next.
 */
#include "engine/services/Input.hpp"

#include "engine/core/SceneObject.hpp"

#include <array>

namespace ts {
namespace {

// Indexed by Key's value, so the names must keep the enum's order.
constexpr std::array<const char*, int(Key::Count)> kKeyNames = {"escape", "space", "enter", "left",
                                                                "right",  "up",    "down",  "f12", "backspace"};

} // namespace

bool keyFromName(std::string_view name, Key& key) {
    for (int i = 0; i < int(Key::Count); ++i)
        if (name == kKeyNames[std::size_t(i)]) {
            key = Key(i);
            return true;
        }
    return false;
}

const char* keyName(Key key) { return int(key) < int(Key::Count) ? kKeyNames[std::size_t(key)] : "?"; }

void Input::setTextEntry(bool on, SceneObject* field) {
    textEntry_ = on;
    textEntryField_ = on ? field : nullptr;
}

void Input::click(SceneObject& object) { clickedObjects_.emplace_back(&object); }

void Input::beginFrame() {
    // Saved before the source sets the new state: touchBegan and touchEnded compare the two.
    wasTouching_ = touching_;
    for (bool& k : keysDown_) k = false;
    typed_.clear();
    clickedPaths_.clear();
    clickedObjects_.clear();
}

void Input::dropFrame() {
    // wasTouching_ stays, so a touch held last frame reads as ended in this one.
    touching_ = false;
    for (bool& k : keysDown_) k = false;
    typed_.clear();
    clickedPaths_.clear();
    clickedObjects_.clear();
}

} // namespace ts
