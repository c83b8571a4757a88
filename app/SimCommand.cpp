#include "app/SimCommand.hpp"

#include "app/Game.hpp"
#include "app/RaceDriver.hpp"
#include "core/GameConstant.hpp"
#include "core/SavedKeys.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/scene/SceneManager.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "race/GamePlay.hpp"

#include <cstdint>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace ts {
namespace {

constexpr int kRaceScene = 2;
constexpr int kMaxFrames = 60 * 180;

struct Outcome {
    bool ended = false;
    bool won = false;
    bool hitHurdle = false;  // the player's character met a hurdle
    double seconds = 0.0;    // from the start control to the result
};

Outcome race(int level, RaceDriver::Style style, std::uint64_t seed) {
    // Each race starts from a new process's race state; the singletons of the last race's world
    // read as not set already (they are handles).
    GameConstant::resetForTests();
    World world;
    world.random().setSeed(seed);
    std::ostringstream quiet;
    Game::registerScenes(world, quiet);
    world.store().writeInt(SavedKeys::SelectedLevel, level);
    Outcome o;
    if (!world.scenes().loadNow(kRaceScene)) return o;
    RaceDriver driver(world, style);
    world.setInputSource(&driver);
    LogCapture log;
    std::int64_t startFrame = -1;
    for (int f = 0; f < kMaxFrames; ++f) {
        world.runFrame();
        GamePlay* game = GamePlay::instance.get();
        if (!game) break;
        if (startFrame < 0 && game->isGameStarted) startFrame = f;
        if (game->isGameFinished) {
            o.ended = true;
            o.won = GameConstant::playerWinValue == 1;
            o.seconds = double(f - startFrame) / 60.0;
            break;
        }
    }
    o.hitHurdle = log.contains("Hurdle Player meet");
    return o;
}

int levelCount() {
    World world;
    std::ostringstream quiet;
    Game::registerScenes(world, quiet);
    if (!world.scenes().loadNow(kRaceScene)) return 0;
    return GamePlay::instance ? int(GamePlay::instance->levels.size()) : 0;
}

} // namespace

int runSimCommand(const SimOptions& options, std::ostream& out, std::ostream& err) {
    Game::registerTypes();
    Log::setEcho(Log::Echo::None);
    const int levels = levelCount();
    if (levels == 0) {
        err << "tapstride sim: the race scene does not load\n";
        return 1;
    }
    const int first = options.level >= 0 ? options.level : 0;
    const int last = options.level >= 0 ? std::min(options.level, levels - 1) : levels - 1;
    if (options.csv)
        out << "level,careful_win_rate,careless_win_rate,ai_finish_s,careful_race_s,careful_hurdle_hits,careless_hurdle_hits,ai_unfinished\n";
    else
        out << "level  careful  careless  AI finish  race (careful)  hurdle hits careful/careless  AI did not finish\n";
    for (int level = first; level <= last; ++level) {
        int carefulWins = 0, carelessWins = 0, carefulHits = 0, carelessHits = 0, aiUnfinished = 0;
        double aiTime = 0.0, carefulTime = 0.0;
        for (int r = 0; r < options.runs; ++r) {
            const std::uint64_t seed = options.seed + std::uint64_t(r);
            const Outcome careful = race(level, RaceDriver::Style::Careful, seed);
            const Outcome careless = race(level, RaceDriver::Style::Careless, seed);
            const Outcome idle = race(level, RaceDriver::Style::Idle, seed);
            carefulWins += careful.won;
            carelessWins += careless.won;
            carefulHits += careful.hitHurdle;
            carelessHits += careless.hitHurdle;
            carefulTime += careful.seconds;
            if (idle.ended && !idle.won)
                aiTime += idle.seconds;
            else
                ++aiUnfinished;
            err << "\rlevel " << level + 1 << ": race " << r + 1 << " of " << options.runs << std::flush;
        }
        err << "\r" << std::string(40, ' ') << "\r";
        const double n = double(options.runs);
        const int finished = options.runs - aiUnfinished;
        const double aiMean = finished > 0 ? aiTime / finished : 0.0;
        if (options.csv) {
            out << level + 1 << "," << carefulWins / n << "," << carelessWins / n << "," << aiMean << "," << carefulTime / n << ","
                << carefulHits << "," << carelessHits << "," << aiUnfinished << "\n";
        } else {
            out << std::setw(5) << level + 1 << std::setw(8) << int(100 * carefulWins / n) << "%" << std::setw(9)
                << int(100 * carelessWins / n) << "%" << std::setw(9) << std::fixed << std::setprecision(1) << aiMean << " s"
                << std::setw(14) << carefulTime / n << " s" << std::setw(20) << carefulHits << "/" << carelessHits << std::setw(18)
                << aiUnfinished << "\n";
        }
    }
    return 0;
}

} // namespace ts
