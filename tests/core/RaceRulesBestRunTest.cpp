// A win's unlock, reward and best run are saved as one: what a payout keeps as the level's best
// run, and that a failed write or a kill in the middle of saving leaves all of the win or none.
#include "core/BestRuns.hpp"
#include "core/CoreTypes.hpp"
#include "core/RaceRules.hpp"
#include "core/RunRecord.hpp"
#include "core/SavedKeys.hpp"
#include "core/StoreScriptHandler.hpp"
#include "engine/core/Log.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "tests/support/RuleTerms.hpp"
#include "tests/support/RunProcess.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

using namespace ts;
using namespace ts::test;

namespace {

constexpr int kWorldLevels = 4;

// Four levels paying 10, 20, 30 and 40; a balance of 100 and the given progress saved, in
// `store` when given (else the world's own in memory).
struct WinWorld {
    World world;
    explicit WinWorld(int selected, int unlocked, KeyValueStore* store = nullptr) {
        registerCoreTypes();
        StoreScriptHandler::storeScript = nullptr;
        if (store) world.setStore(store);
        world.store().writeInt(SavedKeys::SelectedLevel, selected);
        world.store().writeInt(SavedKeys::TotalLevelsUnlocked, unlocked);
        world.store().writeInt(SavedKeys::TotalCoinsEarned, 100);
        auto o = world.makeDetached("Wallet");
        addRegistered<StoreScriptHandler>(*o).rewardPerLevels = {10, 20, 30, 40};
        world.attach(std::move(o));
    }
    ~WinWorld() { StoreScriptHandler::storeScript = nullptr; }
    int saved(const char* key) { return world.store().readInt(key, -99); }
    // The race frames of the level's saved best run, 0 for none.
    std::uint32_t best(int level) {
        RunRecord run;
        return BestRuns::read(world.store(), RunRecord::Mode::race, level, run) ? run.raceFrames : 0;
    }
};

RunRecord runOf(int level, std::uint32_t raceFrames, bool won = true) {
    RunRecord r;
    r.level = level;
    r.runner = 2;
    r.content = 0x5eed;
    r.events = {{60, RunRecord::Action::start}, {61, RunRecord::Action::press}, {200, RunRecord::Action::release}};
    r.won = won;
    r.raceFrames = raceFrames;
    r.resultFrame = 60 + raceFrames;
    return r;
}

}  // namespace

// Level 1 raced from the frontier (level 1 open), with a best run of `savedBest` race frames
// already saved (0: none), then the race's result and its payout with the recorded run.
TEST(RaceRulesBestRun, AWinKeepsItsRunAsTheBestOnlyWhenFasterAndNeverInPractice) {
    struct Case {
        const char* name;
        bool practice;
        bool won;                // the race's result
        std::optional<int> run;  // the recorded run's race frames, none when not given
        bool runWon;
        std::uint32_t savedBest;
        bool newBest;
        std::uint32_t bestAfter;
        int unlockedAfter, balanceAfter;
    };
    const Case cases[] = {
        {"the first win is the best", false, true, 900, true, 0, true, 900, 2, 120},
        {"a faster win replaces the best", false, true, 800, true, 900, true, 800, 2, 120},
        {"a slower win pays but keeps the best", false, true, 1000, true, 900, false, 900, 2, 120},
        {"an equal win keeps the best", false, true, 900, true, 900, false, 900, 2, 120},
        {"no run given", false, true, std::nullopt, true, 900, false, 900, 2, 120},
        {"a run that lost is no best", false, true, 100, false, 900, false, 900, 2, 120},
        {"a practice race keeps no best", true, true, 100, true, 0, false, 0, 1, 100},
        {"a lost race keeps no best", false, false, 100, true, 900, false, 900, 1, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WinWorld w(1, 1);
        if (c.savedBest) {
            ASSERT_TRUE(BestRuns::keepIfBetter(w.world.store(), runOf(1, c.savedBest)));
        }
        RaceRules rules(kRace);
        rules.begin(c.practice);
        ASSERT_TRUE(rules.takeResult(c.won));
        const RunRecord run = runOf(1, std::uint32_t(c.run.value_or(0)), c.runWon);
        const RaceRules::Payout out = rules.payWin(w.world, kWorldLevels, 1, c.run ? &run : nullptr);
        EXPECT_EQ(out.newBest, c.newBest);
        EXPECT_EQ(w.best(1), c.bestAfter);
        EXPECT_EQ(w.saved(SavedKeys::TotalLevelsUnlocked), c.unlockedAfter);
        EXPECT_EQ(w.saved(SavedKeys::TotalCoinsEarned), c.balanceAfter);
        EXPECT_EQ(out.balance, c.balanceAfter);
        // Asked again (the complete panel opened once more), nothing more is kept or paid.
        const RunRecord faster = runOf(1, 1);
        EXPECT_FALSE(rules.payWin(w.world, kWorldLevels, 1, &faster).newBest);
        EXPECT_EQ(w.best(1), c.bestAfter);
    }
}

TEST(RaceRulesBestRun, TheUnlockTheRewardAndTheBestRunAreOneCommit) {
    test::TempDir folder;
    KeyValueStore store(folder.file(kStoreFileName));
    WinWorld w(1, 1, &store);
    RaceRules rules(kRace);
    rules.begin(false);
    ASSERT_TRUE(rules.takeResult(true));
    const std::uint64_t before = store.commits();
    const RunRecord run = runOf(1, 700);
    const RaceRules::Payout out = rules.payWin(w.world, kWorldLevels, 1, &run);
    EXPECT_EQ(store.commits(), before + 1);
    EXPECT_EQ(out.unlocked, 2);
    EXPECT_TRUE(out.paid);
    EXPECT_TRUE(out.newBest);
    const KeyValueStore file(folder.file(kStoreFileName));
    EXPECT_EQ(file.readInt(SavedKeys::TotalLevelsUnlocked, 0), 2);
    EXPECT_EQ(file.readInt(SavedKeys::TotalCoinsEarned, 0), 120);
    EXPECT_EQ(file.readString(BestRuns::key(RunRecord::Mode::race, 1), ""), run.toCode());
}

// The file refuses the best run's write (a trigger another connection put on the table): the
// whole win falls back, the player is told, and the payout says nothing changed.
TEST(RaceRulesBestRun, WhenTheWinCannotBeSavedNothingOfItIsAndThePlayerIsTold) {
    test::TempDir folder;
    const std::string path = folder.file(kStoreFileName);
    KeyValueStore store(path);
    WinWorld w(1, 1, &store);
    const auto onTheFile = [&](const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    };
    onTheFile("CREATE TRIGGER refuse BEFORE INSERT ON entries WHEN NEW.key LIKE 'BestRun%' "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    RaceRules rules(kRace);
    rules.begin(false);
    ASSERT_TRUE(rules.takeResult(true));
    LogCapture log;
    const RunRecord run = runOf(1, 700);
    const RaceRules::Payout out = rules.payWin(w.world, kWorldLevels, 1, &run);
    EXPECT_EQ(out.unlocked, -1);
    EXPECT_FALSE(out.paid);
    EXPECT_FALSE(out.newBest);
    EXPECT_EQ(out.balance, 100) << "the wallet shows what the store holds";
    EXPECT_TRUE(w.world.notices().wasShown(SavedKeys::notSavedNotice));
    onTheFile("DROP TRIGGER refuse");  // a store opened on it would move the file aside
    const KeyValueStore reopened(path);
    for (const KeyValueStore* s : {static_cast<const KeyValueStore*>(&store), &reopened}) {
        EXPECT_EQ(s->readInt(SavedKeys::TotalLevelsUnlocked, 0), 1);
        EXPECT_EQ(s->readInt(SavedKeys::TotalCoinsEarned, 0), 100);
        EXPECT_FALSE(s->has(BestRuns::key(RunRecord::Mode::race, 1)));
    }
    EXPECT_FALSE(rules.payWin(w.world, kWorldLevels, 1, &run).paid) << "a win is paid once, saved or not";
}

// A save folder that cannot be used: the win, its best run included, is kept for the run.
TEST(RaceRulesBestRun, WhenNothingCanBeSavedTheWinIsKeptForTheRunAndThePlayerTold) {
    test::TempDir folder;
    folder.write("blocker", "a file, not a folder");
    LogCapture log;
    KeyValueStore unsaved(folder.file("blocker") + "/save.db");
    ASSERT_TRUE(unsaved.unsaved());
    WinWorld w(1, 1, &unsaved);
    RaceRules rules(kRace);
    rules.begin(false);
    ASSERT_TRUE(rules.takeResult(true));
    const RunRecord run = runOf(1, 700);
    const RaceRules::Payout out = rules.payWin(w.world, kWorldLevels, 1, &run);
    EXPECT_EQ(out.unlocked, 2);
    EXPECT_TRUE(out.paid);
    EXPECT_TRUE(out.newBest);
    EXPECT_EQ(w.saved(SavedKeys::TotalLevelsUnlocked), 2);
    EXPECT_EQ(w.saved(SavedKeys::TotalCoinsEarned), 120);
    EXPECT_EQ(w.best(1), 700u);
    EXPECT_TRUE(w.world.notices().wasShown(SavedKeys::notSavedNotice));
}

// --- Killed while saving ----------------------------------------------------------------------

namespace {

// For its scope, the SQLite files this process opens can kill it: once armed, at their n-th
// write, truncation or sync (counted from 1), the way a phone's system ends a game mid-save.
class KillingDisk {
public:
    KillingDisk() {
        killAt_ = 0;
        calls_ = 0;
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "killing-disk";
        vfs_.szOsFile = int(offsetof(File, real)) + real_->szOsFile;
        vfs_.xOpen = &KillingDisk::open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~KillingDisk() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    KillingDisk(const KillingDisk&) = delete;
    KillingDisk& operator=(const KillingDisk&) = delete;

    void arm(int killAt) {
        calls_ = 0;
        killAt_ = killAt;
    }

private:
    struct File {
        sqlite3_file base;  // our methods
        const sqlite3_io_methods* realMethods;
        sqlite3_io_methods methods;
        // The real file follows, aligned as SQLite aligns its own.
        alignas(8) unsigned char real[1];
    };
    static sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(f)->real); }
    static void step() {
        if (++calls_ == killAt_) ::kill(::getpid(), SIGKILL);
    }
    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        File* f = reinterpret_cast<File*>(file);
        sqlite3_file* real = realOf(file);
        const int rc = real_->xOpen(real_, name, real, flags, outFlags);
        if (!real->pMethods) {
            file->pMethods = nullptr;
            return rc;
        }
        f->realMethods = real->pMethods;
        f->methods = *real->pMethods;
        f->methods.xClose = [](sqlite3_file* s) {
            const int r = realOf(s)->pMethods->xClose(realOf(s));
            s->pMethods = nullptr;
            return r;
        };
        f->methods.xRead = [](sqlite3_file* s, void* p, int n, sqlite3_int64 at) { return realOf(s)->pMethods->xRead(realOf(s), p, n, at); };
        f->methods.xWrite = [](sqlite3_file* s, const void* p, int n, sqlite3_int64 at) {
            step();
            return realOf(s)->pMethods->xWrite(realOf(s), p, n, at);
        };
        f->methods.xTruncate = [](sqlite3_file* s, sqlite3_int64 size) {
            step();
            return realOf(s)->pMethods->xTruncate(realOf(s), size);
        };
        f->methods.xSync = [](sqlite3_file* s, int flags) {
            step();
            return realOf(s)->pMethods->xSync(realOf(s), flags);
        };
        f->methods.xFileSize = [](sqlite3_file* s, sqlite3_int64* size) { return realOf(s)->pMethods->xFileSize(realOf(s), size); };
        f->methods.xLock = [](sqlite3_file* s, int l) { return realOf(s)->pMethods->xLock(realOf(s), l); };
        f->methods.xUnlock = [](sqlite3_file* s, int l) { return realOf(s)->pMethods->xUnlock(realOf(s), l); };
        f->methods.xCheckReservedLock = [](sqlite3_file* s, int* out) { return realOf(s)->pMethods->xCheckReservedLock(realOf(s), out); };
        f->methods.xFileControl = [](sqlite3_file* s, int op, void* arg) { return realOf(s)->pMethods->xFileControl(realOf(s), op, arg); };
        f->methods.xSectorSize = [](sqlite3_file* s) { return realOf(s)->pMethods->xSectorSize(realOf(s)); };
        f->methods.xDeviceCharacteristics = [](sqlite3_file* s) { return realOf(s)->pMethods->xDeviceCharacteristics(realOf(s)); };
        f->methods.xShmMap = [](sqlite3_file* s, int page, int size, int extend, void volatile** p) {
            return realOf(s)->pMethods->xShmMap(realOf(s), page, size, extend, p);
        };
        f->methods.xShmLock = [](sqlite3_file* s, int offset, int n, int flags) { return realOf(s)->pMethods->xShmLock(realOf(s), offset, n, flags); };
        f->methods.xShmBarrier = [](sqlite3_file* s) { realOf(s)->pMethods->xShmBarrier(realOf(s)); };
        f->methods.xShmUnmap = [](sqlite3_file* s, int del) { return realOf(s)->pMethods->xShmUnmap(realOf(s), del); };
        f->methods.xFetch = [](sqlite3_file* s, sqlite3_int64 at, int n, void** p) { return realOf(s)->pMethods->xFetch(realOf(s), at, n, p); };
        f->methods.xUnfetch = [](sqlite3_file* s, sqlite3_int64 at, void* p) { return realOf(s)->pMethods->xUnfetch(realOf(s), at, p); };
        file->pMethods = &f->methods;
        return rc;
    }

    static inline sqlite3_vfs* real_ = nullptr;
    static inline sqlite3_vfs vfs_{};
    static inline int killAt_ = 0;
    static inline int calls_ = 0;
};

enum Reached { Won = 10,
               NoRoom = 11 };

}  // namespace

// A child wins level 1 (the frontier) with a faster run than the saved best and is killed at
// each write and sync in turn while the win is saved. After every kill the file holds all of
// the win (level 2 open, 120 coins, the new best) or none of it (level 1, 100 coins, the old
// best whole); the last point past the win's writes lets it finish.
TEST(RaceRulesBestRun, AKillWhileTheWinIsSavedLeavesAllOfItOrNone) {
    const RunRecord older = runOf(1, 900);
    const RunRecord faster = runOf(1, 600);
    int sawOld = 0, sawNew = 0;
    bool finished = false;
    for (int killAt = 1; killAt <= 64 && !finished; ++killAt) {
        SCOPED_TRACE("killed at write or sync " + std::to_string(killAt));
        test::TempDir folder;
        const std::string path = folder.file(kStoreFileName);
        {
            KeyValueStore store(path);
            store.writeInt(SavedKeys::SelectedLevel, 1);
            store.writeInt(SavedKeys::TotalLevelsUnlocked, 1);
            store.writeInt(SavedKeys::TotalCoinsEarned, 100);
            ASSERT_TRUE(BestRuns::keepIfBetter(store, older));
        }
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Log::setEcho(Log::Echo::None);
            KillingDisk disk;
            KeyValueStore store(path);
            WinWorld w(1, 1, &store);  // writes what the file holds already
            RaceRules rules(kRace);
            rules.begin(false);
            rules.takeResult(true);
            disk.arm(killAt);
            const RaceRules::Payout out = rules.payWin(w.world, kWorldLevels, 1, &faster);
            _exit(out.newBest && out.unlocked == 2 ? Won : NoRoom);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), Won) << "the win was not saved without a kill";
            finished = true;
        } else {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        }
        const KeyValueStore after(path);
        RunRecord best;
        ASSERT_TRUE(BestRuns::read(after, RunRecord::Mode::race, 1, best)) << "the best run is damaged or gone";
        const int unlocked = after.readInt(SavedKeys::TotalLevelsUnlocked, -1);
        const int coins = after.readInt(SavedKeys::TotalCoinsEarned, -1);
        if (best == older) {
            ++sawOld;
            EXPECT_EQ(unlocked, 1);
            EXPECT_EQ(coins, 100);
        } else {
            ++sawNew;
            EXPECT_EQ(best, faster);
            EXPECT_EQ(unlocked, 2);
            EXPECT_EQ(coins, 120);
        }
        if (finished) {
            EXPECT_EQ(best, faster);
        }
    }
    EXPECT_TRUE(finished) << "the win took more writes than the test kills at";
    EXPECT_GT(sawOld, 1) << "kills before the commit, old state: " << sawOld << ", new: " << sawNew;
}
