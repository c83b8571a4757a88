#include "dialogs/TimerScript.hpp"

#include "dialogs/GameplayScript_Handler.hpp"
#include "engine/media/ui/Image.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/AdServices.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ts {

void TimerScript::describe(Schema<TimerScript>& s) {
    s.field("timerText", &TimerScript::timerText)
        .field("time", &TimerScript::time)
        .field("stopTimer", &TimerScript::stopTimer)
        .field("stopSpinner", &TimerScript::stopSpinner);
}

std::string TimerScript::labelFor(float seconds) {
    // Bounded so an editor's huge or broken value still prints a short label.
    double whole = std::isfinite(seconds) ? std::round(double(seconds)) : 0.0;
    whole = std::clamp(whole, 0.0, 5999.0 * 60.0 + 59.0);
    const long total = long(whole);
    char text[64];
    std::snprintf(text, sizeof text, "Time Left: %02ld:%02ld", total / 60, total % 60);
    return text;
}

void TimerScript::onFirstFrame() { startCountdown(); }

void TimerScript::startCountdown() {
    if (sequenceRunning(countdown_)) return;
    countdown_ = startSequence(StartCoundownTimer());
}

void TimerScript::writeLabel() {
    if (!timerText) return;
    timerText->text = labelFor(time);
    // Red only while under 10 s: extra time that lifts the clock over it gives the label its
    // own colour back.
    const bool hurry = time < kRedBelow;
    if (hurry == red_) return;
    if (hurry) calmColor_ = timerText->color;
    timerText->color = hurry ? kHurryColor : calmColor_;
    red_ = hurry;
}

Sequence TimerScript::StartCoundownTimer() {
    // Each step takes off the scaled time since the last one, however many frames that was.
    std::int64_t mark = world().clock().now();
    while (!stopTimer && !ended_) {
        const std::int64_t now = world().clock().now();
        time -= float(Clock::toSeconds(now - mark));
        mark = now;
        co_await waitSeconds(0.01);
        writeLabel();
    }
}

void TimerScript::onAfterFrame() {
    if (failed_ || ended_) return;
    GameplayScript_Handler* gsh = GameplayScript_Handler::gsh.get();
    if (time <= kTimeOut && !stopTimer) {
        stopTimer = true;
        if (gsh && gsh->rewardedAd) gsh->rewardedAd->setActive(true);
    }
    if (!stopTimer) return;
    Image* spinner = gsh ? gsh->spinnerImage.get() : nullptr;
    // A phone runs no frames while a full-screen ad covers the game; here frames go on, so the
    // spinner stands meanwhile, or the offer would run out while its rewarded video plays.
    const AdServices* ads = world().findSystem<AdServices>();
    const bool adOnScreen = ads && ads->showingFullScreen();
    if (!stopSpinner && spinner && !adOnScreen)
        spinner->setFillAmount(spinner->fillAmount() + kSpinnerPerSixtieth * 60.f * world().clock().unscaledDeltaTime());
    if (spinner && spinner->fillAmount() > kSpinnerFull) {
        failed_ = true;
        if (gsh->rewardedAd) gsh->rewardedAd->setActive(false);
        gsh->levelFail_CompleteStatusEvent(false);
        object().setActive(false);
    }
}

bool TimerScript::grantExtraTime(float seconds) {
    if (!offerStands() || ended_) return false;
    time += seconds;
    stopTimer = false;
    stopSpinner = false;
    writeLabel();  // the added time shows at once, not a step later
    startCountdown();
    return true;
}

void TimerScript::endLevel() {
    ended_ = true;
    stopSequence(countdown_);
}

} // namespace ts
