// The run record's binary form and challenge code: every record the game can make reads back
// as itself, and every damaged, forged or foreign form is refused with a reason, `out` as it was.
#include "core/RunRecord.hpp"
#include "tests/support/Base64Url.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

using namespace ts;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Action = RunRecord::Action;

// The numbers agree with one another: the start at 120 and the result at 1500 give 1380 race
// frames. Frame 300 holds two events, which makes a distance of 0, and the last release falls on
// the result frame itself, the latest frame an event may have.
RunRecord raceWon() {
    RunRecord r;
    r.mode = RunRecord::Mode::race;
    r.level = 19;
    r.runner = 2;
    r.random = {0x0123'4567'89ab'cdefULL, 0xfedc'ba98'7654'3210ULL, 1, 0xffff'ffff'ffff'ffffULL};
    r.content = 0xdead'beef;
    r.events = {{0, Action::press}, {120, Action::start}, {121, Action::release}, {300, Action::press}, {300, Action::release}, {944, Action::press}, {1500, Action::release}};
    r.won = true;
    r.resultFrame = 1500;
    r.raceFrames = 1380;
    return r;
}

// Any bytes in the code's alphabet, the way toCode writes a record's.
std::string base64(const Bytes& bytes) { return test::base64Url(bytes); }

// Seven bits go into each byte, lowest first, and the high bit says that more follow. 600 becomes
// 0xd8 0x04: its low seven bits are 0x58, marked with 0x80, and 600 >> 7 is 4. Zero still takes
// one byte. The 64-bit parameter lets a row write numbers larger than a record's field can hold.
void putVarint(Bytes& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(std::uint8_t(v | 0x80));
        v >>= 7;
    }
    out.push_back(std::uint8_t(v));
}

// The form written field by field, so one field at a time can be made wrong; sealed with a
// checksum that matches. As it stands it is a well-formed won race.
struct Form {
    std::uint64_t version = RunRecord::kVersion, mode = 0, level = 3, runner = 1;
    std::uint64_t content = 0x1234'5678;
    std::uint8_t won = 1;
    std::uint64_t resultFrame = 600, raceFrames = 480;
    // Frame distances and actions: the start at 100, a press at 120, its release at 150.
    std::vector<std::pair<std::uint64_t, std::uint8_t>> events = startPressRelease();
    // All ones stands for "not set", because 0 is a count a form can really state.
    std::uint64_t eventCount = ~0ULL;  // the events' number unless set
    Bytes levelAs;                     // the level's bytes as given, in place of its varint
    Bytes extra;                       // after the last event

    static std::vector<std::pair<std::uint64_t, std::uint8_t>> startPressRelease() {
        std::vector<std::pair<std::uint64_t, std::uint8_t>> e;
        e.emplace_back(100, 2);
        e.emplace_back(20, 0);
        e.emplace_back(30, 1);
        return e;
    }

    // The order of the pushes is the order of the binary form, so a new field in the record needs
    // its place here too. The 32 bytes fill the four 64-bit random words; i * 7 reaches 217 at
    // most and so fits a byte. The content is a fixed four bytes, lowest first: 0x12345678 is
    // written as 78 56 34 12.
    Bytes body() const {
        Bytes b;
        putVarint(b, version);
        putVarint(b, mode);
        if (levelAs.empty()) putVarint(b, level);
        else b.insert(b.end(), levelAs.begin(), levelAs.end());
        putVarint(b, runner);
        for (int i = 0; i < 32; ++i) b.push_back(std::uint8_t(i * 7));
        for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(content >> (8 * i)));
        b.push_back(won);
        putVarint(b, resultFrame);
        putVarint(b, raceFrames);
        putVarint(b, eventCount == ~0ULL ? events.size() : eventCount);
        for (const auto& [delta, action] : events) {
            putVarint(b, delta);
            b.push_back(action);
        }
        b.insert(b.end(), extra.begin(), extra.end());
        return b;
    }
    Bytes bytes() const { return sealed(body()); }
    // The sum is taken before its own four bytes are added, so it covers the body alone. Because
    // it matches even when a field is wrong, decode cannot refuse such a form for its checksum and
    // has to reach the rule for that field.
    static Bytes sealed(Bytes b) {
        const std::uint32_t sum = RunRecord::crc32(b);
        for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(sum >> (8 * i)));
        return b;
    }
};

// Each call starts from a fresh default form, so a row's change never carries over into another
// row.
template <class F> Form with(F change) {
    Form f;
    change(f);
    return f;
}

}  // namespace

// --- Round trips -----------------------------------------------------------------------------

TEST(RunRecord, EveryRecordWithinTheCapsReadsBackAsItselfFromBytesAndCode) {
    struct Case {
        const char* name;
        RunRecord run;
    };
    std::vector<Case> cases;
    cases.push_back({"a won race", raceWon()});
    {
        RunRecord r;
        cases.push_back({"empty: no events, a loss at frame 0", r});
    }
    {
        // Only the outcome, mode and indices change; the result frame and race time stay filled
        // in, so a lost run must keep them as well.
        RunRecord r = raceWon();
        r.mode = RunRecord::Mode::timed;
        r.won = false;
        r.level = 0;
        r.runner = 0;
        cases.push_back({"a lost timed run", r});
    }
    {
        RunRecord r = raceWon();
        r.events.clear();
        // Walking up to Action::count covers an action added before that end mark without a change
        // here.
        for (int a = 0; a < int(Action::count); ++a) r.events.push_back({std::uint32_t(10 * a), Action(a)});
        cases.push_back({"every action", r});
    }
    {
        RunRecord r = raceWon();
        r.events.clear();
        for (std::uint32_t i = 0; i < RunRecord::kMaxEvents; ++i)
            r.events.push_back({i, i % 2 ? Action::release : Action::press});
        cases.push_back({"the most events, a frame apart", r});
    }
    {
        RunRecord r = raceWon();
        r.level = int(RunRecord::kMaxIndex);
        r.runner = int(RunRecord::kMaxIndex);
        r.content = 0xffff'ffff;
        r.resultFrame = r.raceFrames = RunRecord::kMaxFrames;
        // The first event's distance is kMaxFrames and the others are 0, so the running frame
        // reaches the cap at once and has to stay there.
        r.events.assign(RunRecord::kMaxEvents, {RunRecord::kMaxFrames, Action::press});
        cases.push_back({"the largest fields, every event on the last frame", r});
    }
    {
        // As long as a record gets: as many events as can be 128 frames apart, the rest 0 apart.
        RunRecord r = cases.back().run;
        // `r` starts as a copy of the row just pushed, with its largest fields, so this block must
        // stay directly after that one. 128 is the smallest distance that needs two varint bytes;
        // 127 still fits in one. The division rounds down to keep frames within the cap: a cap of
        // 1000 would give 0, 128 and so on up to 896, and then 896 again for the rest.
        r.events.clear();
        for (std::uint32_t i = 0; i < RunRecord::kMaxEvents; ++i)
            r.events.push_back({std::min<std::uint32_t>(i, RunRecord::kMaxFrames / 128) * 128, Action::release});
        cases.push_back({"the longest form", r});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.run.encode();
        EXPECT_LE(bytes.size(), RunRecord::kMaxBytes);
        RunRecord back;
        std::string why;
        ASSERT_TRUE(RunRecord::decode(bytes, back, why)) << why;
        EXPECT_EQ(back, c.run);
        // Encoding the decoded record again must give the same bytes, so a record has one form and
        // two equal runs share one code.
        EXPECT_EQ(back.encode(), bytes);
        const std::string code = c.run.toCode();
        EXPECT_LE(code.size(), RunRecord::kMaxCodeChars);
        EXPECT_EQ(code, base64(bytes));
        RunRecord fromCode;
        ASSERT_TRUE(RunRecord::fromCode(code, fromCode, why)) << why;
        EXPECT_EQ(fromCode, c.run);
    }
}

// The fixture's form is the game's: what the hostile table changes is one field of a good form.
TEST(RunRecord, TheHandWrittenFormIsARunTheGameReads) {
    RunRecord run;
    std::string why;
    ASSERT_TRUE(RunRecord::decode(Form{}.bytes(), run, why)) << why;
    EXPECT_EQ(run.level, 3);
    EXPECT_EQ(run.runner, 1);
    EXPECT_TRUE(run.won);
    // The form stores distances and the record holds frames: 100, then 100 + 20 = 120, then 120 +
    // 30 = 150.
    EXPECT_EQ(run.events, (std::vector<RunRecord::Event>{{100, Action::start}, {120, Action::press}, {150, Action::release}}));
    // Equal bytes show that the field order and widths written in Form::body are the encoder's
    // own.
    EXPECT_EQ(run.encode(), Form{}.bytes());
}

// --- Hostile forms and codes -------------------------------------------------------------------

// Each row gives forms (read by decode, and as codes by fromCode) or codes (fromCode only); every
// one is refused with a reason holding `reason` ("" for any reason) and leaves `out` as it was.
TEST(RunRecord, DamagedForgedOrForeignRunsAreRefusedWithAReasonAndChangeNothing) {
    struct Case {
        const char* name;
        std::vector<Bytes> forms;
        std::vector<std::string> codes;
        const char* reason;
    };
    const Bytes good = raceWon().encode();
    const std::string goodCode = raceWon().toCode();
    ASSERT_NE(goodCode.size() % 4, 0u) << "the sample's code must end in a part group for the trailing-bit rows";

    std::vector<Bytes> flipped, truncated;
    // One copy is made for each bit of the form. The flip may land in a field, a count or the
    // checksum, so the row using these accepts any reason; a CRC-32 notices every single-bit
    // change.
    for (std::size_t bit = 0; bit < good.size() * 8; ++bit) {
        Bytes b = good;
        b[bit / 8] ^= std::uint8_t(1u << (bit % 8));
        flipped.push_back(b);
    }
    // The lengths run from 0, an empty form, to one byte short of the whole.
    for (std::size_t n = 0; n < good.size(); ++n) truncated.emplace_back(good.begin(), good.begin() + std::ptrdiff_t(n));

    std::vector<std::string> strangeCharacters;
    // '+', '/' and '=' belong to common base64 but not to this alphabet. The zero byte is added as
    // a char because a string literal would end at it, and the last two are above ASCII, negative
    // where char is signed. Placing them mid-code keeps the rule for the last character out of
    // play.
    for (char c : std::string("+/= .~\n\t%") + '\0' + char(0xc3) + char(0xff)) {
        std::string code = goodCode;
        code[code.size() / 2] = c;
        strangeCharacters.push_back(code);
    }
    std::vector<std::string> badLengths;
    // Lengths 1, 5, 9 and so on leave one character over, whose six bits cannot make a byte. The
    // line after builds the same remainder past the full code: a remainder of 2 gets 3 more
    // characters and a remainder of 3 gets 2, both ending at 1.
    for (std::size_t n = 1; n < goodCode.size(); n += 4) badLengths.push_back(goodCode.substr(0, n));
    badLengths.push_back(goodCode + std::string(5 - goodCode.size() % 4, 'A'));
    // The last character with unused bits set: the same bytes, another code.
    std::vector<std::string> trailingBits;
    {
        // A last group of two characters holds 12 bits for one byte, leaving 4 unused; three
        // characters hold 18 bits for two bytes, leaving 2. A proper code has zeros there, so
        // setting them gives 15 or 3 other codes for the same bytes.
        const int unused = goodCode.size() % 4 == 2 ? 4 : 2;
        const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
        const int last = int(alphabet.find(goodCode.back()));
        for (int low = 1; low < (1 << unused); ++low) {
            std::string code = goodCode;
            code.back() = alphabet[std::size_t(last | low)];
            trailingBits.push_back(code);
        }
    }

    Bytes tooManyEvents;
    {
        Form f;
        // The count written is the true one and the presses all sit on frame 0, so the number of
        // events is the only thing wrong.
        f.events.assign(RunRecord::kMaxEvents + 1, std::pair<std::uint64_t, std::uint8_t>(0, 0));
        tooManyEvents = f.bytes();
    }

    // Values sit just past a limit where they can. An extra distance of 451 puts a press at 150 +
    // 451 = 601, one past the result at 600. A first distance of 0xffffffff would wrap in 32 bits,
    // 20 more giving 19, and look valid again. The padded bytes 0x83 0x00 still mean level 3, so
    // only their length is wrong. Four 0xff bytes and 0x1f carry 28 + 5 = 33 bits.
    const Case cases[] = {
        {"another version", {with([](Form& f) { f.version = 2; }).bytes(), with([](Form& f) { f.version = 0; }).bytes()}, {}, "version"},
        {"a flipped bit anywhere", flipped, {}, ""},
        {"truncated at every length", truncated, {}, ""},
        {"more bytes than a run takes", {Bytes(RunRecord::kMaxBytes + 1, 0)}, {}, "too long"},
        {"a code longer than a run's", {}, {std::string(RunRecord::kMaxCodeChars + 1, 'A'), std::string(100'000, 'A')}, "too long"},
        {"more events than a run holds", {tooManyEvents}, {}, "too many"},
        {"an unknown mode", {with([](Form& f) { f.mode = 2; }).bytes(), with([](Form& f) { f.mode = 255; }).bytes()}, {}, "mode"},
        {"an unknown action", {with([](Form& f) { f.events[1].second = std::uint8_t(Action::count); }).bytes(), with([](Form& f) { f.events[2].second = 0xff; }).bytes()}, {}, "action"},
        {"a result neither won nor lost", {with([](Form& f) { f.won = 2; }).bytes()}, {}, "neither"},
        {"a level or runner past the game's", {with([](Form& f) { f.level = RunRecord::kMaxIndex + 1; }).bytes(), with([](Form& f) { f.runner = 0xffff'ffff; }).bytes()}, {}, "level or runner"},
        {"a result past the longest race", {with([](Form& f) { f.resultFrame = RunRecord::kMaxFrames + 1; }).bytes()}, {}, "longest race"},
        {"a time longer than the race", {with([](Form& f) { f.raceFrames = f.resultFrame + 1; }).bytes()}, {}, "time"},
        {"a press past the result", {with([](Form& f) { f.events.emplace_back(451, 0); }).bytes(), with([](Form& f) { f.events[0].first = 0xffff'ffff; }).bytes()}, {}, "past the race's end"},
        {"more events said than there are", {with([](Form& f) { f.eventCount = 4; }).bytes()}, {}, "cut short"},
        {"bytes past the end", {with([](Form& f) { f.extra = {0}; }).bytes(), with([](Form& f) { f.extra = {1, 0}; }).bytes()}, {}, "past its end"},
        {"a number padded to more bytes", {with([](Form& f) { f.levelAs = {0x83, 0x00}; }).bytes(), with([](Form& f) { f.levelAs = {0x83, 0x80, 0x80, 0x00}; }).bytes()}, {}, "malformed"},
        {"a number past 32 bits", {with([](Form& f) { f.levelAs = {0xff, 0xff, 0xff, 0xff, 0x1f}; }).bytes(), with([](Form& f) { f.levelAs = {0xff, 0xff, 0xff, 0xff, 0xff, 0x01}; }).bytes()}, {}, "malformed"},
        {"characters outside the code's alphabet", {}, strangeCharacters, "character"},
        {"a length no code has", {}, badLengths, "length"},
        {"unused bits of the last character set", {}, trailingBits, "last character"},
    };
    // This record differs from the samples in level and events, so a decoder that wrote some
    // fields before refusing would leave a visible trace in `out`.
    RunRecord kept = raceWon();
    kept.level = 7;
    kept.events.push_back({1500, Action::pause});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> codes = c.codes;
        for (const Bytes& form : c.forms) {
            RunRecord out = kept;
            std::string why;
            EXPECT_FALSE(RunRecord::decode(form, out, why)) << "form of " << form.size() << " bytes read";
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
            EXPECT_FALSE(why.empty());
            EXPECT_EQ(out, kept);
            // The refused form is tried again as a code, so fromCode is held to the same rules as
            // decode.
            codes.push_back(base64(form));
        }
        for (const std::string& code : codes) {
            RunRecord out = kept;
            std::string why;
            EXPECT_FALSE(RunRecord::fromCode(code, out, why)) << "code \"" << code.substr(0, 80) << "\" read";
            EXPECT_FALSE(why.empty());
            // A code made from a form only has to be refused with some reason; the text is
            // compared where the row supplies codes alone.
            if (c.forms.empty()) {
                EXPECT_NE(why.find(c.reason), std::string::npos) << why;
            }
            EXPECT_EQ(out, kept);
        }
    }
}

// The checksum is zlib's CRC-32: its check value, and continuing over two halves gives the whole.
TEST(RunRecord, TheChecksumIsTheCommonCrc32) {
    const std::string text = "123456789";
    const Bytes all(text.begin(), text.end());
    EXPECT_EQ(RunRecord::crc32(all), 0xcbf4'3926u);
    // The second argument carries the sum of the bytes before. The split into 4 and 5 bytes is
    // uneven, so swapped parts could not pass by symmetry.
    const std::uint32_t half = RunRecord::crc32(std::span(all).first(4));
    EXPECT_EQ(RunRecord::crc32(std::span(all).subspan(4), half), 0xcbf4'3926u);
    EXPECT_EQ(RunRecord::crc32({}), 0u);
}
