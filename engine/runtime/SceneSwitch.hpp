// SceneSwitch: changes the scene from data: the bound call Load (its sceneIndex) or
// LoadIndex(n), or by itself `delay` seconds of scaled time after its first frame when delay
// is 0 or more. The change happens at the end of the frame.
#pragma once

#include "engine/core/Component.hpp"

namespace ts {

template <class T> class Schema;

class SceneSwitch : public Component {
public:
    int sceneIndex = 0;
    float delay = -1.f;  // below 0: only on a bound call

    static void describe(Schema<SceneSwitch>& s);
    void onFirstFrame() override;
    void Load();
    void LoadIndex(int index);

private:
    Sequence later();
};

} // namespace ts
