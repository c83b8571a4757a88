// Sound through SDL's audio, on its dummy driver (CI has no sound device): what the world's
// mixer starts reaches the device at its volume, looping or not, slow clips are made off the
// main thread, and a missing device never stops anything.
#include "engine/core/Log.hpp"
#include "engine/media/AudioClipLibrary.hpp"
#include "engine/media/AudioMixer.hpp"
#include "engine/media/AudioSource.hpp"
#include "engine/media/PcmBuffer.hpp"
#include "engine/platform/sdl/SdlAudio.hpp"
#include "engine/runtime/World.hpp"

#include <SDL2/SDL.h>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <memory>

using namespace ts;

namespace {

std::shared_ptr<const PcmBuffer> tone(double seconds) {
    PcmBuffer pcm(std::size_t(seconds * PcmBuffer::kRate));
    for (std::size_t i = 0; i < pcm.frames(); ++i) pcm.setSample(i, 0, 0.3f * float(std::sin(i * 0.0627)));
    return std::make_shared<const PcmBuffer>(std::move(pcm));
}

class SdlAudioThreadTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        AudioClipLibrary::global().add({"sdl-test-tone", 1.0, true, tone(1.0)});
        AudioClipLibrary::global().add({"sdl-test-blip", 0.05, false, tone(0.05)});
        AudioClipLibrary::global().add({"sdl-test-silent", 1.0, false});  // known by name only
    }
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(audio.open());
    }

    AudioSource& source(const std::string& clip, float volume, bool loop) {
        auto& s = world.createObject("Speaker").addComponent<AudioSource>();
        s.setClip(clip);
        s.setVolume(volume);
        s.setLoop(loop);
        return s;
    }
    std::uint32_t voiceOf(const AudioSource& s, std::size_t nth = 0) const {
        auto v = world.findSystem<AudioMixer>()->voicesOf(s);
        return nth < v.size() ? v[nth]->id : 0;
    }
    // Waits (in real time: the device plays in real time) until `done` holds, at most 2 s.
    template <class Done> bool waitFor(Done&& done) {
        for (int i = 0; i < 200 && !done(); ++i) SDL_Delay(10);
        return done();
    }

    SdlAudio audio;  // outlives the world's mixer
    World world;
};

} // namespace

TEST_F(SdlAudioThreadTest, EveryVoiceReachesTheDeviceAtItsVolume) {
    AudioMixer& mixer = world.system<AudioMixer>();
    mixer.setBackend(&audio);
    AudioSource& music = source("sdl-test-tone", 0.5f, true);
    music.play();
    music.playOneShot("sdl-test-blip", 0.5f);
    const std::uint32_t bed = voiceOf(music), shot = voiceOf(music, 1);
    EXPECT_TRUE(audio.sounding(bed));
    EXPECT_TRUE(audio.sounding(shot));
    EXPECT_FLOAT_EQ(audio.volumeOf(bed), 0.5f);
    EXPECT_FLOAT_EQ(audio.volumeOf(shot), 0.25f);  // half of the source's

    music.setVolume(1.f);
    EXPECT_FLOAT_EQ(audio.volumeOf(bed), 1.f);
    mixer.setVolume(0.25f);
    EXPECT_FLOAT_EQ(audio.volumeOf(bed), 0.25f);

    AudioSource& crowd = source("sdl-test-tone", 1.f, false);
    for (int i = 0; i < 20; ++i) crowd.playOneShot("sdl-test-tone");
    EXPECT_EQ(audio.soundingCount(), 22u);

    // A clip known only by name plays as silence: nothing sounds for it.
    AudioSource& quiet = source("sdl-test-silent", 1.f, false);
    quiet.play();
    EXPECT_FALSE(audio.sounding(voiceOf(quiet)));

    music.stop();
    EXPECT_FALSE(audio.sounding(bed));
    EXPECT_FALSE(audio.sounding(shot));
}

TEST_F(SdlAudioThreadTest, LoopsPlayOnWhileOneShotsEndOnTheDevice) {
    AudioMixer& mixer = world.system<AudioMixer>();
    AudioSource& bed = source("sdl-test-tone", 1.f, true);
    bed.play();
    world.runFrames(30);  // half a second into the loop before the device is told
    mixer.setBackend(&audio);
    EXPECT_TRUE(audio.sounding(voiceOf(bed))) << "a voice handed over mid-clip plays on";

    AudioSource& blip = source("sdl-test-blip", 1.f, false);
    blip.play();
    const std::uint32_t shot = voiceOf(blip);
    ASSERT_TRUE(audio.sounding(shot));
    // No frames run: the mixer has not ended the blip; the device plays it out by itself.
    EXPECT_TRUE(waitFor([&] { return !audio.sounding(shot); })) << "a 0.05 s clip still sounds after 2 s";
    EXPECT_TRUE(audio.sounding(voiceOf(bed))) << "the loop went on past its 1 s";
}

TEST_F(SdlAudioThreadTest, ClipsMadeOnFirstUseAreMadeInTheBackgroundOnceTheDeviceIsOpen) {
    std::atomic<int> made{0};
    AudioClipLibrary::global().add({"sdl-test-made", 1.0, true, nullptr, AudioKind::Effect, [&made] {
                                        ++made;
                                        return *tone(1.0);
                                    }});
    // open() ran in SetUp: the clip starts being made as it is added, without a play.
    EXPECT_TRUE(waitFor([&] { return made.load() == 1; }));
    AudioMixer& mixer = world.system<AudioMixer>();
    mixer.setBackend(&audio);
    AudioSource& music = source("sdl-test-made", 1.f, true);
    music.play();
    // (The maker may still be at work: the voice then starts with the frame that finds it made.)
    EXPECT_TRUE(waitFor([&] {
        audio.startMade(mixer);
        return audio.sounding(voiceOf(music));
    }));
    EXPECT_EQ(made.load(), 1) << "made once";
}

TEST_F(SdlAudioThreadTest, MusicIsMadeWhenFirstPlayedNotAhead) {
    std::atomic<int> music{0}, effect{0};
    AudioClipLibrary::global().add({"sdl-test-music", 1.0, true, nullptr, AudioKind::Music, [&music] {
                                        ++music;
                                        return *tone(1.0);
                                    }});
    AudioClipLibrary::global().add({"sdl-test-effect", 0.05, false, nullptr, AudioKind::Effect, [&effect] {
                                        ++effect;
                                        return *tone(0.05);
                                    }});
    // The effect is made ahead, as it is added to an open device; the loop is not.
    EXPECT_TRUE(waitFor([&] { return effect.load() == 1; }));
    SDL_Delay(50);
    EXPECT_EQ(music.load(), 0) << "a loop nobody played was made";
    AudioMixer& mixer = world.system<AudioMixer>();
    mixer.setBackend(&audio);
    AudioSource& bed = source("sdl-test-music", 1.f, true);
    bed.play();
    EXPECT_TRUE(waitFor([&] {
        audio.startMade(mixer);
        return audio.sounding(voiceOf(bed));
    }));
    EXPECT_EQ(music.load(), 1);
}

TEST_F(SdlAudioThreadTest, AVoiceWhoseClipIsStillBeingMadeStartsOnceItIsWithoutHoldingTheFrame) {
    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    std::atomic<bool> released{false};
    for (const char* name : {"sdl-test-slow", "sdl-test-slow-stopped"})
        AudioClipLibrary::global().add({name, 1.0, true, nullptr, AudioKind::Music, [held] {
                                            held.wait();
                                            return *tone(1.0);
                                        }});
    // Should play() wait for the maker, this lets it go after 2 s, and the check below fails.
    std::thread safety([&] {
        if (held.wait_for(std::chrono::seconds(2)) == std::future_status::timeout) {
            released = true;
            release.set_value();
        }
    });
    AudioMixer& mixer = world.system<AudioMixer>();
    mixer.setBackend(&audio);
    AudioSource& music = source("sdl-test-slow", 1.f, true);
    music.play();
    AudioSource& dropped = source("sdl-test-slow-stopped", 1.f, true);
    dropped.play();
    EXPECT_FALSE(released.load()) << "play() waited for the clip to be made";
    const std::uint32_t voice = voiceOf(music), stoppedVoice = voiceOf(dropped);
    EXPECT_FALSE(audio.sounding(voice));
    dropped.stop();
    world.runFrames(6);
    if (!released.exchange(true)) release.set_value();
    safety.join();
    EXPECT_TRUE(waitFor([&] {
        audio.startMade(mixer);
        return audio.sounding(voice);
    })) << "the voice never started";
    EXPECT_FALSE(audio.sounding(stoppedVoice)) << "a voice stopped while it waited starts no more";
}

TEST(SdlAudioFallback, WithNoDeviceItPlaysToTheDummyDriverAndSaysSoOnceOnEitherThread) {
    // Opened here, and on a thread of its own (as the window does after its first frame).
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "in the background" : "here");
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        std::vector<std::string> lines;
        const int sink = Log::addSink([&](LogLevel, std::string_view line) {
            if (line.find("no audio device") != std::string_view::npos) lines.emplace_back(line);
        });
        {
            SdlAudio audio;
            if (background) {
                audio.openInBackground();
                bool opened = false;
                for (int i = 0; i < 500 && !opened; ++i) {
                    opened = audio.finishOpening();
                    if (!opened) SDL_Delay(10);
                }
                EXPECT_TRUE(opened);
                EXPECT_FALSE(audio.finishOpening()) << "it says so once";
            } else {
                EXPECT_TRUE(audio.open());
            }
            EXPECT_TRUE(audio.isOpen());
            EXPECT_EQ(audio.driver(), "dummy");
        }
        Log::removeSink(sink);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("dummy driver"), std::string::npos) << lines[0];
    }
}

TEST(SdlAudioFallback, ClosedWhileItsThreadStillOpensItWaitsForTheDeviceAndLetsItGo) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        SdlAudio audio;
        audio.openInBackground();
    }
    // SDL's audio was let go: the next one starts it again.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlAudio again;
    EXPECT_TRUE(again.open());
    EXPECT_EQ(again.driver(), "dummy");
}
