// ScriptedInput: the input of a run, read from a script file, in the player's place. In a
// window it reaches the game through the ads' overlay, as the player's does ("click Ads/Close"
// is the close control of a full-screen ad there).
//
// One action per line, at a frame counted from 0; '#' starts a comment:
//   30  touch down
//   90  touch up
//   100 key escape
//   120 click Canvas/PausePanel/ResumeButton
//   130 type Ann Lee            (the rest of the line, typed into the field being edited)
//   600 quit
// Touch stays down from "touch down" until "touch up". Frames must not go backwards.
#pragma once

#include "engine/services/Input.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ts {

class ScriptedInput : public InputSource {
public:
    struct Action {
        std::uint64_t frame;
        enum class Kind { TouchDown, TouchUp, Key, Click, Quit, Type } kind;
        Key key = Key::Escape;
        std::string path;  // the object clicked, or the text typed
    };

    // Frames are counted in a signed 64-bit number; a later one is refused.
    static constexpr std::uint64_t kLastFrame = std::uint64_t(INT64_MAX);
    // A script is a short text; a file larger than this is refused unread.
    static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

    // False with a message naming the line on a bad script.
    bool parse(const std::string& text, const std::string& label, std::string& error);
    bool loadFile(const std::string& path, std::string& error);

    void poll(Input& input, std::uint64_t frame) override;
    // The frame of the first "quit": the run ends before that frame (-1: no quit).
    std::int64_t quitFrame() const;
    const std::vector<Action>& actions() const { return actions_; }

private:
    std::vector<Action> actions_;
    std::size_t next_ = 0;
    bool touching_ = false;
};

} // namespace ts
