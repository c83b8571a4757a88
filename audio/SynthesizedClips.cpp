#include "audio/SynthesizedClips.hpp"

#include "engine/media/AudioClipLibrary.hpp"
#include "engine/media/Loudness.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <span>
#include <utility>
#include <vector>

namespace ts {
namespace {

constexpr double kRate = PcmBuffer::kRate;
constexpr double kTau = 2.0 * std::numbers::pi;

// One period of each waveform, band-limited by having few harmonics, read with linear
// interpolation. Built once per process, on first use.
enum class Wave { Sine = 0, Soft = 1, Reed = 2 };
constexpr int kTableSize = 2048;
constexpr int kFractionBits = 21;  // 32 bits of phase minus the 11 of the table's index

class Waves {
public:
    Waves() {
        // Harmonic weights: a pure tone, a mellow triangle-like one, a hollow reedy square.
        const std::array<std::array<double, 8>, 3> weights{{
            {1, 0, 0, 0, 0, 0, 0, 0},
            {1, 0.18, 0.11, 0.05, 0.03, 0, 0, 0},
            {1, 0, 1.0 / 3, 0, 1.0 / 5, 0, 1.0 / 7, 0},
        }};
        for (std::size_t w = 0; w < weights.size(); ++w) {
            double peak = 0;
            for (int i = 0; i <= kTableSize; ++i) {
                double v = 0;
                for (std::size_t h = 0; h < 8; ++h) v += weights[w][h] * std::sin(kTau * double(h + 1) * i / kTableSize);
                tables_[w][std::size_t(i)] = float(v);
                peak = std::max(peak, std::abs(v));
            }
            for (float& v : tables_[w]) v = float(v / peak);
        }
    }
    // A phase is a 32-bit fraction of a turn, so it wraps by itself.
    static std::uint32_t increment(double hz) { return std::uint32_t(std::llround(hz / kRate * 4294967296.0)); }
    float at(Wave w, std::uint32_t phase) const {
        const std::uint32_t i = phase >> kFractionBits;
        const float f = float(phase & ((1u << kFractionBits) - 1)) * (1.f / float(1u << kFractionBits));
        const float* t = tables_[std::size_t(w)].data();
        return t[i] + (t[i + 1] - t[i]) * f;
    }

private:
    std::array<std::array<float, kTableSize + 1>, 3> tables_{};
};

double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A pitched sound: one to three notes under one envelope. Its loudness: a linear attack, a
// decay from 1 towards `sustain` (time constant `decay` seconds; 0 for none), and a linear
// release that reaches 0 at its end. Equal tones give equal samples.
struct Tone {
    double length = 0;  // frames
    std::array<double, 3> hz{440, 0, 0};  // 0: no note
    float gain = 0.2f;
    Wave wave = Wave::Sine;
    double attack = 0.01, decay = 0, sustain = 1, release = 0.05;  // seconds
    double vibrato = 0;  // depth, as a fraction of the pitch, at 5.5 Hz
    friend bool operator==(const Tone&, const Tone&) = default;
};

std::uint32_t nextNoise(std::uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}
float noiseSample(std::uint32_t& s) { return float(nextNoise(s) >> 8) / float(1 << 23) - 1.f; }

const Waves& waves() {
    static const Waves w;
    return w;
}

// The samples of a tone from its start, for N of its notes. Loops keep their state in locals,
// so the compiler can hold it in registers.
template <int N> void renderTone(const Tone& t, std::vector<float>& out) {
    const int n = int(out.size());
    const float toFull = float(1.0 / std::max(1.0, t.attack * kRate));
    const float toEnd = float(1.0 / std::max(1.0, t.release * kRate));
    const float decayStep = t.decay > 0 ? float(std::exp(-1.0 / (t.decay * kRate))) : 1.f;
    const float sustain = float(t.sustain), vibrato = float(t.vibrato), gain = t.gain / float(N);
    const Wave wave = t.wave;
    const Waves& w = waves();
    std::array<std::uint32_t, N> phase{}, inc{};
    for (std::size_t v = 0; v < N; ++v) inc[v] = Waves::increment(t.hz[v]);
    std::uint32_t vibPhase = 0;
    const std::uint32_t vibInc = Waves::increment(5.5);
    float decayed = 1.f;
    for (int i = 0; i < n; ++i) {
        const float gate = std::min(1.f, std::min(float(i) * toFull, float(n - i) * toEnd));
        float sum = 0.f;
        for (std::size_t v = 0; v < N; ++v) sum += w.at(wave, phase[v]);
        out[std::size_t(i)] = gate * (sustain + (1.f - sustain) * decayed) * gain * sum;
        decayed *= decayStep;
        if (vibrato > 0.f) {
            const float bend = 1.f + vibrato * w.at(Wave::Sine, vibPhase);
            vibPhase += vibInc;
            for (std::size_t v = 0; v < N; ++v) phase[v] += std::uint32_t(std::int64_t(float(std::int64_t(inc[v])) * bend));
        } else {
            for (std::size_t v = 0; v < N; ++v) phase[v] += inc[v];
        }
    }
}

std::vector<float> toneSamples(const Tone& t) {
    std::vector<float> out(static_cast<std::size_t>(std::max(0.0, t.length)));
    if (t.hz[2] > 0)
        renderTone<3>(t, out);
    else if (t.hz[1] > 0)
        renderTone<2>(t, out);
    else
        renderTone<1>(t, out);
    return out;
}

// A drum whose pitch falls from `fromHz` to `toHz`.
std::vector<float> kickSamples(float gain, double fromHz = 150, double toHz = 46) {
    const int n = int(0.3 * kRate);
    std::vector<float> out(static_cast<std::size_t>(n));
    const Waves& w = waves();
    float sweep = 1.f, amp = 1.f;
    const float sweepStep = float(std::exp(-1.0 / (0.03 * kRate))), ampStep = float(std::exp(-1.0 / (0.09 * kRate)));
    const float toFull = float(1.0 / (0.002 * kRate)), toEnd = float(1.0 / (0.05 * kRate));
    const float low = float(Waves::increment(toHz)), range = float(Waves::increment(fromHz)) - low;
    std::uint32_t phase = 0;
    for (int i = 0; i < n; ++i) {
        const float edge = std::min(1.f, std::min(float(i) * toFull, float(n - i) * toEnd));
        out[std::size_t(i)] = amp * edge * gain * w.at(Wave::Sine, phase);
        phase += std::uint32_t(low + range * sweep);
        sweep *= sweepStep;
        amp *= ampStep;
    }
    return out;
}

// Noise through a first difference (bright), decaying with time constant `decay`; `body`
// adds a short low tone under it (a snare's shell). `seed` picks the hiss.
std::vector<float> noiseSamples(float gain, double seconds, double decay, std::uint32_t seed, float body = 0.f,
                                double bodyHz = 185) {
    const int n = int(seconds * kRate);
    std::vector<float> out(static_cast<std::size_t>(n));
    const Waves& w = waves();
    float amp = 1.f, bodyAmp = 1.f, last = 0.f;
    const float step = float(std::exp(-1.0 / (decay * kRate))), bodyStep = float(std::exp(-1.0 / (0.04 * kRate)));
    const float toFull = float(1.0 / (0.001 * kRate)), toEnd = float(1.0 / (0.01 * kRate));
    std::uint32_t phase = 0, noise = seed;
    const std::uint32_t inc = Waves::increment(bodyHz);
    for (int i = 0; i < n; ++i) {
        const float white = noiseSample(noise);
        const float bright = (white - last) * 0.5f;
        last = white;
        const float edge = std::min(1.f, std::min(float(i) * toFull, float(n - i) * toEnd));
        out[std::size_t(i)] = edge * gain * (amp * bright + body * bodyAmp * w.at(Wave::Sine, phase));
        amp *= step;
        bodyAmp *= bodyStep;
        phase += inc;
    }
    return out;
}

// A clip being made: sounds are listed at their start, then mixed in that order, a window of
// frames at a time, each frame getting the same sums in the same order as if the clip were mixed
// whole; with `wrap`, what runs past the end carries on from the start (loops). A tone played
// again is mixed from the samples made the first time, let go after the last window it is heard
// in. take16() goes through the windows twice (once to measure, once to keep), so only the
// 16-bit samples and one window of floats are ever in memory, never the clip as floats.
class Renderer {
public:
    static constexpr std::size_t kWindow = 1 << 16;  // frames, about 1.5 s

    Renderer(std::size_t frames, bool wrap) : frames_(frames), wrap_(wrap) {}

    void play(double start, const Tone& t) {
        auto it = std::find(tones_.begin(), tones_.end(), t);
        if (it == tones_.end()) it = tones_.insert(tones_.end(), t);
        sounds_.push_back({start, std::size_t(it - tones_.begin()), nullptr});
    }
    // The samples are copied once, however often they are mixed.
    void mix(double start, const std::vector<float>& samples) {
        auto it = std::find_if(mixed_.begin(), mixed_.end(), [&](const auto& m) { return m.first == &samples; });
        if (it == mixed_.end()) it = mixed_.insert(mixed_.end(), {&samples, std::make_shared<const std::vector<float>>(samples)});
        sounds_.push_back({start, 0, it->second.get()});
    }

    // The clip as floats, whole.
    PcmBuffer take() const {
        PcmBuffer pcm(frames_, 1, SampleFormat::Float32);
        if (frames_ > 0) pass(
            frames_, [&](std::size_t, std::span<float> out) { return out; }, pcm.floats(), [](std::size_t, std::span<const float>) {});
        return pcm;
    }
    // The clip at `targetLufs`, rounded to 16 bits: the same samples as take() scaled by
    // Loudness::gainTo and converted.
    PcmBuffer take16(double targetLufs) const {
        std::vector<float> window(std::min(kWindow, frames_));
        auto into = [&](std::size_t, std::span<float> out) { return out; };
        Loudness::Meter meter;
        pass(kWindow, into, window, [&](std::size_t, std::span<const float> samples) { meter.add(samples); });
        const float gain = meter.gainTo(targetLufs);
        PcmBuffer pcm(frames_, 1, SampleFormat::Int16);
        pass(kWindow, into, window, [&](std::size_t first, std::span<const float> samples) {
            for (std::size_t i = 0; i < samples.size(); ++i) pcm.setSample(first + i, 0, samples[i] * gain);
        });
        return pcm;
    }

private:
    struct Sound {
        double start;
        std::size_t tone;                   // into tones_, for a tone
        const std::vector<float>* samples;  // else one of mixed_
    };

    std::size_t lengthOf(const Sound& s) const {
        return s.samples ? s.samples->size() : static_cast<std::size_t>(std::max(0.0, tones_[s.tone].length));
    }
    // The frames a sound covers: [from, from + direct) and, wrapped, [0, wrapped).
    struct Reach {
        std::size_t from = 0, direct = 0, wrapped = 0;
    };
    Reach reach(const Sound& s) const {
        Reach r;
        r.from = std::size_t(s.start);
        const std::size_t n = lengthOf(s);
        if (r.from >= frames_) return {r.from, 0, 0};
        r.direct = std::min(n, frames_ - r.from);
        // Sounds are shorter than the loop, so one wrap is all there is.
        if (wrap_) r.wrapped = std::min(n, r.direct + frames_) - r.direct;
        return r;
    }

    // Mixes the clip `window` frames at a time into the span `into` gives for each window's
    // first frame, zeroed here, and hands each to `each`.
    template <class Into, class Each> void pass(std::size_t window, Into&& into, std::span<float> buffer, Each&& each) const {
        const std::size_t windows = (frames_ + window - 1) / window;
        std::vector<std::size_t> last(tones_.size(), 0);  // the last window a tone is heard in
        for (const Sound& s : sounds_) {
            if (s.samples) continue;
            const Reach r = reach(s);
            if (r.direct > 0) last[s.tone] = std::max(last[s.tone], (r.from + r.direct - 1) / window);
        }
        std::vector<std::vector<float>> made(tones_.size());
        for (std::size_t w = 0; w < windows; ++w) {
            const std::size_t first = w * window, count = std::min(window, frames_ - first);
            const std::span<float> out = into(first, buffer).first(count);
            std::fill(out.begin(), out.end(), 0.f);
            for (const Sound& s : sounds_) {
                const Reach r = reach(s);
                const bool inDirect = r.from < first + count && r.from + r.direct > first;
                const bool inWrapped = r.wrapped > first;
                if (!inDirect && !inWrapped) continue;
                const std::vector<float>* samples = s.samples;
                if (!samples) {
                    std::vector<float>& tone = made[s.tone];
                    if (tone.empty()) tone = toneSamples(tones_[s.tone]);
                    samples = &tone;
                }
                if (inDirect)
                    for (std::size_t j = std::max(r.from, first); j < std::min(r.from + r.direct, first + count); ++j)
                        out[j - first] += (*samples)[j - r.from];
                if (inWrapped)
                    for (std::size_t j = first; j < std::min(r.wrapped, first + count); ++j) out[j - first] += (*samples)[j + r.direct];
            }
            each(first, std::span<const float>(out));
            for (std::size_t t = 0; t < made.size(); ++t)
                if (last[t] <= w && !made[t].empty()) std::vector<float>().swap(made[t]);
        }
    }

    std::size_t frames_;
    bool wrap_;
    std::vector<Tone> tones_;  // each one once
    std::vector<Sound> sounds_;
    std::vector<std::pair<const void*, std::shared_ptr<const std::vector<float>>>> mixed_;  // by the caller's address
};

// ---- Music: chords, bass, a lead and light drums, on a grid of beats ----

struct Bar {
    std::array<int, 3> chord;  // MIDI notes of the pad
    int root;                  // MIDI note of the bass
    bool drums = true;         // false in a break: no kick, snare or hats, the bass on the one only
    bool fill = false;         // a snare run over the last beat, into the next section
};
// A lead note: when (beats into the loop), how long (beats), which (MIDI).
struct LeadNote {
    double beat, beats;
    int note;
};

struct Song {
    int bpm;
    std::vector<Bar> bars;  // four beats each
    std::vector<LeadNote> lead;
    std::vector<double> bassPattern;  // beats within a bar where the bass plays ...
    std::vector<int> bassSteps;       // ... and the interval above the root it plays there
    double bassBeats;                 // each bass note's length
    std::vector<double> kicks, snares, hats;  // beats within a bar
    float padGain, bassGain, leadGain, kickGain, snareGain, hatGain;
    Wave leadWave;

    // Appends a phrase whose beats count from `bar`'s start.
    void phrase(int bar, std::initializer_list<LeadNote> notes) {
        for (LeadNote n : notes) {
            n.beat += 4.0 * bar;
            lead.push_back(n);
        }
    }
};

// Samples before normalising: scale does not matter, only the balance of the parts.
Renderer renderSong(const Song& s) {
    // Tempos are chosen so a beat is a whole number of frames (and so is a sixteenth).
    const double beat = kRate * 60.0 / s.bpm;
    const std::size_t frames = std::size_t(std::llround(beat * 4.0 * double(s.bars.size())));
    Renderer r(frames, true);
    const std::vector<float> kick = kickSamples(s.kickGain);
    const std::vector<float> snare = noiseSamples(s.snareGain, 0.18, 0.05, 0x2545f491u, 0.6f);
    const std::vector<float> hat = noiseSamples(s.hatGain, 0.05, 0.012, 0x9e3779b9u);
    // The fill's hits grow louder towards the next bar.
    std::array<std::vector<float>, 4> fillHits;
    for (std::size_t k = 0; k < fillHits.size(); ++k)
        fillHits[k] = noiseSamples(s.snareGain * (0.45f + 0.18f * float(k)), 0.12, 0.035, 0x2545f491u + std::uint32_t(k), 0.6f);
    for (std::size_t b = 0; b < s.bars.size(); ++b) {
        const Bar& bar = s.bars[b];
        const double at = double(b) * 4.0 * beat;
        // The pad holds over into the next bar a little, so chords change without a gap.
        const std::array<double, 3> chord{midiHz(bar.chord[0]), midiHz(bar.chord[1]), midiHz(bar.chord[2])};
        r.play(at, {beat * 4.4, chord, s.padGain * 3.f, Wave::Soft, 0.12, 0, 1, 0.5});
        for (std::size_t i = 0; i < s.bassPattern.size(); ++i) {
            if (!bar.drums && s.bassPattern[i] > 0) break;
            const double length = bar.drums ? s.bassBeats : 3.5;
            r.play(at + s.bassPattern[i] * beat, {length * beat, {midiHz(bar.root + s.bassSteps[i]), 0, 0}, s.bassGain,
                                                  Wave::Soft, 0.005, 0.18, 0.45, 0.04});
        }
        if (!bar.drums) continue;
        const double drumsEnd = bar.fill ? 3.0 : 4.0;
        for (double k : s.kicks) r.mix(at + k * beat, kick);
        for (double sn : s.snares)
            if (sn < drumsEnd) r.mix(at + sn * beat, snare);
        for (double h : s.hats)
            if (h < drumsEnd) r.mix(at + h * beat, hat);
        if (bar.fill)
            for (std::size_t k = 0; k < fillHits.size(); ++k) r.mix(at + (3.0 + 0.25 * double(k)) * beat, fillHits[k]);
    }
    for (const LeadNote& n : s.lead)
        r.play(n.beat * beat,
               {n.beats * beat, {midiHz(n.note), 0, 0}, s.leadGain, s.leadWave, 0.01, 0.25, 0.55, 0.06, 0.004});
    return r;
}

// A calm loop in C major at 100 bpm, sixteen bars (38.4 s): the tune twice over C Am F G, a
// second part over F G Em Am, a two-bar break with no drums, and two bars that lead back.
Renderer menuMusic() {
    Song s;
    s.bpm = 100;
    const Bar c{{60, 64, 67}, 48}, am{{57, 60, 64}, 45}, f{{57, 60, 65}, 41}, g{{55, 59, 62}, 43},
        em{{55, 59, 64}, 40}, dm{{57, 62, 65}, 38};
    Bar gFill = g, dmBreak = dm, gBreak = g;
    gFill.fill = true;
    dmBreak.drums = gBreak.drums = false;
    s.bars = {c, am, f, g, c, am, f, gFill, f, g, em, am, dmBreak, gBreak, f, gFill};
    s.phrase(0, {
        {0, 1, 76},   {1, 0.5, 79},  {1.5, 0.5, 77}, {2, 1, 76},    {3, 0.5, 74},   {3.5, 0.5, 72},  // C
        {4, 1, 72},   {5, 1, 76},    {6, 1.5, 81},   {7.5, 0.5, 79},                                   // Am
        {8, 1, 81},   {9, 0.5, 79},  {9.5, 0.5, 77}, {10, 1, 76},   {11, 1, 72},                      // F
        {12, 1, 74},  {13, 0.5, 71}, {13.5, 0.5, 74}, {14, 1.5, 79},                                   // G, rest
    });
    // The second time the tune ends higher and runs on into the second part.
    s.phrase(4, {
        {0, 1, 76},   {1, 0.5, 79},  {1.5, 0.5, 77}, {2, 1, 76},    {3, 1, 79},                      // C
        {4, 1.5, 84}, {5.5, 0.5, 83}, {6, 1, 81},    {7, 1, 76},                                       // Am
        {8, 1, 77},   {9, 0.5, 81},  {9.5, 0.5, 84}, {10, 1, 81},   {11, 1, 77},                      // F
        {12, 1, 79},  {13, 1, 74},   {14, 1, 71},    {15, 1, 74},                                      // G
    });
    s.phrase(8, {
        {0, 1.5, 72}, {1.5, 0.5, 74}, {2, 1, 76},    {3, 1, 77},                                       // F
        {4, 1.5, 79}, {5.5, 0.5, 77}, {6, 2, 74},                                                      // G
        {8, 1, 71},   {9, 1, 74},    {10, 1.5, 79},  {11.5, 0.5, 76},                                  // Em
        {12, 2, 76},  {14, 1, 72},   {15, 1, 69},                                                      // Am
    });
    s.phrase(12, {{0, 3, 74}, {3, 1, 77}, {4, 3.5, 79}});                        // break: long notes
    s.phrase(14, {{0, 1, 72}, {1, 1, 76}, {2, 1, 81}, {3, 1, 79}, {4, 2, 74}, {6, 1, 71}});  // back to the top
    s.bassPattern = {0, 1.5, 2, 3.5};
    s.bassSteps = {0, 7, 0, 12};
    s.bassBeats = 1.2;
    s.kicks = {0, 2};
    s.snares = {1, 3};
    s.hats = {0.5, 1.5, 2.5, 3.5};
    s.padGain = 0.07f, s.bassGain = 0.22f, s.leadGain = 0.16f, s.kickGain = 0.35f, s.snareGain = 0.1f, s.hatGain = 0.08f;
    s.leadWave = Wave::Sine;
    return renderSong(s);
}

// A driving loop in A minor at 126 bpm, sixteen bars (30.5 s): the riff twice over Am F C G,
// a second part over Dm F G E, a two-bar break with no drums, and C G with a fill back in.
Renderer raceMusic() {
    Song s;
    s.bpm = 126;
    const Bar am{{57, 60, 64}, 45}, f{{57, 60, 65}, 41}, c{{55, 60, 64}, 48}, g{{55, 59, 62}, 43},
        dm{{57, 62, 65}, 38}, e{{56, 59, 64}, 40};
    Bar gFill = g, eFill = e, amBreak = am, fBreak = f;
    gFill.fill = eFill.fill = true;
    amBreak.drums = fBreak.drums = false;
    s.bars = {am, f, c, g, am, f, c, gFill, dm, f, g, eFill, amBreak, fBreak, c, gFill};
    const std::initializer_list<LeadNote> riff = {
        {0, 0.5, 69},  {0.5, 0.5, 72},  {1, 0.5, 76},  {1.5, 0.5, 81},  {2, 1, 79},  {3, 1, 76},  // Am
        {4, 0.5, 81},  {4.5, 0.5, 77},  {5, 0.5, 72},  {5.5, 0.5, 77},  {6, 1, 81},  {7, 1, 79},  // F
        {8, 0.5, 79},  {8.5, 0.5, 76},  {9, 0.5, 72},  {9.5, 0.5, 76},  {10, 1, 79}, {11, 1, 84}, // C
    };
    // The first time the phrase stays open; the second time it runs higher and climbs on.
    s.phrase(0, riff);
    s.phrase(3, {{0, 1, 83}, {1, 0.5, 81}, {1.5, 0.5, 79}, {2, 1, 74}});
    s.phrase(4, {
        {0, 0.5, 69},  {0.5, 0.5, 72},  {1, 0.5, 76},  {1.5, 0.5, 81},  {2, 1, 84},     {3, 1, 81},  // Am
        {4, 0.5, 77},  {4.5, 0.5, 81},  {5, 0.5, 84},  {5.5, 0.5, 81},  {6, 0.5, 77},   {6.5, 0.5, 72}, {7, 1, 77},  // F
        {8, 1, 76},    {9, 0.5, 79},    {9.5, 0.5, 84}, {10, 0.5, 88},  {10.5, 0.5, 84}, {11, 1, 79}, // C
    });
    s.phrase(7, {{0, 0.5, 74}, {0.5, 0.5, 79}, {1, 0.5, 83}, {1.5, 0.5, 86}, {2, 1, 83}});
    s.phrase(8, {
        {0, 1, 77},    {1, 0.5, 74},   {1.5, 0.5, 77}, {2, 1, 81},     {3, 1, 77},                  // Dm
        {4, 0.5, 81},  {4.5, 0.5, 84}, {5, 1, 81},     {6, 0.5, 77},   {6.5, 0.5, 72}, {7, 1, 77},  // F
        {8, 0.5, 79},  {8.5, 0.5, 83}, {9, 0.5, 86},   {9.5, 0.5, 83}, {10, 1, 79},    {11, 1, 74}, // G
        {12, 1.5, 76}, {13.5, 0.5, 80}, {14, 1, 83},                                                // E
    });
    s.phrase(12, {{0, 2, 76}, {2, 2, 72}, {4, 3, 77}});  // break: long notes over the pad
    s.phrase(14, {{0, 0.5, 76}, {0.5, 0.5, 79}, {1, 0.5, 84}, {1.5, 0.5, 79}, {2, 1, 76},
                  {4, 0.5, 74}, {4.5, 0.5, 79}, {5, 0.5, 83}, {5.5, 0.5, 79}, {6, 1, 74}});
    s.bassPattern = {0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5};
    s.bassSteps = {0, 0, 12, 0, 0, 0, 12, 7};
    s.bassBeats = 0.45;
    s.kicks = {0, 1, 2, 3};
    s.snares = {1, 3};
    s.hats = {0.5, 1.5, 2.5, 3.5, 3.75};
    s.padGain = 0.05f, s.bassGain = 0.2f, s.leadGain = 0.13f, s.kickGain = 0.42f, s.snareGain = 0.2f, s.hatGain = 0.1f;
    s.leadWave = Wave::Reed;
    return renderSong(s);
}

// A bright blip under 0.1 s.
Renderer click() {
    Renderer r(std::size_t(0.05 * kRate), false);
    r.play(0, {0.05 * kRate, {1400, 0, 0}, 0.6f, Wave::Sine, 0.001, 0.008, 0, 0.01});
    r.play(0, {0.03 * kRate, {2800, 0, 0}, 0.2f, Wave::Sine, 0.001, 0.004, 0, 0.01});
    const std::vector<float> tick = noiseSamples(0.15f, 0.012, 0.003, 0x68e31da4u);
    r.mix(0, tick);
    return r;
}

// Up an arpeggio to a held major chord with a glitter of short high pings over it, 1.5 s.
Renderer levelComplete() {
    Renderer r(std::size_t(1.5 * kRate), false);
    const std::array<int, 4> up{72, 76, 79, 84};
    for (std::size_t i = 0; i < up.size(); ++i)
        r.play(double(i) * 0.09 * kRate, {0.2 * kRate, {midiHz(up[i]), 0, 0}, 0.25f, Wave::Soft, 0.005, 0.08, 0.4, 0.05});
    r.play(0.38 * kRate, {1.1 * kRate, {midiHz(72), midiHz(79), midiHz(84)}, 0.42f, Wave::Soft, 0.01, 0.35, 0.3, 0.5});
    r.play(0.38 * kRate, {1.1 * kRate, {midiHz(88), midiHz(91), 0}, 0.28f, Wave::Soft, 0.01, 0.35, 0.3, 0.5});
    // Notes of the chord two octaves up, struck like a bell and fading one after another.
    const std::array<int, 6> glints{96, 100, 103, 108, 103, 107};
    for (std::size_t i = 0; i < glints.size(); ++i)
        r.play((0.38 + 0.075 * double(i)) * kRate,
               {0.16 * kRate, {midiHz(glints[i]), 0, 0}, 0.12f / (1.f + 0.25f * float(i)), Wave::Sine, 0.002, 0.035, 0, 0.03});
    return r;
}

// Down four steps, the last one long and wavering, 1.5 s.
Renderer levelFailed() {
    Renderer r(std::size_t(1.5 * kRate), false);
    const std::array<int, 4> down{67, 66, 65, 64};
    for (std::size_t i = 0; i < down.size(); ++i) {
        const bool last = i + 1 == down.size();
        const double at = double(i) * 0.28 * kRate, length = (last ? 0.64 : 0.26) * kRate, release = last ? 0.35 : 0.05;
        const double decay = last ? 0.5 : 0.2, vibrato = last ? 0.012 : 0.0;
        r.play(at, {length, {midiHz(down[i]), 0, 0}, 0.3f, Wave::Reed, 0.01, decay, 0.5, release, vibrato});
        r.play(at, {length, {midiHz(down[i] - 12), 0, 0}, 0.2f, Wave::Soft, 0.01, 0.3, 0.5, release});
    }
    return r;
}

struct Maker {
    const char* name;
    AudioKind kind;
    Renderer (*make)();
    std::size_t frames;  // what make() gives
};
// Music: sixteen bars of four whole-frame beats (26460 frames at 100 bpm, 21000 at 126).
constexpr std::array<Maker, 5> kMakers{{
    {"MenuMusic", AudioKind::Music, menuMusic, 64 * 26460},
    {"RaceMusic", AudioKind::Music, raceMusic, 64 * 21000},
    {"Click", AudioKind::Effect, click, std::size_t(0.05 * kRate)},
    {"LevelComplete", AudioKind::Jingle, levelComplete, std::size_t(1.5 * kRate)},
    {"LevelFailed", AudioKind::Jingle, levelFailed, std::size_t(1.5 * kRate)},
}};

const Maker* maker(std::string_view name) {
    for (const Maker& m : kMakers)
        if (name == m.name) return &m;
    return nullptr;
}

PcmBuffer rendered(const Maker& m) {
    PcmBuffer pcm = m.make().take();
    const float gain = Loudness::gainTo(pcm, SynthesizedClips::targetLoudness(m.kind));
    for (float& v : pcm.floats()) v *= gain;
    return pcm;
}

// What a clip holds: the same rounded to 16 bits, made without the whole clip as floats.
PcmBuffer made(const Maker& m) { return m.make().take16(SynthesizedClips::targetLoudness(m.kind)); }

} // namespace

std::vector<std::string> SynthesizedClips::names() {
    std::vector<std::string> out;
    for (const Maker& m : kMakers) out.emplace_back(m.name);
    return out;
}

bool SynthesizedClips::loops(std::string_view name) { return kind(name) == AudioKind::Music; }

AudioKind SynthesizedClips::kind(std::string_view name) {
    const Maker* m = maker(name);
    return m ? m->kind : AudioKind::Effect;
}

double SynthesizedClips::targetLoudness(AudioKind kind) {
    switch (kind) {
    case AudioKind::Music: return -18.0;
    case AudioKind::Jingle: return -17.0;
    case AudioKind::Effect: break;
    }
    return -20.0;
}

PcmBuffer SynthesizedClips::synthesize(std::string_view name) {
    const Maker* m = maker(name);
    return m ? made(*m) : PcmBuffer{};
}

PcmBuffer SynthesizedClips::render(std::string_view name) {
    const Maker* m = maker(name);
    return m ? rendered(*m) : PcmBuffer{};
}

void registerSynthesizedClips(AudioClipLibrary& library) {
    // Names and lengths now (from the makers' own frame counts); the samples when a sound
    // device first needs them, or in the background once one is open.
    for (const Maker& m : kMakers)
        library.add({m.name, double(m.frames) / PcmBuffer::kRate, m.kind == AudioKind::Music, nullptr, m.kind,
                     [&m] { return made(m); }});
}

void registerSynthesizedClips() { registerSynthesizedClips(AudioClipLibrary::global()); }

} // namespace ts
