#include "engine/services/DailyRewardCalendar.hpp"

#include "engine/services/KeyValueStore.hpp"

#include <ctime>

namespace ts {
namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

DailyRewardCalendar::Rewards DailyRewardCalendar::defaultRewards() {
    Rewards r;
    for (int i = 0; i < kDays; ++i) r[std::size_t(i)] = {"Coins", 100 * (i + 1)};
    return r;
}

int DailyRewardCalendar::localToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return daysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

DailyRewardCalendar::DailyRewardCalendar(KeyValueStore& store, Rewards rewards)
    : store_(store), rewards_(std::move(rewards)), clock_(&DailyRewardCalendar::localToday) {}

void DailyRewardCalendar::setToday(int daysSinceEpoch) {
    clock_ = [daysSinceEpoch] { return daysSinceEpoch; };
}

int DailyRewardCalendar::today() const { return clock_ ? clock_() : localToday(); }

DailyRewardCalendar::Saved DailyRewardCalendar::saved() const {
    Saved s;
    s.claimed = store_.has(kLastClaimDayKey);
    s.lastDay = store_.readInt(kLastClaimDayKey, 0);
    s.streak = store_.readInt(kStreakKey, 0);
    if (s.streak < 1) s.streak = 1;  // a claim was made, whatever the store lost
    return s;
}

// The clock is read once per call: a claim across midnight must not mix two dates.
bool DailyRewardCalendar::canClaimOn(const Saved& s, int day) { return !s.claimed || day > s.lastDay; }

int DailyRewardCalendar::streakOn(const Saved& s, int day) {
    return s.claimed && (day == s.lastDay || day == s.lastDay + 1) ? s.streak : 0;
}

int DailyRewardCalendar::slotOn(const Saved& s, int day) {
    if (!s.claimed) return 0;
    if (day <= s.lastDay) return (s.streak - 1) % kDays;  // today's claim, or the clock went back
    return day == s.lastDay + 1 ? s.streak % kDays : 0;
}

bool DailyRewardCalendar::canClaim() const { return canClaimOn(saved(), today()); }
int DailyRewardCalendar::streak() const { return streakOn(saved(), today()); }
int DailyRewardCalendar::todaySlot() const { return slotOn(saved(), today()); }

std::optional<DailyReward> DailyRewardCalendar::claim() {
    const Saved s = saved();
    const int day = today();
    if (!canClaimOn(s, day)) return std::nullopt;
    const int slot = slotOn(s, day);
    // The day first: a crash between the two writes must not leave a second claim open today.
    store_.writeInt(kLastClaimDayKey, day);
    store_.writeInt(kStreakKey, streakOn(s, day) + 1);  // 0 after a missed day: a new row
    return rewards_[std::size_t(slot)];
}

} // namespace ts
