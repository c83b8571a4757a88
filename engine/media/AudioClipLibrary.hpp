// AudioClipLibrary: the process-wide list of audio clips, by name.
//
// Clips must be registered before a scene that names them is loaded or validated: an unknown
// name is a load error (AudioSource::validate). A clip with a maker gets its samples when a
// sound device first asks for them, or in the background once makeInBackground() was called,
// never twice, so nothing is made where nothing plays (headless runs). Music is not made ahead:
// a loop is megabytes and a scene plays one, so each is made when it is first played
// (makeSoon), and the loop of a scene that never comes is never in memory. Main thread only,
// but for the threads that make clips.
#pragma once

#include "engine/core/MadeOnce.hpp"
#include "engine/media/AudioClip.hpp"
#include "engine/media/PcmBuffer.hpp"

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class AudioClipLibrary {
public:
    static AudioClipLibrary& global();

    AudioClipLibrary() = default;
    // Waits for the clips being made.
    ~AudioClipLibrary();
    AudioClipLibrary(const AudioClipLibrary&) = delete;
    AudioClipLibrary& operator=(const AudioClipLibrary&) = delete;

    // Adds the clip, or replaces the one of the same name (sounds already playing keep the
    // length they started with; one being made for the old clip is let finish and dropped). A
    // negative length is taken as 0.
    void add(AudioClip clip);
    // Null when no clip has that name. The pointer stays valid; a replacement changes what it
    // points to.
    const AudioClip* find(std::string_view name) const;
    // The clip's samples, made now (or waited for, when a thread has them in hand) if the clip
    // has a maker and they are not made yet; null for no clip or a clip with none.
    std::shared_ptr<const PcmBuffer> samples(std::string_view name);
    // Whether samples() would give the clip at once: made, or with nothing to make.
    bool ready(std::string_view name) const;
    // Starts the clip being made on a thread of its own unless it is made or begun (for a clip
    // wanted before the background reaches it). False when nobody is making it after all (no
    // thread started): samples() then makes it.
    bool makeSoon(std::string_view name);
    // From now on, clips with a maker but music are made in the background: those added so far
    // one after another on one thread, those added later each as it comes. Where no thread
    // starts, they are made on first use.
    void makeInBackground();
    bool has(std::string_view name) const { return find(name) != nullptr; }
    std::vector<std::string> names() const;

private:
    struct Entry {
        AudioClip clip;
        std::shared_ptr<MadeOnce<PcmBuffer>> making;  // for a clip with a maker, until taken
    };
    void keep(std::future<void> thread);

    // Worlds on other threads look clips up too (registration is done before the first).
    // Recursive: add() starts a clip through makeSoon().
    mutable std::recursive_mutex mutex_;
    std::map<std::string, Entry, std::less<>> clips_;
    std::vector<std::future<void>> threads_;  // making clips; waited for by the destructor
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    bool background_ = false;
};

} // namespace ts
