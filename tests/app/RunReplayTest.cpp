// Recorded runs played again in a second world: a race or a timed run recorded with pauses of
// every kind (a tap, the back key, the game hidden) ends on the same frame with the same result;
// a race reached through the menus, and the race after it in the same world, do too; a replay
// stepped from inside another world's frame keeps each world's state its own; a record this
// game cannot replay is refused before anything runs; and `tapstride replay` says which.
#include "app/RunReplay.hpp"
#include "ads/AdSettings.hpp"
#include "ads/SimulatedAds.hpp"
#include "app/Game.hpp"
#include "app/RaceContent.hpp"
#include "app/RaceDriver.hpp"
#include "core/BestRuns.hpp"
#include "core/RunRecord.hpp"
#include "core/SavedKeys.hpp"
#include "engine/media/ui/Button.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "engine/services/ScriptedInput.hpp"
#include "race/GamePlay.hpp"
#include "race/RunRecorder.hpp"
#include "tests/support/OffscreenGl.hpp"
#include "tests/support/RunProcess.hpp"
#include "tests/support/Sanitized.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <sys/stat.h>

using namespace ts;
using namespace ts::test;

namespace {

using Action = RunRecord::Action;
constexpr int kMaxReplayFrames = 60 * 150;

// The race driver, with the extra taps and keys of a script at their frames.
class DriverWithTaps : public InputSource {
public:
    DriverWithTaps(World& world, RaceDriver::Style style, std::uint64_t seed, std::map<std::uint64_t, std::string> taps)
        : driver_(world, style, RaceDriver::forSeed(seed)), taps_(std::move(taps)) {}
    void poll(Input& input, std::uint64_t frame) override {
        driver_.poll(input, frame);
        auto it = taps_.find(frame);
        if (it == taps_.end()) return;
        Key key;
        if (keyFromName(it->second, key)) input.pressKey(key);
        else input.click(it->second);
    }
    RaceDriver& driver() { return driver_; }

private:
    RaceDriver driver_;
    std::map<std::uint64_t, std::string> taps_;
};

struct Recorded {
    std::vector<RunRecord> runs;  // every run that ended, in order
};

// Runs `world` for up to `frames` frames, sending it to the background (and back) before the
// frames in `hidden`, and keeps each run its recorder finished.
void runAndKeep(World& world, int frames, const std::vector<std::uint64_t>& hidden, Recorded& out,
                const std::function<void()>& afterFrame = {}) {
    const RunRecorder* last = nullptr;
    for (int f = 0; f < frames; ++f) {
        if (std::find(hidden.begin(), hidden.end(), std::uint64_t(f)) != hidden.end()) {
            world.setInBackground(true);
            world.setInBackground(false);
        }
        world.runFrame();
        if (afterFrame) afterFrame();
        const RunRecorder* r = RunRecorder::instance.get();
        if (r && r != last && r->record()) {
            out.runs.push_back(*r->record());
            last = r;
        }
    }
}

World& freshWorld(std::unique_ptr<World>& world, std::uint64_t seed) {
    Game::registerTypes();
    world = std::make_unique<World>();
    world->random().setSeed(seed);
    std::ostringstream err;
    EXPECT_TRUE(Game::registerScenes(*world, err)) << err.str();
    return *world;
}

// Replays `run` to its end; the replay's divergence as a message, empty when it ended as recorded.
std::string replayed(const RunRecord& run, RunReplay::Result* result = nullptr) {
    std::string why;
    auto replay = RunReplay::make(run, why);
    if (!replay) return "refused: " + why;
    while (replay->step()) {
    }
    if (result) *result = replay->result();
    if (!replay->hasResult() && !replay->parted()) return "no result";
    if (replay->parted()) return "parted at frame " + std::to_string(replay->divergedAt()) + ": " + replay->divergence();
    return {};
}

int countOf(const RunRecord& run, Action a) {
    return int(std::count_if(run.events.begin(), run.events.end(), [a](const RunRecord::Event& e) { return e.action == a; }));
}

// A careful race on level 1 with every kind of pause: the back key (after the runner's frame),
// its resume by tap, the pause button, the back key resuming, the game hidden, and its resume.
RunRecord racedWithPauses(std::uint64_t seed) {
    std::unique_ptr<World> owner;
    World& world = freshWorld(owner, seed);
    world.store().writeInt(SavedKeys::SelectedLevel, 0);
    world.store().writeInt(SavedKeys::currentSelectedPlayer, 3);
    EXPECT_TRUE(world.scenes().loadNow(RaceContent::kSceneName));
    DriverWithTaps input(world, RaceDriver::Style::Careful, seed,
                         {{700, "escape"}, {760, "Canvas/PausePanel/Resume"}, {1100, "Canvas/MainPanel/PauseButton"}, {1130, "escape"}, {1600, "Canvas/PausePanel/Resume"}});
    world.setInputSource(&input);
    Recorded rec;
    runAndKeep(world, kMaxReplayFrames, {1500}, rec);
    EXPECT_EQ(rec.runs.size(), 1u);
    return rec.runs.empty() ? RunRecord{} : rec.runs.front();
}

} // namespace

TEST(RunReplay, ARaceWithEveryKindOfPauseReplaysToTheSameFrameAndResult) {
    const RunRecord run = racedWithPauses(7);
    ASSERT_TRUE(run.won) << "the careful driver wins level 1";
    EXPECT_EQ(run.random, Random(7).state()) << "taken before the race controller drew its AI racer";
    EXPECT_EQ(countOf(run, Action::start), 1);
    EXPECT_EQ(countOf(run, Action::pause), 1);       // the pause button
    EXPECT_EQ(countOf(run, Action::pauseAtEnd), 2);  // the back key, the game hidden
    EXPECT_EQ(countOf(run, Action::resume), 3);
    EXPECT_GT(countOf(run, Action::press), 3);
    RunReplay::Result result;
    EXPECT_EQ(replayed(run, &result), "");
    EXPECT_EQ(result.resultFrame, run.resultFrame);
    EXPECT_EQ(result.raceFrames, run.raceFrames);
    EXPECT_TRUE(result.won);
    // The record round-trips through its code and still replays.
    RunRecord back;
    std::string why;
    ASSERT_TRUE(RunRecord::fromCode(run.toCode(), back, why)) << why;
    EXPECT_EQ(back, run);
}

TEST(RunReplay, ATimedRunWithPausesReplaysToTheSameFrameAndResult) {
    std::unique_ptr<World> owner;
    World& world = freshWorld(owner, 11);
    world.store().writeInt(SavedKeys::SelectedLevel, 0);
    world.store().writeInt(SavedKeys::currentSelectedPlayer, 2);
    ASSERT_TRUE(world.scenes().loadNow("Demo"));
    ScriptedInput script;
    std::string error;
    ASSERT_TRUE(script.parse("120 click Canvas/Objective/Go\n125 touch down\n600 key escape\n650 click Canvas/Pause/Resume\n"
                             "660 touch up\n700 touch down\n900 click Canvas/Hud/PauseButton\n940 click Canvas/Pause/Resume\n"
                             "1300 click Canvas/Pause/Resume\n",
                             "taps", error))
        << error;
    world.setInputSource(&script);
    Recorded rec;
    runAndKeep(world, 60 * 60, {1200}, rec);
    ASSERT_EQ(rec.runs.size(), 1u) << "the timed level is won";
    const RunRecord& run = rec.runs.front();
    EXPECT_EQ(run.mode, RunRecord::Mode::timed);
    EXPECT_EQ(run.runner, 2);
    EXPECT_EQ(countOf(run, Action::pauseAtEnd), 2);  // the back key (read after the frame), the game hidden
    EXPECT_EQ(countOf(run, Action::pause), 1);
    EXPECT_EQ(countOf(run, Action::resume), 3);
    EXPECT_EQ(replayed(run), "");
}

// The timed mode's own actions: a cut scene skipped, and the extra time a rewarded video gives
// when the clock has run out (the video holds the game still while it plays, and gives the time
// as it ends, after its frame's hooks).
TEST(RunReplay, ATimedRunWithItsCutSceneSkippedOrExtraTimeTakenReplaysTheSame) {
    const struct {
        const char* name;
        int level;
        const char* script;
        int frames;
        Action action;
    } cases[] = {
        {"a cut scene skipped", 1, "540 click Canvas/SkipCutScene\n580 click Canvas/Objective/Go\n590 touch down\n", 60 * 60,
         Action::skip},
        {"extra time", 0,
         "120 click Canvas/Objective/Go\n130 touch down\n1300 touch up\n2560 click Canvas/ExtraTime/Watch\n"
         "2620 click Canvas/ExtraTime/Watch\n2680 click Canvas/ExtraTime/Watch\n2740 click Canvas/ExtraTime/Watch\n"
         "2800 click Canvas/ExtraTime/Watch\n2860 touch down\n",
         4200, Action::extraTime},
    };
    for (const auto& c : cases) {
        std::unique_ptr<World> owner;
        World& world = freshWorld(owner, 21);
        world.store().writeInt(SavedKeys::SelectedLevel, c.level);
        world.store().writeInt(SavedKeys::currentSelectedPlayer, 1);
        ASSERT_TRUE(world.scenes().loadNow("Demo"));
        ScriptedInput script;
        std::string error;
        ASSERT_TRUE(script.parse(c.script, "taps", error)) << error;
        world.setInputSource(&script);
        Recorded rec;
        runAndKeep(world, c.frames, {}, rec);
        ASSERT_EQ(rec.runs.size(), 1u) << c.name;
        EXPECT_TRUE(rec.runs.front().won) << c.name;
        EXPECT_EQ(countOf(rec.runs.front(), c.action), 1) << c.name;
        EXPECT_EQ(replayed(rec.runs.front()), "") << c.name;
    }
}

// What the menus leave behind (their clock, the physics' phase, the kept wallet, sound and ads
// managers, the race state shared across scenes) must not change a race: races reached through
// the menus on each frame of the physics step's cycle, the restarts after them in the same world,
// and a timed run reached through the timed menu (whose kept ads manager shows an interstitial as
// the level loads, holding the game still), each replay in a world of their own.
namespace {

// The menus' script until a race controller is there, then the driver; a restart once each race
// has its panel, for `races` races.
class MenusThenDriver : public InputSource {
public:
    MenusThenDriver(World& world, ScriptedInput& menus, int races) : world_(world), menus_(menus), races_(races) {}
    void poll(Input& input, std::uint64_t frame) override {
        GamePlay* game = GamePlay::instance.get();
        if (!game) return menus_.poll(input, frame);
        if (game != seen_) {
            seen_ = game;
            driver_ = std::make_unique<RaceDriver>(world_, RaceDriver::Style::Careful, RaceDriver::forSeed(++raced_));
        }
        driver_->poll(input, frame);
        if (driver_->resultShown() && int(raced_) < races_) input.click("Canvas/CompletePanel/Restart");
    }

private:
    World& world_;
    ScriptedInput& menus_;
    int races_;
    GamePlay* seen_ = nullptr;
    std::unique_ptr<RaceDriver> driver_;
    std::uint64_t raced_ = 0;
};

} // namespace

TEST(RunReplay, RacesAfterTheMenusAndAfterAnotherRaceReplayTheSame) {
    // A physics step is 1.2 frames: six moments of tapping the level cover every phase.
    // The sanitizer build taps once, for the three races in one world: each race there takes seconds.
    for (int tap = 860; tap < (kSanitized ? 861 : 866); ++tap) {
        std::unique_ptr<World> owner;
        World& world = freshWorld(owner, 5);
        ASSERT_TRUE(world.scenes().loadNow(0));
        ScriptedInput menus;
        std::string error;
        ASSERT_TRUE(menus.parse("200 click Canvas/Consent/Agree\n260 click Canvas/MainMenu/Play\n"
                                "560 click Canvas/SelectionScene/Select/ChooseLevel\n" +
                                    std::to_string(tap) + " click Canvas/LevelSelection/Levels/Level1\n",
                                "menus", error))
            << error;
        MenusThenDriver input(world, menus, tap == 860 ? 3 : 1);
        world.setInputSource(&input);
        Recorded rec;
        runAndKeep(world, tap == 860 ? 60 * 200 : 60 * 75, {}, rec);
        ASSERT_EQ(rec.runs.size(), tap == 860 ? 3u : 1u) << "level tapped at " << tap;
        for (std::size_t i = 0; i < rec.runs.size(); ++i)
            EXPECT_EQ(replayed(rec.runs[i]), "") << "level tapped at " << tap << ", race " << i + 1;
    }
}

TEST(RunReplay, ATimedRunAfterTheTimedMenuReplaysTheSame) {
    std::unique_ptr<World> owner;
    World& world = freshWorld(owner, 8);
    // No frequency cap: the interstitial at the level's loading end shows too, from about frame
    // 240 to 480; the Go and the touch come while it holds the game still.
    AdSettings ads;
    std::string why;
    ASSERT_TRUE(AdSettings::parse("cap=0", ads, why)) << why;
    SimulatedAds::of(world).setSettings(ads);
    ASSERT_TRUE(world.scenes().loadNow("MenuScene"));
    ScriptedInput taps;
    std::string error;
    ASSERT_TRUE(taps.parse("10 click Canvas/Consent/Agree\n20 click Canvas/MainMenu/TimedMode\n130 click Canvas/MainPanel/Play\n"
                           "140 click Canvas/LevelPanel/Levels/Level1\n300 click Canvas/Objective/Go\n310 touch down\n",
                           "taps", error))
        << error;
    world.setInputSource(&taps);
    Recorded rec;
    int shownBefore = 0;
    runAndKeep(world, 60 * 60, {}, rec, [&] {
        if (world.scenes().activeName() != "Demo") shownBefore = SimulatedAds::of(world).count("interstitial show");
    });
    ASSERT_EQ(rec.runs.size(), 1u);
    EXPECT_GT(SimulatedAds::of(world).count("interstitial show"), shownBefore) << "an interstitial held the timed level still";
    EXPECT_EQ(replayed(rec.runs.front()), "");
}

// A race in the window on a fixed step, drawn every frame, with a back-key pause and its resume:
// its record replays headless to the same frame.
TEST(RunReplay, AWindowedFixedStepRaceReplaysHeadlessTheSame) {
    // A whole drawn race: the release build runs it; the sanitizer build's window tests draw less.
    if (kSanitized) GTEST_SKIP() << "a whole drawn race, in the release build";
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SdlPlatform::Config config;
    config.width = 180;
    config.height = 320;
    config.vsync = false;
    config.feedInput = false;
    config.fixedStep = true;
    std::string why;
    std::unique_ptr<SdlPlatform> platform = SdlPlatform::create(config, why);
    if (!platform) GTEST_SKIP() << "no GL context on this machine: " << why;
    std::unique_ptr<World> owner;
    World& world = freshWorld(owner, 12);
    world.store().writeInt(SavedKeys::SelectedLevel, 0);
    ASSERT_TRUE(world.scenes().loadNow(RaceContent::kSceneName));
    platform->connect(world);
    world.setDraw([&] { platform->draw(world); });
    DriverWithTaps input(world, RaceDriver::Style::Careful, 12, {{900, "escape"}, {950, "Canvas/PausePanel/Resume"}});
    world.setInputSource(&input);
    std::optional<RunRecord> run;
    for (int f = 0; f < kMaxReplayFrames && !run && platform->pollEvents(); ++f) {
        world.runFrame();  // a fixed step: one world frame a display frame
        if (const RunRecord* kept = RunRecorder::kept()) run = *kept;
    }
    world.setDraw({});
    platform.reset();
    ASSERT_TRUE(run) << "the race ended";
    EXPECT_EQ(countOf(*run, Action::pauseAtEnd), 1);
    EXPECT_EQ(replayed(*run), "");
}

// The ghost steps its replay from inside the live race's frame: inside, the replay's world is the
// thread's; after, the live world's again, with its own race controller.
TEST(RunReplay, StepsFromInsideAnotherWorldsFrame) {
    const RunRecord run = racedWithPauses(3);
    std::unique_ptr<World> owner;
    World& live = freshWorld(owner, 99);
    ASSERT_TRUE(live.scenes().loadNow(RaceContent::kSceneName));
    live.runFrame();
    GamePlay* liveGame = GamePlay::instance.get();
    ASSERT_NE(liveGame, nullptr);
    std::string why;
    std::unique_ptr<RunReplay> replay = RunReplay::make(run, why);
    ASSERT_TRUE(replay) << why;
    EXPECT_EQ(SceneTree::current(), &live) << "making the replay gives the thread its world back";
    EXPECT_EQ(GamePlay::instance.get(), liveGame);
    int inside = 0, wrong = 0, replayFrames = 0;
    World& replayWorld = replay->world();
    replayWorld.setDraw([&] {  // step 7 of the replay's frame, inside the live world's
        ++replayFrames;
        if (SceneTree::current() != &replayWorld || !GamePlay::instance || GamePlay::instance.get() == liveGame) ++wrong;
    });
    live.setDraw([&] {  // step 7 of the live world's frame
        if (SceneTree::current() != &live) ++wrong;
        replay->fastForwardToStart();
        replay->step();
        ++inside;
        if (SceneTree::current() != &live || GamePlay::instance.get() != liveGame) ++wrong;
    });
    while (!replay->finished() && inside < kMaxReplayFrames) live.runFrame();
    live.setDraw({});
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(replayFrames, int(run.resultFrame) + 1);
    EXPECT_FALSE(replay->parted()) << replay->divergence();
    EXPECT_EQ(replay->result().resultFrame, run.resultFrame);
    EXPECT_EQ(replay->frame(), run.resultFrame + 1);
    EXPECT_EQ(GamePlay::instance.get(), liveGame);
    replay.reset();
    EXPECT_EQ(SceneTree::current(), &live) << "the replay's end gives the thread its world back";
}

TEST(RunReplay, RefusesARecordThisGameCannotReplay) {
    const RunRecord good = racedWithPauses(2);
    TempDir copy;
    std::filesystem::copy(TAPSTRIDE_CONTENT_DIR, copy.path() + "/content", std::filesystem::copy_options::recursive);
    {
        // A comment's word changed: the same race to the eye, other content.
        const std::string file = copy.path() + "/content/scenes/Race/Level0.json";
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t at = text.find("written by");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 7, "WRITTEN");
        std::ofstream(file, std::ios::trunc) << text;
    }
    struct Case {
        const char* name;
        void (*change)(RunRecord&);
        bool changedContent;
        const char* reason;
    };
    const Case cases[] = {
        {"a level past the last", [](RunRecord& r) { r.level = 40; }, false, "this game has level 1 to 40"},
        {"a runner it does not have", [](RunRecord& r) { r.runner = 6; }, false, "runner 6 is none"},
        {"a timed level past the last", [](RunRecord& r) { r.mode = RunRecord::Mode::timed, r.level = 12; }, false, "timed level 1 to 12"},
        {"another fingerprint", [](RunRecord& r) { r.content ^= 1; }, false, "other content"},
        {"a changed level file", [](RunRecord&) {}, true, "other content"},
    };
    for (const Case& c : cases) {
        RunRecord run = good;
        c.change(run);
        RunReplay::Settings settings;
        if (c.changedContent) settings.contentDir = copy.path() + "/content";
        std::string why;
        EXPECT_FALSE(RunReplay::make(run, why, settings)) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
        EXPECT_FALSE(RunReplay::check(run, why, settings)) << c.name;
    }
    std::string why;
    EXPECT_TRUE(RunReplay::check(good, why)) << why;
    // The page carries its content packed, without the whitespace between the tokens: a run raced
    // on the desktop is a run of the page's content too, and the other way round.
    TempDir packedCopy;
    const std::string source = std::filesystem::path(TAPSTRIDE_CONTENT_DIR).parent_path().string();
    ASSERT_EQ(std::system(("python3 '" + source + "/web/pack_content.py' '" + TAPSTRIDE_CONTENT_DIR + "' '" + packedCopy.path() +
                           "/content' > /dev/null")
                              .c_str()),
              0);
    RunReplay::Settings packed;
    packed.contentDir = packedCopy.path() + "/content";
    EXPECT_TRUE(RunReplay::check(good, why, packed)) << why;
}

// ---- tapstride replay ----

namespace {

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream o(path, std::ios::binary);
    o.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

TEST(ReplayCommand, PlaysARecordHeadlessAndNamesTheFrameWhereAChangedOneParts) {
    const RunRecord run = racedWithPauses(4);
    TempDir dir;
    writeBytes(dir.file("good.run"), run.encode());
    ProcessResult r = runGame({"replay", dir.file("good.run"), "--headless"}, 300);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("replay: won after " + std::to_string(run.resultFrame) + " frames (" + std::to_string(run.raceFrames) +
                         " from the start to the result), as recorded"),
              std::string::npos)
        << r.out;
    // The first press after the start moved on by up to 30 frames, the checksum made good
    // again: the runner sets off later, and the replay says where it parted.
    RunRecord moved = run;
    auto press = std::find_if(moved.events.begin(), moved.events.end(), [](const RunRecord::Event& e) { return e.action == Action::start; });
    press = std::find_if(press, moved.events.end(), [](const RunRecord::Event& e) { return e.action == Action::press; });
    ASSERT_NE(press, moved.events.end());
    ASSERT_NE(std::next(press), moved.events.end());
    press->frame = std::min(press->frame + 30, std::next(press)->frame - 1);
    writeBytes(dir.file("moved.run"), moved.encode());
    r = runGame({"replay", dir.file("moved.run"), "--headless"}, 300);
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    const std::size_t at = r.err.find("parts from the run at frame ");
    ASSERT_NE(at, std::string::npos) << r.err;
    const long frame = std::stol(r.err.substr(at + 28));
    EXPECT_GT(frame, long(press->frame) - 31);
    EXPECT_LE(frame, long(run.resultFrame));
}

TEST(ReplayCommand, RefusesAHostileFileWithAReason) {
    const RunRecord run = racedWithPauses(4);
    std::vector<std::uint8_t> good = run.encode();
    RunRecord otherLevel = run;
    otherLevel.level = 77;
    RunRecord otherRunner = run;
    otherRunner.runner = 9;
    std::vector<std::uint8_t> flipped = good;
    flipped[flipped.size() / 2] ^= 0x10;
    std::vector<std::uint8_t> version = good;
    version[0] = 9;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string reason;
    };
    const Case cases[] = {
        {"empty", {}, "cut short"},
        {"huge", std::vector<std::uint8_t>(RunRecord::kMaxBytes + 1, 0x41), "is larger than " + std::to_string(RunRecord::kMaxBytes) + " bytes"},
        {"truncated", std::vector<std::uint8_t>(good.begin(), good.end() - 3), "checksum"},
        {"a byte changed", flipped, "checksum"},
        {"another version", version, "version 9"},
        {"a level this game does not have", otherLevel.encode(), "level 1 to 40"},
        {"a runner this game does not have", otherRunner.encode(), "runner 9"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        writeBytes(dir.file("hostile.run"), c.bytes);
        const ProcessResult r = runGame({"replay", dir.file("hostile.run"), "--headless"}, 120);
        EXPECT_EQ(r.exitCode, 2) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.name << ": " << r.err;
    }
    const ProcessResult missing = runGame({"replay", dir.file("none.run"), "--headless"}, 60);
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("No such file"), std::string::npos) << missing.err;
    // Neither a folder nor a pipe is read (a pipe with no writer would hang a plain open).
    mkfifo(dir.file("pipe.run").c_str(), 0600);
    for (const std::string& notAFile : {dir.path(), dir.file("pipe.run")}) {
        const ProcessResult r = runGame({"replay", notAFile, "--headless"}, 60);
        EXPECT_EQ(r.exitCode, 2) << notAFile;
        EXPECT_NE(r.err.find("is not a regular file"), std::string::npos) << r.err;
    }
}

TEST(ReplayCommand, ExportsTheSavedBestRunOfALevel) {
    const RunRecord run = racedWithPauses(6);
    TempDir data;
    {
        KeyValueStore store(data.file(kStoreFileName));
        ASSERT_TRUE(store.writeString(BestRuns::key(RunRecord::Mode::race, 0), run.toCode()));
    }
    ProcessResult r = runGame({"replay", "--export", "1", "--data-dir", data.path(), "--out", data.file("best.run")}, 60);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(data.file("best.run"), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RunRecord back;
    std::string why;
    ASSERT_TRUE(RunRecord::decode(bytes, back, why)) << why;
    EXPECT_EQ(back, run);
    // None kept for level 2, nor in the timed mode.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"replay", "--export", "2", "--data-dir", data.path()},
                                                 std::vector<std::string>{"replay", "--export", "1", "--mode", "timed", "--data-dir",
                                                                          data.path()}}) {
        r = runGame(args, 60);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("no best run of"), std::string::npos) << r.err;
    }
}
