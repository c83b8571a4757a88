// The daily reward: one claim per day, the next day's reward the day after, seven days round,
// a missed day back to day one, and nothing but the store remembers.
#include "engine/services/DailyRewardCalendar.hpp"
#include "engine/services/KeyValueStore.hpp"

#include <gtest/gtest.h>

using namespace ts;

namespace {

// The tests count forward from here, up to kMonday + 8; what matters is the distance between days.
constexpr int kMonday = 20000;  // days since 1970-01-01

// The store is declared before the calendar because the calendar is built on it and must be
// destroyed first.
class DailyRewardTest : public ::testing::Test {
protected:
    // Claims on that day; -1 when refused, else the amount.
    int claimOn(int day) {
        calendar.setToday(day);
        auto r = calendar.claim();
        return r ? r->amount : -1;
    }
    KeyValueStore store{":memory:"};
    DailyRewardCalendar calendar{store};
};

} // namespace

TEST_F(DailyRewardTest, OneClaimADayAndTheNextDayGivesTheNextReward) {
    calendar.setToday(kMonday);
    EXPECT_TRUE(calendar.canClaim());
    auto first = calendar.claim();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (DailyReward{"Coins", 100}));
    EXPECT_FALSE(calendar.canClaim());
    EXPECT_FALSE(calendar.claim()) << "a second claim on the same day";
    // Claiming does not move the slot on: it stays at the day just claimed until the date changes.
    EXPECT_EQ(calendar.todaySlot(), 0);

    // A second calendar on the same store (the next launch) knows the claim.
    DailyRewardCalendar relaunched(store);
    relaunched.setToday(kMonday);
    EXPECT_FALSE(relaunched.claim());
    relaunched.setToday(kMonday + 1);
    EXPECT_EQ(relaunched.todaySlot(), 1);
    EXPECT_EQ(relaunched.claim(), (DailyReward{"Coins", 200}));
    // The streak runs on across calendars, since the first of the two claims was made through the
    // other one.
    EXPECT_EQ(relaunched.streak(), 2);
    EXPECT_EQ(store.readInt("DailyReward.LastClaimDay", 0), kMonday + 1);
}

// The reward wraps but the streak does not. The ninth day in a row is slot (9 - 1) % 7 = 1 and
// pays 11, while streak() says 9.
TEST_F(DailyRewardTest, SevenDaysRoundThenDayOneAgain) {
    DailyRewardCalendar::Rewards rewards;
    for (int i = 0; i < 7; ++i) rewards[std::size_t(i)] = {i == 6 ? "Gems" : "Coins", 10 + i};
    calendar.setRewards(rewards);
    std::vector<int> got;
    for (int d = 0; d < 9; ++d) got.push_back(claimOn(kMonday + d));
    EXPECT_EQ(got, (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 10, 11}));
    EXPECT_EQ(calendar.streak(), 9);
}

TEST_F(DailyRewardTest, AMissedDayOrABackwardClockGiveNoMore) {
    struct Case {
        const char* what;
        std::vector<int> days;  // claims, from kMonday
        std::vector<int> amounts;
    };
    // In the second case day 5 comes after a gap and pays 100 again. Days 2 and 3 then lie before
    // the last claim and day 5 equals it, so all three are refused. Day 6 follows day 5 directly
    // and pays 200, which shows that refused claims change nothing.
    const Case cases[] = {
        {"a missed day starts again at day one", {0, 1, 2, 4, 5}, {100, 200, 300, 100, 200}},
        {"a clock set back claims nothing until that date has passed", {0, 1, 5, 2, 3, 5, 6}, {100, 200, 100, -1, -1, -1, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A store of its own for each case; a claim day left by the case before would refuse the
        // first claims.
        KeyValueStore s(":memory:");
        DailyRewardCalendar cal(s);
        std::vector<int> got;
        for (int d : c.days) {
            cal.setToday(kMonday + d);
            auto r = cal.claim();
            got.push_back(r ? r->amount : -1);
        }
        EXPECT_EQ(got, c.amounts);
    }
}

// The same calendar object must notice that the store was emptied under it: the day it had already
// claimed is open again and pays the first reward.
TEST_F(DailyRewardTest, ClearingTheStoreStartsTheCalendarOver) {
    claimOn(kMonday);
    claimOn(kMonday + 1);
    store.writeInt("Coins", 5);
    store.clearAll();
    calendar.setToday(kMonday + 1);
    EXPECT_TRUE(calendar.canClaim());
    EXPECT_EQ(calendar.streak(), 0);
    EXPECT_EQ(claimOn(kMonday + 1), 100);
}

TEST_F(DailyRewardTest, TheDefaultClockIsTheLocalDate) {
    DailyRewardCalendar fresh(store);
    const int today = DailyRewardCalendar::localToday();
    EXPECT_EQ(fresh.today(), today);
    EXPECT_GT(today, 19000);  // after 2022
    // A clock is asked for the date, where setToday fixes it.
    fresh.setClock([] { return 7; });
    EXPECT_EQ(fresh.today(), 7);
}
