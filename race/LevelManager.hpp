// LevelManager: sets up one level for the race and shows the player's progress. On creation it
// shows the level's environment; on its first frame it places the follow camera for the
// chosen character, gives the player's character and every AI racer of the level their paths
// and lets their followers start (the runner holds them until the race starts), and measures
// the track; each frame it eases the progress bar towards how close the player is to the end.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/WorldRef.hpp"
#include "engine/media/ui/Image.hpp"
#include "engine/motion/WaypointPath.hpp"

#include <vector>

namespace ts {

class Validation;
template <class T> class Schema;

class LevelManager : public Component {
public:
    enum class LevelsTypes { water = 0, jungle = 1, desert = 2, rock = 3 };

    std::vector<Ref<SceneObject>> startCamPosition;
    std::vector<Ref<SceneObject>> player;
    int currentPlayer = 0;
    Ref<WaypointPath> playerPath;
    std::vector<Ref<SceneObject>> aiPlayers;
    std::vector<Ref<WaypointPath>> aiPlayerPath;
    Ref<SceneObject> startPosition;
    Ref<SceneObject> endPosition;
    float distanceLeft = 0.f;
    float entireDistance = 0.f;
    Ref<Image> progressionBarPlayer;
    Ref<SceneObject> powerUP;
    Ref<SceneObject> finalCam;
    int tempVar = 0;
    float lastValue = 0.f;
    static inline WorldRef<LevelManager> instance;
    LevelsTypes levelType = LevelsTypes::water;
    Ref<SceneObject> waterEnv;
    Ref<SceneObject> jungleEnv;
    Ref<SceneObject> desertEnv;
    Ref<SceneObject> rockEnv;

    static void describe(Schema<LevelManager>& s);
    void validate(Validation& v) const;
    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;

    void LandPlayer(int landingIndex);
};

} // namespace ts
