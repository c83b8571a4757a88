// ChallengeButton: the complete panel's "Challenge a friend", in the race and the timed mode.
// Share takes the best run of the level just won (its mode's saved best, which the win has just
// kept; the scene's RunRecorder says which) and shares it as a link:
// the page's address + "#ghost=" + the run's code, or the code alone where no page address is
// known (a desktop build with no published page). A notice says how it went. After a win there
// is always a best run, unless the store failed to keep it: then the notice says so.
#pragma once

#include "engine/core/Component.hpp"

namespace ts {

template <class T> class Schema;

class ChallengeButton : public Component {
public:
    static constexpr const char* kShared = "Shared";
    static constexpr const char* kLinkCopied = "Link copied";
    static constexpr const char* kCodeCopied = "Code copied";
    static constexpr const char* kCancelled = "Not shared";
    static constexpr const char* kFailed = "The link could not be shared";
    static constexpr const char* kUnavailable = "Nothing to share with here";
    static constexpr const char* kNotKept = "Your run could not be kept, so there is nothing to share";

    static void describe(Schema<ChallengeButton>& s);

    void Share();
};

} // namespace ts
