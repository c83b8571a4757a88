// The shipped levels are balanced: one whole balance run (`tapstride sim --csv` on every
// hardware thread) over 25 start moments per level, read back, must show for every level that
// holding all the way loses from every start moment, the careful driver with a person's
// reaction time wins at least as often as the level's band asks (the curve below), the AI racer
// finishes when nobody beats it, every race ends, and a race at full hold lasts 20 to 90 s.
#include "app/Game.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "race/GamePlay.hpp"
#include "tests/support/RunProcess.hpp"
#include "tests/support/Sanitized.hpp"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

using namespace ts;
using namespace ts::test;

namespace {

// Seeds per level: each taps the start control at its own moment (and picks the AI racer).
constexpr int kSeeds = 25;

// The careful driver with reaction (and the perfect one) wins at least this often, by band of
// ten levels, and the bands' mean win rates with reaction do not rise from one band to the next.
constexpr double kReactionFloor[] = {0.95, 0.75, 0.7, 0.6};

const char* const kHeader =
    "level,environment,careful_win_rate,reaction_win_rate,careless_win_rate,ai_finish_s,careful_race_s,full_hold_s,"
    "careful_lost_hurdle,careful_lost_ai,reaction_lost_hurdle,reaction_lost_ai,careless_lost_hurdle,careless_lost_ai,"
    "ai_unfinished,unfinished";

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
    return cells;
}

struct Row {
    int level = 0;
    std::string environment;
    std::map<std::string, double> figures;  // every numeric column by its name
};

int raceSceneLevels() {
    Game::registerTypes();
    World world;
    std::ostringstream err;
    if (!Game::registerScenes(world, err) || !world.scenes().loadNow(2)) return 0;
    return GamePlay::instance ? int(GamePlay::instance->levels.size()) : 0;
}

class BalanceProof : public ::testing::Test {
protected:
    // One run for the suite: it is the slow part.
    static void SetUpTestSuite() {
        if (kSanitized) return;
        // One worker per hardware thread this process may use (the run's default).
        run_ = runGame({"sim", "--runs", std::to_string(kSeeds), "--csv"});
        std::istringstream lines(run_.out);
        std::string header;
        std::getline(lines, header);
        if (header != kHeader) {
            problem_ = "the CSV header is \"" + header + "\"";
            return;
        }
        const std::vector<std::string> names = split(kHeader);
        for (std::string line; std::getline(lines, line);) {
            const std::vector<std::string> cells = split(line);
            if (cells.size() != names.size()) {
                problem_ = "a row has " + std::to_string(cells.size()) + " cells: " + line;
                return;
            }
            Row row;
            row.level = std::atoi(cells[0].c_str());
            row.environment = cells[1];
            for (std::size_t i = 2; i < cells.size(); ++i) {
                char* end = nullptr;
                row.figures[names[i]] = std::strtod(cells[i].c_str(), &end);
                if (cells[i].empty() || *end != '\0') {
                    problem_ = "level " + cells[0] + ": " + names[i] + " is \"" + cells[i] + "\"";
                    return;
                }
            }
            rows_.push_back(row);
        }
    }
    static void TearDownTestSuite() { rows_.clear(); }

    void SetUp() override {
        // The numbers are the content's and the same in every build; under the sanitizers a level
        // takes half a minute of one core, 40 levels far more than a test may. The release build
        // proves them; GameRun's balance test races under the sanitizers.
        if (kSanitized) GTEST_SKIP() << "the release build proves the balance";
        ASSERT_EQ(run_.exitCode, 0) << run_.err;
        ASSERT_TRUE(problem_.empty()) << problem_;
    }

    static inline ProcessResult run_;
    static inline std::string problem_;
    static inline std::vector<Row> rows_;
};

// ctest runs each test in a process of its own, so each test here would repeat the run: the
// checks stay in one.
TEST_F(BalanceProof, EveryLevelOfTheRaceSceneIsBalanced) {
    const int levels = raceSceneLevels();
    ASSERT_GE(levels, 3);
    ASSERT_EQ(int(rows_.size()), levels) << run_.out;
    struct Rule {
        const char* figure;
        double low, high;
        const char* why;
    };
    const std::vector<Rule> rules = {
        {"careless_win_rate", 0, 0, "holding all the way never wins, from any start moment"},
        {"ai_unfinished", 0, 0, "the AI racer reaches the line when nobody beats it"},
        {"unfinished", 0, 0, "every race ends within the frame cap"},
        {"full_hold_s", 20, 90, "a race at full hold lasts 20 to 90 s"},
    };
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        EXPECT_EQ(row.level, int(i) + 1) << "row " << i + 1 << " is for level " << row.level;
        const std::string& env = row.environment;
        EXPECT_TRUE(env == "water" || env == "jungle" || env == "desert" || env == "rock")
            << "level " << row.level << ": environment \"" << env << "\"";
        for (const Rule& rule : rules) {
            const double value = row.figures.at(rule.figure);
            std::ostringstream shown;  // as the CSV has it
            shown << value;
            EXPECT_TRUE(value >= rule.low && value <= rule.high)
                << "level " << row.level << " (" << env << "): " << rule.figure << " is " << shown.str() << "; " << rule.why;
        }
        // The perfect careful driver races fewer seeds; its band's floor holds for it as well.
        const double floor = kReactionFloor[std::min<std::size_t>(i / 10, std::size(kReactionFloor) - 1)];
        for (const char* figure : {"reaction_win_rate", "careful_win_rate"})
            EXPECT_GE(row.figures.at(figure), floor) << "level " << row.level << ": " << figure << " is below its band's " << floor;
    }
    std::vector<double> bands;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (i % 10 == 0) bands.push_back(0.0);
        bands.back() += rows_[i].figures.at("reaction_win_rate") / 10.0;
    }
    for (std::size_t b = 1; b < bands.size(); ++b)
        EXPECT_LE(bands[b], bands[b - 1] + 1e-9) << "levels " << 10 * b + 1 << "-" << 10 * b + 10 << " are won with reaction "
                                                  << bands[b] << " of the time, more than the ten before (" << bands[b - 1] << ")";
}

} // namespace
