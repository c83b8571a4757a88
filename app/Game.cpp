#include "app/Game.hpp"

#include "ads/AdsTypes.hpp"
#include "app/ExampleSpinner.hpp"
#include "app/RaceAdvisor.hpp"
#include "app/RaceContent.hpp"
#include "app/RaceDriver.hpp"
#include "app/ReplayGhost.hpp"
#include "app/RunReplay.hpp"
#include "app/SaveCommand.hpp"
#include "app/TerminalOutput.hpp"
#include "audio/AudioTypes.hpp"
#include "audio/SynthesizedClips.hpp"
#include "core/CoreTypes.hpp"
#include "core/GameConstant.hpp"
#include "core/RaceChoice.hpp"
#include "core/SavedKeys.hpp"
#include "dialogs/DialogTypes.hpp"
#include "engine/media/MediaTypes.hpp"
#include "engine/media/RenderTypes.hpp"
#include "engine/motion/MotionTypes.hpp"
#include "engine/physics/PhysicsTypes.hpp"
#include "engine/runtime/SceneSwitch.hpp"
#include "engine/scene/ActiveSwitch.hpp"
#include "engine/scene/EnableEvents.hpp"
#include "engine/scene/EnableListener.hpp"
#include "menus/GeneratedPictures.hpp"
#include "menus/MenuTypes.hpp"
#include "race/ContentFingerprint.hpp"
#include "race/EnemyAI.hpp"
#include "race/RaceAnimations.hpp"
#include "race/RaceMeshes.hpp"
#include "race/RaceTypes.hpp"
#ifndef TAPSTRIDE_WEB
#include "app/SimCommand.hpp"
#endif

#include "app/ReplayCommand.hpp"

#include "engine/core/Log.hpp"
#include "engine/runtime/World.hpp"
#include "engine/platform/headless/HeadlessPlatform.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "ads/SimulatedAds.hpp"
#include "engine/scene/SchemaJson.hpp"
#include "engine/services/AdServices.hpp"
#include "engine/services/AppLifecycle.hpp"
#include "engine/services/DataDirectory.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "engine/services/ScriptedInput.hpp"
#ifdef TAPSTRIDE_HAS_WINDOW
#include "engine/platform/sdl/SdlPlatform.hpp"
#endif
#ifdef TAPSTRIDE_WEB
#include "engine/platform/web/WebPlatform.hpp"
#endif

#include "core/ChallengeCode.hpp"
#include "core/GhostChoice.hpp"
#include "menus/MenuScript.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <memory>

namespace ts {
namespace {

constexpr const char* kRegistryFile = "scenes.json";
constexpr const char* kLogFileName = "tapstride.log";

bool parseIndex(const std::string& s, int& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// --app-id, when given, for the world; false (a bad argument) when it is no plain name.
bool takeAppId(const Options& options, World& world, std::ostream& err) {
    if (options.appId.empty()) return true;
    if (!DataDirectory::isValidAppId(options.appId)) {
        err << "tapstride: --app-id \"" << options.appId << "\" is not a valid application identifier\n";
        return false;
    }
    world.app().setId(options.appId);
    return true;
}

// The start scene as --start-scene names it (an index, a registered name, or a file): its
// file as the loader finds it and its name for messages; no file when it names no scene (its
// load says so).
struct StartScene {
    std::string path;
    std::string name;
};

StartScene startSceneOf(const std::string& s, const SceneManager& scenes) {
    int index = 0;
    if (s.empty() || parseIndex(s, index)) {
        const std::string file = scenes.fileOf(index);
        return {file.empty() ? std::string() : scenes.contentPath(file), scenes.nameOf(index)};
    }
    if (endsWith(s, ".json")) return {scenes.contentPath(s), s};
    if (int byName = scenes.indexOf(s); byName >= 0) return {scenes.contentPath(scenes.fileOf(byName)), s};
    return {};
}

// --level, --character and --drive against the scene the run starts: -1 to go on, or the exit
// code. A level counts in the scene that plays it: the race's levels in the race, the timed
// levels in the timed mode, and the race's from a scene that plays neither (the menus lead to
// the race). The race driver plays only the race: anywhere else nothing would end its run.
int checkStartChoices(const Options& options, const std::string& startScene, const SceneManager& scenes, std::ostream& err) {
    if (options.level <= 0 && options.character < 0 && options.drive.empty()) return -1;
    const StartScene start = startSceneOf(startScene, scenes);
    RaceContent::Scene plays;
    std::string why;
    if (!start.path.empty() && !RaceContent::read(start.path, plays, why)) return -1;  // its load reports it
    if (!options.drive.empty() && !start.path.empty() && plays.plays != RaceContent::Plays::Race) {
        err << "tapstride: --drive " << options.drive << ": the race driver plays the race, and scene \"" << start.name
            << "\" has none, so nothing would end the run (without --start-scene a driven run starts in the race)\n";
        return 2;
    }
    if (options.level <= 0 && options.character < 0) return -1;
    int levels = 0, characters = 0;
    if (!RaceContent::count(scenes, levels, characters, why)) {
        err << "tapstride: --level and --character cannot be checked: " << why << "\n";
        return 1;
    }
    if (plays.plays == RaceContent::Plays::Race) levels = plays.levels, characters = plays.characters;
    if (plays.plays == RaceContent::Plays::Timed) {
        if (options.level > plays.levels) {
            err << "tapstride: --level " << options.level << ": the timed scene \"" << start.name << "\" has levels 1 to "
                << plays.levels << "\n";
            return 2;
        }
    } else if (options.level > levels) {
        err << "tapstride: --level " << options.level << ": the race has levels 1 to " << levels << "\n";
        return 2;
    }
    if (options.character >= characters) {
        err << "tapstride: --character " << options.character << ": the race has characters 0 to " << characters - 1 << "\n";
        return 2;
    }
    return -1;
}

// The run raced again in a world of its own, to its result: true when it ends as recorded.
bool reproduces(const RunRecord& run, const std::string& contentDir, std::string& why) {
    RunReplay::Settings settings;
    settings.contentDir = contentDir;
    std::unique_ptr<RunReplay> replay = RunReplay::make(run, why, settings);
    if (!replay) return false;
    // Each step runs a frame, and a replay ends at the record's result frame at the latest.
    while (replay->step()) {
    }
    if (replay->parted() || !replay->hasResult()) {
        why = "the run does not end as it claims: it parts from its record at frame " + std::to_string(replay->divergedAt());
        return false;
    }
    return true;
}

// --ghost CODE: the friend's run, checked against the content and kept in the world's
// GhostChoice for the menu's offer and the race's ghost. -1 to go on, or the exit code (2: a
// refused code, its reason on `err`). The page hands its "#ghost=" this way too, and there a
// refused code is the player's notice, and the game starts as it would without it.
int takeGhost(const Options& options, World& world, std::ostream& err) {
    if (!options.ghost) return -1;
    ChallengeCode::Content content;
    std::string why;
    if (!RaceContent::count(world.scenes(), content.raceLevels, content.runners, why)) {
        err << "tapstride: --ghost cannot be checked: " << why << "\n";
        return 1;
    }
    if (const int timed = world.scenes().indexOf(MenuScript::kTimedScene); timed >= 0) {
        RaceContent::Scene scene;
        if (RaceContent::read(world.scenes().contentPath(world.scenes().fileOf(timed)), scene, why) &&
            scene.plays == RaceContent::Plays::Timed)
            content.timedLevels = scene.levels;
    }
    // A code carries the fingerprint of the content it was raced on: another build's levels
    // would replay as another race.
    std::uint32_t fingerprint = 0;
    if (ContentFingerprint::ofScene(world.scenes(), std::string(RaceContent::kSceneName), fingerprint, why))
        content.raceContent = fingerprint;
    if (ContentFingerprint::ofScene(world.scenes(), MenuScript::kTimedScene, fingerprint, why))
        content.timedContent = fingerprint;
    RunRecord run;
    bool taken = ChallengeCode::read(*options.ghost, content, run, why);
    // The code claims a win in so many frames: it is raced once, headless, and stands only when
    // the race ends as it claims (a forged time, presses that win nothing, a changed build).
    if (taken && !reproduces(run, world.scenes().contentRoot(), why)) taken = false;
    if (!taken) {
        err << "tapstride: --ghost: the challenge code is refused: " << why << "\n";
#ifdef TAPSTRIDE_WEB
        world.notices().show("This challenge cannot be raced: " + why);
        return -1;
#else
        return 2;
#endif
    }
    world.system<GhostChoice>().set(std::move(run));
    return -1;
}

} // namespace

// What the loop needs from one frame to the next. In the browser the frames run after run()
// has returned, so all of it is held here, on the heap. Members go in the reverse order:
// the driver and the script first, then the platform (it unhooks itself from the world), the
// world, and the store last (the world's tear-down hooks may still save).
struct Game::RunLoop {
    std::unique_ptr<KeyValueStore> store;
    std::unique_ptr<World> world;
    std::unique_ptr<Platform> platform;
    ScriptedInput script;
    std::unique_ptr<RaceDriver> driver;
    long frames = 0;
    long ran = 0;
    std::int64_t quitAt = -1;
    std::string screenshot;

    bool lastDrawn = true;

    // One display frame: the world frames due (1/60 s each; a window may wait for the next
    // one first), then the events, then those frames, drawn once, in the last; false once the
    // run is over. It never runs past the frames asked for, so their last is drawn.
    bool frame(std::ostream& out) {
        if ((frames > 0 && ran >= frames) || (quitAt >= 0 && ran >= quitAt)) return false;
        std::int64_t due = platform->framesDue();
        if (!platform->pollEvents()) return false;
        if (frames > 0) due = std::min<std::int64_t>(due, frames - ran);
        if (quitAt >= 0) due = std::min(due, quitAt - ran);
        for (std::int64_t i = 1; i <= due; ++i)
            if (!worldFrame(out, i == due)) return false;
        return true;
    }

    // One world frame; false once the run is over.
    bool worldFrame(std::ostream& out, bool drawn) {
        world->runFrame(Clock::kHeadlessFrame, drawn);
        ++ran;
        lastDrawn = drawn;
        if (driver) driver->frameRan();
        // The player left (back twice on the main menu): the run ends as a closed window's.
        if (world->lifecycle().leaveRequested()) return false;
        // A driven race ends with its result panel; the frames from the start to the result are
        // the balance run's count of the race.
        if (driver && driver->resultShown()) {
            out << "tapstride: race " << (driver->won() ? "won" : "lost") << " after " << ran << " frames ("
                << driver->raceFrames() << " from the start to the result)\n";
            return false;
        }
        return true;
    }

    // After the last frame: the screenshot, the tear-down, the exit code.
    int finish(std::ostream& out, std::ostream& err) {
        // A run that ended inside a display frame (a driven race's result): its last world
        // frame is the picture.
        if (!screenshot.empty() && !lastDrawn) platform->draw(*world);
        if (!screenshot.empty() && !platform->screenshot(screenshot)) {
            err << "tapstride: no screenshot was written\n";
            return 1;
        }
        const std::string scene = world->scenes().activeName();
        // Tear-down: every component hears onDisable and onDestroy while the store is open, then
        // the journal goes into the file.
        world->tearDown();
        store->flush();
        out << "tapstride: ran " << ran << " frames (" << platform->name() << "), scene \"" << scene << "\"\n";
        return 0;
    }
};

void Game::registerComponentTypes() {
    registerPhysicsTypes();
    registerMotionTypes();
    registerMediaTypes();
    registerRenderTypes();
    registerCoreTypes();
    registerAudioTypes();
    registerRaceTypes();
    registerAdsTypes();
    registerMenuTypes();
    registerDialogTypes();
    registerComponent<SceneSwitch>("SceneSwitch");
    registerComponent<EnableEvents>("EnableEvents");
    registerComponent<EnableListener>("EnableListener");
    registerComponent<ActiveSwitch>("ActiveSwitch");
    registerComponent<ExampleSpinner>("ExampleSpinner");
}

void Game::registerTypes() {
    registerComponentTypes();
    // Scenes name these pictures, clips, meshes and animations, so they load (and validate)
    // against them. Their names and sizes only: each is made when first drawn or played.
    static const bool mediaMade = [] {
        registerGeneratedPictures();
        registerSynthesizedClips();
        registerRaceMeshes();
        registerRaceAnimations();
        // The race's ghost is a replay in a second world, which only the app can make.
        ReplayGhost::install();
        return true;
    }();
    (void)mediaMade;
}

bool Game::registerScenes(World& world, std::ostream& err) {
    std::vector<std::string> errors;
    if (!world.scenes().loadRegistry(kRegistryFile, errors)) {
        for (const auto& e : errors) err << "tapstride: " << e << "\n";
        return false;
    }
    return true;
}

int Game::validate(const Options& options, std::ostream& out, std::ostream& err) {
    registerTypes();
    World world;
    if (!options.contentDir.empty()) world.scenes().setContentRoot(options.contentDir);
    std::vector<std::string> files = options.validateFiles;
    if (files.empty()) {
        if (!registerScenes(world, err)) return 1;
        for (int i = 0; i < 1000; ++i)
            if (!world.scenes().fileOf(i).empty()) files.push_back(world.scenes().fileOf(i));
    }
    const bool given = !options.validateFiles.empty();
    int bad = 0;
    for (const auto& f : files) {
        // A file named on the command line is where the user stands; the registry's are content.
        std::error_code ec;
        const std::string path = given ? std::filesystem::absolute(f, ec).string() : f;
        auto errors = world.scenes().validateFile(path.empty() ? f : path, f);
        for (const auto& e : errors) err << e << "\n";
        if (!errors.empty()) ++bad;
        out << f << ": " << (errors.empty() ? "ok" : std::to_string(errors.size()) + " error(s)") << "\n";
    }
    return bad == 0 ? 0 : 1;
}

int Game::schema(std::ostream& out) {
    registerComponentTypes();
    out << SchemaJson::text(TypeRegistry::global());
    out.flush();
    return out ? 0 : 1;
}

int Game::run(const Options& options, std::ostream& out, std::ostream& err) {
    Log::setEcho(options.printLog ? Log::Echo::All : Log::Echo::Problems);

    auto loop = std::make_unique<RunLoop>();
    std::unique_ptr<KeyValueStore>& store = loop->store;
    loop->world = std::make_unique<World>();
    World& world = *loop->world;
    if (!takeAppId(options, world, err)) return 2;
    const std::string dataDir = DataDirectory::resolve(world.app().id(), options.dataDir);
    if (dataDir.empty()) {
        err << "tapstride: no data folder could be made (give one with --data-dir)\n";
        return 1;
    }
    Log::openFile(dataDir + "/" + kLogFileName);
    store = std::make_unique<KeyValueStore>(dataDir + "/" + kStoreFileName);
    world.setStore(store.get());
    const std::uint64_t seed = options.seedGiven ? options.seed : 0x7a95'11deULL;
    world.random().setSeed(seed);
    if (options.debugRays) EnemyAI::showScanRays = true;
    // The game's types and content, the simulated ad network among them, before the world's
    // ads are first asked for.
    registerTypes();
    {
        // The simulated ads: the settings were checked with the arguments. The content's cap
        // holds unless --ads gives one.
        AdSettings ads;
        ads.contentCap = true;
        std::string why;
        if (!AdSettings::parse(options.ads, ads, why)) {
            err << "tapstride: --ads: " << why << "\n";
            return 2;
        }
        SimulatedAds& simulation = SimulatedAds::of(world);
        simulation.setSettings(ads);
        simulation.setSeed(seed);
    }

    if (!options.contentDir.empty()) world.scenes().setContentRoot(options.contentDir);
    if (!registerScenes(world, err)) return 1;
    // The race driver plays the race: a driven run starts there unless told otherwise.
    const std::string startScene =
        options.startScene.empty() && !options.drive.empty() ? std::string(RaceContent::kSceneName) : options.startScene;
    if (int code = checkStartChoices(options, startScene, world.scenes(), err); code >= 0) return code;
    if (int code = takeGhost(options, world, err); code >= 0) return code;
    if (options.level > 0) {
        // Raced even while locked, as a practice that pays and unlocks nothing.
        store->writeInt(SavedKeys::SelectedLevel, options.level - 1);
        world.system<RaceChoice>().ask(options.level - 1);
    }
    if (options.character >= 0) store->writeInt(SavedKeys::currentSelectedPlayer, options.character);

    std::unique_ptr<Platform>& platform = loop->platform;
    bool headless = options.headless;
    bool unseen = false;  // a window with no display: drawn offscreen
    if (!headless) {
#if defined(TAPSTRIDE_WEB)
        SdlPlatform::Config config;
        if (!options.window.empty()) parseWindowSize(options.window, config.width, config.height);
        config.feedInput = options.script.empty() && options.drive.empty();
        config.keepLastFrame = !options.screenshot.empty();
        config.fixedStep = options.fixedStep;
        std::string why;
        platform = WebPlatform::create(config, why);
        if (!platform) {
            err << "tapstride: no WebGL 2 canvas could be had: " << why << "\n";
            return 1;
        }
#elif defined(TAPSTRIDE_HAS_WINDOW)
        SdlPlatform::Config config;
        if (!options.window.empty()) parseWindowSize(options.window, config.width, config.height);
        config.feedInput = options.script.empty() && options.drive.empty();  // a script or the driver plays instead
        config.keepLastFrame = !options.screenshot.empty();
        config.fixedStep = options.fixedStep;
        config.screenshotFolder = dataDir;
        std::string why;
        auto window = SdlPlatform::create(config, why);
        if (!window) {
            err << "tapstride: no window could be opened: " << why << "\n";
            return 1;
        }
        unseen = window->window().driver() == "offscreen";
        platform = std::move(window);
#else
        out << "tapstride: this build has no window; running headless\n";
        headless = true;
#endif
    }
    if (!platform) platform = std::make_unique<HeadlessPlatform>();
    // A window runs until it is closed; the no-window fallback stops on its own.
    long frames = options.frames.value_or(options.headless || !headless ? 0 : 600);
    ScriptedInput& script = loop->script;
    if (!options.script.empty()) {
        std::string why;
        if (!script.loadFile(options.script, why)) {
            err << "tapstride: " << why << "\n";
            return 2;
        }
        world.setInputSource(&script);
    }
    std::unique_ptr<RaceDriver>& driver = loop->driver;
    if (!options.drive.empty()) {
        RaceDriver::Style style = RaceDriver::Style::Careful;
        RaceDriver::parseStyle(options.drive, style);
        // The race the balance run plays for this seed: its start moment; the seed above picks
        // the AI racer and its stops, as there.
        driver = std::make_unique<RaceDriver>(world, style, RaceDriver::forSeed(seed));
        world.setInputSource(driver.get());
    }
    if (options.hints) {
        // Read only: the player (or the browser test's touches) still plays.
        world.system<RaceAdvisor>().onReport([](const RaceAdvisor::Report& r) {
#ifdef TAPSTRIDE_WEB
            WebPlatform::hint(hintName(r.hint), r.ghost, r.lineGap.c_str(), r.panelGap.c_str(), r.newBest);
#else
            Log::infof("race hint: ", hintName(r.hint), r.ghost ? ", the ghost shown" : "", r.lineGap.empty() ? "" : ", at the line ",
                       r.lineGap, r.panelGap.empty() ? "" : ", on the panel ", r.panelGap, r.newBest ? ", New best!" : "");
#endif
        });
    }
    if (headless && frames <= 0 && script.quitFrame() < 0 && !driver) {
        err << "tapstride: a headless run needs --frames N or a --script that ends with quit\n";
        return 2;
    }
    // With no display the window is drawn offscreen: fine for a run that ends by itself (after
    // its frames, a picture, a script or a driven race), but one that waits for the player to
    // close the window would run unseen for good.
    if (unseen && frames <= 0 && script.quitFrame() < 0 && !driver) {
        err << "tapstride: no display: the window would be drawn offscreen, where nobody sees it, and the run would "
               "not end; run with --headless, or give --frames N (with --screenshot FILE for a picture)\n";
        return 2;
    }

    // The start scene: an index, a registered name, or a file.
    std::vector<std::string> errors;
    bool started = false;
    int index = 0;
    const std::string& s = startScene;
    if (s.empty() || parseIndex(s, index)) {
        started = world.scenes().loadNow(index, &errors);
    } else if (endsWith(s, ".json")) {
        started = world.scenes().addFile(s, &errors);
    } else if (int byName = world.scenes().indexOf(s); byName >= 0) {
        started = world.scenes().loadNow(byName, &errors);
    } else {
        errors.push_back("no scene named \"" + s + "\"");
    }
    if (!started) {
        for (const auto& e : errors) err << "tapstride: " << e << "\n";
        err << "tapstride: the start scene did not load\n";
        return 1;
    }

    Platform& drawn = *platform;
    platform->connect(world);
    world.setDraw([&drawn, &world] { drawn.draw(world); });
    loop->frames = frames;
    loop->quitAt = script.quitFrame();
    loop->screenshot = options.screenshot;
#ifdef TAPSTRIDE_WEB
    // The browser calls every frame from now on; the loop's state goes with them.
    // Headless frames draw nothing and last 1/60 s whatever the clock says: a second's worth
    // runs in each of the browser's callbacks.
    RunLoop* running = loop.release();
    const int perCallback = headless ? 60 : 1;
    WebPlatform::runFrames([running, &out, perCallback] {
                               for (int i = 0; i < perCallback; ++i)
                                   if (!running->frame(out)) return false;
                               return true;
                           },
                           [running, &out, &err] {
                               const int code = running->finish(out, err);
                               if (code != 0) err << "tapstride: exit code " << code << "\n";
                               const bool left = running->world->lifecycle().leaveRequested();
                               delete running;
                               WebPlatform::ended(code);
                               if (left) WebPlatform::leavePage();
                           });
    return 0;
#else
    while (loop->frame(out)) {
    }
    return loop->finish(out, err);
#endif
}

static int runCommand(int argc, char** argv) {
    Options options;
    if (int code = parseCommandLine(argc, argv, options, std::cout, std::cerr); code >= 0) return code;
    if (options.save) {
        World world;  // for the app id
        if (!takeAppId(options, world, std::cerr)) return 2;
        std::string dir = DataDirectory::resolve(world.app().id(), options.dataDir);
        if (dir.empty()) return 1;
        return runSaveCommand(options.saveArgs, dir, std::cout, std::cerr);
    }
    Game game;
    if (options.validate) return game.validate(options, std::cout, std::cerr);
    if (options.schema) return Game::schema(std::cout);
    if (options.replay) return ReplayCommand::run(options, std::cout, std::cerr);
#ifdef TAPSTRIDE_WEB
    if (options.sim) {
        std::cerr << "tapstride: the sim command is not in the web build\n";
        return 2;
    }
#else
    if (options.sim) return runSimCommand(simOptionsFrom(options), std::cout, std::cerr);
#endif
    return game.run(options, std::cout, std::cerr);
}

int runMain(int argc, char** argv) {
    TerminalOutput shownOut(std::cout), shownErr(std::cerr);
    int code = 1;
    try {
        code = runCommand(argc, argv);
    } catch (const std::exception& e) {
        // A fault of ours, not of the player: say what it was rather than abort.
        std::cerr << "tapstride: unexpected error: " << e.what() << "\n";
    }
#ifdef TAPSTRIDE_WEB
    // Once the browser runs the frames, nothing comes back here: a return is a run that ended
    // before its first frame (a refused setting, a scene that did not load), and the page
    // must hear of it as of any other end.
    WebPlatform::ended(code);
#endif
    return code;
}

} // namespace ts
