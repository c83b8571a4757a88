// TimerScript: the countdown of a timed level. It writes "Time Left: MM:SS" into the label the
// gameplay dialogs controller lends it, turns it red below 10 s (back to its own colour when
// extra time lifts it over 10 s), and when 0.5 s or less remain shows the controller's offer
// of extra time for a rewarded video; the offer's spinner fills in about 4 s of real time,
// then the level fails and the timer's object goes inactive.
//
// One countdown runs at a time: it takes off the scaled time that really passed since its last
// step, so the clock keeps time at any frame rate and follows the time scale. The spinner fills
// by real frame time (0.004 per 1/60 s), not by frames. Extra time is taken only while the offer
// stands (timed out, not failed).
#pragma once

#include "engine/core/Component.hpp"
#include "engine/media/ui/TextLabel.hpp"

#include <string>

namespace ts {

class Validation;
template <class T> class Schema;

class TimerScript : public Component {
public:
    Ref<TextLabel> timerText;
    float time = 1200.f;
    bool stopTimer = false;
    bool stopSpinner = false;

    static constexpr float kTimeOut = 0.5f;
    static constexpr float kRedBelow = 10.f;
    // The label's red under kRedBelow: light enough to read on the clock's dark back.
    static constexpr Color kHurryColor{1.f, 0.353f, 0.353f, 1.f};
    static constexpr float kSpinnerPerSixtieth = 0.004f;
    static constexpr float kSpinnerFull = 0.99f;

    static void describe(Schema<TimerScript>& s);
    void onFirstFrame() override;
    void onAfterFrame() override;

    // The countdown: runs until stopTimer is set. Started on the first frame and again after
    // extra time; a second start while one runs is refused, so the clock never runs twice.
    Sequence StartCoundownTimer();

    // "Time Left: MM:SS" for `seconds` (whole seconds to the nearest, so 119.7 reads 02:00).
    static std::string labelFor(float seconds);

    // The time-out offer is open: timed out and not failed.
    bool offerStands() const { return stopTimer && !failed_; }
    bool failed() const { return failed_; }
    // Adds `seconds` and runs the clock again, only while the offer stands. False otherwise.
    bool grantExtraTime(float seconds);
    // The level ended another way: the clock stops and no offer or failure follows.
    void endLevel();

private:
    void startCountdown();
    void writeLabel();

    SequenceId countdown_;
    Color calmColor_;  // the label's colour before it turned red
    bool red_ = false;
    bool failed_ = false;
    bool ended_ = false;
};

} // namespace ts
