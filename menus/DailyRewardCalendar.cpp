#include "menus/DailyRewardCalendar.hpp"

#include "engine/services/KeyValueStore.hpp"

#include <ctime>

namespace ts {
namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian). Years 1970..9999 only,
// where nothing overflows.
constexpr int daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

static_assert(daysFromCivil(9999, 12, 31) == DailyRewardCalendar::kLastDay);

} // namespace

DailyRewardCalendar::Rewards DailyRewardCalendar::defaultRewards() {
    Rewards r;
    for (int i = 0; i < kDays; ++i) r[std::size_t(i)] = {"Coins", 100 * (i + 1)};
    return r;
}

int DailyRewardCalendar::localToday() { return localDay(std::time(nullptr)); }

int DailyRewardCalendar::localDay(std::time_t when) {
    std::tm local{};
    if (!localtime_r(&when, &local)) return -1;  // beyond what the C library can tell
    // tm_year counts from 1900; checked before adding, which could overflow near its end.
    if (local.tm_year < 1970 - 1900 || local.tm_year > 9999 - 1900) return -1;
    return daysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

DailyRewardCalendar::DailyRewardCalendar(KeyValueStore& store, Rewards rewards)
    : store_(store), rewards_(std::move(rewards)), clock_(&DailyRewardCalendar::localToday) {}

void DailyRewardCalendar::setToday(int daysSinceEpoch) {
    clock_ = [daysSinceEpoch] { return daysSinceEpoch; };
}

int DailyRewardCalendar::today() const { return clock_ ? clock_() : localToday(); }

// What the store says as seen on `day`, a date: a last claim out of range, or too far after
// that day, is no claim; a streak longer than the days since 1970 reads as missing.
DailyRewardCalendar::Saved DailyRewardCalendar::savedOn(int day) const {
    Saved s;
    if (!isDate(day)) return s;
    s.lastDay = store_.readInt(kLastClaimDayKey, -1);
    s.claimed = isDate(s.lastDay) && s.lastDay - day <= kDaysAhead;
    if (!s.claimed) return s;
    s.streak = store_.readInt(kStreakKey, 0);
    if (s.streak < 1 || s.streak > s.lastDay + 1) s.streak = 1;  // a claim was made, whatever the store lost
    return s;
}

// The clock is read once per call: a claim across midnight must not mix two dates. Every
// helper takes a date (isDate), so no sum below can overflow.
bool DailyRewardCalendar::canClaimOn(const Saved& s, int day) { return isDate(day) && (!s.claimed || day > s.lastDay); }

int DailyRewardCalendar::streakOn(const Saved& s, int day) {
    return isDate(day) && s.claimed && (day == s.lastDay || day == s.lastDay + 1) ? s.streak : 0;
}

int DailyRewardCalendar::slotOn(const Saved& s, int day) {
    if (!isDate(day) || !s.claimed) return 0;
    if (day <= s.lastDay) return (s.streak - 1) % kDays;  // today's claim, or the clock went back
    return day == s.lastDay + 1 ? s.streak % kDays : 0;
}

bool DailyRewardCalendar::canClaim() const {
    const int day = today();
    return canClaimOn(savedOn(day), day);
}

int DailyRewardCalendar::streak() const {
    const int day = today();
    return streakOn(savedOn(day), day);
}

int DailyRewardCalendar::todaySlot() const {
    const int day = today();
    return slotOn(savedOn(day), day);
}

std::optional<DailyReward> DailyRewardCalendar::claim() {
    const int day = today();
    std::optional<DailyReward> prize;
    // Read, check and write under the store's lock: a second process claiming at once waits,
    // then finds today claimed.
    const bool saved = store_.transaction([&] {
        const Saved s = savedOn(day);
        if (!canClaimOn(s, day)) return false;
        const int slot = slotOn(s, day);
        // 0 after a missed day: a new row
        if (!store_.writeInt(kLastClaimDayKey, day) || !store_.writeInt(kStreakKey, streakOn(s, day) + 1)) return false;
        prize = rewards_[std::size_t(slot)];
        return true;
    });
    if (!saved) return std::nullopt;
    return prize;
}

} // namespace ts
