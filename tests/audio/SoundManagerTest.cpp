// The game's sound managers: one long-lived SoundManager whatever scene copies come along, its
// sources and volumes, the per-scene GameSoundManager's sounds by name, and the game's own
// clips as a race mixes them.
#include "engine/media/AudioClipLibrary.hpp"
#include "engine/core/Clock.hpp"
#include "engine/media/AudioMixer.hpp"
#include "engine/media/AudioOutput.hpp"
#include "engine/media/PcmBuffer.hpp"
#include "audio/SynthesizedClips.hpp"
#include "tests/race/RaceTestSupport.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <memory>

using namespace ts;
using namespace ts::test;
using ::testing::IsEmpty;

namespace {

void addTestClips() {
    auto& clips = AudioClipLibrary::global();
    clips.add({"TMenu", 30.0, true});
    clips.add({"TRace", 30.0, true});
    clips.add({"TClick", 0.1});
    clips.add({"TWin", 2.0});
    clips.add({"TLose", 2.0});
}

// A source on its own child, set up the wrong way round (playing on creation, looping or not as
// `loop` says) so the managers' own set-up shows.
AudioSource& childSource(World& w, SceneObject& parent, const std::string& name, const std::string& clip, bool loop) {
    auto o = w.makeDetached(name);
    auto& s = addRegistered<AudioSource>(*o);
    s.setClip(clip);
    s.setLoop(loop);
    s.setPlayOnCreate(true);
    parent.adoptChild(std::move(o));
    return s;
}

// A SoundManager as the race scene has it: on its own object, its three sources below it.
struct Manager {
    SoundManager* manager = nullptr;
    AudioSource* music = nullptr;
    AudioSource* sfx = nullptr;
    AudioSource* jingles = nullptr;
    SceneObject* object = nullptr;

    Manager(World& w, SceneObject* parent = nullptr) {
        auto o = w.makeDetached("SoundManager");
        manager = &addRegistered<SoundManager>(*o);
        manager->mainMenuSound = "TMenu";
        manager->gamePlaySound = "TRace";
        manager->buttonClick = "TClick";
        manager->levelComplete = "TWin";
        manager->levelFailed = "TLose";
        music = &childSource(w, *o, "Music", "TMenu", false);
        sfx = &childSource(w, *o, "Sfx", "TClick", true);
        jingles = &childSource(w, *o, "Jingles", "TWin", true);
        manager->musicSource = music;
        manager->sfxSource = sfx;
        manager->levelFail_CompleteSource = jingles;
        object = &w.attach(std::move(o), parent);
    }
};

struct SoundTest : ::testing::Test {
    void SetUp() override {
        freshRace();
        addTestClips();
    }
    World w;
    AudioMixer& mixer() { return w.system<AudioMixer>(); }
};

} // namespace

TEST_F(SoundTest, TheSourcesStartSilentAndOnlyTheMusicLoops) {
    Manager m(w);
    w.runFrame();
    EXPECT_THAT(mixer().voices(), IsEmpty());
    EXPECT_TRUE(m.music->loop());
    EXPECT_FALSE(m.sfx->loop());
    EXPECT_FALSE(m.jingles->loop());
    for (AudioSource* s : {m.music, m.sfx, m.jingles}) EXPECT_FALSE(s->playOnCreate()) << s->object().name();
}

// The wallet keeps itself the same way as the sound manager, so both are checked here.
TEST_F(SoundTest, ALaterCopyRemovesItselfAndKeepsNothingElseAcrossLoads) {
    struct Case {
        const char* name;
        // Builds a manager under `parent` (null: a root); its object and the registered one.
        std::function<SceneObject&(World&, SceneObject*)> build;
        std::function<Component*()> registered;
    };
    const Case cases[] = {{"sound manager", [](World& w, SceneObject* parent) -> SceneObject& { return *Manager(w, parent).object; },
                           [] { return static_cast<Component*>(SoundManager::_SoundManager.get()); }},
                          {"wallet",
                           [](World& w, SceneObject* parent) -> SceneObject& {
                               auto o = w.makeDetached("Wallet");
                               addRegistered<StoreScriptHandler>(*o);
                               return w.attach(std::move(o), parent);
                           },
                           [] { return static_cast<Component*>(StoreScriptHandler::storeScript.get()); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshRace();
        World world;
        world.scenes().setContentRoot(TAPSTRIDE_FIXTURES_DIR);
        world.scenes().registerScene(1, "MenuScene", "scenes/race/Menu.json");
        world.scenes().registerScene(2, "Race", "scenes/race/Race.json");
        ASSERT_TRUE(world.scenes().loadNow(1));
        Ref<SceneObject> first(c.build(world, nullptr));
        Component* registered = c.registered();

        // The race scene brings its own copy, inside one of its objects.
        ASSERT_TRUE(world.scenes().loadNow(2));
        SceneObject& raceRoot = world.createObject("RaceManagers");
        Ref<SceneObject> copy(c.build(world, &raceRoot));
        Ref<SceneObject> raceRootRef(raceRoot);
        world.runFrame();
        EXPECT_FALSE(copy);
        EXPECT_EQ(c.registered(), registered);
        EXPECT_THAT(world.system<AudioMixer>().voices(), IsEmpty()) << "the copy played nothing on its way out";

        world.scenes().load(1);
        world.runFrame();
        EXPECT_TRUE(first);
        EXPECT_FALSE(raceRootRef) << "the copy's scene object went with its scene";
    }
}

TEST_F(SoundTest, TheVolumesComeFromTheSavedSettings) {
    struct Case {
        const char* key;  // null: nothing saved
        float saved, mixer, sfx;
    };
    for (const Case& c : {Case{nullptr, 0.f, 1.f, 1.f}, Case{SavedKeys::Vol, 0.25f, 0.25f, 1.f}, Case{SavedKeys::SFXVol, 0.4f, 1.f, 0.4f}}) {
        SCOPED_TRACE(c.key ? c.key : "empty store");
        freshRace();
        World world;
        Manager m(world);
        if (c.key) world.store().writeFloat(c.key, c.saved);
        m.manager->changeVolume();
        m.manager->sfxVolume();
        EXPECT_FLOAT_EQ(world.system<AudioMixer>().volume(), c.mixer);
        EXPECT_FLOAT_EQ(m.sfx->volume(), c.sfx);
    }
}

TEST_F(SoundTest, TheMusicKeepsItsVolumeUnlessACallSetsOne) {
    Manager m(w);
    m.manager->playGameplaySounds(0.65f);
    EXPECT_EQ(m.music->playingClip(), "TRace");
    EXPECT_FLOAT_EQ(m.music->volume(), 0.65f);
    m.manager->playMainMenuSounds();
    EXPECT_EQ(m.music->playingClip(), "TMenu");
    EXPECT_FLOAT_EQ(m.music->volume(), 0.65f);
    m.manager->playMainMenuSounds(1.f);
    EXPECT_FLOAT_EQ(m.music->volume(), 1.f);

    // Clicks and jingles have their own sources: the music plays on under them.
    m.manager->playButtonClickSound();
    m.manager->playLevelCompleteSound();
    EXPECT_EQ(m.sfx->playingClip(), "TClick");
    EXPECT_EQ(m.jingles->playingClip(), "TWin");
    EXPECT_EQ(m.music->playingClip(), "TMenu");
    ASSERT_EQ(mixer().voicesOf(*m.music).size(), 1u);
    EXPECT_TRUE(mixer().voicesOf(*m.music)[0]->loop);
}

TEST_F(SoundTest, GameSoundsPlayByNameAndTheJinglesReplaceTheMusic) {
    auto o = w.makeDetached("GameSounds");
    auto& sounds = addRegistered<GameSoundManager>(*o);
    sounds.button = "TClick";
    sounds.MainMenu = "TMenu";
    sounds.GamePlay = "TRace";
    sounds.LevelComplete = "TWin";
    sounds.LevelFail = "TLose";
    sounds.soundSource = &childSource(w, *o, "Effects", "TClick", false);
    sounds.musicSource = &childSource(w, *o, "Music", "TRace", false);
    sounds.soundSource->setPlayOnCreate(false);
    sounds.musicSource->setPlayOnCreate(false);
    w.attach(std::move(o));

    for (int outside : {-1, 5, 99}) sounds.PlaySoundByIndex(outside);
    EXPECT_THAT(mixer().voices(), IsEmpty());

    GameSoundManager::PlaySound(GameSoundManager::NameOfSounds::GamePlay);
    EXPECT_EQ(sounds.musicSource->playingClip(), "TRace");
    EXPECT_TRUE(sounds.musicSource->loop());
    GameSoundManager::PlaySound(GameSoundManager::NameOfSounds::LevelComplete);
    EXPECT_EQ(sounds.musicSource->playingClip(), "TWin");
    EXPECT_FALSE(sounds.musicSource->loop());
    EXPECT_EQ(mixer().voices().size(), 1u);
    EXPECT_FALSE(sounds.soundSource->isPlaying());
}

// ---- The game's own clips, mixed as a race plays them ----

namespace {

// The race scene's volumes: its music cue plays the race music at 0.65, the jingles' source
// stands at 1.0 (content/scenes/Race.json).
constexpr float kRaceMusicVolume = 0.65f;
constexpr int kFrameSamples = PcmBuffer::kRate / 60;

struct RaceMix : SoundTest {
    void SetUp() override {
        SoundTest::SetUp();
        registerSynthesizedClips();
        manager.manager->gamePlaySound = "RaceMusic";
        manager.manager->levelFailed = "LevelFailed";
        manager.manager->levelComplete = "LevelComplete";
        manager.jingles->setVolume(1.f);
    }
    // Renders one frame of sound, then runs the frame; returns the block's largest |sample|.
    float frame() {
        out.render(block, 2);
        w.runFrame();
        float peak = 0.f;
        for (float v : block) peak = std::max(peak, std::abs(v));
        return peak;
    }
    Manager manager{w};
    AudioOutput out;
    std::vector<float> block = std::vector<float>(2 * kFrameSamples);
};

} // namespace

TEST_F(RaceMix, EachJingleOverTheRaceMusicStaysClearOfFullScaleWhereverItLands) {
    const double loop = AudioClipLibrary::global().find("RaceMusic")->length;
    const int offsets = 55;
    for (const char* jingle : {"LevelFailed", "LevelComplete"}) {
        float peak = 0.f;
        for (int k = 0; k < offsets; ++k) {
            // The music that far into its loop (unheard), then the device and the jingle.
            manager.manager->playGameplaySounds(kRaceMusicVolume);
            w.runFrame(Clock::toUnits(loop * k / offsets));
            mixer().setBackend(&out);
            jingle == std::string("LevelFailed") ? manager.manager->playLevelFailedSound()
                                                 : manager.manager->playLevelCompleteSound();
            for (int f = 0; f < 60 * 17 / 10; ++f) peak = std::max(peak, frame());  // the jingle's 1.5 s and a little
            mixer().setBackend(nullptr);
        }
        EXPECT_LE(peak, 1.f) << jingle;
        // Not even the limiter's knee: the loudness, headroom and duck keep the mix clean.
        EXPECT_LT(peak, AudioOutput::kKnee) << jingle;
        EXPECT_GT(peak, 0.3f) << jingle << " and the music barely sound";
    }
}

TEST_F(RaceMix, TheMusicDropsUnderAJingleAndComesBack) {
    manager.manager->playGameplaySounds(kRaceMusicVolume);
    mixer().setBackend(&out);
    const std::uint32_t music = mixer().voicesOf(*manager.music).front()->id;
    for (int f = 0; f < 60; ++f) frame();
    EXPECT_FLOAT_EQ(out.volumeOf(music), kRaceMusicVolume);
    manager.manager->playLevelCompleteSound();
    EXPECT_FLOAT_EQ(out.volumeOf(music), kRaceMusicVolume * AudioMixer::kDuck);
    EXPECT_FLOAT_EQ(manager.music->volume(), kRaceMusicVolume) << "the source keeps the volume it was given";
    for (int f = 0; f < 60; ++f) frame();
    EXPECT_TRUE(manager.music->isPlaying()) << "the music plays on under the jingle";
    EXPECT_FLOAT_EQ(out.volumeOf(music), kRaceMusicVolume * AudioMixer::kDuck);
    for (int f = 0; f < 60 * 2; ++f) frame();
    EXPECT_FALSE(manager.jingles->isPlaying());
    EXPECT_FLOAT_EQ(out.volumeOf(music), kRaceMusicVolume);
    mixer().setBackend(nullptr);
}
