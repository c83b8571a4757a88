// DailyRewardPanel: the menu's panel on the seven-day reward calendar. It shows each day's
// prize (claimed, today's, to come) and a claim button that works once a calendar day; a
// claim hands the day (1..7) to the main menu's OnClaimPrizeDailyRewards, in one transaction of
// the saved store with the calendar's own writes.
//
// The calendar lives with the panel and keeps its days in the saved store; tests set its
// clock through calendar().
#pragma once

#include "engine/core/Component.hpp"
#include "engine/media/ui/Button.hpp"
#include "engine/media/ui/Image.hpp"
#include "engine/media/ui/TextLabel.hpp"
#include "menus/DailyRewardCalendar.hpp"

#include <memory>
#include <vector>

namespace ts {

template <class T> class Schema;

class DailyRewardPanel : public Component {
public:
    Ref<SceneObject> panel;
    std::vector<Ref<Image>> dayBoxes;       // one per day, coloured by its state
    std::vector<Ref<TextLabel>> dayTexts;   // "Day N" and the prize
    Ref<Button> claimButton;
    Ref<TextLabel> statusText;

    // How a day's cell is tinted: claimed, or today's while it waits; the days to come keep the
    // cell's own colour. The day's text is dark on each.
    static constexpr Color kClaimedTint{0.74f, 0.78f, 0.78f, 1.f};
    static constexpr Color kTodayTint{1.f, 0.82f, 0.4f, 1.f};

    static void describe(Schema<DailyRewardPanel>& s);
    void onCreate() override;

    void Open();
    void Close();
    void Claim();
    bool isOpen() const;

    DailyRewardCalendar& calendar();
    // Redraws the days and the button from the calendar.
    void refresh();

private:
    std::unique_ptr<DailyRewardCalendar> calendar_;
};

} // namespace ts
