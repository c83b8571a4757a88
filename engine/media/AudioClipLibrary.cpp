/*
 * Keeps clips by name and decides when a clip's maker runs: when its samples are first asked for,
 * on a thread of its own, or in a batch in the background. An entry shares its maker with the
 * thread that runs it, so the entry can be replaced meanwhile. One mutex guards the map, the
 * thread list and the background flag.
 */
#include "engine/media/AudioClipLibrary.hpp"

namespace ts {

AudioClipLibrary& AudioClipLibrary::global() {
    static AudioClipLibrary library;
    return library;
}

AudioClipLibrary::~AudioClipLibrary() {
    // Raised before the first wait: afterwards the threads would already be done and it could tell
    // them nothing.
    stop_->store(true);
    for (auto& t : threads_) t.wait();
}

void AudioClipLibrary::keep(std::future<void> thread) {
    std::lock_guard lock(mutex_);
    dropFinished(threads_);
    if (thread.valid()) threads_.push_back(std::move(thread));
}

void AudioClipLibrary::add(AudioClip clip) {
    std::lock_guard lock(mutex_);
    if (!(clip.length > 0.0)) clip.length = 0.0;  // also NaN
    std::string key = clip.name;
    Entry entry;
    // A clip that brings its samples gets no maker entry, even if it has a make function too.
    if (!clip.samples && clip.make) entry.making = std::make_shared<MadeOnce<PcmBuffer>>(clip.make);
    entry.clip = std::move(clip);
    // Worked out now, because the next statement moves the entry away.
    const bool toMake = entry.making != nullptr && entry.clip.kind != AudioKind::Music;
    clips_.insert_or_assign(key, std::move(entry));
    if (background_ && toMake) makeSoon(key);
}

bool AudioClipLibrary::makeSoon(std::string_view name) {
    std::lock_guard lock(mutex_);
    auto it = clips_.find(name);
    // Also false for a clip with nothing to make, such as one added with its samples.
    if (it == clips_.end() || !it->second.making) return false;
    if (it->second.making->begun()) return true;
    // A thread of its own that shares the maker, not the library (the clip may be replaced).
    std::future<void> thread = makeInTurn(std::vector{it->second.making}, stop_);
    const bool started = thread.valid();
    keep(std::move(thread));
    return started;
}

void AudioClipLibrary::makeInBackground() {
    std::lock_guard lock(mutex_);
    if (background_) return;
    background_ = true;
    std::vector<std::shared_ptr<MadeOnce<PcmBuffer>>> todo;
    for (const auto& [name, e] : clips_)
        if (e.making && !e.making->begun() && e.clip.kind != AudioKind::Music) todo.push_back(e.making);
    keep(makeInTurn(std::move(todo), stop_));
}

std::shared_ptr<const PcmBuffer> AudioClipLibrary::samples(std::string_view name) {
    // Held while the samples are made or waited for, so lookups from other threads wait as well.
    std::lock_guard lock(mutex_);
    auto it = clips_.find(name);
    if (it == clips_.end()) return nullptr;
    return takeMade(it->second.clip.samples, it->second.making);
}

bool AudioClipLibrary::ready(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = clips_.find(name);
    // An unknown name counts as ready: samples() has its null to give at once.
    return it == clips_.end() || !it->second.making || it->second.making->made();
}

const AudioClip* AudioClipLibrary::find(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second.clip;
}

std::vector<std::string> AudioClipLibrary::names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.reserve(clips_.size());
    for (const auto& [name, e] : clips_) out.push_back(name);
    return out;
}

} // namespace ts
