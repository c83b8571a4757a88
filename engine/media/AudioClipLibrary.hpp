// AudioClipLibrary: the process-wide list of audio clips, by name.
//
// Clips must be registered before a scene that names them is loaded or validated: an unknown
// name is a load error (AudioSource::validate). A clip with a maker gets its samples when a
// sound device first asks for them, or from a background thread once makeInBackground() was
// called, so nothing is made where nothing plays (headless runs). Main thread only.
#pragma once

#include "engine/media/AudioClip.hpp"
#include "engine/media/PcmBuffer.hpp"

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class AudioClipLibrary {
public:
    static AudioClipLibrary& global();

    // Adds the clip, or replaces the one of the same name (sounds already playing keep the
    // length they started with). A negative length is taken as 0.
    void add(AudioClip clip);
    // Null when no clip has that name. The pointer stays valid; a replacement changes what it
    // points to.
    const AudioClip* find(std::string_view name) const;
    // The clip's samples, made now (or waited for, when the background is on it) if the clip
    // has a maker and they are not made yet; null for no clip or a clip with none.
    std::shared_ptr<const PcmBuffer> samples(std::string_view name);
    // From now on, clips with a maker are made on a thread of their own as soon as they are
    // added (those already added too). Where no thread starts, they are made on first use.
    void makeInBackground();
    bool has(std::string_view name) const { return find(name) != nullptr; }
    std::vector<std::string> names() const;

private:
    void startMaking(const AudioClip& clip);

    std::map<std::string, AudioClip, std::less<>> clips_;
    std::map<std::string, std::future<PcmBuffer>, std::less<>> making_;  // by clip name
    std::vector<std::future<PcmBuffer>> retired_;  // of replaced clips, still running
    bool background_ = false;
};

} // namespace ts
