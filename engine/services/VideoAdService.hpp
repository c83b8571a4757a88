// VideoAdService: the video ad service, for skippable videos and rewarded videos, as the game
// uses it. The game's simulated network implements it here; a phone build would implement it
// over the service's own SDK.
//
// Placements are named; no placement means the service's default one. A service started with
// an empty game id never has an ad ready. show() reports its result once, on the main thread,
// between frames, and never inside show(): failed when nothing could be shown, skipped when
// the viewer closed it early, finished when it was watched to the end.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace ts {

class VideoAdService {
public:
    enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };
    struct ShowOptions {
        std::function<void(ShowResult)> resultCallback;
    };

    virtual ~VideoAdService() = default;
    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool isReady(const std::optional<std::string>& placement) const = 0;
    virtual void show(const std::optional<std::string>& placement, ShowOptions options) = 0;
    virtual bool isShowing() const = 0;
};

} // namespace ts
