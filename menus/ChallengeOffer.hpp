// ChallengeOffer: the main menu's dialog for a friend's run brought in from outside (a link's
// "#ghost=CODE", --ghost CODE), which the world keeps in its GhostChoice. On the menu's first
// frame after the game started with one, it shows "A friend challenges you to level N" with
// Race and Not now, or, while one of `after` is out (a first start's consent panel), on the
// first frame after it has gone; once answered it does not come back in this run.
//   Race     races the run's level with the player's own runner (the saved
//            "currentSelectedPlayer"): for the race, the level is asked through RaceChoice, so a
//            level still locked is a practice that pays and unlocks nothing; for the timed mode,
//            the scene "Demo" plays it. The friend's run stays in GhostChoice for the race's ghost.
//   Not now  forgets the friend's run (GhostChoice cleared) and leaves the menu as it was.
// The phone's back key is Not now: the main menu's BackKey closes this dialog first.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/WorldLocal.hpp"
#include "engine/media/ui/TextLabel.hpp"

#include <vector>

namespace ts {

template <class T> class Schema;

class ChallengeOffer : public Component {
public:
    Ref<SceneObject> dialog;
    Ref<TextLabel> message;
    Ref<SceneObject> loadingImage;  // shown while the race loads
    std::vector<Ref<SceneObject>> after;  // panels the offer waits behind

    static constexpr const char* kTimedScene = "Demo";
    static constexpr int kRaceScene = 2;

    static void describe(Schema<ChallengeOffer>& s);
    void onFirstFrame() override;
    void onFrame() override;

    void Race();
    void NotNow();
    bool isOpen() const;

    // The offer's line for a run of `level` (from 0).
    static std::string messageFor(bool timed, int level);

private:
    // The friend's run was offered and answered in this world: home from its race, the menu
    // does not ask again.
    static inline WorldLocal<bool> answered{false};
    bool waiting_ = false;  // a friend's run to offer once nothing in `after` is out
    void showWhenClear();
    void close();
};

} // namespace ts
