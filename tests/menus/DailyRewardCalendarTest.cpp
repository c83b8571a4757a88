// The daily reward: one claim per day, the next day's reward the day after, seven days round,
// a missed day back to day one, and nothing but the store remembers.
#include "menus/DailyRewardCalendar.hpp"
#include "engine/services/KeyValueStore.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

using namespace ts;

namespace {

constexpr int kMonday = 20000;  // days since 1970-01-01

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
    EXPECT_EQ(calendar.todaySlot(), 0);

    // A second calendar on the same store (the next launch) knows the claim.
    DailyRewardCalendar relaunched(store);
    relaunched.setToday(kMonday);
    EXPECT_FALSE(relaunched.claim());
    relaunched.setToday(kMonday + 1);
    EXPECT_EQ(relaunched.todaySlot(), 1);
    EXPECT_EQ(relaunched.claim(), (DailyReward{"Coins", 200}));
    EXPECT_EQ(relaunched.streak(), 2);
    EXPECT_EQ(store.readInt("DailyReward.LastClaimDay", 0), kMonday + 1);
}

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
    const Case cases[] = {
        {"a missed day starts again at day one", {0, 1, 2, 4, 5}, {100, 200, 300, 100, 200}},
        {"a clock set back a day or two claims nothing until that date has passed", {0, 1, 5, 4, 3, 5, 6}, {100, 200, 100, -1, -1, -1, 200}},
        {"a clock set back further forgets the claim", {0, 1, 5, 2, 3, 5}, {100, 200, 100, 100, 200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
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
    fresh.setClock([] { return 7; });
    EXPECT_EQ(fresh.today(), 7);
}

// A saved day or streak the calendar could never have written (a damaged or edited store)
// reads as missing: it neither overflows nor locks the reward.
TEST(DailyRewardSaved, ValuesOutOfTheirRangeReadAsMissing) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        const char* what;
        std::optional<int> lastDay, streak;  // saved; none: absent
        int today;
        int amount;       // -1: refused
        int streakAfter;  // streak() after the claim
    };
    const Case cases[] = {
        {"the longest streak there is, yesterday", kMonday - 1, kMax, kMonday, 200, 2},
        {"a streak longer than the days since 1970", 10, kMonday, 11, 200, 2},
        {"a last claim on the last day an int holds", kMax, 3, kMonday, 100, 1},
        {"a last claim past 9999", DailyRewardCalendar::kLastDay + 1, 3, kMonday, 100, 1},
        {"a last claim before 1970", std::numeric_limits<int>::min(), 3, kMonday, 100, 1},
        {"a last claim two days ahead still counts", kMonday + 2, 3, kMonday, -1, 0},
        {"a last claim three days ahead is forgotten", kMonday + 3, 3, kMonday, 100, 1},
        {"a clock once set decades ahead", kMonday + 365 * 30, 9, kMonday, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyValueStore store(":memory:");
        if (c.lastDay) store.writeInt(DailyRewardCalendar::kLastClaimDayKey, *c.lastDay);
        if (c.streak) store.writeInt(DailyRewardCalendar::kStreakKey, *c.streak);
        DailyRewardCalendar calendar(store);
        calendar.setToday(c.today);
        const auto prize = calendar.claim();
        EXPECT_EQ(prize ? prize->amount : -1, c.amount);
        EXPECT_EQ(calendar.streak(), c.streakAfter);
        if (prize) {
            EXPECT_EQ(store.readInt(DailyRewardCalendar::kStreakKey, 0), c.streakAfter);
            EXPECT_EQ(store.readInt(DailyRewardCalendar::kLastClaimDayKey, 0), c.today);
        }
    }
}

// A clock outside the years 1970 to 9999 gives nothing and leaves the saved days alone; the
// first and last days of that range still claim.
TEST(DailyRewardSaved, OnlyDatesFrom1970To9999Claim) {
    struct Case {
        const char* what;
        int today;
        bool claims;
    };
    const Case cases[] = {
        {"1970-01-01", 0, true},
        {"9999-12-31", DailyRewardCalendar::kLastDay, true},
        {"1969-12-31", -1, false},
        {"the year 10000", DailyRewardCalendar::kLastDay + 1, false},
        {"the last day an int holds", std::numeric_limits<int>::max(), false},
        {"the first day an int holds", std::numeric_limits<int>::min(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyValueStore store(":memory:");
        DailyRewardCalendar calendar(store);
        // Claimed the day before wherever there is one: the next day's check must not overflow.
        if (c.today > std::numeric_limits<int>::min()) {
            store.writeInt(DailyRewardCalendar::kLastClaimDayKey, c.today - 1);
            store.writeInt(DailyRewardCalendar::kStreakKey, 1);
        }
        calendar.setToday(c.today);
        EXPECT_EQ(calendar.canClaim(), c.claims);
        const auto prize = calendar.claim();
        EXPECT_EQ(prize.has_value(), c.claims);
        if (c.claims) {
            EXPECT_EQ(calendar.streak(), c.today > 0 ? 2 : 1);  // no day before 1970 to follow
            continue;
        }
        EXPECT_EQ(calendar.streak(), 0);
        EXPECT_EQ(calendar.todaySlot(), 0);
        // Claiming again on a sane day after the bad one works as if it never happened.
        calendar.setToday(kMonday);
        EXPECT_TRUE(calendar.claim());
    }
}

// The local date of a moment, in UTC here so the table holds anywhere.
TEST(DailyRewardSaved, TheLocalDateOfMomentsFarOutIsNoDate) {
    const char* zone = std::getenv("TZ");
    const std::optional<std::string> before = zone ? std::optional<std::string>(zone) : std::nullopt;
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        const char* what;
        std::int64_t when;  // seconds since 1970-01-01 UTC
        int day;
    };
    const Case cases[] = {
        {"the first second", 0, 0},
        {"2024-06-15 noon", 1718452800, 19889},
        {"the last second of 9999", 253402300799, DailyRewardCalendar::kLastDay},
        {"the first second of 10000", 253402300800, -1},
        {"the last second of 1969", -1, -1},
        {"thirty million years ahead", 1'000'000'000'000'000, -1},
        {"as far as the clock goes", std::numeric_limits<std::int64_t>::max(), -1},
        {"as far back as it goes", std::numeric_limits<std::int64_t>::min(), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(DailyRewardCalendar::localDay(std::time_t(c.when)), c.day) << c.what;
    if (before) setenv("TZ", before->c_str(), 1);
    else unsetenv("TZ");
    tzset();
}
