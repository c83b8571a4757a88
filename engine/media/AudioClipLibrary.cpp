#include "engine/media/AudioClipLibrary.hpp"

namespace ts {

AudioClipLibrary& AudioClipLibrary::global() {
    static AudioClipLibrary library;
    return library;
}

void AudioClipLibrary::add(AudioClip clip) {
    if (!(clip.length > 0.0)) clip.length = 0.0;  // also NaN
    std::string key = clip.name;
    clips_.insert_or_assign(std::move(key), std::move(clip));
}

const AudioClip* AudioClipLibrary::find(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second;
}

std::vector<std::string> AudioClipLibrary::names() const {
    std::vector<std::string> out;
    out.reserve(clips_.size());
    for (const auto& [name, clip] : clips_) out.push_back(name);
    return out;
}

} // namespace ts
