// SdlInput: the window's mouse, fingers and keys, fed to ts::Input once per frame.
//
// The pointer is the mouse (any button) or the first finger down. With a UiPointer attached,
// its presses go through it: one that starts on a button clicks that button and is no touch;
// any other is a touch. Without one, every press is a touch. Space held, and fingers beyond
// the first, are touches too. A press and release that both fall between two frames still
// count as touching for one frame, so a quick tap is never lost. Escape and a phone's back
// button go down as Key::Escape; F12 also asks for a screenshot. Positions are window pixels.
// Text input (and a phone's keyboard) is on only while Input::textEntry is set.
// The platform calls handle() for each event of pollEvents(), then the world calls poll() in
// step 1 of the frame, where the queued pointer events reach the UiPointer in order.
#pragma once

#include "engine/services/Input.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <glm/vec2.hpp>
#include <vector>

union SDL_Event;

namespace ts {

class UiPointer;

class SdlInput : public InputSource {
public:
    void handle(const SDL_Event& event, glm::ivec2 windowSize);
    void poll(Input& input, std::uint64_t frame) override;
    // Null: presses go straight to touching. The router must outlive its use here.
    void setRouter(UiPointer* router) { router_ = router; }
    // True once per F12 press.
    bool takeScreenshotRequest();
    // Ends every press and held key without a click, as a lost focus does (an ad came over
    // the game).
    void releaseAll();

private:
    struct PointerEvent {
        enum class Kind { Down, Move, Up, Cancel } kind;
        glm::vec2 at;
    };
    static constexpr long long kNoFinger = -1;

    void pointerEvent(PointerEvent::Kind kind, glm::vec2 at);
    bool pointerHeld() const { return mouseButtons_ != 0 || primaryFinger_ != kNoFinger; }
    // Space, or a finger that is not the pointer (still down after the pointer's finger lifted).
    bool otherTouch() const { return spaceHeld_ || fingers_.size() > (primaryFinger_ != kNoFinger ? 1u : 0u); }

    UiPointer* router_ = nullptr;
    std::uint32_t mouseButtons_ = 0;  // SDL_BUTTON bits
    bool spaceHeld_ = false;
    std::vector<long long> fingers_;
    long long primaryFinger_ = kNoFinger;
    std::vector<PointerEvent> events_;  // since the last poll
    bool touchedSincePoll_ = false;    // space or a second finger went down
    bool keys_[int(Key::Count)] = {};
    glm::vec2 pointer_{0.f};
    bool screenshot_ = false;
    static constexpr std::size_t kMaxTypedBytes = 256;
    std::string typed_;       // text typed since the last poll
    bool textEntry_ = true;   // SDL starts with text input on; the first poll turns it off
};

} // namespace ts
