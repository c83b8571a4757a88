// ObjectRotator: spins its object about its own vertical axis, speed degrees per second of
// scaled game time, every frame. A spinning bar tagged "Hurdle" sweeps the track.
#pragma once

#include "engine/core/Component.hpp"

namespace ts {

template <class T> class Schema;

class ObjectRotator : public Component {
public:
    float speed = 0.f;  // degrees per second

    static void describe(Schema<ObjectRotator>& s);
    void onFrame() override;
};

} // namespace ts
