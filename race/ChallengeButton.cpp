#include "race/ChallengeButton.hpp"

#include "core/BestRuns.hpp"
#include "core/ChallengeCode.hpp"
#include "engine/core/Log.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/Share.hpp"
#include "race/RunRecorder.hpp"

namespace ts {

void ChallengeButton::describe(Schema<ChallengeButton>& s) { s.op("Share", &ChallengeButton::Share); }

void ChallengeButton::Share() {
    // The race just won names its mode and level: the button is on both modes' complete panels.
    const RunRecorder* recorder = RunRecorder::instance.get();
    RunRecord run;
    if (!recorder || !recorder->finished() ||
        !BestRuns::read(world().store(), recorder->run().mode, recorder->run().level, run)) {
        Log::warning("ChallengeButton: no best run is kept for this level");
        world().notices().show(kNotKept);
        return;
    }
    const std::string& page = world().app().pageAddress();
    const bool isLink = !page.empty();
    // The world outlives whatever answers later: a platform drops its answers with the world.
    Notices& notices = world().notices();
    world().system<ts::Share>().share(ChallengeCode::link(page, run), [&notices, isLink](ts::Share::Outcome outcome) {
        switch (outcome) {
        case ts::Share::Outcome::shared: return notices.show(kShared);
        case ts::Share::Outcome::copied: return notices.show(isLink ? kLinkCopied : kCodeCopied);
        case ts::Share::Outcome::cancelled: return notices.show(kCancelled);
        case ts::Share::Outcome::failed: return notices.show(kFailed);
        case ts::Share::Outcome::unavailable: return notices.show(kUnavailable);
        }
    });
}

} // namespace ts
