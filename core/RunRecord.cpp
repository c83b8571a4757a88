/*
 * Turns a recorded run into bytes and then into link text, and back again. toCode calls encode and
 * spells its bytes in 64 characters; fromCode undoes the spelling and hands the bytes to decode,
 * which checks each field before the caller's record changes. Writer and reader must agree on
 * field order and widths, so a change to one needs the same change in the other and a new
 * kVersion.
 */
#include "core/RunRecord.hpp"

#include <cstring>

namespace ts {
namespace {

// The form: version, mode, level, runner (varints), the random state (4 x 8 bytes, little
// endian), the content fingerprint (4 bytes), won (1 byte), result frame, race frames and the
// event count (varints), then per event its frame's distance from the last event's (varint) and
// its action (1 byte); last, the CRC-32 of everything before it (4 bytes, little endian).

void putVarint(std::vector<std::uint8_t>& out, std::uint64_t v) {
    // Seven bits a byte, lowest first, the top bit meaning more follow: 300 becomes 0xAC 0x02.
    while (v >= 0x80) {
        out.push_back(std::uint8_t(v | 0x80));
        v >>= 7;
    }
    out.push_back(std::uint8_t(v));
}

void putFixed(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

// Reads forward over bytes it does not own, so they must outlive it. A failed read may already
// have moved the position, so callers give up at the first false.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // At most 32 bits' worth, in the fewest bytes; a longer, unfinished or padded varint (a last
    // byte of 0 after the first) fails: putVarint never writes one.
    bool varint(std::uint32_t& v) {
        // Five bytes carry 35 bits, so the sum is kept in 64 bits and checked against 32 before it
        // is narrowed.
        std::uint64_t value = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            if (at_ >= bytes_.size()) return false;
            const std::uint8_t b = bytes_[at_++];
            value |= std::uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) {
                if (value > 0xffff'ffffULL || (b == 0 && shift > 0)) return false;
                v = std::uint32_t(value);
                return true;
            }
        }
        return false;
    }
    bool fixed(std::uint64_t& v, int bytes) {
        // at_ never passes the end, so this subtraction cannot wrap.
        if (bytes_.size() - at_ < std::size_t(bytes)) return false;
        v = 0;
        for (int i = 0; i < bytes; ++i) v |= std::uint64_t(bytes_[at_++]) << (8 * i);
        return true;
    }
    bool done() const { return at_ == bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The inverse of kAlphabet, to be kept in step with it; -1 for any other character.
int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

}  // namespace

std::uint32_t RunRecord::crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
    // Built once, on the first call: entry i is the remainder of the single byte i, so the loop
    // below takes a byte per step instead of a bit.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb8'8320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Inverting on entry and again on return lets calls chain: the result for one block, passed as
    // `crc` with the next, gives the checksum of both joined.
    crc = ~crc;
    for (std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xff] ^ (crc >> 8);
    return ~crc;
}

std::vector<std::uint8_t> RunRecord::encode() const {
    std::vector<std::uint8_t> out;
    out.reserve(64 + events.size() * 3);
    putVarint(out, kVersion);
    putVarint(out, std::uint8_t(mode));
    // A negative level or runner becomes a huge unsigned number here, which decode refuses as
    // above kMaxIndex.
    putVarint(out, std::uint32_t(level));
    putVarint(out, std::uint32_t(runner));
    for (std::uint64_t word : random) putFixed(out, word, 8);
    putFixed(out, content, 4);
    out.push_back(won ? 1 : 0);
    putVarint(out, resultFrame);
    putVarint(out, raceFrames);
    putVarint(out, events.size());
    std::uint32_t last = 0;
    for (const Event& e : events) {
        // Frames 100, 100 and 250 are stored as 100, 0 and 150. Events must be in frame order: a
        // step backwards wraps to a huge distance, which decode refuses.
        putVarint(out, e.frame - last);
        out.push_back(std::uint8_t(e.action));
        last = e.frame;
    }
    // The checksum is computed before putFixed appends to `out`, so it covers only the bytes ahead
    // of it.
    putFixed(out, crc32(out), 4);
    return out;
}

bool RunRecord::decode(std::span<const std::uint8_t> bytes, RunRecord& out, std::string& why) {
    if (bytes.size() > kMaxBytes) return why = "the run is too long (over " + std::to_string(kMaxBytes) + " bytes)", false;
    // Four checksum bytes and at least one of body; the split below relies on it.
    if (bytes.size() < 5) return why = "the run is cut short", false;
    const std::span<const std::uint8_t> body = bytes.first(bytes.size() - 4);
    std::uint64_t sum = 0;
    Reader tail(bytes.last(4));
    tail.fixed(sum, 4);
    Reader r(body);
    std::uint32_t version = 0;
    if (!r.varint(version)) return why = "the run is cut short or holds a malformed number", false;
    // Checked ahead of the checksum, so a run of another version is reported as that and not as
    // damaged.
    if (version != kVersion)
        return why = "the run is of version " + std::to_string(version) + ", this game reads version " +
                     std::to_string(kVersion),
               false;
    if (crc32(body) != std::uint32_t(sum)) return why = "the run's checksum does not match: it was cut or changed", false;
    // Filled in place of `out`, which is assigned only after the last check has passed.
    RunRecord rec;
    std::uint32_t mode = 0, level = 0, runner = 0, eventCount = 0;
    std::uint64_t content = 0, won = 0;
    // The && chain stops reading at the first failure, so later fields are not taken from a wrong
    // position.
    bool ok = r.varint(mode) && r.varint(level) && r.varint(runner);
    for (std::uint64_t& word : rec.random) ok = ok && r.fixed(word, 8);
    ok = ok && r.fixed(content, 4) && r.fixed(won, 1) && r.varint(rec.resultFrame) && r.varint(rec.raceFrames) &&
         r.varint(eventCount);
    if (!ok) return why = "the run is cut short or holds a malformed number", false;
    if (mode > std::uint32_t(Mode::timed)) return why = "the run names an unknown mode", false;
    if (won > 1) return why = "the run's result is neither a win nor a loss", false;
    if (level > kMaxIndex || runner > kMaxIndex) return why = "the run names no level or runner of this game", false;
    if (rec.resultFrame > kMaxFrames) return why = "the run's result lies past the longest race", false;
    if (rec.raceFrames > rec.resultFrame) return why = "the run's time is longer than the race before its result", false;
    // Must come before the reserve below, or a forged count could ask for gigabytes.
    if (eventCount > kMaxEvents) return why = "the run has too many presses", false;
    rec.mode = Mode(mode);
    rec.level = int(level);
    rec.runner = int(runner);
    rec.content = std::uint32_t(content);
    rec.won = won == 1;
    rec.events.reserve(eventCount);
    std::uint32_t frame = 0;
    for (std::uint32_t i = 0; i < eventCount; ++i) {
        std::uint32_t delta = 0;
        std::uint64_t action = 0;
        if (!r.varint(delta) || !r.fixed(action, 1)) return why = "the run is cut short or holds a malformed number", false;
        if (action >= std::uint64_t(Action::count)) return why = "the run holds an unknown action", false;
        // `frame` never exceeds resultFrame, so the subtraction cannot wrap. With a result at 500
        // and the last event at 480, a distance of 20 is taken and 21 refused.
        if (delta > rec.resultFrame - frame) return why = "the run has presses past the race's end", false;
        frame += delta;
        rec.events.push_back({frame, Action(action)});
    }
    if (!r.done()) return why = "the run has bytes past its end", false;
    out = std::move(rec);
    return true;
}

std::string RunRecord::toCode() const {
    const std::vector<std::uint8_t> bytes = encode();
    std::string code;
    code.reserve((bytes.size() * 4 + 2) / 3);
    std::size_t i = 0;
    // Each three bytes form a 24-bit number, sent as four characters from the highest six bits
    // down.
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = std::uint32_t(bytes[i]) << 16 | std::uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        for (int k = 3; k >= 0; --k) code.push_back(kAlphabet[(v >> (6 * k)) & 63]);
    }
    // One byte left over gives two characters, two bytes give three; the bits short of a full
    // character stay 0, as fromCode demands.
    if (const std::size_t left = bytes.size() - i; left > 0) {
        std::uint32_t v = std::uint32_t(bytes[i]) << 16;
        if (left == 2) v |= std::uint32_t(bytes[i + 1]) << 8;
        code.push_back(kAlphabet[(v >> 18) & 63]);
        code.push_back(kAlphabet[(v >> 12) & 63]);
        if (left == 2) code.push_back(kAlphabet[(v >> 6) & 63]);
    }
    return code;
}

bool RunRecord::fromCode(std::string_view code, RunRecord& out, std::string& why) {
    if (code.size() > kMaxCodeChars) return why = "the code is too long (over " + std::to_string(kMaxCodeChars) + " characters)", false;
    // Three bytes make four characters; a last group of one character holds no whole byte.
    if (code.size() % 4 == 1) return why = "the code is cut short: its length is not that of a challenge code", false;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(code.size() * 3 / 4);
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : code) {
        const int s = sextet(c);
        if (s < 0) return why = "the code holds a character that is not in a challenge code", false;
        // Old bits fall off the top of `acc` unharmed: at most 6 are still waiting when a
        // character adds its own 6.
        acc = (acc << 6) | std::uint32_t(s);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(std::uint8_t(acc >> bits));
        }
    }
    // The 2 or 4 bits the last character holds past the last byte: toCode writes them as 0.
    if (acc & ((1u << bits) - 1)) return why = "the code's last character is not the one a challenge code ends with", false;
    // An empty code gets this far with no bytes, and decode refuses it as cut short.
    return decode(bytes, out, why);
}

}  // namespace ts
