// RunRecord: one race as it was run, small enough to keep for every level and to send in a
// link. A race is deterministic frame for frame, so its level, its runner, the world's random
// state and the content it was built from, with the frames at which the player acted, replay
// it exactly: the record holds those and the result they led to, nothing per frame.
//
// Frames count from the race scene's first frame (0). Events are in frame order; several may
// share a frame and then apply in the order given.
//
// The binary form (encode/decode) is versioned and carries its own checksum; the code is that
// form in URL-safe base64 without padding, for links and chat messages. Both are read as hostile:
// decode refuses, with a reason and nothing changed, a wrong version, a bad checksum, a
// truncated or oversized form, out-of-range fields and events out of order or past the result.
// Only the canonical form is taken (shortest varints), so a record read encodes back to the
// very bytes it came from.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

struct RunRecord {
    static constexpr std::uint8_t kVersion = 1;
    static constexpr std::size_t kMaxEvents = 1024;
    // No race of the game lasts this long (ten minutes at 60 frames a second).
    static constexpr std::uint32_t kMaxFrames = 36'000;
    // The highest level and runner index a record may name; the game checks its own counts.
    static constexpr std::uint32_t kMaxIndex = 1000;
    // Caps of the binary form and of the code. The longest record decode takes (kMaxEvents
    // events, at most 281 of them 128 frames or more after the one before, every field at its
    // largest) is 2,384 bytes: every record within the caps above fits.
    static constexpr std::size_t kMaxBytes = 2400;
    static constexpr std::size_t kMaxCodeChars = (kMaxBytes * 4 + 2) / 3;

    enum class Mode : std::uint8_t { race = 0,
                                     timed = 1 };

    // What the player did. New actions go at the end, before `count`, so older records keep
    // their meaning.
    enum class Action : std::uint8_t {
        press = 0,      // the screen, a button or Space went down
        release = 1,    // and came up
        start = 2,      // the tap that starts the race (after the count-down)
        pause = 3,      // the race paused (the pause button, the back key, the game hidden)
        resume = 4,     // and went on
        skip = 5,       // the timed mode's cut scene skipped
        extraTime = 6,  // the timed mode's extra time taken
        // The race paused after its frame's hooks had run (the timed mode reads the back key
        // there) or between frames (the game went to the background): where `pause`, a tap,
        // takes effect at the start of its frame, this one does at the end of it.
        pauseAtEnd = 7,
        count
    };

    struct Event {
        std::uint32_t frame = 0;
        Action action = Action::press;
        bool operator==(const Event&) const = default;
    };

    Mode mode = Mode::race;
    int level = 0;                          // the level's index, from 0
    int runner = 0;                         // the character raced, from 0
    std::array<std::uint64_t, 4> random{};  // the world's random state as the race scene began
    std::uint32_t content = 0;              // fingerprint of the content the race was built from
    std::vector<Event> events;
    bool won = false;
    std::uint32_t resultFrame = 0;  // the frame the result was taken
    std::uint32_t raceFrames = 0;   // from the start tap to the result: the run's time

    bool operator==(const RunRecord&) const = default;

    // The binary form, checksum included.
    std::vector<std::uint8_t> encode() const;
    // False with `why` set, and `out` untouched, for anything but a well-formed record.
    static bool decode(std::span<const std::uint8_t> bytes, RunRecord& out, std::string& why);

    // The challenge code: the binary form in URL-safe base64, no padding. fromCode takes only
    // the canonical code: unused bits of the last character must be 0, so one run has one code.
    std::string toCode() const;
    static bool fromCode(std::string_view code, RunRecord& out, std::string& why);

    // CRC-32 (the zlib polynomial) of `bytes`, continuing from `crc`: the form's checksum, and
    // the content fingerprint over the content's files.
    static std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);
};

}  // namespace ts
