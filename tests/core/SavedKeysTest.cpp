// Saved progress read back: a damaged or edited "TotalLevelsUnlocked" opens level 1 again and
// is repaired, a value past a mode's levels opens them all and is kept for the mode with more.
#include "core/SavedKeys.hpp"
#include "engine/core/Log.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/KeyValueStore.hpp"

#include <gtest/gtest.h>
#include <limits>

using namespace ts;

TEST(SavedProgress, TheUnlockedLevelFallsBackWithinTheLevelsOfTheReader) {
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    struct Case {
        const char* name;
        int saved;
        std::size_t levels;
        int read, savedAfter;
        bool warned;
    };
    const Case cases[] = {
        {"within the levels", 3, 10, 3, 3, false},
        {"the last level", 9, 10, 9, 9, false},
        {"below 0", -1, 10, 0, 0, true},
        {"the smallest int", kMin, 10, 0, 0, true},
        {"past the timed mode's twelve: the race's progress stays", 30, 12, 11, 30, false},
        {"the largest int", kMax, 40, 39, kMax, false},
        {"no levels at all", 5, 0, 0, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        world.store().writeInt(SavedKeys::TotalLevelsUnlocked, c.saved);
        LogCapture log;
        EXPECT_EQ(SavedKeys::readUnlockedLevel(world, c.levels), c.read);
        EXPECT_EQ(world.store().readInt(SavedKeys::TotalLevelsUnlocked, -99), c.savedAfter);
        EXPECT_EQ(log.contains("saved \"TotalLevelsUnlocked\""), c.warned);
    }
    World fresh;  // nothing saved yet: level 1 open, and nothing written
    EXPECT_EQ(SavedKeys::readUnlockedLevel(fresh, 10), 0);
    EXPECT_EQ(fresh.store().readInt(SavedKeys::TotalLevelsUnlocked, -99), -99);
}
