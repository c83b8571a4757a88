// A friend's run as it comes in a link or on the command line: every hostile code is refused
// with its reason and keeps nothing; a good one reads whole; the link the complete panel shares.
#include "core/ChallengeCode.hpp"
#include "tests/support/Base64Url.hpp"

#include <gtest/gtest.h>

using namespace ts;

namespace {

// The runs below are made from content 0 in both modes.
const ChallengeCode::Content kRunContent{.raceLevels = 40, .timedLevels = 12, .runners = 6, .raceContent = 0u, .timedContent = 0u};

RunRecord win(RunRecord::Mode mode = RunRecord::Mode::race, int level = 2, int runner = 3) {
    RunRecord r;
    r.mode = mode;
    r.level = level;
    r.runner = runner;
    r.random = {1, 2, 3, 0x7a95'11deULL};
    r.events = {{240, RunRecord::Action::start}, {241, RunRecord::Action::press}, {400, RunRecord::Action::release}, {430, RunRecord::Action::press}};
    r.won = true;
    r.resultFrame = 2100;
    r.raceFrames = 1860;
    return r;
}

// The binary form with its checksum made again over what was changed, so that only the
// change itself is wrong.
std::string recoded(std::vector<std::uint8_t> bytes) {
    bytes.resize(bytes.size() - 4);
    const std::uint32_t sum = RunRecord::crc32(bytes);
    for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(sum >> (8 * i)));
    // As a code, by hand (the record's writer would fix the fields).
    return test::base64Url(bytes);
}

}  // namespace

TEST(ChallengeCode, AFriendsWinOfThisContentReadsWhole) {
    for (const RunRecord& run : {win(), win(RunRecord::Mode::timed, 11, 0), win(RunRecord::Mode::race, 39, 5)}) {
        RunRecord got;
        std::string why;
        ASSERT_TRUE(ChallengeCode::read(run.toCode(), kRunContent, got, why)) << why;
        EXPECT_EQ(got, run);
        EXPECT_TRUE(ChallengeCode::checkFingerprint(got, kRunContent));
    }
}

TEST(ChallengeCode, HostileCodesAreRefusedWithTheirReasonAndKeepNothing) {
    const std::string good = win().toCode();
    std::vector<std::uint8_t> bytes = win().encode();
    std::string flipped = good;
    flipped[20] = flipped[20] == 'A' ? 'B' : 'A';
    std::vector<std::uint8_t> version2 = bytes;
    version2[0] = 2;
    RunRecord lost = win();
    lost.won = false;
    RunRecord otherContent = win();
    otherContent.content = 0xbeef;
    RunRecord otherTimedContent = win(RunRecord::Mode::timed, 3, 1);
    otherTimedContent.content = 7;
    // Whole, so that its length is no code's cut short.
    std::string pasted = "https://example.org/tapstride.html#ghost=" + good;
    while (pasted.size() % 4 == 1) pasted += 'A';
    struct Case {
        const char* what;
        std::string code;
        const char* reason;  // a part of the reason given
    };
    const Case cases[] = {
        {"empty", "", "empty"},
        {"garbage", "this is not a code!", "character"},
        {"a link pasted whole", pasted, "character"},
        {"wrong version", recoded(version2), "version 2"},
        {"bad checksum", flipped, "checksum"},
        {"truncated", good.substr(0, good.size() - 6), "checksum"},
        {"truncated to a few bytes", good.substr(0, 5), "cut short"},
        {"one character", "A", "cut short"},
        {"oversize", std::string(RunRecord::kMaxCodeChars + 1, 'A'), "too long"},
        {"a race level the game lacks", win(RunRecord::Mode::race, 40).toCode(), "levels 1 to 40"},
        {"a timed level the game lacks", win(RunRecord::Mode::timed, 12).toCode(), "levels 1 to 12"},
        {"a runner the game lacks", win(RunRecord::Mode::race, 2, 6).toCode(), "runners 0 to 5"},
        {"a lost run", lost.toCode(), "not a win"},
        {"a race run of other content", otherContent.toCode(), "other levels"},
        {"a timed run of other content", otherTimedContent.toCode(), "other levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunRecord kept = win(RunRecord::Mode::timed, 7, 1);
        const RunRecord before = kept;
        std::string why;
        EXPECT_FALSE(ChallengeCode::read(c.code, kRunContent, kept, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_EQ(kept, before);
    }
}

TEST(ChallengeCode, TheLinkIsThePagesAddressWithoutItsFragmentThenTheCode) {
    const RunRecord run = win();
    const std::string code = run.toCode();
    struct Case {
        std::string page;
        std::string link;
    };
    const Case cases[] = {
        {"", code},
        {"https://tapstride.example.com/tapstride.html", "https://tapstride.example.com/tapstride.html#ghost=" + code},
        {"http://127.0.0.1:8080/test.html?level=2#ghost=OLD", "http://127.0.0.1:8080/test.html?level=2#ghost=" + code},
    };
    for (const Case& c : cases) {
        const std::string shared = ChallengeCode::link(c.page, run);
        EXPECT_EQ(shared, c.link) << c.page;
        // What the page hands the game is what follows "#ghost=", and it reads as the run.
        const std::size_t at = shared.rfind(ChallengeCode::kLinkKey);
        const std::string back = at == std::string::npos ? shared : shared.substr(at + ChallengeCode::kLinkKey.size());
        RunRecord got;
        std::string why;
        EXPECT_TRUE(ChallengeCode::read(back, kRunContent, got, why)) << why;
        EXPECT_EQ(got, run);
    }
}
