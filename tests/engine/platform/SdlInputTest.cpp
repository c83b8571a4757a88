// The window's events as the game's input: touching, taps between frames, keys, the pointer.
#include "engine/media/MediaTypes.hpp"
#include "engine/media/ui/Button.hpp"
#include "engine/media/ui/Canvas.hpp"
#include "engine/media/ui/UiPointer.hpp"
#include "engine/media/ui/UiRect.hpp"
#include "engine/platform/sdl/SdlInput.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ts;

namespace {

// Checks how window events fed to SdlInput turn into touching, key presses, screenshot requests
// and a pointer position. Small builders make zeroed SDL events with just the fields a case needs,
// and no real window or device takes part. The first tests push lists of events through Frames,
// which samples an Input once per list. The last test lets a World do the sampling instead and
// puts a UiPointer router in front, so that presses on a button become clicks.
SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    // Also right for SDL_MOUSEMOTION, which the button test builds here: SDL's motion struct keeps
    // x and y at the same offsets as the button struct.
    e.button.x = x;
    e.button.y = y;
    return e;
}

// x and y are fractions of the window, as SDL reports touches, not pixels as in mouse().
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key(Uint32 type, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    // The scancode is the one key code set; keysym.sym stays 0, so these tests exercise lookup by
    // physical key.
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// Shares an object with a Button and counts the clicks that reach it. onClick writes through the
// pointer unchecked, so it must be set before a frame can deliver a click.
struct ClickCounter : Component {
    int* clicks = nullptr;
    void onClick() override { ++*clicks; }
};

SDL_Event focusLost() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}

// Feeds the events of each frame, then samples the input as step 1 of that frame does.
struct Frames {
    // Keeps its state from frame to frame: a button pressed in one list is still held in a later
    // empty one. Each case therefore needs its own Frames.
    SdlInput source;
    Input input;
    std::string touching;  // one letter per frame: T touching, . not
    void frame(const std::vector<SDL_Event>& events) {
        // The size is the window's, needed to turn finger fractions into pixels. The whole list is
        // handled before the poll, so a press and its release can both be past when the frame is
        // sampled.
        for (const auto& e : events) source.handle(e, {200, 400});
        input.beginFrame();
        source.poll(input, 0);
        touching += input.touching() ? 'T' : '.';
    }
};

} // namespace

TEST(SdlInput, HeldButtonsFingersAndSpaceCountAsTouching) {
    struct Case {
        const char* what;
        // The outer list is frames, the inner one the events of a frame in order; {} is a frame in
        // which nothing arrives.
        std::vector<std::vector<SDL_Event>> frames;
        const char* touching;
    };
    // Some cases leave out a release on purpose. The finger's mouse copy never goes up, so
    // counting it would give "TT" instead of "T."; after the focus is lost neither the button nor
    // space is released, so just the focus event can end the touch. With two buttons, the left
    // one's release in frame 2 leaves the right one down, hence "TT.".
    const Case cases[] = {
        {"mouse held two frames", {{mouse(SDL_MOUSEBUTTONDOWN, 1, 1)}, {}, {mouse(SDL_MOUSEBUTTONUP, 1, 1)}, {}}, "TT.."},
        {"a tap inside one frame is not lost", {{mouse(SDL_MOUSEBUTTONDOWN, 1, 1), mouse(SDL_MOUSEBUTTONUP, 1, 1)}, {}}, "T."},
        {"two buttons: held until both are up",
         {{mouse(SDL_MOUSEBUTTONDOWN, 1, 1), mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT)},
          {mouse(SDL_MOUSEBUTTONUP, 1, 1)},
          {mouse(SDL_MOUSEBUTTONUP, 1, 1, SDL_BUTTON_RIGHT)}},
         "TT."},
        {"two fingers: held until both lift",
         {{finger(SDL_FINGERDOWN, 1, .5f, .5f)}, {finger(SDL_FINGERDOWN, 2, .1f, .1f)}, {finger(SDL_FINGERUP, 1, .5f, .5f)},
          {finger(SDL_FINGERUP, 2, .1f, .1f)}},
         "TTT."},
        {"a finger's copy as a mouse press is not a second touch",
         {{finger(SDL_FINGERDOWN, 1, .5f, .5f), mouse(SDL_MOUSEBUTTONDOWN, 100, 200, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)},
          {finger(SDL_FINGERUP, 1, .5f, .5f)}},
         "T."},
        {"space held, repeats change nothing",
         {{key(SDL_KEYDOWN, SDL_SCANCODE_SPACE)}, {key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, true)}, {key(SDL_KEYUP, SDL_SCANCODE_SPACE)}},
         "TT."},
        {"losing the focus lets go of everything",
         {{mouse(SDL_MOUSEBUTTONDOWN, 1, 1), key(SDL_KEYDOWN, SDL_SCANCODE_SPACE)}, {focusLost()}, {}},
         "T.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frames run;
        for (const auto& f : c.frames) run.frame(f);
        EXPECT_EQ(run.touching, c.touching);
    }
}

TEST(SdlInput, KeysGoDownOnceAndTheBackButtonIsEscape) {
    struct Case {
        SDL_Scancode code;
        Key key;
    };
    for (const Case& c : {Case{SDL_SCANCODE_ESCAPE, Key::Escape}, Case{SDL_SCANCODE_AC_BACK, Key::Escape},
                          Case{SDL_SCANCODE_SPACE, Key::Space}, Case{SDL_SCANCODE_RETURN, Key::Enter},
                          Case{SDL_SCANCODE_LEFT, Key::Left}, Case{SDL_SCANCODE_F12, Key::F12}}) {
        SCOPED_TRACE(SDL_GetScancodeName(c.code));
        // No key is released here, so a shared Frames would carry Escape, still held, into the
        // back button's case.
        Frames run;
        run.frame({key(SDL_KEYDOWN, c.code)});
        EXPECT_TRUE(run.input.keyDown(c.key));
        run.frame({key(SDL_KEYDOWN, c.code, true)});  // held: the system's repeats are no new press
        EXPECT_FALSE(run.input.keyDown(c.key));
    }
    // Q stands for a key the game has no use for: it must not show up as some other key.
    Frames other;
    other.frame({key(SDL_KEYDOWN, SDL_SCANCODE_Q)});
    for (int k = 0; k < int(Key::Count); ++k) EXPECT_FALSE(other.input.keyDown(Key(k))) << keyName(Key(k));
}

TEST(SdlInput, F12AsksForOneScreenshotAndThePointerIsInWindowPixels) {
    Frames run;
    run.frame({key(SDL_KEYDOWN, SDL_SCANCODE_F12)});
    // Asking takes the request away, so one press gives one screenshot even when asked twice in
    // the same frame.
    EXPECT_TRUE(run.source.takeScreenshotRequest());
    EXPECT_FALSE(run.source.takeScreenshotRequest());

    run.frame({mouse(SDL_MOUSEBUTTONDOWN, 30, 40)});
    EXPECT_EQ(run.input.pointer(), glm::vec2(30, 40));
    // In the 200 x 400 window the finger is at 0.25 * 200 = 50 and 0.5 * 400 = 200. The pointer
    // follows the latest press, be it mouse or finger.
    run.frame({mouse(SDL_MOUSEBUTTONUP, 30, 40), finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f)});  // fingers: 0..1 of the window
    EXPECT_EQ(run.input.pointer(), glm::vec2(50, 200));
}

// With the interface's pointer router: a press that starts on a button clicks it and is never
// a touch; the same presses anywhere else are touches.
TEST(SdlInput, PressesOnButtonsClickThemAndAreNoTouch) {
    registerMediaTypes();
    struct Case {
        const char* what;
        std::vector<std::vector<SDL_Event>> frames;
        // A press keeps the role it started with: sliding off the button stays "...", sliding onto
        // it stays "TT.". Space is not routed, so it touches even while the button is pressed.
        const char* touching;
        // The total after the last frame. A click needs both press and release on the button, with
        // no loss of focus between them.
        int clicks;
    };
    // The button covers the top-left 100 x 100 pixels of a screen of the interface's own size.
    const Case cases[] = {
        {"held on the button", {{mouse(SDL_MOUSEBUTTONDOWN, 50, 50)}, {}, {mouse(SDL_MOUSEBUTTONUP, 50, 50)}}, "...", 1},
        {"tapped inside one frame", {{mouse(SDL_MOUSEBUTTONDOWN, 50, 50), mouse(SDL_MOUSEBUTTONUP, 50, 50)}, {}}, "..", 1},
        {"a finger on the button", {{finger(SDL_FINGERDOWN, 3, 0.04f, 0.02f)}, {finger(SDL_FINGERUP, 3, 0.04f, 0.02f)}}, "..", 1},
        {"slid off the button", {{mouse(SDL_MOUSEBUTTONDOWN, 50, 50)}, {mouse(SDL_MOUSEMOTION, 150, 300)}, {mouse(SDL_MOUSEBUTTONUP, 150, 300)}},
         "...", 0},
        {"off the button", {{mouse(SDL_MOUSEBUTTONDOWN, 150, 300)}, {}, {mouse(SDL_MOUSEBUTTONUP, 150, 300)}}, "TT.", 0},
        {"tapped off the button inside one frame", {{mouse(SDL_MOUSEBUTTONDOWN, 150, 300), mouse(SDL_MOUSEBUTTONUP, 150, 300)}, {}}, "T.", 0},
        {"off it, then onto it", {{mouse(SDL_MOUSEBUTTONDOWN, 150, 300)}, {mouse(SDL_MOUSEMOTION, 50, 50)}, {mouse(SDL_MOUSEBUTTONUP, 50, 50)}},
         "TT.", 0},
        {"space while pressing the button", {{mouse(SDL_MOUSEBUTTONDOWN, 50, 50), key(SDL_KEYDOWN, SDL_SCANCODE_SPACE)}, {key(SDL_KEYUP, SDL_SCANCODE_SPACE)}},
         "T.", 0},
        {"focus lost while on the button", {{mouse(SDL_MOUSEBUTTONDOWN, 50, 50)}, {focusLost()}, {mouse(SDL_MOUSEBUTTONUP, 50, 50)}}, "...", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        SceneObject& canvas = w.createObject("Canvas");
        canvas.addComponent<Canvas>();
        SceneObject& o = w.createObject("Pause", &canvas);
        auto& rect = o.addComponent<UiRect>();
        // With both anchors on the same point the size comes from sizeDelta alone, so the rect
        // spans 0 to 100 both ways. The finger case lands inside it: 0.04 * 1080 = 43.2 and 0.02 *
        // 1920 = 38.4.
        rect.anchorMin = rect.anchorMax = rect.pivot = {0.f, 0.f};
        rect.sizeDelta = {100.f, 100.f};
        addRegistered<Button>(o);
        int clicks = 0;
        o.addComponent<ClickCounter>().clicks = &clicks;

        SdlInput source;
        // The same size as the window given to handle() below, so event pixels and layout units
        // match one to one.
        UiPointer router(w, {1080.f, 1920.f});
        // Must be set before the first event, as the router decides at the press whether it
        // belongs to a button.
        source.setRouter(&router);
        w.setInputSource(&source);
        std::string touching;
        for (const auto& f : c.frames) {
            for (const auto& e : f) source.handle(e, {1080, 1920});
            // Samples the source set above, in place of the beginFrame and poll that Frames calls
            // by hand.
            w.runFrame();
            touching += w.input().touching() ? 'T' : '.';
        }
        EXPECT_EQ(touching, c.touching);
        EXPECT_EQ(clicks, c.clicks);
    }
}
