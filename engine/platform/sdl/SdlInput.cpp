/*
 * Collects mouse, finger and key events as they arrive and hands them to Input in one go per
 * frame. handle() keeps two kinds of state: what is held now (buttons, fingers, Space), and what
 * happened since the last poll (queued pointer events, key flags, typed text). poll() replays the
 * queue, combines both kinds into one touching flag, then clears only the second kind, so a hold
 * lasts over frames while a key press is reported once. Mouse and fingers share one pointer, and
 * whichever pressed first keeps it until released.
 */
#include "engine/platform/sdl/SdlInput.hpp"

#include "engine/media/ui/UiPointer.hpp"

#include <SDL.h>
#include <algorithm>

namespace ts {
namespace {

// Works on scancodes, so the key's place on the keyboard counts, not its letter. On false, `key`
// is left unset and must not be read.
bool keyOf(SDL_Scancode code, Key& key) {
    switch (code) {
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK: key = Key::Escape; return true;
    case SDL_SCANCODE_SPACE: key = Key::Space; return true;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: key = Key::Enter; return true;
    case SDL_SCANCODE_LEFT: key = Key::Left; return true;
    case SDL_SCANCODE_RIGHT: key = Key::Right; return true;
    case SDL_SCANCODE_UP: key = Key::Up; return true;
    case SDL_SCANCODE_DOWN: key = Key::Down; return true;
    case SDL_SCANCODE_F12: key = Key::F12; return true;
    case SDL_SCANCODE_BACKSPACE: key = Key::Backspace; return true;
    default: return false;
    }
}

} // namespace

void SdlInput::pointerEvent(PointerEvent::Kind kind, glm::vec2 at) {
    pointer_ = at;
    events_.push_back({kind, at});
}

void SdlInput::handle(const SDL_Event& e, glm::ivec2 windowSize) {
    using Kind = PointerEvent::Kind;
    // Taken before the event changes anything, so the last line can tell a new touch from one that
    // was already held.
    const bool otherBefore = otherTouch();
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // SDL repeats each finger as a mouse event too: the finger events count, not these.
        if (e.button.which == SDL_TOUCH_MOUSEID || primaryFinger_ != kNoFinger) break;
        const glm::vec2 at{float(e.button.x), float(e.button.y)};
        const std::uint32_t before = mouseButtons_;
        if (e.type == SDL_MOUSEBUTTONDOWN)
            mouseButtons_ |= SDL_BUTTON(e.button.button);
        else
            mouseButtons_ &= ~SDL_BUTTON(e.button.button);
        // Only the first button down and the last one up make events. Left down, right down, left
        // up, right up takes the mask through 1, 5, 4, 0 and gives one Down and one Up. A release
        // that arrives after releaseAll() finds the mask at 0 and gives none.
        if (before == 0 && mouseButtons_ != 0) pointerEvent(Kind::Down, at);
        if (before != 0 && mouseButtons_ == 0) pointerEvent(Kind::Up, at);
        break;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || primaryFinger_ != kNoFinger) break;
        if (mouseButtons_ != 0)
            pointerEvent(Kind::Move, {float(e.motion.x), float(e.motion.y)});
        else
            pointer_ = {float(e.motion.x), float(e.motion.y)};
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (mouseButtons_ != 0) break;  // the mouse has the pointer
        const long long id = e.tfinger.fingerId;
        // SDL gives finger positions as fractions of the window: 0.5 across a window 800 wide is
        // 400.
        const glm::vec2 at{e.tfinger.x * float(windowSize.x), e.tfinger.y * float(windowSize.y)};
        auto it = std::find(fingers_.begin(), fingers_.end(), id);
        if (e.type == SDL_FINGERDOWN && it == fingers_.end()) {
            fingers_.push_back(id);
            // When the first finger lifts, those still down are not promoted; the next new finger
            // becomes the pointer.
            if (primaryFinger_ == kNoFinger) {
                primaryFinger_ = id;
                pointerEvent(Kind::Down, at);
            }
        } else if (e.type == SDL_FINGERUP && it != fingers_.end()) {
            fingers_.erase(it);
            if (id == primaryFinger_) {
                primaryFinger_ = kNoFinger;
                pointerEvent(Kind::Up, at);
            }
        } else if (e.type == SDL_FINGERMOTION && id == primaryFinger_) {
            pointerEvent(Kind::Move, at);
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        Key key;
        if (!keyOf(e.key.keysym.scancode, key)) break;
        const bool down = e.type == SDL_KEYDOWN;
        // Space is tracked twice: held here, as a touch that lasts until release, and below as a
        // key press for one poll.
        if (key == Key::Space) spaceHeld_ = down;
        // Backspace held deletes on, at the keyboard's repeat.
        if (down && (!e.key.repeat || key == Key::Backspace)) {
            keys_[int(key)] = true;
            if (key == Key::F12) screenshot_ = true;
        }
        break;
    }
    // The limit is checked before the append, so the text of one event goes in whole or not at
    // all, and the total may end slightly above the limit.
    case SDL_TEXTINPUT:
        // A name is a few characters: what goes past this between two frames is dropped.
        if (typed_.size() < kMaxTypedBytes) typed_.append(e.text.text);
        break;
    case SDL_WINDOWEVENT:
        // Releases the window will never tell us about once it lost the focus.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
        break;
    default: break;
    }
    // Notes only the change from no other touch to one. A tap of Space that ends before the next
    // poll leaves nothing held, and this flag is what still reports it.
    if (!otherBefore && otherTouch()) touchedSincePoll_ = true;
}

void SdlInput::releaseAll() {
    // The Cancel must be queued first: pointerHeld() reads the fields cleared below.
    if (pointerHeld()) pointerEvent(PointerEvent::Kind::Cancel, pointer_);
    mouseButtons_ = 0;
    primaryFinger_ = kNoFinger;
    spaceHeld_ = false;
    fingers_.clear();
}

void SdlInput::poll(Input& input, std::uint64_t) {
    using Kind = PointerEvent::Kind;
    // A press counts for this frame even when its release came before the frame did.
    bool pressed = touchedSincePoll_;
    for (const PointerEvent& e : events_) {
        if (!router_) {
            pressed = pressed || e.kind == Kind::Down;
            continue;
        }
        switch (e.kind) {
        case Kind::Down: router_->down(e.at); break;
        case Kind::Move: router_->move(e.at); break;
        case Kind::Up: router_->up(e.at); break;
        case Kind::Cancel: router_->cancel(); break;
        }
        // The router is asked right after each Down, since an Up later in the same queue may end
        // the touch. A Down it does not report as touching adds nothing here.
        pressed = pressed || (e.kind == Kind::Down && router_->touching());
    }
    events_.clear();
    touchedSincePoll_ = false;
    const bool pointerTouch = router_ ? router_->touching() : pointerHeld();
    input.setTouching(pointerTouch || otherTouch() || pressed);
    // The flags hold no count: two presses of a key between polls reach Input as one.
    for (int k = 0; k < int(Key::Count); ++k)
        if (keys_[k]) input.pressKey(Key(k));
    std::fill(std::begin(keys_), std::end(keys_), false);
    input.setPointer(pointer_);
    // Typed text goes only to a field being typed into; the keyboard is asked for just then.
    if (input.textEntry() != textEntry_) {
        textEntry_ = input.textEntry();
        if (textEntry_)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    if (textEntry_) input.type(typed_);
    // Cleared even when no field took it, so old text cannot turn up in a field opened later.
    typed_.clear();
}

// Reading the request also clears it, so several F12 presses before one call give a single
// screenshot.
bool SdlInput::takeScreenshotRequest() {
    const bool asked = screenshot_;
    screenshot_ = false;
    return asked;
}

} // namespace ts
