// AudioClipLibrary: the process-wide list of audio clips, by name.
//
// Clips must be registered before a scene that names them is loaded or validated: an unknown
// name is a load error (AudioSource::validate). Main thread only.
#pragma once

#include "engine/media/AudioClip.hpp"

#include <functional>
#include <map>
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
    bool has(std::string_view name) const { return find(name) != nullptr; }
    std::vector<std::string> names() const;

private:
    std::map<std::string, AudioClip, std::less<>> clips_;
};

} // namespace ts
