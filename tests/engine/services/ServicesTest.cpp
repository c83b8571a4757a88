// The small services: scripted input, links, random numbers, vibration.
#include "engine/core/Log.hpp"
#include "engine/services/Links.hpp"
#include "engine/services/Random.hpp"
#include "engine/services/ScriptedInput.hpp"
#include "engine/services/Vibration.hpp"
#include "tests/support/RunProcess.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

using namespace ts;

// Checks four small engine services one at a time, without a world or a scene. Scripted input is
// parsed from text and then polled frame by frame into an Input; links, random numbers and
// vibration are called directly and compared with what they returned or recorded. Callbacks take
// the device's place, so a request can be followed into the record and out to the callback. In the
// first test beginFrame has to run before poll, so that clicks, keys and typed text last one frame
// while a touch holds.
TEST(ScriptedInput, TouchHoldsUntilReleasedAndKeysAndClicksLastOneFrame) {
    ScriptedInput script;
    std::string error;
    ASSERT_TRUE(script.parse("# a comment\n2 touch down\n4 touch up  # inline\n4 key escape\n5 click Canvas/Pause Button\n"
                             "6 type Zoë  Ann \n6 key backspace\n9 quit\n",
                             "s.txt", error))
        << error;
    Input input;
    std::vector<std::string> seen;
    for (std::uint64_t f = 0; f < 7; ++f) {
        input.beginFrame();
        script.poll(input, f);
        std::string s = input.touching() ? "T" : "-";
        if (input.touchBegan()) s += "b";
        if (input.touchEnded()) s += "e";
        if (input.keyDown(Key::Escape)) s += "esc";
        for (const auto& p : input.clickedPaths()) s += "[" + p + "]";
        if (!input.typed().empty()) s += "'" + input.typed() + "'";
        if (input.keyDown(Key::Backspace)) s += "bs";
        seen.push_back(s);
    }
    // A touch down at 2 and up at 4 reads "Tb", "T", then "-e", joined by "esc" from the key of
    // the same frame. The text typed at 6 keeps its two inner spaces and loses the one at its end.
    EXPECT_EQ(seen, (std::vector<std::string>{"-", "-", "Tb", "T", "-eesc", "-[Canvas/Pause Button]", "-'Zoë  Ann'bs"}));
    // The loop stops at frame 6, so the quit at 9 is known from parsing alone.
    EXPECT_EQ(script.quitFrame(), 9);
}

TEST(ScriptedInput, BadLinesAreRejectedWithTheirLineNumber) {
    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case& c : {Case{"x touch down", "s.txt:1: expected a frame number"},
                          Case{"1 touch\n", "s.txt:1: expected \"touch down\""},
                          Case{"\n\n3 key hyperspace", "s.txt:3: unknown key \"hyperspace\""},
                          Case{"5 touch down\n3 touch up", "s.txt:2: frames must not go backwards"},
                          Case{"1 click", "s.txt:1: expected the path"}, Case{"1 type  ", "s.txt:1: expected the text"}, Case{"1 jump", "s.txt:1: unknown action \"jump\""},
                          Case{"1 quit now", "s.txt:1: unexpected \"now\""}, Case{"-1 quit", "s.txt:1: expected a frame number"},
                          Case{"9223372036854775808 quit", "s.txt:1: frame 9223372036854775808 is past the last frame"},
                          Case{"99999999999999999999999 quit", "s.txt:1: frame 99999999999999999999999 is past the last frame"}}) {
        ScriptedInput script;
        std::string error;
        EXPECT_FALSE(script.parse(c.text, "s.txt", error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(ScriptedInput, OnlyARegularFileOfASensibleSizeIsRead) {
    ScriptedInput script;
    std::string error;
    // This device gives zeros without end, so it has to be refused for its kind, before any
    // attempt to read it through.
    EXPECT_FALSE(script.loadFile("/dev/zero", error));
    EXPECT_NE(error.find("/dev/zero is not a regular file"), std::string::npos) << error;
    test::TempDir dir;
    // A sparse file: large without taking the disk.
    std::filesystem::resize_file((std::ofstream(dir.file("big.txt")), dir.file("big.txt")), ScriptedInput::kMaxFileBytes + 1);
    EXPECT_FALSE(script.loadFile(dir.file("big.txt"), error));
    EXPECT_NE(error.find("is larger than"), std::string::npos) << error;
    dir.write("last.txt", "9223372036854775807 quit\n");
    ASSERT_TRUE(script.loadFile(dir.file("last.txt"), error)) << error;
    // The largest frame accepted, one below the number refused among the bad lines.
    EXPECT_EQ(script.quitFrame(), INT64_MAX);
}

// Only web and store links reach the opener; anything else is refused and logged.
TEST(Links, OpenOnlyWebAndStoreLinks) {
    struct Case {
        const char* url;
        bool allowed;
    };
    // The scheme is matched in either case and must open the text, with something after it; a
    // space or line break further on is refused too.
    for (const Case& c : {Case{"https://example.org/privacy", true}, Case{"HTTP://example.org", true},
                          Case{"market://details?id=com.tolvane.tapstride", true}, Case{"#", false}, Case{"", false},
                          Case{"https://", false}, Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
                          Case{"https://example.org/a b", false}, Case{"https://example.org/\n--flag", false},
                          Case{"-https://example.org", false}}) {
        Links links;
        int opened = 0;
        links.setOpener([&](const std::string&) {
            ++opened;
            return true;
        });
        LogCapture log;
        EXPECT_EQ(links.open(c.url), c.allowed) << c.url;
        EXPECT_EQ(opened, c.allowed ? 1 : 0) << c.url;
        ASSERT_EQ(links.requests().size(), 1u);
        EXPECT_EQ(links.requests()[0].opened, c.allowed);
        EXPECT_EQ(log.contains("link not opened"), !c.allowed) << c.url;
    }
}

// The opener's own answer decides the result, and a link asked for without an opener is still
// recorded.
TEST(Links, AnOpenerThatFailsIsNotReportedAsSuccess) {
    Links links;
    links.setOpener([](const std::string&) { return false; });
    EXPECT_FALSE(links.open("https://example.org"));
    Links none;  // headless: no opener at all
    EXPECT_FALSE(none.open("https://example.org"));
    EXPECT_EQ(none.requests().size(), 1u);
}

TEST(Random, RangesStayInBoundsAndSeedsRepeat) {
    Random a(42), b(42), c(43);
    std::set<int> seen;
    bool differs = false;
    for (int i = 0; i < 2000; ++i) {
        int x = a.range(0, 11);
        EXPECT_EQ(x, b.range(0, 11));
        // Once a difference is found, c is no longer drawn from.
        differs = differs || x != c.range(0, 11);
        ASSERT_GE(x, 0);
        ASSERT_LT(x, 11);  // the upper bound is excluded
        seen.insert(x);
        float f = a.range(1.f, 3.f);
        // The result is dropped: b must draw as often as a, or the next whole numbers would no
        // longer match.
        b.range(1.f, 3.f);
        ASSERT_GE(f, 1.f);
        ASSERT_LE(f, 3.f);
    }
    EXPECT_EQ(seen.size(), 11u);
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.range(5, 5), 5);
    // An empty or reversed range gives its lower bound.
    EXPECT_EQ(a.range(5, 2), 5);
    EXPECT_EQ(a.range(-3, -2), -3);
}

TEST(Random, ATakenStateGoesOnWithTheSameNumbers) {
    Random a(9);
    // Moves a off the start of its seed, so the state is taken in mid-sequence.
    for (int i = 0; i < 5; ++i) a.next();
    const auto state = a.state();
    Random b(1);
    b.setState(state);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.next(), b.next()) << i;
    // An all-zero state would give zeros for ever: it is taken as seed 0.
    Random zero(5), seeded(0);
    zero.setState({});
    EXPECT_EQ(zero.state(), seeded.state());
    EXPECT_NE(zero.next(), 0u);
}

TEST(Vibration, EveryRequestIsRecordedAndPassedOn) {
    Vibration v;
    std::vector<int> device;
    v.setBackend([&](int ms) { device.push_back(ms); });
    v.vibrate(90);
    v.vibrate(100);
    v.vibrate(0);  // nothing to do
    // The length of 0 reaches neither the record nor the device.
    EXPECT_EQ(v.requests(), (std::vector<int>{90, 100}));
    EXPECT_EQ(device, (std::vector<int>{90, 100}));
}
