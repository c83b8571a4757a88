// Input: what the player did this frame, as sampled in step 1 of the frame.
//
// "Touching" means a pointer button, a finger, or the Space key is held. A source (the window,
// or a script in headless runs) feeds the state through the setters once per frame.
#pragma once

#include "engine/core/Handle.hpp"

#include <glm/vec2.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class SceneObject;
class SceneTree;

enum class Key { Escape, Space, Enter, Left, Right, Up, Down, F12, Backspace, Count };

// "escape", "space", ...; false when the name is unknown.
bool keyFromName(std::string_view name, Key& key);
const char* keyName(Key key);

class Input {
public:
    bool touching() const { return touching_; }
    bool touchBegan() const { return touching_ && !wasTouching_; }
    bool touchEnded() const { return !touching_ && wasTouching_; }
    bool keyDown(Key key) const { return keysDown_[int(key)]; }
    glm::vec2 pointer() const { return pointer_; }
    // Text typed this frame (UTF-8), for the text field being typed into.
    const std::string& typed() const { return typed_; }
    // A text field is being typed into: the source opens the system keyboard (a phone) or
    // passes typed text on (a desktop) while this is set. Kept across frames. `field` is the
    // scene object typed into (a page puts the phone's keyboard input over it); none when off.
    bool textEntry() const { return textEntry_; }
    void setTextEntry(bool on, SceneObject* field = nullptr);
    SceneObject* textEntryField() const { return textEntryField_.get(); }

    // Object paths clicked this frame (a scripted click) and objects hit by the pointer.
    const std::vector<std::string>& clickedPaths() const { return clickedPaths_; }
    const std::vector<Ref<SceneObject>>& clickedObjects() const { return clickedObjects_; }

    // ---- For input sources, inside step 1 ----
    void beginFrame();
    // Forgets what the source gave this frame (the world holds input): nothing held or pressed.
    void dropFrame();
    void setTouching(bool touching) { touching_ = touching; }
    void pressKey(Key key) { keysDown_[int(key)] = true; }
    void setPointer(glm::vec2 p) { pointer_ = p; }
    void type(std::string_view text) { typed_.append(text); }
    void click(std::string path) { clickedPaths_.push_back(std::move(path)); }
    void click(SceneObject& object);

private:
    bool touching_ = false;
    bool wasTouching_ = false;
    bool keysDown_[int(Key::Count)] = {};
    glm::vec2 pointer_{0.f};
    std::string typed_;
    bool textEntry_ = false;
    Ref<SceneObject> textEntryField_;
    std::vector<std::string> clickedPaths_;
    std::vector<Ref<SceneObject>> clickedObjects_;
};

// Feeds Input once per frame. `frame` counts from 0 for the first frame of the run.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void poll(Input& input, std::uint64_t frame) = 0;
};

} // namespace ts
