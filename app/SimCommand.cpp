#include "app/SimCommand.hpp"

#include "app/Game.hpp"
#include "app/Options.hpp"
#include "app/RaceDriver.hpp"
#include "app/SimWorkers.hpp"
#include "core/GameConstant.hpp"
#include "core/SavedKeys.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/scene/SceneManager.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "race/GamePlay.hpp"
#include "race/LevelManager.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <sched.h>
#include <sstream>
#include <thread>
#include <typeindex>
#include <vector>

namespace ts {
namespace {

constexpr int kRaceScene = 2;
constexpr int kMaxFrames = 60 * 180;

// The races of one seed, in the order a unit runs them. Full hold is the careless driver with
// every hurdle retagged: nobody reacts to a hurdle, so it measures the length of the level.
enum class Run { Careful, Careless, Idle, FullHold };
constexpr int kRunsPerSeed = 4;
constexpr std::array<const char*, kRunsPerSeed> kRunNames = {"careful", "careless", "idle", "full-hold"};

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

struct Unit {
    int level = 0;
    std::uint64_t seed = 0;
};
using UnitOutcomes = std::array<Outcome, kRunsPerSeed>;

void untagHurdles(SceneObject& o) {
    if (o.tag() == "Hurdle") o.setTag("Untagged");
    for (std::size_t i = 0; i < o.childCount(); ++i) untagHurdles(*o.child(i));
}

Outcome race(const std::string& contentDir, int level, Run run, std::uint64_t seed) {
    // Each race starts from a new process's race state; the singletons of the last race's world
    // read as not set already (they are handles).
    GameConstant::resetForTests();
    World world;
    world.random().setSeed(seed);
    if (!contentDir.empty()) world.scenes().setContentRoot(contentDir);
    std::ostringstream quiet;
    Game::registerScenes(world, quiet);
    world.store().writeInt(SavedKeys::SelectedLevel, level);
    Outcome o;
    if (!world.scenes().loadNow(kRaceScene)) return o;
    // A race at full hold: the player's character alone, through every level's hurdles (the
    // inactive levels' too: the chosen one is activated on the first frame), which no longer
    // count. Without the AI racer it is timed to the line however close the AI would be.
    if (run == Run::FullHold) {
        for (const auto& root : world.roots()) untagHurdles(*root);
        if (GamePlay* game = GamePlay::instance.get()) game->playWithAiplayer = false;
    }
    const RaceDriver::Style style = run == Run::Careful ? RaceDriver::Style::Careful
                                    : run == Run::Idle  ? RaceDriver::Style::Idle
                                                        : RaceDriver::Style::Careless;
    RaceDriver driver(world, style);
    world.setInputSource(&driver);
    LogCapture log;
    int startFrame = -1;
    for (int f = 0; f < kMaxFrames; ++f) {
        world.runFrame();
        GamePlay* game = GamePlay::instance.get();
        if (!game) break;
        if (startFrame < 0 && game->isGameStarted) startFrame = f;
        if (game->isGameFinished) {
            o.ended = true;
            o.won = GameConstant::playerWinValue == 1;
            o.frames = f - std::max(startFrame, 0);
            break;
        }
    }
    o.hitHurdle = log.contains("Hurdle Player meet");
    return o;
}

std::string raceLine(const Unit& unit, int run, const Outcome& o) {
    std::ostringstream line;
    line << "race " << unit.level << " " << unit.seed << " " << kRunNames[std::size_t(run)] << " " << o.ended << " " << o.won
         << " " << o.hitHurdle << " " << o.frames;
    return line.str();
}

// A worker's race line for `unit` into `outcomes`; false when it is not one, or a repeat.
bool readRaceLine(const std::string& text, const Unit& unit, UnitOutcomes& outcomes, std::array<bool, kRunsPerSeed>& got) {
    std::istringstream line(text);
    std::string word, name, rest;
    int level = -1, ended = -1, won = -1, hurdle = -1, frames = -1;
    std::uint64_t seed = 0;
    if (!(line >> word >> level >> seed >> name >> ended >> won >> hurdle >> frames) || word != "race" || (line >> rest))
        return false;
    if (level != unit.level || seed != unit.seed || frames < 0) return false;
    const auto it = std::find_if(kRunNames.begin(), kRunNames.end(), [&](const char* n) { return name == n; });
    if (it == kRunNames.end()) return false;
    const std::size_t k = std::size_t(it - kRunNames.begin());
    auto flag = [](int v, bool& out) {
        out = v == 1;
        return v == 0 || v == 1;
    };
    Outcome o;
    o.frames = frames;
    if (got[k] || !flag(ended, o.ended) || !flag(won, o.won) || !flag(hurdle, o.hitHurdle)) return false;
    got[k] = true;
    outcomes[k] = o;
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
    if (!world.scenes().loadNow(kRaceScene) || !GamePlay::instance) return levels;
    const EnumRegistry::Entry* names = EnumRegistry::global().find(std::type_index(typeid(LevelManager::LevelsTypes)));
    for (const auto& entry : GamePlay::instance->levels) {
        LevelInfo info{"?"};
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

// One level's row, from its seeds' outcomes.
struct LevelRow {
    int level = 0;  // 0-based
    std::string environment;
    int seeds = 0;
    int carefulWins = 0, carelessWins = 0;
    int carefulLostHurdle = 0, carefulLostAi = 0, carelessLostHurdle = 0, carelessLostAi = 0;
    int aiUnfinished = 0, unfinished = 0, fullHoldWins = 0;
    double aiTime = 0.0, carefulTime = 0.0, fullHoldTime = 0.0;

    void add(const UnitOutcomes& o) {
        const Outcome& careful = o[std::size_t(Run::Careful)];
        const Outcome& careless = o[std::size_t(Run::Careless)];
        const Outcome& idle = o[std::size_t(Run::Idle)];
        const Outcome& fullHold = o[std::size_t(Run::FullHold)];
        ++seeds;
        carefulWins += careful.won;
        carelessWins += careless.won;
        carefulLostHurdle += endOf(careful) == End::LostToHurdle;
        carefulLostAi += endOf(careful) == End::LostToAi;
        carelessLostHurdle += endOf(careless) == End::LostToHurdle;
        carelessLostAi += endOf(careless) == End::LostToAi;
        carefulTime += careful.seconds();
        if (idle.ended && !idle.won)
            aiTime += idle.seconds();
        else
            ++aiUnfinished;
        if (fullHold.won) {
            ++fullHoldWins;
            fullHoldTime += fullHold.seconds();
        }
        for (const Outcome& each : o) unfinished += !each.ended;
    }
    double carefulRate() const { return double(carefulWins) / seeds; }
    double carelessRate() const { return double(carelessWins) / seeds; }
    double aiMean() const { return seeds > aiUnfinished ? aiTime / (seeds - aiUnfinished) : 0.0; }
    double carefulMean() const { return carefulTime / seeds; }
    // Over the full-hold races that were won: a lost one is reported on its own.
    double fullHoldMean() const { return fullHoldWins > 0 ? fullHoldTime / fullHoldWins : 0.0; }
};

void printCsv(std::ostream& out, const std::vector<LevelRow>& rows) {
    out << "level,environment,careful_win_rate,careless_win_rate,ai_finish_s,careful_race_s,full_hold_s,careful_lost_hurdle,"
           "careful_lost_ai,careless_lost_hurdle,careless_lost_ai,ai_unfinished,unfinished\n";
    for (const LevelRow& r : rows) {
        std::ostringstream line;
        line << r.level + 1 << "," << r.environment << "," << r.carefulRate() << "," << r.carelessRate() << "," << r.aiMean()
             << "," << r.carefulMean() << "," << r.fullHoldMean() << "," << r.carefulLostHurdle << "," << r.carefulLostAi << ","
             << r.carelessLostHurdle << "," << r.carelessLostAi << "," << r.aiUnfinished << "," << r.unfinished << "\n";
        out << line.str();
    }
}

std::string seconds(double s) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << s << " s";
    return text.str();
}

void printTable(std::ostream& out, const std::vector<LevelRow>& rows) {
    // Every cell right-aligned under its heading, but the environment's.
    const std::vector<std::string> headings = {"level", "environment", "careful", "careless", "AI finish", "race (careful)",
                                               "full hold", "careful lost hurdle/AI", "careless lost hurdle/AI",
                                               "AI did not finish", "not ended"};
    std::ostringstream text;
    for (std::size_t i = 0; i < headings.size(); ++i) text << (i ? "  " : "") << headings[i];
    text << "\n";
    for (const LevelRow& r : rows) {
        const std::vector<std::string> cells = {std::to_string(r.level + 1),
                                                r.environment,
                                                std::to_string(int(100 * r.carefulRate())) + "%",
                                                std::to_string(int(100 * r.carelessRate())) + "%",
                                                seconds(r.aiMean()),
                                                seconds(r.carefulMean()),
                                                seconds(r.fullHoldMean()),
                                                std::to_string(r.carefulLostHurdle) + "/" + std::to_string(r.carefulLostAi),
                                                std::to_string(r.carelessLostHurdle) + "/" + std::to_string(r.carelessLostAi),
                                                std::to_string(r.aiUnfinished),
                                                std::to_string(r.unfinished)};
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
        err_ << "\rraces " << done_ << " of " << total_ << std::flush;
    }
    void clear() {
        if (done_ > 0) err_ << "\r" << std::string(40, ' ') << "\r" << std::flush;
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
    sim.seed = options.seed ? options.seed : 1;
    sim.csv = options.simCsv;
    sim.jobs = options.simJobs;
    sim.contentDir = options.contentDir;
    sim.worker = options.simWorker;
    return sim;
}

int runSimWorker(const SimOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
    Game::registerTypes();
    Log::setEcho(Log::Echo::None);
    for (std::string request; std::getline(in, request);) {
        std::istringstream words(request);
        Unit unit;
        if (!(words >> unit.level >> unit.seed) || unit.level < 0) {
            err << "tapstride sim --worker: expected \"LEVEL SEED\", got \"" << request << "\"\n";
            return 2;
        }
        // A line per race, flushed: the parent shows progress by them.
        for (int k = 0; k < kRunsPerSeed; ++k)
            out << raceLine(unit, k, race(options.contentDir, unit.level, Run(k), unit.seed)) << std::endl;
    }
    return 0;
}

int runSimCommand(const SimOptions& options, std::ostream& out, std::ostream& err) {
    if (options.worker) return runSimWorker(options, std::cin, out, err);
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
        for (int r = 0; r < options.runs; ++r) units.push_back({level, options.seed + std::uint64_t(r)});
    std::vector<UnitOutcomes> outcomes(units.size());

    // No more workers than units; a single one races here.
    const int jobs = std::min(options.jobs > 0 ? options.jobs : hardwareThreads(), int(units.size()));
    Progress progress(err, int(units.size()) * kRunsPerSeed);
    if (jobs == 1) {
        for (std::size_t u = 0; u < units.size(); ++u)
            for (int k = 0; k < kRunsPerSeed; ++k) {
                outcomes[u][std::size_t(k)] = race(options.contentDir, units[u].level, Run(k), units[u].seed);
                progress.race();
            }
    } else {
        std::vector<std::string> args;
        if (!options.contentDir.empty()) args.insert(args.end(), {"--content", options.contentDir});
        args.insert(args.end(), {"sim", "--worker"});
        std::vector<std::string> requests;
        for (const Unit& u : units) requests.push_back(std::to_string(u.level) + " " + std::to_string(u.seed));
        std::vector<std::array<bool, kRunsPerSeed>> got(units.size());
        SimWorkers workers(options.exe.empty() ? thisExecutable() : options.exe, args);
        const bool ok = workers.run(requests, kRunsPerSeed, jobs, [&](std::size_t u, const std::string& line) {
            if (!readRaceLine(line, units[u], outcomes[u], got[u])) return false;
            progress.race();
            return true;
        });
        progress.clear();
        err << workers.errorText();
        if (!ok) {
            const Unit& u = units[workers.failure().request];
            err << "tapstride sim: the worker racing level " << u.level + 1 << " (seed " << u.seed << ") "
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
        rows.back().add(outcomes[u]);
        const Outcome& fullHold = outcomes[u][std::size_t(Run::FullHold)];
        const End end = endOf(fullHold);
        if (end != End::Won)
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
        const std::size_t races = units.size() * kRunsPerSeed;
        std::ostringstream summary;
        summary << rows.size() << (rows.size() == 1 ? " level, " : " levels, ") << races << " races in " << std::fixed
                << std::setprecision(1) << wall << " s wall time: " << double(races) / std::max(wall, 1e-9) << " races/s ("
                << jobs << (jobs == 1 ? " job" : " jobs") << ")\n";
        out << summary.str();
    }
    err << lostFullHolds.str();
    return 0;
}

} // namespace ts
