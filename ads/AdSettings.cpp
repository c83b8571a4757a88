/*
 * Reads a comma-separated list of settings into an AdSettings. parse changes a working copy and
 * hands it over only after the last item was accepted, so a bad item anywhere discards the whole
 * text. Items apply from left to right and later ones win: "no-fill,banner-fill=1" leaves banners
 * as the one kind that fills. An empty text is accepted and changes nothing.
 */
#include "ads/AdSettings.hpp"

#include <charconv>
#include <cmath>
#include <utility>

namespace ts {
namespace {

// Accepts the text only if all of it is one finite number from low to high, both ends included,
// and writes out only then. "1.5s" fails on the leftover character and an empty value on having
// nothing to read. The isfinite test is needed for NaN, which is neither below low nor above high
// and would pass the range check.
bool number(std::string_view text, float low, float high, float& out) {
    float v = 0.f;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v < low || v > high) return false;
    out = v;
    return true;
}

} // namespace

bool AdSettings::parse(std::string_view text, AdSettings& out, std::string& why) {
    if (text.size() > kMaxText) {
        why = "the ad settings are longer than " + std::to_string(kMaxText) + " characters";
        return false;
    }
    // Starts from the caller's values, so settings the text does not name stay as they were.
    AdSettings s = out;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        // The last item needs its own case: npos + 1 wraps to 0, so substr would return the same
        // text again and the loop would not end.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        // Doubled or trailing commas are harmless.
        if (item.empty()) continue;
        const std::size_t eq = item.find('=');
        const std::string_view name = item.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
        // Kept apart from the value being empty: "fill=" has a value, which number then refuses,
        // while "fill" has none and is reported as unknown.
        const bool hasValue = eq != std::string_view::npos;
        auto bad = [&](const char* expected) {
            why = "ad setting \"" + std::string(item) + "\": " + expected;
            return false;
        };
        if (!hasValue && name == "no-fill") {
            s.interstitialFill = s.bannerFill = s.videoFill = s.nativeFill = 0.f;
        } else if (!hasValue && name == "native-fails") {
            s.nativeFails = true;
        } else if (hasValue && name == "fill") {
            float f = 0.f;
            if (!number(value, 0.f, 1.f, f)) return bad("expected a chance from 0 to 1");
            s.interstitialFill = s.bannerFill = s.videoFill = s.nativeFill = f;
        } else if (hasValue && name == "video") {
            if (value == "finished") s.videoEnd = VideoEnd::Finished;
            else if (value == "skipped") s.videoEnd = VideoEnd::Skipped;
            else if (value == "failed") s.videoEnd = VideoEnd::Failed;
            else return bad("expected finished, skipped or failed");
        } else {
            // The tables point into the working copy s, so number writes straight to the field. A
            // new chance or time needs a row here and its name in the message below.
            const std::pair<std::string_view, float*> chances[] = {{"interstitial-fill", &s.interstitialFill},
                                                                   {"banner-fill", &s.bannerFill},
                                                                   {"video-fill", &s.videoFill},
                                                                   {"native-fill", &s.nativeFill}};
            const std::pair<std::string_view, float*> times[] = {{"delay", &s.loadDelay},
                                                                 {"video-length", &s.videoLength},
                                                                 {"close-after", &s.closeAfter},
                                                                 {"interstitial-length", &s.interstitialLength},
                                                                 {"cap", &s.frequencyCap}};
            bool known = false;
            for (const auto& [key, field] : chances)
                if (hasValue && name == key) {
                    if (!number(value, 0.f, 1.f, *field)) return bad("expected a chance from 0 to 1");
                    known = true;
                }
            for (const auto& [key, field] : times)
                if (hasValue && name == key) {
                    if (!number(value, 0.f, 600.f, *field)) return bad("expected seconds from 0 to 600");
                    known = true;
                }
            // A cap given in the text, even 0, wins over the one from the content.
            if (hasValue && name == "cap") s.contentCap = false;
            if (!known) {
                why = "unknown ad setting \"" + std::string(item) +
                      "\" (no-fill, fill=, interstitial-fill=, banner-fill=, video-fill=, native-fill=, delay=, video=, "
                      "video-length=, close-after=, interstitial-length=, cap=, native-fails)";
                return false;
            }
        }
    }
    out = s;
    return true;
}

} // namespace ts
