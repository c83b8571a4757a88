// AdSettings: how the simulated ad services behave (see SimulatedAds). Set from the command
// line (--ads) or by tests; every run with the same settings and seed gets the same ads.
//
//   --ads no-fill                      no request of any kind fills
//   --ads fill=0.7,delay=1.5           seven in ten requests fill; loads take 1.5 s
//   --ads video=skipped,native-fails   the next videos end skipped; native banners fail to show
//   --ads cap=0                        every interstitial and video asked for may fill
//
// Settings, separated by commas: no-fill; fill=F and interstitial-fill=F, banner-fill=F,
// video-fill=F, native-fill=F (the chance, 0 to 1, that a request of that kind fills);
// delay=S (seconds of real time a load takes, 0 to 600); video=finished|skipped|failed (how
// shown videos end when nobody closes them); video-length=S, close-after=S (when the close
// button of a full-screen ad appears) and interstitial-length=S (when an interstitial that
// nobody closes closes itself), 0 to 600 each; cap=S (the network's frequency cap: seconds,
// 0 to 600, after a full-screen ad the player did not ask for closes in which no other such ad
// fills; rewarded videos are never held back; 0: no cap); native-fails (showing a native
// banner raises an error). The game's cap is a setting of its content too (the ads manager's
// frequencyCap): the run takes it when its settings ask for it and cap= was not given.
#pragma once

#include <string>
#include <string_view>

namespace ts {

struct AdSettings {
    enum class VideoEnd { Finished, Skipped, Failed };

    float interstitialFill = 1.f;
    float bannerFill = 1.f;
    float videoFill = 1.f;
    float nativeFill = 1.f;
    float loadDelay = 1.f;
    VideoEnd videoEnd = VideoEnd::Finished;
    float videoLength = 6.f;
    float closeAfter = 2.f;
    float interstitialLength = 4.f;
    float frequencyCap = 30.f;
    bool contentCap = false;  // the content's cap replaces frequencyCap (cap= sets this false)
    bool nativeFails = false;

    static constexpr std::size_t kMaxText = 1024;

    // Applies `text` on top of `out`; false with the reason (and `out` unchanged) on a
    // setting it does not know, a value out of range or text longer than kMaxText.
    static bool parse(std::string_view text, AdSettings& out, std::string& why);
};

} // namespace ts
