// Recorder: a component that writes down every hook it receives, as "name:hook", in one shared
// journal, so tests can compare the order with the frame order of World.hpp.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/SceneObject.hpp"

#include <functional>
#include <string>
#include <vector>

namespace ts::test {

struct Journal {
    std::vector<std::string> lines;
    bool physics = false;  // physics steps fall on some frames only: most tests leave them out
    void add(const std::string& s) {
        if (physics || s.find(":physics") == std::string::npos) lines.push_back(s);
    }
    void clear() { lines.clear(); }
};

class Recorder : public Component {
public:
    explicit Recorder(Journal* j = nullptr, std::string name = {}) : journal(j), label(std::move(name)) {}

    Journal* journal = nullptr;
    std::string label;
    // Optional actions run inside a hook, to test changes made from hooks.
    std::function<void(Recorder&)> onCreateDo, onEnableDo, onFirstFrameDo, onFrameDo, onAfterFrameDo, onDisableDo;

    void onCreate() override { note("create", onCreateDo); }
    void onEnable() override { note("enable", onEnableDo); }
    void onDisable() override { note("disable", onDisableDo); }
    void onFirstFrame() override { note("first", onFirstFrameDo); }
    void onFrame() override { note("frame", onFrameDo); }
    void onAfterFrame() override { note("after", onAfterFrameDo); }
    void onPhysicsStep() override { note("physics", {}); }
    void onClick() override { note("click", {}); }
    void onDestroy() override { note("destroy", {}); }

private:
    void note(const char* hook, const std::function<void(Recorder&)>& action) {
        if (journal) journal->add((label.empty() ? object().name() : label) + ":" + hook);
        if (!action) return;
        auto run = action;  // the action may clear itself
        run(*this);
    }
};

// The journal is set before the component is attached, so a live object's recorder notes its
// onCreate and onEnable too.
inline Recorder& addRecorder(SceneObject& o, Journal& j, std::string label = {}) {
    return o.addComponent<Recorder>(&j, std::move(label));
}

} // namespace ts::test
