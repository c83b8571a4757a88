#include "engine/media/AudioClipLibrary.hpp"

#include <chrono>
#include <system_error>

namespace ts {

AudioClipLibrary& AudioClipLibrary::global() {
    static AudioClipLibrary library;
    return library;
}

void AudioClipLibrary::add(AudioClip clip) {
    if (!(clip.length > 0.0)) clip.length = 0.0;  // also NaN
    // A clip replaced while it is being made: its thread is let finish (it reads nothing of
    // ours) without holding up the caller; what it made is dropped.
    std::erase_if(retired_, [](const std::future<PcmBuffer>& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    if (auto it = making_.find(clip.name); it != making_.end()) {
        retired_.push_back(std::move(it->second));
        making_.erase(it);
    }
    std::string key = clip.name;
    const AudioClip& added = clips_.insert_or_assign(std::move(key), std::move(clip)).first->second;
    if (background_) startMaking(added);
}

void AudioClipLibrary::startMaking(const AudioClip& clip) {
    if (clip.samples || !clip.make || making_.contains(clip.name)) return;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A build without threads may still hand out a future whose task never runs, and the
    // wait for it would hang the page for good: made on first use.
    return;
#endif
    try {
        making_.emplace(clip.name, std::async(std::launch::async, clip.make));
    } catch (const std::system_error&) {
        // No thread: made on first use instead.
    }
}

void AudioClipLibrary::makeInBackground() {
    background_ = true;
    for (const auto& [name, clip] : clips_) startMaking(clip);
}

std::shared_ptr<const PcmBuffer> AudioClipLibrary::samples(std::string_view name) {
    auto it = clips_.find(name);
    if (it == clips_.end()) return nullptr;
    AudioClip& clip = it->second;
    if (!clip.samples && clip.make) {
        auto making = making_.find(name);
        if (making != making_.end()) {
            clip.samples = std::make_shared<const PcmBuffer>(making->second.get());
            making_.erase(making);
        } else {
            clip.samples = std::make_shared<const PcmBuffer>(clip.make());
        }
    }
    return clip.samples;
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
