#include "app/SimCommand.hpp"

#include "app/Game.hpp"
#include "app/Options.hpp"
#include "app/RaceContent.hpp"
#include "app/RaceDriver.hpp"
#include "app/SimWorkers.hpp"
#include "app/TerminalOutput.hpp"
#include "core/GameConstant.hpp"
#include "core/SavedKeys.hpp"
#include "engine/core/Log.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "race/GamePlay.hpp"
#include "race/LevelManager.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <iostream>
#include <limits>
#include <mutex>
#include <sched.h>
#include <sstream>
#include <thread>
#include <typeindex>
#include <vector>

namespace ts {
namespace {

constexpr int kMaxFrames = 60 * 180;

// The races of one seed, in the order a unit runs them. Reaction is the careful driver with a
// person's reaction time. Full hold is the careless driver with every hurdle retagged: nobody
// reacts to a hurdle, so it measures the length of the level.
enum class Run { Careful, Reaction, Careless, Idle, FullHold };
constexpr int kRunsPerSeed = 5;
constexpr std::array<const char*, kRunsPerSeed> kRunNames = {"careful", "reaction", "careless", "idle", "full-hold"};

constexpr float kReactionMin = 0.15f, kReactionMax = 0.3f;

struct Outcome {
    bool ended = false;
    bool won = false;
    bool hitHurdle = false;  // the player's character met a hurdle
    int frames = 0;          // from the start control to the result
    double seconds() const { return double(frames) / 60.0; }
};

enum class End { Won, LostToHurdle, LostToAi, Unfinished };

End endOf(const Outcome& o) {
    if (!o.ended) return End::Unfinished;
    if (o.won) return End::Won;
    return o.hitHurdle ? End::LostToHurdle : End::LostToAi;
}

// The races whose outcome turns on the start moment race every seed; the others (nobody
// runs, or the character runs alone with nothing in its way) and the perfect careful driver,
// beside the one with reaction, race the first kMeasureSeeds: a sweep of many start moments
// then costs little more than the two strategies it is for.
constexpr int kMeasureSeeds = 3;
bool sweeps(Run run) { return run == Run::Reaction || run == Run::Careless; }

// One race: a level, a seed and a strategy.
struct Unit {
    int level = 0;
    std::uint64_t seed = 0;
    Run run = Run::Careful;
};

void untagHurdles(SceneObject& o) {
    if (o.tag() == "Hurdle") o.setTag("Untagged");
    for (std::size_t i = 0; i < o.childCount(); ++i) untagHurdles(*o.child(i));
}

// Any thread may race: the race's state lives in its world, made and freed here.
Outcome race(const std::string& contentDir, int level, Run run, std::uint64_t seed,
             const std::function<void(World&)>& frame = {}) {
    World world;
    world.random().setSeed(seed);
    if (!contentDir.empty()) world.scenes().setContentRoot(contentDir);
    std::ostringstream quiet;
    Game::registerScenes(world, quiet);
    world.store().writeInt(SavedKeys::SelectedLevel, level);
    world.store().writeInt(SavedKeys::TotalLevelsUnlocked, level);  // open, as after winning the ones before
    Outcome o;
    if (!world.scenes().loadNow(RaceContent::kSceneName)) return o;
    // A race at full hold: the player's character alone, through the level's hurdles, which no
    // longer count. The level is built here, before it shows on the first frame, so its
    // hurdles are there to untag. Without the AI racer it is timed to the line however close
    // the AI would be.
    if (run == Run::FullHold) {
        if (GamePlay* game = GamePlay::instance.get()) {
            if (std::size_t(level) < game->levels.size() && game->levels[std::size_t(level)])
                game->levels[std::size_t(level)]->buildPendingContent();
            game->playWithAiplayer = false;
        }
        for (const auto& root : world.roots()) untagHurdles(*root);
    }
    const RaceDriver::Style style = run == Run::Careful || run == Run::Reaction ? RaceDriver::Style::Careful
                                    : run == Run::Idle                         ? RaceDriver::Style::Idle
                                                                               : RaceDriver::Style::Careless;
    // Every race of a seed taps the start control the same while after it shows.
    RaceDriver::Manner manner = RaceDriver::forSeed(seed);
    if (run == Run::Reaction) {
        manner.reactionMin = kReactionMin;
        manner.reactionMax = kReactionMax;
    }
    RaceDriver driver(world, style, manner);
    world.setInputSource(&driver);
    LogCapture log(LogCapture::From::ThisThread);  // races on other threads log too
    for (int f = 0; f < kMaxFrames; ++f) {
        world.runFrame();
        if (frame) frame(world);
        if (!GamePlay::instance) break;
        driver.frameRan();
        if (driver.ended()) {
            o.ended = true;
            o.won = driver.won();
            o.frames = driver.raceFrames();
            break;
        }
    }
    o.hitHurdle = log.contains("Hurdle Player meet");
    return o;
}

std::string raceLine(const Unit& unit, const Outcome& o) {
    std::ostringstream line;
    line << "race " << unit.level << " " << unit.seed << " " << kRunNames[std::size_t(unit.run)] << " " << o.ended << " "
         << o.won << " " << o.hitHurdle << " " << o.frames;
    return line.str();
}

// A worker's race line for `unit`; false when it is not one.
bool readRaceLine(const std::string& text, const Unit& unit, Outcome& outcome) {
    std::istringstream line(text);
    std::string word, name, rest;
    int level = -1, ended = -1, won = -1, hurdle = -1, frames = -1;
    std::uint64_t seed = 0;
    if (!(line >> word >> level >> seed >> name >> ended >> won >> hurdle >> frames) || word != "race" || (line >> rest))
        return false;
    if (level != unit.level || seed != unit.seed || frames < 0) return false;
    const auto it = std::find_if(kRunNames.begin(), kRunNames.end(), [&](const char* n) { return name == n; });
    if (it == kRunNames.end()) return false;
    if (std::size_t(it - kRunNames.begin()) != std::size_t(unit.run)) return false;
    auto flag = [](int v, bool& out) {
        out = v == 1;
        return v == 0 || v == 1;
    };
    Outcome o;
    o.frames = frames;
    if (!flag(ended, o.ended) || !flag(won, o.won) || !flag(hurdle, o.hitHurdle)) return false;
    outcome = o;
    return true;
}

struct LevelInfo {
    std::string environment;  // the LevelManager's levelType: water, jungle, desert or rock
};

// The race scene's levels; empty when it does not load.
std::vector<LevelInfo> raceLevels(const std::string& contentDir) {
    World world;
    if (!contentDir.empty()) world.scenes().setContentRoot(contentDir);
    std::ostringstream quiet;
    Game::registerScenes(world, quiet);
    std::vector<LevelInfo> levels;
    if (!world.scenes().loadNow(RaceContent::kSceneName) || !GamePlay::instance) return levels;
    const EnumRegistry::Entry* names = EnumRegistry::global().find(std::type_index(typeid(LevelManager::LevelsTypes)));
    for (const auto& entry : GamePlay::instance->levels) {
        LevelInfo info{"?"};
        if (entry) entry->buildPendingContent();  // each level's environment is in its content
        if (const LevelManager* manager = entry ? entry->getComponentInChildren<LevelManager>(true) : nullptr) {
            info.environment = std::to_string(int(manager->levelType));
            if (names)
                for (const auto& [name, value] : names->values)
                    if (value == int(manager->levelType)) info.environment = name;
        }
        levels.push_back(info);
    }
    return levels;
}

// One level's row, from its races' outcomes.
struct LevelRow {
    int level = 0;  // 0-based
    std::string environment;
    struct Tally {
        int races = 0, wins = 0, lostHurdle = 0, lostAi = 0, unfinished = 0;
        double seconds = 0.0;     // over every race
        double wonSeconds = 0.0;  // over the races won
        double rate() const { return races > 0 ? double(wins) / races : 0.0; }
    };
    std::array<Tally, kRunsPerSeed> runs;

    void add(Run run, const Outcome& o) {
        Tally& t = runs[std::size_t(run)];
        ++t.races;
        t.wins += o.won;
        t.lostHurdle += endOf(o) == End::LostToHurdle;
        t.lostAi += endOf(o) == End::LostToAi;
        t.unfinished += !o.ended;
        t.seconds += o.seconds();
        if (o.won) t.wonSeconds += o.seconds();
    }
    const Tally& of(Run run) const { return runs[std::size_t(run)]; }
    double carefulRate() const { return of(Run::Careful).rate(); }
    double reactionRate() const { return of(Run::Reaction).rate(); }
    double carelessRate() const { return of(Run::Careless).rate(); }
    // The idle races the AI racer won: the others it did not finish.
    int aiUnfinished() const { return of(Run::Idle).races - of(Run::Idle).lostAi; }
    double aiMean() const { return of(Run::Idle).lostAi > 0 ? of(Run::Idle).seconds / of(Run::Idle).lostAi : 0.0; }
    double carefulMean() const { return of(Run::Careful).races > 0 ? of(Run::Careful).seconds / of(Run::Careful).races : 0.0; }
    // Over the full-hold races that were won: a lost one is reported on its own.
    double fullHoldMean() const { return of(Run::FullHold).wins > 0 ? of(Run::FullHold).wonSeconds / of(Run::FullHold).wins : 0.0; }
    int unfinished() const {
        int n = 0;
        for (const Tally& t : runs) n += t.unfinished;
        return n;
    }
};

void printCsv(std::ostream& out, const std::vector<LevelRow>& rows) {
    out << "level,environment,careful_win_rate,reaction_win_rate,careless_win_rate,ai_finish_s,careful_race_s,full_hold_s,"
           "careful_lost_hurdle,careful_lost_ai,reaction_lost_hurdle,reaction_lost_ai,careless_lost_hurdle,careless_lost_ai,"
           "ai_unfinished,unfinished\n";
    for (const LevelRow& r : rows) {
        std::ostringstream line;
        line << r.level + 1 << "," << r.environment << "," << r.carefulRate() << "," << r.reactionRate() << "," << r.carelessRate()
             << "," << r.aiMean() << "," << r.carefulMean() << "," << r.fullHoldMean() << "," << r.of(Run::Careful).lostHurdle << ","
             << r.of(Run::Careful).lostAi << "," << r.of(Run::Reaction).lostHurdle << "," << r.of(Run::Reaction).lostAi << ","
             << r.of(Run::Careless).lostHurdle << "," << r.of(Run::Careless).lostAi << "," << r.aiUnfinished() << ","
             << r.unfinished() << "\n";
        out << line.str();
    }
}

std::string seconds(double s) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << s << " s";
    return text.str();
}

// Rounded down, so a level with one race in a hundred the other way never shows 100% or 0%.
std::string percent(double rate) { return std::to_string(int(std::floor(100 * rate + 1e-9))) + "%"; }

std::string losses(const LevelRow::Tally& t) { return std::to_string(t.lostHurdle) + "/" + std::to_string(t.lostAi); }

void printTable(std::ostream& out, const std::vector<LevelRow>& rows) {
    // Every cell right-aligned under its heading, but the environment's.
    const std::vector<std::string> headings = {"level", "environment", "careful", "with reaction", "careless", "AI finish",
                                               "race (careful)", "full hold", "careful lost hurdle/AI",
                                               "reaction lost hurdle/AI", "careless lost hurdle/AI", "AI did not finish",
                                               "not ended"};
    std::ostringstream text;
    for (std::size_t i = 0; i < headings.size(); ++i) text << (i ? "  " : "") << headings[i];
    text << "\n";
    for (const LevelRow& r : rows) {
        const std::vector<std::string> cells = {std::to_string(r.level + 1),
                                                r.environment,
                                                percent(r.carefulRate()),
                                                percent(r.reactionRate()),
                                                percent(r.carelessRate()),
                                                seconds(r.aiMean()),
                                                seconds(r.carefulMean()),
                                                seconds(r.fullHoldMean()),
                                                losses(r.of(Run::Careful)),
                                                losses(r.of(Run::Reaction)),
                                                losses(r.of(Run::Careless)),
                                                std::to_string(r.aiUnfinished()),
                                                std::to_string(r.unfinished())};
        for (std::size_t i = 0; i < cells.size(); ++i) {
            text << (i ? "  " : "") << (i == 1 ? std::left : std::right) << std::setw(int(headings[i].size())) << cells[i];
        }
        text << "\n";
    }
    out << text.str();
}

// "\rraces 12 of 40" on the error stream as races come back; cleared at the end.
class Progress {
public:
    Progress(std::ostream& err, int total) : err_(err), total_(total) {}
    void race() {
        ++done_;
        TerminalOutput::writeControl(err_, "\r");
        err_ << "races " << done_ << " of " << total_ << std::flush;
    }
    void clear() {
        if (done_ > 0) {
            TerminalOutput::writeControl(err_, "\r");
            err_ << std::string(40, ' ');
            TerminalOutput::writeControl(err_, "\r");
            err_ << std::flush;
        }
        done_ = 0;
    }

private:
    std::ostream& err_;
    int total_;
    int done_ = 0;
};

// The hardware threads this process may run on (taskset and container limits count).
int hardwareThreads() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return std::max(1, int(std::thread::hardware_concurrency()));
}

// Its path rather than /proc/self/exe, so the workers show under the game's name.
std::string thisExecutable() {
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("/proc/self/exe") : path.string();
}

} // namespace

SimOptions simOptionsFrom(const Options& options) {
    SimOptions sim;
    sim.level = options.simLevel > 0 ? options.simLevel - 1 : -1;
    sim.runs = options.simRuns;
    sim.seed = options.seedGiven ? options.seed : 1;  // 0 is a seed like any other
    sim.csv = options.simCsv;
    sim.jobs = options.simJobs;
    sim.contentDir = options.contentDir;
    sim.worker = options.simWorker;
    sim.processes = options.simProcesses;
    return sim;
}

int runSimWorker(const SimOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
    Game::registerTypes();
    Log::setEcho(Log::Echo::None);
    for (std::string request; std::getline(in, request);) {
        std::istringstream words(request);
        Unit unit;
        std::string name, rest;
        const auto it = (words >> unit.level >> unit.seed >> name) && !(words >> rest)
                            ? std::find_if(kRunNames.begin(), kRunNames.end(), [&](const char* n) { return name == n; })
                            : kRunNames.end();
        if (it == kRunNames.end() || unit.level < 0) {
            err << "tapstride sim --worker: expected \"LEVEL SEED RUN\", got \"" << request << "\"\n";
            return 2;
        }
        unit.run = Run(it - kRunNames.begin());
        // Flushed: the parent shows progress by the lines.
        out << raceLine(unit, race(options.contentDir, unit.level, unit.run, unit.seed)) << std::endl;
    }
    return 0;
}

std::string runSimRace(const SimOptions& options, int level, std::uint64_t seed, const std::string& run,
                       const std::function<void(World&)>& frame) {
    const auto it = std::find(kRunNames.begin(), kRunNames.end(), run);
    if (it == kRunNames.end()) return {};
    const Unit unit{level, seed, Run(it - kRunNames.begin())};
    return raceLine(unit, race(options.contentDir, unit.level, unit.run, unit.seed, frame));
}

int runSimCommand(const SimOptions& options, std::ostream& out, std::ostream& err) {
    if (options.worker) return runSimWorker(options, std::cin, out, err);
    // The races take the seeds from the first on; past 2^64 - 1 they would wrap round to 0 and
    // race seeds nobody asked for.
    if (options.runs > 0 && options.seed > std::numeric_limits<std::uint64_t>::max() - std::uint64_t(options.runs - 1)) {
        err << "tapstride sim: --seed " << options.seed << " with --runs " << options.runs
            << " goes past the last seed, 18446744073709551615 (the races take the seeds from the first on)\n";
        return 2;
    }
    const auto began = std::chrono::steady_clock::now();
    Game::registerTypes();
    Log::setEcho(Log::Echo::None);
    const std::vector<LevelInfo> levels = raceLevels(options.contentDir);
    if (levels.empty()) {
        err << "tapstride sim: the race scene does not load\n";
        return 1;
    }
    if (options.level >= int(levels.size())) {
        err << "tapstride sim: there is no level " << options.level + 1 << "; the race scene has " << levels.size() << "\n";
        return 2;
    }
    const int first = options.level >= 0 ? options.level : 0;
    const int last = options.level >= 0 ? options.level : int(levels.size()) - 1;
    std::vector<Unit> units;
    for (int level = first; level <= last; ++level)
        for (int r = 0; r < options.runs; ++r)
            for (int k = 0; k < kRunsPerSeed; ++k)
                if (r < kMeasureSeeds || sweeps(Run(k))) units.push_back({level, options.seed + std::uint64_t(r), Run(k)});
    std::vector<Outcome> outcomes(units.size());

    // No more jobs than races; a single one races here.
    const int jobs = std::min(options.jobs > 0 ? options.jobs : hardwareThreads(), int(units.size()));
    Progress progress(err, int(units.size()));
    if (jobs == 1) {
        for (std::size_t u = 0; u < units.size(); ++u) {
            outcomes[u] = race(options.contentDir, units[u].level, units[u].run, units[u].seed);
            progress.race();
        }
    } else if (!options.processes) {
        // Each thread takes the next race not taken; each race is a world of its own, so what a
        // thread races does not depend on what the others do.
        std::atomic<std::size_t> next{0};
        std::mutex progressMutex;
        std::vector<std::thread> threads;
        for (int j = 0; j < jobs; ++j)
            threads.emplace_back([&] {
                for (std::size_t u; (u = next.fetch_add(1)) < units.size();) {
                    outcomes[u] = race(options.contentDir, units[u].level, units[u].run, units[u].seed);
                    std::lock_guard lock(progressMutex);
                    progress.race();
                }
            });
        for (std::thread& t : threads) t.join();
    } else {
        std::vector<std::string> args;
        if (!options.contentDir.empty()) args.insert(args.end(), {"--content", options.contentDir});
        args.insert(args.end(), {"sim", "--worker"});
        std::vector<std::string> requests;
        for (const Unit& u : units)
            requests.push_back(std::to_string(u.level) + " " + std::to_string(u.seed) + " " + kRunNames[std::size_t(u.run)]);
        SimWorkers workers(options.exe.empty() ? thisExecutable() : options.exe, args);
        const bool ok = workers.run(requests, 1, jobs, [&](std::size_t u, const std::string& line) {
            if (!readRaceLine(line, units[u], outcomes[u])) return false;
            progress.race();
            return true;
        });
        progress.clear();
        err << workers.errorText();
        if (!ok) {
            const Unit& u = units[workers.failure().request];
            err << "tapstride sim: the worker racing level " << u.level + 1 << " (seed " << u.seed << ", "
                << kRunNames[std::size_t(u.run)] << ") "
                << workers.failure().what << "\n";
            return 1;
        }
    }
    progress.clear();

    std::vector<LevelRow> rows;
    std::ostringstream lostFullHolds;
    for (std::size_t u = 0; u < units.size(); ++u) {
        const Unit& unit = units[u];
        if (rows.empty() || rows.back().level != unit.level) {
            rows.emplace_back();
            rows.back().level = unit.level;
            rows.back().environment = levels[std::size_t(unit.level)].environment;
        }
        rows.back().add(unit.run, outcomes[u]);
        const End end = endOf(outcomes[u]);
        if (unit.run == Run::FullHold && end != End::Won)
            lostFullHolds << "tapstride sim: level " << unit.level + 1 << " (seed " << unit.seed << "): the full-hold race "
                          << (end == End::Unfinished     ? "did not end"
                              : end == End::LostToHurdle ? "was lost to a hurdle"
                                                         : "was lost to the AI racer")
                          << "\n";
    }
    if (options.csv) {
        printCsv(out, rows);
    } else {
        printTable(out, rows);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        const std::size_t races = units.size();
        std::ostringstream summary;
        summary << rows.size() << (rows.size() == 1 ? " level, " : " levels, ") << races << " races in " << std::fixed
                << std::setprecision(1) << wall << " s wall time: " << double(races) / std::max(wall, 1e-9) << " races/s ("
                << jobs << (jobs == 1 ? " job" : " jobs") << ")\n"
                << "each seed taps the start control 0 to " << RaceDriver::kStartSpread
                << " s after it shows; the reaction times are "
                << int(kReactionMin * 1000) << " to " << int(kReactionMax * 1000) << " ms; careful, idle and full hold race the first "
                << std::min(options.runs, kMeasureSeeds) << " seeds, the others every seed\n";
        out << summary.str();
    }
    err << lostFullHolds.str();
    return 0;
}

} // namespace ts
