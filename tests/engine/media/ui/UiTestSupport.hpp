// Helpers of the user-interface tests: input run inside step 1, a component whose bound
// operations note their calls, and buttons placed in reference pixels.
#pragma once

#include "engine/media/ui/Button.hpp"
#include "engine/media/ui/UiRect.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/Input.hpp"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ts::test {

// Runs the given action in step 1 of the next frame, as the window's input source would.
class StepOneInput : public InputSource {
public:
    std::function<void()> next;
    void poll(Input&, std::uint64_t) override {
        auto run = std::move(next);
        next = nullptr;
        if (run) run();
    }
};

class UiCallTarget : public Component {
public:
    std::vector<std::string> calls;
    void hit() { calls.push_back("hit"); }
    void takeInt(int v) { calls.push_back("int " + std::to_string(v)); }
    void takeFloat(float v) { calls.push_back("float " + std::to_string(v)); }
    void takeBool(bool v) { calls.push_back(v ? "bool true" : "bool false"); }
    static void describe(Schema<UiCallTarget>& s) {
        s.op("hit", &UiCallTarget::hit).op("takeInt", &UiCallTarget::takeInt).op("takeFloat", &UiCallTarget::takeFloat).op("takeBool", &UiCallTarget::takeBool);
    }
};

inline void registerUiCallTarget() { registerComponent<UiCallTarget>("UiCallTarget"); }

// A button from `at` (top-left) of `size`, in reference pixels, whose click calls target.hit().
inline Button& placeButton(World& w, SceneObject& parent, const std::string& name, glm::vec2 at, glm::vec2 size, UiCallTarget* target = nullptr) {
    SceneObject& o = w.createObject(name, &parent);
    auto& r = o.addComponent<UiRect>();
    r.anchorMin = r.anchorMax = r.pivot = {0.f, 0.f};
    r.anchoredPosition = at;
    r.sizeDelta = size;
    auto& b = addRegistered<Button>(o);
    if (target) b.clickCalls.push_back({&target->object(), "UiCallTarget", "hit", {}});
    return b;
}

} // namespace ts::test
