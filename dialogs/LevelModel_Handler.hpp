// LevelModel_Handler: on the root of a timed level. Holds the objective, the optional opening
// cut scene and the time limit, hands the limit and the controller's timer label to its timer on
// the first frame, and ends the cut scene (by its own length or by a skip) exactly once: the
// gameplay buttons, the objective dialog, then onCutSceneEndEvent.
#pragma once

#include "core/TextLimits.hpp"
#include "dialogs/TimerScript.hpp"
#include "engine/core/Component.hpp"
#include "engine/scene/BoundCall.hpp"

#include <string>
#include <vector>

namespace ts {

class Validation;
template <class T> class Schema;

class LevelModel_Handler : public Component {
public:
    std::string primaryObjective;
    std::vector<std::string> secondaryObjectives;
    bool containsCutScene = false;
    bool skipCutScene = false;
    float cutSceneDuration = 0.f;
    BoundCallList onCutSceneEndEvent;
    float timeAloted = 0.f;
    Ref<TimerScript> timerScript;

    // Characters (code points), as the content tool counts them.
    static constexpr int kMaxObjective = TextLimits::kObjectiveCharacters;
    static constexpr std::size_t kMaxSecondary = TextLimits::kSecondaryObjectives;

    static void describe(Schema<LevelModel_Handler>& s);
    void validate(Validation& v) const;
    void onFirstFrame() override;

    // The cut scene's own end, started by the controller once the loading screen closes.
    Sequence cutSceneCalled();
    void skipCutSceneHandler();

    bool cutSceneEnded() const { return cutSceneEnded_; }

private:
    void endCutScene();
    bool cutSceneEnded_ = false;
};

} // namespace ts
