// FailReason: the failed panel's line that says why the race was lost. When its object shows
// (with the panel, after the result is stored), it shows `hitByHurdle` if the selected
// character meets the end dancing (the runner sets "isDance" only on a hurdle contact) and
// `beatenByRacer` otherwise (the other racer reached the line first), and hides the other.
#pragma once

#include "engine/core/Component.hpp"

#include <vector>

namespace ts {

class Animator;
template <class T> class Schema;

class FailReason : public Component {
public:
    std::vector<Ref<Animator>> playerAnim;  // one per selectable character, by character number
    Ref<SceneObject> hitByHurdle;
    Ref<SceneObject> beatenByRacer;

    static void describe(Schema<FailReason>& s);
    void onEnable() override;
};

} // namespace ts
