// DailyRewardCalendar: a reward a day for seven days in a row, kept in the saved store.
//
// One claim per calendar day (local date by default). Claiming on the day after the last
// claim gives the next day's reward; after day 7 it starts again at day 1. A MISSED DAY (a
// gap of two or more days) restarts at day 1: the calendar rewards coming back every day.
// A day BEFORE the last claim (the device clock was set back) cannot claim until that date
// has passed again, so moving the clock back and forth gives nothing; a last claim more than
// kDaysAhead days after today (the clock was once set far ahead) is forgotten, so one wrong
// clock cannot lock the reward for years. Only dates of the years 1970 to 9999 count: on any
// other date nothing can be claimed, and a saved day or streak out of its range reads as
// missing.
//
// A claim is one transaction of the store: another process on the same store waits for it and
// then sees the day as claimed.
//
// State lives only in the store, under "DailyReward.LastClaimDay" (days since 1970-01-01)
// and "DailyReward.Streak" (days claimed in a row, up to the last claim); clearing the store
// resets the calendar. The store must outlive the calendar.
#pragma once

#include <array>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace ts {

class KeyValueStore;

struct DailyReward {
    std::string unit;  // "Coins"
    int amount = 0;
    friend bool operator==(const DailyReward&, const DailyReward&) = default;
};

class DailyRewardCalendar {
public:
    static constexpr int kDays = 7;
    using Rewards = std::array<DailyReward, kDays>;
    static constexpr const char* kLastClaimDayKey = "DailyReward.LastClaimDay";
    static constexpr const char* kStreakKey = "DailyReward.Streak";
    // The last date the calendar knows, 9999-12-31, in days since 1970-01-01 (its first, day 0).
    static constexpr int kLastDay = 2932896;
    // How far after today a saved last claim still counts (a clock set back a little).
    static constexpr int kDaysAhead = 2;
    static bool isDate(int day) { return day >= 0 && day <= kLastDay; }

    // 100, 200, ... 700 "Coins".
    static Rewards defaultRewards();
    // Today's local date, as days since 1970-01-01.
    static int localToday();
    // The local date at `when`; -1 outside the years 1970 to 9999.
    static int localDay(std::time_t when);

    explicit DailyRewardCalendar(KeyValueStore& store, Rewards rewards = defaultRewards());

    const Rewards& rewards() const { return rewards_; }
    void setRewards(Rewards rewards) { rewards_ = std::move(rewards); }

    // The clock, in days since 1970-01-01; localToday unless set. setToday fixes the date.
    void setClock(std::function<int()> today) { clock_ = std::move(today); }
    void setToday(int daysSinceEpoch);
    int today() const;

    bool canClaim() const;
    // Today's reward, once a day; nothing when it was already claimed (or the date is before
    // the last claim), and nothing when the claim could not be saved. Inside a transaction of
    // the store it joins it, and the reward stands only if that one commits.
    std::optional<DailyReward> claim();
    // Which day of the seven (0..6) today's reward is: the one a claim gives now, or the one
    // claimed today.
    int todaySlot() const;
    // Days claimed in a row up to the last claim; 0 when never claimed or the row was broken.
    int streak() const;

private:
    struct Saved {
        bool claimed = false;
        int lastDay = 0;
        int streak = 0;
    };
    Saved savedOn(int day) const;
    static bool canClaimOn(const Saved& s, int day);
    static int streakOn(const Saved& s, int day);
    static int slotOn(const Saved& s, int day);

    KeyValueStore& store_;
    Rewards rewards_;
    std::function<int()> clock_;
};

} // namespace ts
