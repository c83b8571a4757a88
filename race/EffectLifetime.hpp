// EffectLifetime: removes its object after a while of scaled game time. Effect copies (dust,
// sparks) are spawned from templates and take one of these with them.
#pragma once

#include "engine/core/Component.hpp"

namespace ts {

template <class T> class Schema;

class EffectLifetime : public Component {
public:
    float seconds = 5.f;

    static void describe(Schema<EffectLifetime>& s);
    void onFirstFrame() override;
    // Gives `object` an EffectLifetime of `seconds` (or resets the one it has).
    static void removeAfter(SceneObject& object, float seconds);

private:
    Sequence expire();
};

} // namespace ts
