/*
 * Keeps the overlay's share of the input away from the game in two stages. Window events reach
 * handle() first, which swallows them or lets them by and only notes a wish to close in
 * closeAsked_. The next poll() takes that note, adds what the polled source did, and closes the
 * cover there, so window and script input end in the same place. watch() keeps modal_ in step with
 * the source, and handle() chooses its branch by it.
 */
#include "engine/platform/sdl/ScreenOverlay.hpp"

#include "engine/media/ui/OverlaySource.hpp"
#include "engine/platform/sdl/SdlInput.hpp"

#include <SDL.h>
#include <string>

namespace ts {

ScreenOverlay::ScreenOverlay(OverlaySource* shown) : shown_(shown) {
    if (shown_) shown_->setViewer(true);
}

ScreenOverlay::~ScreenOverlay() {
    if (shown_) shown_->setViewer(false);
}

bool ScreenOverlay::covering() const { return shown_ && shown_->covering(); }

void ScreenOverlay::poll(Input& input, std::uint64_t frame) {
    if (source_) source_->poll(input, frame);
    // Taken and cleared even with no cover up, so an old request cannot close a cover that comes
    // later.
    const bool asked = closeAsked_;
    closeAsked_ = false;
    if (covering()) {
        bool close = asked || input.keyDown(Key::Escape);
        for (const std::string& path : input.clickedPaths()) close = close || path == shown_->closePath();
        if (close) shown_->close();
        // Read before dropFrame() empties the frame. If the touch lasts two more frames after the
        // cover goes, both are hidden from the game; the first frame without a touch clears the
        // flag.
        heldThrough_ = input.touching();
        input.dropFrame();
        return;
    }
    // A touch held over the cover is the overlay's to its end: the game hears the next one.
    if (heldThrough_ && input.touching())
        input.setTouching(false);
    else
        heldThrough_ = false;
}

void ScreenOverlay::watch(SdlInput& input) {
    const bool fullScreen = covering();
    // Runs only on the change from uncovered to covered, since modal_ still holds the previous
    // state here.
    if (fullScreen && !modal_) input.releaseAll();
    if (!fullScreen) pressOnClose_ = false;
    modal_ = fullScreen;
}

bool ScreenOverlay::handle(const SDL_Event& e, glm::ivec2 size, SdlInput& input) {
    watch(input);
    if (!modal_) {
        // A press on a panel (a banner, a native ad) is the overlay's, not the game's button underneath.
        glm::vec2 p{-1.f};
        if (e.type == SDL_MOUSEBUTTONDOWN) p = {float(e.button.x), float(e.button.y)};
        if (e.type == SDL_FINGERDOWN) p = {e.tfinger.x * float(size.x), e.tfinger.y * float(size.y)};
        // Still negative means the event was no press: moves, releases and keys go to the game
        // even over a panel.
        if (p.x < 0.f) return false;
        for (const UiRenderer::Box& b : boxes(size))
            if (b.rect.contains(p)) return true;
        return false;
    }
    // modal_ is true only when covering() was, so shown_ is not null here.
    const PixelRect closeAt = shown_->closeControl(size);
    auto onClose = [&](glm::vec2 p) { return closeAt.contains(p); };
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID) return true;  // the finger events count
        pressOnClose_ = onClose({float(e.button.x), float(e.button.y)}); return true;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) return true;
        if (pressOnClose_ && onClose({float(e.button.x), float(e.button.y)})) closeAsked_ = true;
        pressOnClose_ = false;
        return true;
    // SDL gives finger positions as fractions of the window: 0.5 across 800 pixels is 400.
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
        // Escape is the phone's back key: it closes the cover once it can be closed.
        if ((e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) && !e.key.repeat)
            closeAsked_ = true;
        return true;
    case SDL_KEYUP: return e.key.keysym.scancode != SDL_SCANCODE_F12;
    default: return false;  // window events, quitting: the game's
    }
}

// Boxes are in the pixels of `size`: handle() asks with the window's size, the drawing with the
// drawable's.
std::vector<UiRenderer::Box> ScreenOverlay::boxes(glm::ivec2 size) const {
    std::vector<UiRenderer::Box> out;
    if (!shown_) return out;
    for (OverlaySource::Panel& p : shown_->panels(size))
        out.push_back({p.rect, p.color, std::move(p.text), p.textPixels, p.textColor});
    return out;
}

} // namespace ts
