/*
 * Turns an object, and its companion the opposite way, on each frame, while a sequence started on
 * the first frame logs once a second. A click reverses both through the one shared speed.
 */
#include "app/ExampleSpinner.hpp"

#include "engine/core/Log.hpp"
#include "engine/runtime/World.hpp"

namespace ts {

void ExampleSpinner::describe(Schema<ExampleSpinner>& s) {
    s.field("degreesPerSecond", &ExampleSpinner::degreesPerSecond)
        .field("companion", &ExampleSpinner::companion)
        .op("reverse", &ExampleSpinner::reverse);
}

void ExampleSpinner::onFirstFrame() { startSequence(tick()); }

void ExampleSpinner::onFrame() {
    // Scaled by the frame's time: 90 degrees per second over 1/60 s gives 1.5 degrees.
    const float step = degreesPerSecond * world().deltaTime();
    transform().rotateLocal({0.f, 1.f, 0.f}, step);
    if (companion) companion->transform().rotateLocal({0.f, 1.f, 0.f}, -step);
}

void ExampleSpinner::onClick() {
    reverse();
    Log::infof(object().name(), ": clicked on frame ", world().clock().frameCount());
}

void ExampleSpinner::reverse() { degreesPerSecond = -degreesPerSecond; }

Sequence ExampleSpinner::tick() {
    RepeatingWait second(1.0);
    for (;;) {
        // Hands control back until the next second; without this wait the endless loop would not
        // return.
        co_await second;
        ++seconds_;
        Log::infof(object().name(), ": ", seconds_, " s, facing ", transform().localEulerAngles().y,
                   " degrees, rolled ", world().random().range(1, 7));
    }
}

} // namespace ts
