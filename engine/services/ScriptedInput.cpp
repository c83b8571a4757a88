/*
 * Turns script text into a list of actions in frame order and replays it into Input as frames
 * pass. Parsing replaces the list and rewinds the cursor; poll() then moves that cursor forward
 * only, so an action is delivered once. The touch state outlives a poll, while a quit is left to
 * the caller, who reads it from quitFrame().
 */
#include "engine/services/ScriptedInput.hpp"

#include "engine/core/TextFile.hpp"

#include <charconv>
#include <sstream>

namespace ts {

bool ScriptedInput::parse(const std::string& text, const std::string& label, std::string& error) {
    // Filled aside and moved into place at the end, so a bad script leaves the earlier actions and
    // cursor as they were.
    std::vector<Action> actions;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    std::uint64_t last = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Cut before the words are split, so clicked paths and typed text cannot hold a '#': "130
        // type a#b" types "a".
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string frameText, verb, arg;
        if (!(words >> frameText)) continue;
        auto fail = [&](const std::string& why) {
            error = label + ":" + std::to_string(lineNo) + ": " + why;
            return false;
        };
        Action a{};
        auto [end, ec] = std::from_chars(frameText.data(), frameText.data() + frameText.size(), a.frame);
        // Numbers from 2^63 to 2^64-1 still parse and are caught by the comparison; larger ones
        // give result_out_of_range. The cap keeps the signed cast in quitFrame() from going
        // negative.
        if (ec == std::errc::result_out_of_range || (ec == std::errc() && a.frame > kLastFrame))
            return fail("frame " + frameText + " is past the last frame a run can reach (" + std::to_string(kLastFrame) + ")");
        // The end check refuses a number with a tail, such as "30x".
        if (ec != std::errc() || end != frameText.data() + frameText.size()) return fail("expected a frame number, got \"" + frameText + "\"");
        // Equal frames are fine, but poll() stops at the first later action, so the order must
        // hold.
        if (a.frame < last) return fail("frames must not go backwards");
        last = a.frame;
        if (!(words >> verb)) return fail("expected an action: touch, key, click, type or quit");
        if (verb == "touch") {
            if (!(words >> arg) || (arg != "down" && arg != "up")) return fail("expected \"touch down\" or \"touch up\"");
            a.kind = arg == "down" ? Action::Kind::TouchDown : Action::Kind::TouchUp;
        } else if (verb == "key") {
            if (!(words >> arg) || !keyFromName(arg, a.key)) return fail("unknown key \"" + arg + "\"");
            a.kind = Action::Kind::Key;
        } else if (verb == "click" || verb == "type") {
            // The rest of the line, without the blanks at its end.
            std::getline(words >> std::ws, arg);
            while (!arg.empty() && (arg.back() == ' ' || arg.back() == '\t' || arg.back() == '\r')) arg.pop_back();
            const bool click = verb == "click";
            if (arg.empty()) return fail(click ? "expected the path of the object to click" : "expected the text to type");
            a.kind = click ? Action::Kind::Click : Action::Kind::Type;
            a.path = arg;
        } else if (verb == "quit") {
            a.kind = Action::Kind::Quit;
        } else {
            return fail("unknown action \"" + verb + "\"");
        }
        // Click and type have already taken the rest of their line; after the others a further
        // word is an error, as in "90 touch up now".
        if (a.kind != Action::Kind::Click && a.kind != Action::Kind::Type && (words >> arg)) return fail("unexpected \"" + arg + "\"");
        actions.push_back(std::move(a));
    }
    actions_ = std::move(actions);
    next_ = 0;
    return true;
}

bool ScriptedInput::loadFile(const std::string& path, std::string& error) {
    std::string text, why;
    if (!TextFile::read(path, kMaxFileBytes, text, why)) {
        error = "cannot read the input script: " + why;
        return false;
    }
    return parse(text, path, error);
}

std::int64_t ScriptedInput::quitFrame() const {
    // With frames in order, the first quit found is also the earliest.
    for (const Action& a : actions_)
        if (a.kind == Action::Kind::Quit) return std::int64_t(a.frame);
    return -1;
}

void ScriptedInput::poll(Input& input, std::uint64_t frame) {
    // Using <= also delivers actions whose frame was passed without a poll.
    while (next_ < actions_.size() && actions_[next_].frame <= frame) {
        const Action& a = actions_[next_++];
        switch (a.kind) {
        case Action::Kind::TouchDown: touching_ = true; break;
        case Action::Kind::TouchUp: touching_ = false; break;
        case Action::Kind::Key: input.pressKey(a.key); break;
        case Action::Kind::Click: input.click(a.path); break;
        case Action::Kind::Quit: break;  // the run ends before its frame (quitFrame)
        case Action::Kind::Type: input.type(a.path); break;
        }
    }
    // Sent on every poll, so a touch stays held between its two actions; of several touch actions
    // due together, the last one counts.
    input.setTouching(touching_);
}

} // namespace ts
