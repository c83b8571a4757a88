// ExampleSpinner: the example scene's one behaviour. It turns its object and logs each second
// from a timed sequence, so a headless run shows the frame loop and the sequences at work.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/scene/Schema.hpp"

namespace ts {

class ExampleSpinner : public Component {
public:
    float degreesPerSecond = 90.f;
    Ref<SceneObject> companion;  // turned the other way, if set

    static void describe(Schema<ExampleSpinner>& s);
    void onFirstFrame() override;
    void onFrame() override;
    void onClick() override;
    void reverse();

private:
    Sequence tick();
    int seconds_ = 0;
};

} // namespace ts
