// Sharing a text: what each backend does with it. Headless has nothing to share with and says
// so; a platform's answer may come later and counts once; the window puts it on the clipboard.
#include "engine/services/Share.hpp"
#include "engine/runtime/World.hpp"
#include "tests/support/OffscreenGl.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace ts;

TEST(Share, HeadlessRecordsTheTextAndAnswersThatNothingCanShareIt) {
    World world;
    std::vector<Share::Outcome> heard;
    world.system<Share>().share("https://example.org/p#ghost=AQ", [&](Share::Outcome o) { heard.push_back(o); });
    ASSERT_EQ(world.system<Share>().requests().size(), 1u);
    EXPECT_EQ(world.system<Share>().requests()[0].text, "https://example.org/p#ghost=AQ");
    EXPECT_EQ(world.system<Share>().requests()[0].outcome, Share::Outcome::unavailable);
    EXPECT_EQ(heard, std::vector{Share::Outcome::unavailable});
}

TEST(Share, ALateAnswerIsRecordedAndHeardOnceEvenAfterTheRecordMovedOn) {
    World world;
    Share& share = world.system<Share>();
    std::vector<Share::Done> waiting;
    std::vector<std::string> given;
    share.setSharer([&](const std::string& text, Share::Done done) {
        given.push_back(text);
        waiting.push_back(std::move(done));
    });
    std::vector<Share::Outcome> heard;
    share.share("first", [&](Share::Outcome o) { heard.push_back(o); });
    EXPECT_EQ(share.requests()[0].outcome, std::nullopt) << "no answer yet";
    EXPECT_TRUE(heard.empty());
    waiting[0](Share::Outcome::shared);
    waiting[0](Share::Outcome::failed);  // a second answer of the same request changes nothing
    EXPECT_EQ(heard, std::vector{Share::Outcome::shared});
    EXPECT_EQ(share.requests()[0].outcome, Share::Outcome::shared);

    // Many more requests push the first ones out of the record; their answers still reach
    // their callers, and the kept ones get theirs.
    int late = 0;
    for (int i = 0; i < 100; ++i) share.share("again", [&](Share::Outcome) { ++late; });
    waiting[1](Share::Outcome::copied);
    waiting.back()(Share::Outcome::cancelled);
    EXPECT_EQ(late, 2);
    EXPECT_LE(share.requests().size(), 64u);
    EXPECT_EQ(share.requests().back().outcome, Share::Outcome::cancelled);
    EXPECT_EQ(given.size(), 101u);
}

TEST(Share, AnOverlongTextFailsWithoutReachingThePlatform) {
    World world;
    Share& share = world.system<Share>();
    int reached = 0;
    share.setSharer([&](const std::string&, Share::Done done) {
        ++reached;
        done(Share::Outcome::copied);
    });
    std::optional<Share::Outcome> heard;
    share.share(std::string(Share::kMaxTextBytes + 1, 'A'), [&](Share::Outcome o) { heard = o; });
    EXPECT_EQ(heard, Share::Outcome::failed);
    EXPECT_EQ(reached, 0);
    share.share(std::string(Share::kMaxTextBytes, 'A'), [&](Share::Outcome o) { heard = o; });
    EXPECT_EQ(heard, Share::Outcome::copied);
    EXPECT_EQ(reached, 1);
}

// The window's backend puts the text on the clipboard, and lets go of the world with it.
TEST(Share, TheWindowPutsTheTextOnTheClipboard) {
    std::string why;
    auto platform = test::openOffscreen(90, 160, false, why);
    if (!platform) GTEST_SKIP() << "no GL context on this machine: " << why;
    World world;
    platform->connect(world);
    std::optional<Share::Outcome> heard;
    world.system<Share>().share("AQIDBAUG-_code", [&](Share::Outcome o) { heard = o; });
    EXPECT_EQ(heard, Share::Outcome::copied);
    char* pasted = SDL_GetClipboardText();
    EXPECT_STREQ(pasted, "AQIDBAUG-_code");
    SDL_free(pasted);
    platform.reset();
    heard.reset();
    world.system<Share>().share("after", [&](Share::Outcome o) { heard = o; });
    EXPECT_EQ(heard, Share::Outcome::unavailable) << "the window has let go of the world";
}
