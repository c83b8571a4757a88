/*
 * Shows the seven-day reward calendar in the menu and pays its prize. refresh() derives every
 * cell, the button and the status line from the calendar, so Open and Claim call it instead of
 * keeping a state of their own. Claim runs the calendar's claim and the menu's payment inside one
 * store transaction, then updates the coins and redraws whatever the outcome.
 */
#include "menus/DailyRewardPanel.hpp"

#include "core/SavedKeys.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "engine/services/Notices.hpp"
#include "menus/MainMenuScriptHandler.hpp"

namespace ts {

void DailyRewardPanel::describe(Schema<DailyRewardPanel>& s) {
    s.field("panel", &DailyRewardPanel::panel)
        .field("dayBoxes", &DailyRewardPanel::dayBoxes)
        .field("dayTexts", &DailyRewardPanel::dayTexts)
        .field("claimButton", &DailyRewardPanel::claimButton)
        .field("statusText", &DailyRewardPanel::statusText)
        .op("Open", &DailyRewardPanel::Open)
        .op("Close", &DailyRewardPanel::Close)
        .op("Claim", &DailyRewardPanel::Claim);
}

void DailyRewardPanel::onCreate() { calendar(); }

DailyRewardCalendar& DailyRewardPanel::calendar() {
    // Made on first use, so a call that comes before onCreate works too.
    if (!calendar_) calendar_ = std::make_unique<DailyRewardCalendar>(world().store());
    return *calendar_;
}

bool DailyRewardPanel::isOpen() const { return panel && panel->activeSelf(); }

void DailyRewardPanel::Open() {
    refresh();
    if (panel) panel->setActive(true);
}

void DailyRewardPanel::Close() {
    if (panel) panel->setActive(false);
}

// The calendar's day, the prize's record and its coins are one transaction: a write that
// fails takes the others back and nothing is paid, and a second run on the same saved store
// claiming at once waits and then finds the day claimed.
void DailyRewardPanel::Claim() {
    MainMenuScriptHandler* menu = MainMenuScriptHandler::mmsh.get();
    bool open = false;
    const bool paid = world().store().transaction([&] {
        // Taken inside the transaction: it later tells a prize that could not be saved, which gets
        // a notice, from a day already claimed, which gets none.
        open = calendar().canClaim();
        if (!calendar().claim()) return false;
        // Read after the claim, todaySlot() is still the day just claimed: a first claim saves
        // streak 1, slot 0, and the menu gets 1.
        if (menu) menu->OnClaimPrizeDailyRewards(calendar().todaySlot() + 1);
        return true;
    });
    if (open && !paid) world().notices().showOnce(SavedKeys::notSavedNotice);
    if (menu) menu->updateCoins();
    refresh();
}

void DailyRewardPanel::refresh() {
    DailyRewardCalendar& cal = calendar();
    const bool open = cal.canClaim();
    const int today = cal.todaySlot();
    for (int d = 0; d < DailyRewardCalendar::kDays; ++d) {
        // With three days claimed, the third today, today is 2 and open is false, so 0 to 2 are
        // claimed. Tomorrow today is 3 and open, so 3 is tinted as waiting.
        const bool claimed = d < today || (d == today && !open);
        if (std::size_t(d) < dayBoxes.size() && dayBoxes[std::size_t(d)])
            dayBoxes[std::size_t(d)]->color = claimed ? kClaimedTint : d == today ? kTodayTint : Color{};
        if (std::size_t(d) < dayTexts.size() && dayTexts[std::size_t(d)])
            dayTexts[std::size_t(d)]->text = "Day " + std::to_string(d + 1) + "\n" + std::to_string(cal.rewards()[std::size_t(d)].amount) +
                                             (claimed ? "\nclaimed" : "");
    }
    if (claimButton) claimButton->interactable = open;
    if (statusText) statusText->text = open ? "Today's prize is waiting" : "Come back tomorrow";
}

} // namespace ts
