/*
 * Shows the simulated ads as coloured, labelled boxes and keeps the game's input away from them.
 * handle() swallows the events that belong to an ad and turns a finished press on the close
 * button, Escape or the back key into closeAsked_; poll() consumes that request, passes it to the
 * ad service and drops the game's input for the frame while a full-screen ad is up. boxes() lays
 * out what is on screen, and handle() reuses it as the hit areas of banners and native ads.
 */
#include "engine/platform/sdl/AdOverlay.hpp"

#include "engine/platform/sdl/SdlInput.hpp"
#include "engine/services/SimulatedAds.hpp"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <string>

namespace ts {
namespace {

constexpr float kPointsWide = 360.f;  // the ad services' boxes are points of a screen this wide

// Pixels per point, from the width alone: a 720 pixel wide screen gives 2, so a 50 point banner is
// 100 pixels high.
float pointScale(glm::ivec2 size) { return float(size.x) / kPointsWide; }

PixelRect box(float x, float y, float w, float h) { return {{x, y}, {x + w, y + h}}; }

} // namespace

AdOverlay::AdOverlay(SimulatedAds& ads) : ads_(ads) { ads_.setViewer(true); }

AdOverlay::~AdOverlay() { ads_.setViewer(false); }

// Used for both drawing and hit testing, so the two agree. At 360 pixels wide it spans x 296 to
// 344 and y 16 to 64.
PixelRect AdOverlay::closeButton(glm::ivec2 size) {
    const float s = pointScale(size);
    return box(float(size.x) - 64.f * s, 16.f * s, 48.f * s, 48.f * s);
}

void AdOverlay::poll(Input& input, std::uint64_t frame) {
    if (source_) source_->poll(input, frame);
    // Taken and cleared on every poll, even with no full-screen ad, so a request left over from an
    // ad that has gone cannot close the next one.
    const bool asked = closeAsked_;
    closeAsked_ = false;
    if (ads_.fullScreen()) {
        bool close = asked || input.keyDown(Key::Escape);
        // A click by path closes the ad too; the paths are read here, before dropFrame().
        for (const std::string& path : input.clickedPaths()) close = close || path == kClosePath;
        if (close) ads_.close();
        // Noted on every frame of the ad, including the one that closes it, so a finger still down
        // afterwards is known to be the ad's.
        heldThrough_ = input.touching();
        input.dropFrame();
        return;
    }
    // A touch held over the ad is the ad's to its end: the game hears the next one.
    if (heldThrough_ && input.touching())
        input.setTouching(false);
    else
        heldThrough_ = false;
}

void AdOverlay::watch(SdlInput& input) {
    const bool fullScreen = ads_.fullScreen() != nullptr;
    // Only on the change to full screen: the releases of keys and touches already held will be
    // swallowed by handle(), so the game would otherwise keep them down. This needs modal_ from
    // the previous call.
    if (fullScreen && !modal_) input.releaseAll();
    // A press begun on one ad's button must not be completed on the next ad's.
    if (!fullScreen) pressOnClose_ = false;
    modal_ = fullScreen;
}

bool AdOverlay::handle(const SDL_Event& e, glm::ivec2 size, SdlInput& input) {
    // First, so that an ad which appeared since the last event is already modal for this one.
    watch(input);
    if (!modal_) {
        // A press on a banner or a native ad is the ad's, not the game's button underneath.
        glm::vec2 p{-1.f};
        if (e.type == SDL_MOUSEBUTTONDOWN) p = {float(e.button.x), float(e.button.y)};
        if (e.type == SDL_FINGERDOWN) p = {e.tfinger.x * float(size.x), e.tfinger.y * float(size.y)};
        // Still negative when the event is not a press: releases and moves go on to the game.
        if (p.x < 0.f) return false;
        for (const UiRenderer::Box& b : boxes(size))
            if (b.rect.contains(p)) return true;
        return false;
    }
    auto onClose = [&](glm::vec2 p) { return closeButton(size).contains(p); };
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID) return true;  // the finger events count
        pressOnClose_ = onClose({float(e.button.x), float(e.button.y)}); return true;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) return true;
        // Press and release must both land on the button; sliding off it before letting go cancels
        // the close.
        if (pressOnClose_ && onClose({float(e.button.x), float(e.button.y)})) closeAsked_ = true;
        pressOnClose_ = false;
        return true;
    case SDL_FINGERDOWN: pressOnClose_ = onClose({e.tfinger.x * float(size.x), e.tfinger.y * float(size.y)}); return true;
    case SDL_FINGERUP:
        if (pressOnClose_ && onClose({e.tfinger.x * float(size.x), e.tfinger.y * float(size.y)})) closeAsked_ = true;
        pressOnClose_ = false;
        return true;
    case SDL_MOUSEMOTION:
    case SDL_FINGERMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING: return true;
    case SDL_KEYDOWN:
        if (e.key.keysym.scancode == SDL_SCANCODE_F12) return false;  // screenshots still work
        // Escape is the phone's back key: it closes the ad once it can be closed.
        if ((e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) && !e.key.repeat)
            closeAsked_ = true;
        return true;
    // F12's release passes, as its press does.
    case SDL_KEYUP: return e.key.keysym.scancode != SDL_SCANCODE_F12;
    default: return false;  // window events, quitting: the game's
    }
}

std::vector<UiRenderer::Box> AdOverlay::boxes(glm::ivec2 size) const {
    std::vector<UiRenderer::Box> out;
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
            // On a 1080 pixel wide screen the scale is 3 and the banner 960 wide: x is 0 at the
            // left, 120 at the right and 60 otherwise.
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
            // A video without a length shows a full bar instead of dividing by zero, and the clamp
            // keeps the bar inside its track.
            const float progress = a->length > 0.0 ? float(std::clamp(shown / a->length, 0.0, 1.0)) : 1.f;
            const PixelRect bar = box(24.f * s, h * 0.3f + 150.f * s, w - 48.f * s, 12.f * s);
            add(bar, {0.3f, 0.3f, 0.35f, 1.f});
            add(box(bar.min.x, bar.min.y, bar.size().x * progress, bar.size().y), accent);
        }
        const PixelRect close = closeButton(size);
        if (ads_.closable()) {
            add(close, white, video && shown < a->length ? "Skip" : "X", video && shown < a->length ? 12.f : 20.f, dark);
        } else {
            // Rounded up: with closeAfter 5 and 3.2 shown, 1.8 remains and the button reads 2. It
            // never reads below 1 while the ad cannot be closed.
            const int left = int(std::ceil(ads_.settings().closeAfter - shown));
            add(close, {0.3f, 0.3f, 0.35f, 1.f}, std::to_string(std::max(1, left)), 18.f);
        }
    }
    return out;
}

} // namespace ts
