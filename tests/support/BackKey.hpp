// BackKey: the phone's back key for a test to press; it reaches the game in the next frame's
// input, once per press.
#pragma once

#include "engine/services/Input.hpp"

#include <cstdint>

namespace ts::test {

struct BackKey : InputSource {
    bool press = false;
    void poll(Input& input, std::uint64_t) override {
        if (press) input.pressKey(Key::Escape);
        press = false;
    }
};

} // namespace ts::test
