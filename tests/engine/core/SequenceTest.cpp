#include "engine/runtime/World.hpp"
#include "tests/support/Recorder.hpp"

#include <gtest/gtest.h>

using namespace ts;

namespace {

// Starts sequences and notes the frame on which each step ran.
class Stepper : public Component {
public:
    std::vector<std::pair<std::string, std::uint64_t>> steps;

    void note(const std::string& what) { steps.emplace_back(what, world().clock().frameCount()); }

    Sequence waits(double seconds, int times) {
        note("start");
        for (int i = 0; i < times; ++i) {
            co_await waitSeconds(seconds);
            note("tick");
        }
        note("end");
    }
    Sequence frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await waitFrame();
            note("frame");
        }
    }
    Sequence forever() {
        for (;;) {
            co_await waitFrame();
            note("again");
        }
    }
    std::uint64_t frameOf(const std::string& what, int nth = 0) const {
        for (const auto& [w, f] : steps)
            if (w == what && nth-- == 0) return f;
        return 0;
    }
};

struct Fixture {
    World world;
    SceneObject& object = world.createObject("stepper");
    Stepper& stepper = object.addComponent<Stepper>();
};

} // namespace

TEST(Sequences, RunAtOnceUpToTheFirstWait) {
    Fixture f;
    f.world.runFrame();  // frame 1
    f.stepper.startSequence(f.stepper.waits(1.0, 1));
    ASSERT_EQ(f.stepper.steps.size(), 1u);
    EXPECT_EQ(f.stepper.steps[0].first, "start");
}

// A wait of N seconds takes exactly N * 60 headless frames at time scale 1, and 100 times as
// many at 0.01 (the pause scale).
TEST(Sequences, SecondWaitsTakeExactFramesAtEachTimeScale) {
    struct Case {
        float scale;
        double seconds;
        std::uint64_t frames;
    };
    for (const Case& c : {Case{1.f, 1.0, 60}, Case{1.f, 2.5, 150}, Case{1.f, 0.02, 2}, Case{0.01f, 1.0, 6000},
                          Case{0.01f, 0.5, 3000}, Case{2.f, 1.0, 30}}) {
        Fixture f;
        f.world.setTimeScale(c.scale);
        f.world.runFrame();
        const std::uint64_t startFrame = f.world.clock().frameCount();
        f.stepper.startSequence(f.stepper.waits(c.seconds, 3));
        f.world.runFrames(int(c.frames * 3 + 5));
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", wait " << c.seconds);
        EXPECT_EQ(f.stepper.frameOf("tick", 0), startFrame + c.frames);
        EXPECT_EQ(f.stepper.frameOf("tick", 1), startFrame + 2 * c.frames);
        EXPECT_EQ(f.stepper.frameOf("tick", 2), startFrame + 3 * c.frames);
        EXPECT_EQ(f.stepper.frameOf("end"), startFrame + 3 * c.frames);
    }
}

TEST(Sequences, SeveralPendingAtOnceResumeInWakeOrder) {
    Fixture f;
    f.world.runFrame();
    std::vector<int> order;
    auto after = [&](double s, int id) -> Sequence {
        co_await waitSeconds(s);
        order.push_back(id);
    };
    f.stepper.startSequence(after(0.5, 3));
    f.stepper.startSequence(after(0.25, 1));
    f.stepper.startSequence(after(0.25, 2));  // same wake time: start order
    f.stepper.startSequence(f.stepper.frames(3));
    f.world.runFrames(40);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(f.stepper.frameOf("frame", 0), 2u);
    EXPECT_EQ(f.stepper.frameOf("frame", 2), 4u);
    EXPECT_EQ(f.world.sequences().runningCount(), 0u);
}

// A sequence ends with its component (destroyed) or its object (deactivated): its frame is
// freed and it is never resumed again. Disabling only the component does not end it.
TEST(Sequences, EndWithTheirComponentOrObject) {
    enum class End { DestroyComponent, DestroyObject, DeactivateObject, DeactivateParent, DisableComponent };
    struct Case {
        End end;
        bool keepsRunning;
    };
    for (const Case& c : {Case{End::DestroyComponent, false}, Case{End::DestroyObject, false}, Case{End::DeactivateObject, false},
                          Case{End::DeactivateParent, false}, Case{End::DisableComponent, true}}) {
        const long framesBefore = Sequence::liveFrames();
        {
            World w;
            SceneObject& parent = w.createObject("parent");
            SceneObject& o = w.createObject("o", &parent);
            Stepper& s = o.addComponent<Stepper>();
            w.runFrame();
            SequenceId id = s.startSequence(s.forever());
            s.startSequence(s.waits(10.0, 1));
            w.runFrames(3);
            ASSERT_EQ(s.steps.size(), 4u);  // "start" and three "again"
            switch (c.end) {
            case End::DestroyComponent: w.destroy(s); break;
            case End::DestroyObject: w.destroy(o); break;
            case End::DeactivateObject: o.setActive(false); break;
            case End::DeactivateParent: parent.setActive(false); break;
            case End::DisableComponent: s.setEnabled(false); break;
            }
            Ref<Stepper> ref(s);
            w.runFrames(3);
            SCOPED_TRACE(int(c.end));
            EXPECT_EQ(w.sequences().running(id), c.keepsRunning);
            if (ref) {
                EXPECT_EQ(ref->steps.size(), c.keepsRunning ? 7u : 4u);
                // Activating again does not bring an ended sequence back.
                o.setActive(true);
                parent.setActive(true);
                w.runFrames(2);
                EXPECT_EQ(ref->steps.size(), c.keepsRunning ? 9u : 4u);
            }
            if (!c.keepsRunning) {
                EXPECT_EQ(Sequence::liveFrames(), framesBefore);
            }
        }
        EXPECT_EQ(Sequence::liveFrames(), framesBefore);
    }
}

TEST(Sequences, ASequenceThatDeactivatesItsOwnObjectStopsAtItsNextWait) {
    Fixture f;
    f.world.runFrame();
    const long before = Sequence::liveFrames();
    int steps = 0;
    auto selfStop = [&]() -> Sequence {
        ++steps;
        f.object.setActive(false);
        ++steps;  // runs: the frame is freed at the next wait
        co_await waitFrame();
        ++steps;
    };
    f.stepper.startSequence(selfStop());
    f.world.runFrames(2);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(Sequence::liveFrames(), before);
}

TEST(Sequences, StopEndsOneAndNotOthers) {
    Fixture f;
    f.world.runFrame();
    SequenceId a = f.stepper.startSequence(f.stepper.forever());
    SequenceId b = f.stepper.startSequence(f.stepper.frames(5));
    f.stepper.stopSequence(a);
    f.world.runFrames(6);
    EXPECT_FALSE(f.stepper.sequenceRunning(a));
    EXPECT_EQ(f.stepper.frameOf("again"), 0u);
    EXPECT_EQ(f.stepper.frameOf("frame", 4), 6u);
    EXPECT_FALSE(f.stepper.sequenceRunning(b));
}

TEST(Sequences, AnInactiveComponentCannotStartOne) {
    Fixture f;
    f.object.setActive(false);
    const long before = Sequence::liveFrames();
    SequenceId id = f.stepper.startSequence(f.stepper.forever());
    EXPECT_FALSE(id);
    EXPECT_EQ(Sequence::liveFrames(), before);
}

TEST(Sequences, UnscaledWaitsIgnoreTheTimeScale) {
    Fixture f;
    f.world.setTimeScale(0.01f);
    f.world.runFrame();
    int done = 0;
    auto real = [&]() -> Sequence {
        co_await waitUnscaledSeconds(1.0);
        ++done;
    };
    f.stepper.startSequence(real());
    f.world.runFrames(59);
    EXPECT_EQ(done, 0);
    f.world.runFrame();
    EXPECT_EQ(done, 1);
}

// A step repeated on a timer keeps its period with a RepeatingWait: each wait ends a period
// after the last one was due, so the frames' remainders carry over. waitSeconds in the same
// loop measures from the frame it resumed in and rounds every period up to whole frames.
TEST(Sequences, ARepeatingWaitKeepsItsPeriod) {
    struct Case {
        const char* name;
        bool repeating;
        double period;
        int ticks;  // in 60 s of 60 frames a second
    };
    for (const Case& c : {Case{"0.07 s, waitSeconds", false, 0.07, 720}, Case{"0.07 s, RepeatingWait", true, 0.07, 857},
                          Case{"1 s, RepeatingWait", true, 1.0, 60}, Case{"0.05 s, RepeatingWait", true, 0.05, 1200}}) {
        SCOPED_TRACE(c.name);
        Fixture f;
        int ticks = 0;
        auto loop = [&]() -> Sequence {
            RepeatingWait every(c.period);
            for (;;) {
                if (c.repeating)
                    co_await every;
                else
                    co_await waitSeconds(c.period);
                ++ticks;
            }
        };
        f.stepper.startSequence(loop());
        f.world.runFrames(3600);
        EXPECT_EQ(ticks, c.ticks);
    }
}

// A frame longer than the period resumes the loop once and says how many periods it covered;
// the period after it starts where the last covered one ended.
TEST(Sequences, ARepeatingWaitCountsThePeriodsALongFrameCovered) {
    Fixture f;
    std::vector<std::pair<int, double>> resumed;  // periods, scaled time
    auto loop = [&]() -> Sequence {
        RepeatingWait every(0.1);
        for (;;) {
            const int periods = co_await every;
            resumed.emplace_back(periods, f.world.clock().time());
        }
    };
    f.stepper.startSequence(loop());
    f.world.runFrame(Clock::toUnits(0.25));  // covers 0.1 and 0.2
    f.world.runFrame(Clock::toUnits(0.06));  // 0.31: past 0.3
    f.world.runFrame(Clock::toUnits(0.05));  // 0.36: nothing due
    f.world.runFrame(Clock::toUnits(0.05));  // 0.41: past 0.4
    ASSERT_EQ(resumed.size(), 3u);
    EXPECT_EQ(resumed[0].first, 2);
    EXPECT_EQ(resumed[1].first, 1);
    EXPECT_NEAR(resumed[1].second, 0.31, 1e-9);
    EXPECT_EQ(resumed[2].first, 1);
    EXPECT_NEAR(resumed[2].second, 0.41, 1e-9);
}
