// The audio model: which clip each source plays, how loud, looping or not, for how long, and
// what the sound device is told. Headless runs keep this same state.
#include "engine/core/Log.hpp"
#include "engine/media/AudioBackend.hpp"
#include "engine/media/AudioClipLibrary.hpp"
#include "engine/media/AudioListener.hpp"
#include "engine/media/AudioMixer.hpp"
#include "engine/media/AudioSource.hpp"
#include "engine/media/MediaTypes.hpp"
#include "engine/runtime/World.hpp"
#include "tests/engine/media/MediaTestScene.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

using namespace ts;
using namespace ts::test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Notes every call, as "play music 0.5 loop".
class RecordingBackend : public AudioBackend {
public:
    // Calls stay in the order they were made and pile up until a test clears them. Tests match the
    // whole list, so an extra call fails as surely as a missing one.
    std::vector<std::string> calls;
    void play(const AudioVoice& v) override { note("play", v); }
    void stop(const AudioVoice& v) override { note("stop", v); }
    void setVolume(const AudioVoice& v) override { note("volume", v); }

private:
    // The volume written is the voice's, already scaled by the mixer, not the source's own.
    // Default stream formatting keeps the text short: 1.f becomes "1" and a looping voice at 0.25f
    // ends in "0.25 loop".
    void note(const char* what, const AudioVoice& v) {
        std::ostringstream s;
        s << what << " " << v.clip << " " << v.volume << (v.loop ? " loop" : "");
        calls.push_back(s.str());
    }
};

// Every test gets a fresh world and so a fresh mixer, but the clip library is global and outlives
// them; SetUp adds the same names to it again before each test.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerMediaTypes();
        // No samples are given, as these tests follow time and volume rather than sound. The
        // lengths matter: at 60 frames a second "one-second" lasts 60 frames and "jump" 30, and
        // the frame counts below rely on that.
        AudioClipLibrary::global().add({"music", 2.0, true});
        AudioClipLibrary::global().add({"one-second", 1.0, false});
        AudioClipLibrary::global().add({"jump", 0.5, false});
        // The kinds decide ducking: "bed" is lowered while "fanfare" sounds. The three clips above
        // name no kind and take the default.
        AudioClipLibrary::global().add({"bed", 10.0, true, nullptr, AudioKind::Music});
        AudioClipLibrary::global().add({"fanfare", 1.0, false, nullptr, AudioKind::Jingle});
    }

    // The world owns the object, so the returned reference is good until a test destroys it. With
    // playOnCreate left on, the source is already sounding on return, with no frame run.
    AudioSource& source(const std::string& clip, float volume = 1.f, bool loop = false, bool playOnCreate = true) {
        auto o = w.makeDetached("Speaker" + std::to_string(++count_));
        auto& s = o->addComponent<AudioSource>();
        s.setClip(clip);
        s.setVolume(volume);
        s.setLoop(loop);
        s.setPlayOnCreate(playOnCreate);
        // Attaching comes last because it lets the source run for the first time, and playOnCreate
        // acts then: clip, volume and loop must already be set.
        w.attach(std::move(o));
        return s;
    }

    AudioMixer& mixer() { return w.system<AudioMixer>(); }

    World w;
    int count_ = 0;
};

} // namespace

TEST_F(AudioTest, PlayingSourcesShowTheirClipVolumeAndLooping) {
    AudioSource& music = source("music", 0.8f, true);
    AudioSource& sting = source("one-second", 0.5f);

    ASSERT_EQ(mixer().voices().size(), 2u);
    EXPECT_THAT(mixer().playingSources(), ElementsAre(&music, &sting));
    const AudioVoice& m = *mixer().voicesOf(music).at(0);
    EXPECT_EQ(m.clip, "music");
    EXPECT_TRUE(m.loop);
    EXPECT_FLOAT_EQ(m.volume, 0.8f);
    EXPECT_EQ(music.playingClip(), "music");
    EXPECT_FALSE(mixer().voicesOf(sting).at(0)->loop);

    // Heard volume is the source's times the mixer's; both clamp to 0..1 and apply at once.
    mixer().setVolume(0.5f);
    // 0.8 from the source times 0.5 from the mixer.
    EXPECT_FLOAT_EQ(mixer().voicesOf(music).at(0)->volume, 0.4f);
    // The source clamps 3 to 1 before the mixer's 0.5 is applied, so 0.5 is heard. Clamping just
    // the product, 1.5, would give 1.
    music.setVolume(3.f);
    EXPECT_FLOAT_EQ(music.volume(), 1.f);
    EXPECT_FLOAT_EQ(mixer().voicesOf(music).at(0)->volume, 0.5f);
    mixer().setVolume(-1.f);
    EXPECT_FLOAT_EQ(mixer().voicesOf(sting).at(0)->volume, 0.f);
}

TEST_F(AudioTest, PlaybackAdvancesByRealFrameTime) {
    struct Case {
        const char* what;
        bool loop;
        float timeScale;
        int frames;
        bool playing;
        // In seconds. A clip that has ended reads 0, and a looping one the time into its current
        // round: 90 frames are 1.5 s, which leaves 0.5 in a 1 s clip.
        double position;
    };
    const Case cases[] = {
        {"a 1 s clip still sounds on its 59th frame", false, 1.f, 59, true, 59.0 / 60.0},
        {"and ends by itself on its 60th", false, 1.f, 60, false, 0.0},
        {"a looping one wraps", true, 1.f, 90, true, 0.5},
        {"a paused game (time scale 0) does not hold the sound", false, 0.f, 60, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A world for each case, so that neither its time scale nor a voice still looping reaches
        // the next one.
        World world;
        world.setTimeScale(c.timeScale);
        auto& s = world.createObject("Speaker").addComponent<AudioSource>();
        s.setClip("one-second");
        s.setLoop(c.loop);
        s.play();
        world.runFrames(c.frames);
        EXPECT_EQ(s.isPlaying(), c.playing);
        EXPECT_NEAR(s.playbackPosition(), c.position, 1e-9);
        // A voice that has run out leaves the mixer's list; it is not kept there as stopped.
        EXPECT_EQ(world.system<AudioMixer>().voices().size(), c.playing ? 1u : 0u);
    }
}

TEST_F(AudioTest, SoundsOnlyWhileTheComponentRuns) {
    AudioSource& s = source("music", 1.f, true);
    EXPECT_TRUE(s.isPlaying()) << "playOnCreate plays when the source first runs";

    // Disabling ends the voice rather than pausing it, which is why enabling the source again
    // below brings nothing back.
    s.setEnabled(false);
    EXPECT_FALSE(s.isPlaying());
    s.play();
    EXPECT_FALSE(s.isPlaying()) << "a disabled source does not start";
    s.setEnabled(true);
    EXPECT_FALSE(s.isPlaying()) << "playOnCreate is for the first run only";

    s.play();
    s.object().setActive(false);
    EXPECT_TRUE(mixer().voices().empty());

    // The second play() is needed: coming back active does not restart the sound, and without a
    // voice the destroy below would prove nothing.
    s.object().setActive(true);
    s.play();
    w.destroy(s.object());
    w.runFrame();
    EXPECT_TRUE(mixer().voices().empty());
}

TEST_F(AudioTest, OneShotsSoundOverTheClipAndStopSilencesAll) {
    AudioSource& s = source("music", 0.8f, true);
    w.runFrames(6);
    s.playOneShot("jump", 0.5f);
    s.playOneShot("jump");
    ASSERT_EQ(mixer().voicesOf(s).size(), 3u);
    // Index 0 is the source's clip and the shots follow in the order they were started. This one
    // was played at 0.5 on a source at 0.8, hence 0.4.
    const AudioVoice& shot = *mixer().voicesOf(s).at(1);
    EXPECT_TRUE(shot.oneShot);
    EXPECT_FALSE(shot.loop) << "one-shots never loop, whatever the source says";
    EXPECT_FLOAT_EQ(shot.volume, 0.4f);
    EXPECT_EQ(s.playingOneShots(), 2);

    w.runFrames(30);  // the 0.5 s shots end; the clip goes on
    EXPECT_EQ(s.playingOneShots(), 0);
    EXPECT_EQ(s.playingClip(), "music");

    s.playOneShot("jump");
    s.play();  // restarts the clip only
    // The clip had run 6 + 30 frames, 0.6 s into its 2 s, so a play() that left it running would
    // show here.
    EXPECT_DOUBLE_EQ(s.playbackPosition(), 0.0);
    EXPECT_EQ(s.playingOneShots(), 1);

    s.stop();
    EXPECT_TRUE(mixer().voices().empty());

    // Made before the call, so that it is listening when the unknown name is logged. The call
    // starts no voice and does not throw.
    LogCapture log;
    s.playOneShot("no-such-clip");
    EXPECT_TRUE(mixer().voices().empty());
    EXPECT_TRUE(log.contains("no-such-clip"));
}

TEST_F(AudioTest, TheBackendIsToldEveryChangeAsItHappens) {
    RecordingBackend device;
    AudioSource& early = source("music", 0.5f, true);
    // "music" began before there was a device, so the device is sent a play for it now; otherwise
    // it would later get volume and stop calls for a voice it never heard of.
    mixer().setBackend(&device);  // takes over what already sounds
    AudioSource& s = source("jump", 1.f);
    mixer().setVolume(0.5f);
    w.runFrames(30);  // the jump runs out
    early.setVolume(1.f);
    w.destroy(early.object());
    w.runFrame();
    // The mixer's 0.5 reaches both voices, music 0.5 to 0.25 and jump 1 to 0.5. Raising the source
    // to 1 then gives music 0.5, and a stop carries the volume last heard.
    EXPECT_THAT(device.calls, ElementsAre("play music 0.5 loop", "play jump 1", "volume music 0.25 loop", "volume jump 0.5",
                                          "stop jump 0.5", "volume music 0.5 loop", "stop music 0.5 loop"));
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, MusicDucksUnderAJingleAndComesBackAfter) {
    RecordingBackend device;
    mixer().setBackend(&device);
    AudioSource& music = source("bed", 0.5f, true);
    AudioSource& click = source("jump", 1.f);
    // Looks the voice up afresh on each call and needs one to be sounding: front() on an empty
    // list is undefined. "jump" lasts 30 frames, so click must not be asked about after the 59
    // frames below.
    auto heard = [&](const AudioSource& s) { return mixer().voicesOf(s).front()->volume; };
    // Drops the plays of the bed and the click, leaving what the jingle alone causes.
    device.calls.clear();
    AudioSource& jingle = source("fanfare", 1.f);
    // Ducked before the jingle's first sample; the source keeps its own volume.
    EXPECT_THAT(device.calls, ElementsAre("volume bed 0.15 loop", "play fanfare 1"));
    EXPECT_FLOAT_EQ(heard(music), 0.5f * AudioMixer::kDuck);
    EXPECT_FLOAT_EQ(music.volume(), 0.5f);
    EXPECT_FLOAT_EQ(heard(click), 1.f) << "effects are not ducked";
    w.runFrames(59);
    EXPECT_FLOAT_EQ(heard(music), 0.5f * AudioMixer::kDuck) << "ducked while the jingle sounds";
    // The jingle ends on frame 60; the music comes back step by step over kDuckRelease.
    w.runFrame();
    EXPECT_FALSE(jingle.isPlaying());
    float last = heard(music);
    // Seconds to frames at 60 a second; adding 0.5 rounds to the nearest, since a product a hair
    // under a whole number would otherwise lose a frame.
    const int releaseFrames = int(AudioMixer::kDuckRelease * 60 + 0.5);
    for (int f = 2; f < releaseFrames; ++f) {  // the first step came with frame 60
        w.runFrame();
        EXPECT_GT(heard(music), last) << f;
        EXPECT_LT(heard(music), 0.5f) << f;
        last = heard(music);
    }
    // The loop stops one step short of the full release. One of these frames takes that step and
    // the other leaves room for rounding.
    w.runFrames(2);
    EXPECT_FLOAT_EQ(heard(music), 0.5f);
    EXPECT_FLOAT_EQ(mixer().musicDuck(), 1.f);
    // A muted jingle ducks nothing.
    jingle.setVolume(0.f);
    jingle.play();
    EXPECT_FLOAT_EQ(heard(music), 0.5f);
    mixer().setBackend(nullptr);  // the device goes before the world
}

TEST_F(AudioTest, TheMixerHearsTheFirstRunningListener) {
    EXPECT_EQ(mixer().listener(), nullptr);
    auto& a = w.createObject("CameraA").addComponent<AudioListener>();
    auto& b = w.createObject("CameraB").addComponent<AudioListener>();
    EXPECT_EQ(mixer().listener(), &a);
    a.object().setActive(false);
    EXPECT_EQ(mixer().listener(), &b);
    a.object().setActive(true);
    EXPECT_EQ(mixer().listener(), &b) << "a listener that comes back goes after the others";
    w.destroy(b.object());
    w.runFrame();
    // The order was b, then a, since a had rejoined at the end; with b gone a is first again.
    EXPECT_EQ(mixer().listener(), &a);
}

TEST_F(AudioTest, ScenesNameClipsByName) {
    auto roots = loadScene(w, R"({"objects": [{"name": "Music", "components": [{"type": "AudioSource",
        "fields": {"clip": "music", "volume": 0.25, "loop": true, "playOnCreate": true}}]}]})");
    auto* s = roots.at(0)->getComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    // No frame has been run: loading the scene is enough for playOnCreate to start the clip.
    EXPECT_EQ(s->playingClip(), "music");
    EXPECT_FLOAT_EQ(mixer().voicesOf(*s).at(0)->volume, 0.25f);
    EXPECT_TRUE(mixer().voicesOf(*s).at(0)->loop);

    struct Bad {
        const char* fields;
        const char* error;
    };
    // A scene is held to stricter rules than code: setVolume() clamps a value out of range, while
    // a scene file with one is refused, the error naming object, component and field.
    const Bad bad[] = {
        {R"({"clip": "nope"})", "Music: AudioSource.clip: no audio clip is named \"nope\""},
        {R"({"clip": "music", "volume": 1.5})", "Music: AudioSource.volume: must be within 0..1"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.fields);
        // The case supplies the whole "fields" object, and the tail closes component, list,
        // object, list and scene in that order.
        auto errors = sceneErrors(w, std::string(R"({"objects": [{"name": "Music", "components": [{"type": "AudioSource", "fields": )") +
                                         b.fields + "}]}]}");
        // Exactly one error, so the good clip beside the bad volume must raise none.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_THAT(errors[0], HasSubstr(b.error));
    }
}

// In the background every voice goes silent at once, the device told; back, each is heard as
// the volumes say again, a mute the game set meanwhile included.
TEST_F(AudioTest, TheBackgroundSilencesEverythingUntilTheGameComesBack) {
    struct Case {
        const char* what;
        float mixerWhileAway;  // the game's own volume, set while in the background
        float heardBack;
    };
    const Case cases[] = {
        {"nothing changed meanwhile", 1.f, 0.5f},
        {"muted by the game meanwhile (a paused race)", 0.f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        AudioSource* s = nullptr;
        {
            auto o = world.makeDetached("Music");
            s = &o->addComponent<AudioSource>();
            s->setClip("bed");
            s->setVolume(0.5f);
            s->setLoop(true);
            s->setPlayOnCreate(true);
            world.attach(std::move(o));
        }
        RecordingBackend device;
        AudioMixer& m = world.system<AudioMixer>();
        m.setBackend(&device);
        world.runFrame();
        world.setInBackground(true);
        EXPECT_TRUE(m.silenced());
        EXPECT_THAT(device.calls, ElementsAre("play bed 0.5 loop", "volume bed 0 loop")) << "told at once, between frames";
        // Kept but not heard while silenced: the voice stays at 0 through the ten frames, and the
        // new value counts on return, 0.5 x 1 or 0.5 x 0.
        m.setVolume(c.mixerWhileAway);
        world.runFrames(10);
        EXPECT_FLOAT_EQ(m.voicesOf(*s).at(0)->volume, 0.f);
        world.setInBackground(false);
        EXPECT_FALSE(m.silenced());
        EXPECT_FLOAT_EQ(m.voicesOf(*s).at(0)->volume, c.heardBack);
        // Silence is a matter of volume alone. The voice was never stopped, so it still plays,
        // even in the case where it comes back muted.
        EXPECT_TRUE(s->isPlaying());
        // The device is declared after the world and destroyed before it, so the mixer must let go
        // of it while the voice still plays.
        m.setBackend(nullptr);
    }
}

// A mixer made while the game is away starts silent.
TEST_F(AudioTest, AMixerMadeInTheBackgroundStartsSilent) {
    World world;
    // Set before the mixer is first asked for, which is when it is made. It therefore has to read
    // the world's state at its start, as no later change will tell it.
    world.setInBackground(true);
    EXPECT_TRUE(world.system<AudioMixer>().silenced());
}
