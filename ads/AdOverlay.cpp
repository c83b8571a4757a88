/*
 * Turns the state of the simulated ads into coloured, labelled boxes for the window to paint, and
 * passes viewer and close requests back to the simulation. No ad state is kept here: panels builds
 * its list afresh from ads_ at each call. The list runs from back to front, so banners and native
 * boxes go in first and the full-screen ad last. closeButton places both the painted button and
 * the area that closeControl reports, so the two agree.
 */
#include "ads/AdOverlay.hpp"

#include "ads/SimulatedAds.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace ts {
namespace {

constexpr float kPointsWide = 360.f;  // the ad services' boxes are points of a screen this wide

// Pixels per point, taken from the width alone: a screen 720 wide gives 2, so a 50-point banner is
// 100 pixels high whatever the screen's height.
float pointScale(glm::ivec2 size) { return float(size.x) / kPointsWide; }

PixelRect box(float x, float y, float w, float h) { return {{x, y}, {x + w, y + h}}; }

} // namespace

void AdOverlay::setViewer(bool viewer) { ads_.setViewer(viewer); }

bool AdOverlay::covering() const { return ads_.fullScreen() != nullptr; }

bool AdOverlay::close() { return ads_.close(); }

const std::string& AdOverlay::closePath() const {
    // Static because the caller gets a reference, which has to stay valid after the call.
    static const std::string path = kClosePath;
    return path;
}

PixelRect AdOverlay::closeButton(glm::ivec2 size) {
    const float s = pointScale(size);
    // Starting 64 points from the right edge with a width of 48 leaves a margin of 16, the same as
    // above the button.
    return box(float(size.x) - 64.f * s, 16.f * s, 48.f * s, 48.f * s);
}

std::vector<OverlaySource::Panel> AdOverlay::panels(glm::ivec2 size) const {
    std::vector<Panel> out;
    const float s = pointScale(size), w = float(size.x), h = float(size.y);
    const glm::vec4 white{1.f}, dark{0.08f, 0.09f, 0.12f, 1.f}, accent{0.96f, 0.74f, 0.16f, 1.f};
    auto add = [&](PixelRect r, glm::vec4 colour, std::string text = {}, float points = 0.f, glm::vec4 textColour = glm::vec4(1.f)) {
        out.push_back({r, colour, std::move(text), points * s, textColour});
    };
    for (const SimulatedAds::OnScreen& a : ads_.onScreen()) {
        switch (a.kind) {
        case SimulatedAds::Kind::Banner: {
            const float bh = 50.f * s, bw = std::min(w, 320.f * s);
            using P = AdSdk::BannerPosition;
            const bool top = a.position == P::Top || a.position == P::TopLeft || a.position == P::TopRight;
            const bool left = a.position == P::TopLeft || a.position == P::BottomLeft;
            const bool right = a.position == P::TopRight || a.position == P::BottomRight;
            // At 1080 wide the scale is 3 and bw is 960: a centred strip starts at 60, a
            // right-hand one at 120.
            const float x = left ? 0.f : right ? w - bw : (w - bw) * 0.5f;
            const float y = a.position == P::Center ? (h - bh) * 0.5f : top ? 0.f : h - bh;
            add(box(x, y, bw, bh), {0.18f, 0.45f, 0.85f, 1.f}, "Banner ad (test)", 14.f);
            break;
        }
        case SimulatedAds::Kind::NativeBanner:
            add(box(float(a.x) * s, float(a.y) * s, float(a.width) * s, float(a.height) * s), {0.95f, 0.95f, 0.9f, 1.f},
                "Native ad (test)", 13.f, dark);
            break;
        default: break;
        }
    }
    // The full-screen ad on top of everything.
    if (const SimulatedAds::OnScreen* a = ads_.fullScreen()) {
        const bool video = a->kind == SimulatedAds::Kind::Video;
        const double shown = ads_.shownFor(*a);
        add(box(0, 0, w, h), dark);
        add(box(24.f * s, h * 0.3f, w - 48.f * s, 120.f * s), {0.2f, 0.22f, 0.3f, 1.f},
            video ? "Video ad (test)" : a->kind == SimulatedAds::Kind::Interstitial ? "Interstitial ad (test)" : "Plugin interstitial (test)",
            24.f);
        if (video) {
            // A length of 0 cannot be divided by, so it counts as a full bar. The clamp keeps the
            // bar inside its track once the video has run past its length.
            const float progress = a->length > 0.0 ? float(std::clamp(shown / a->length, 0.0, 1.0)) : 1.f;
            const PixelRect bar = box(24.f * s, h * 0.3f + 150.f * s, w - 48.f * s, 12.f * s);
            add(bar, {0.3f, 0.3f, 0.35f, 1.f});
            add(box(bar.min.x, bar.min.y, bar.size().x * progress, bar.size().y), accent);
        }
        const PixelRect close = closeButton(size);
        if (ads_.closable()) {
            add(close, white, video && shown < a->length ? "Skip" : "X", video && shown < a->length ? 12.f : 20.f, dark);
        } else {
            // Rounded up, so 1.5 s left reads as 2. The floor of 1 below keeps the label from
            // reading 0 while the ad still cannot be closed.
            const int left = int(std::ceil(ads_.settings().closeAfter - shown));
            add(close, {0.3f, 0.3f, 0.35f, 1.f}, std::to_string(std::max(1, left)), 18.f);
        }
    }
    return out;
}

} // namespace ts
