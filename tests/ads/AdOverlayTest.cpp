// A full-screen ad in the window takes every press and key: the game underneath gets neither
// clicks nor touches until the ad is closed by its close button or the back key.
#include "ads/AdOverlay.hpp"
#include "ads/SimulatedAds.hpp"
#include "engine/runtime/World.hpp"
#include "engine/media/MediaTypes.hpp"
#include "engine/media/ui/Button.hpp"
#include "engine/media/ui/Canvas.hpp"
#include "engine/media/ui/UiPointer.hpp"
#include "engine/media/ui/UiRect.hpp"
#include "engine/platform/sdl/ScreenOverlay.hpp"
#include "engine/platform/sdl/SdlInput.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/ScriptedInput.hpp"
#include "tests/support/OffscreenGl.hpp"

#include <SDL2/SDL.h>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <gtest/gtest.h>
#include <vector>

using namespace ts;

namespace {

constexpr glm::ivec2 kScreen{360, 640};

SDL_Event mouse(Uint32 type, glm::vec2 at) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = int(at.x);
    e.button.y = int(at.y);
    return e;
}

SDL_Event escape() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    return e;
}

struct ClickCounter : Component {
    int clicks = 0;
    void onClick() override { ++clicks; }
};

// The bottom half of the screen is a button; the top half is the race's touch area.
struct WindowFixture {
    WindowFixture() {
        registerMediaTypes();
        SceneObject& canvas = world.createObject("Canvas");
        canvas.addComponent<Canvas>();
        SceneObject& o = world.createObject("Button", &canvas);
        auto& rect = o.addComponent<UiRect>();
        rect.anchorMin = {0.f, 0.5f};
        rect.anchorMax = {1.f, 1.f};
        rect.sizeDelta = {0.f, 0.f};
        addRegistered<Button>(o);
        counter = &o.addComponent<ClickCounter>();
        source.setRouter(&router);
        overlay.setSource(&source);
        world.setInputSource(&overlay);
        SimulatedAds& sim = ads();
        sim.initialize(std::string("ts-app-pub-1~1"));
        interstitial = sim.createInterstitial("ts-app-pub-1/1");
        interstitial->load();
        seconds(1.1);
    }
    SimulatedAds& ads() { return SimulatedAds::of(world); }
    // One frame as the window runs it: the ad first, then the game's input, then the frame.
    void frame(const std::vector<SDL_Event>& events = {}) {
        overlay.watch(source);
        for (const SDL_Event& e : events)
            if (!overlay.handle(e, kScreen, source)) source.handle(e, kScreen);
        world.runFrame();
    }
    void seconds(double s) {
        for (int i = 0; i < int(std::lround(s * 60.0)); ++i) frame();
    }
    void tap(glm::vec2 at) { frame({mouse(SDL_MOUSEBUTTONDOWN, at), mouse(SDL_MOUSEBUTTONUP, at)}); }

    World world;
    SdlInput source;
    UiPointer router{world, glm::vec2(kScreen)};
    ScreenOverlay overlay{ads().overlay()};
    ClickCounter* counter = nullptr;
    std::shared_ptr<AdSdk::Interstitial> interstitial;
};

const glm::vec2 kOnButton{180.f, 500.f}, kOffButton{100.f, 200.f};

// The window with a script playing in the person's place, as a scripted windowed run has it.
struct ScriptFixture : WindowFixture {
    // `lines` at frames counted from the next one ({0, "touch down"}: in the next frame).
    void play(const std::vector<std::pair<int, std::string>>& lines) {
        const std::uint64_t next = world.clock().frameCount();
        std::string text;
        for (const auto& [at, action] : lines) text += std::to_string(next + std::uint64_t(at)) + " " + action + "\n";
        std::string error;
        ASSERT_TRUE(script.parse(text, "script", error)) << error;
        overlay.setSource(&script);
    }
    // Frames until the ad's close control shows.
    int framesToClosable() { return int(std::lround(double(ads().settings().closeAfter) * 60.0)) + 1; }
    ScriptedInput script;
};

} // namespace

TEST(AdOverlay, AFullScreenAdTakesEveryPressUntilItIsClosed) {
    WindowFixture f;
    f.tap(kOnButton);
    EXPECT_EQ(f.counter->clicks, 1);
    // A touch is held as the ad comes: it ends with no click and no touch after it.
    f.frame({mouse(SDL_MOUSEBUTTONDOWN, kOffButton)});
    EXPECT_TRUE(f.world.input().touching());
    f.interstitial->show();
    ASSERT_NE(f.ads().fullScreen(), nullptr);
    EXPECT_TRUE(f.ads().viewer());  // it waits for the person to close it
    f.frame();
    EXPECT_FALSE(f.world.input().touching());
    f.frame({mouse(SDL_MOUSEBUTTONUP, kOffButton)});

    f.tap(kOnButton);
    f.frame({mouse(SDL_MOUSEBUTTONDOWN, kOffButton)});
    EXPECT_FALSE(f.world.input().touching());
    f.frame({mouse(SDL_MOUSEBUTTONUP, kOffButton), escape()});
    EXPECT_FALSE(f.world.input().keyDown(Key::Escape));
    const glm::vec2 close = AdOverlay::closeButton(kScreen).center();
    f.tap(close);  // before its close button shows
    EXPECT_NE(f.ads().fullScreen(), nullptr);
    EXPECT_EQ(f.counter->clicks, 1);

    f.seconds(f.ads().settings().closeAfter);
    f.tap(close);
    EXPECT_EQ(f.ads().fullScreen(), nullptr);
    EXPECT_EQ(f.ads().count("interstitial close"), 1);
    f.tap(kOnButton);
    EXPECT_EQ(f.counter->clicks, 2);
}

TEST(AdOverlay, TheBackKeyClosesTheAdOnceItCanBeClosed) {
    WindowFixture f;
    f.interstitial->show();
    f.frame({escape()});
    EXPECT_NE(f.ads().fullScreen(), nullptr);
    f.seconds(f.ads().settings().closeAfter);
    f.frame({escape()});
    EXPECT_EQ(f.ads().fullScreen(), nullptr);
    f.frame({escape()});
    EXPECT_TRUE(f.world.input().keyDown(Key::Escape));  // the game's again
}

TEST(AdOverlay, BannersAndNativeAdsAreDrawnWhereAskedAndTakeOnlyTheirOwnPresses) {
    WindowFixture f;
    auto banner = f.ads().createBanner("ts-app-pub-1/2", AdSdk::BannerPosition::Bottom);
    banner->load();
    f.seconds(1.1);
    const auto boxes = f.overlay.boxes(kScreen);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rect.max.y, float(kScreen.y));
    EXPECT_NEAR(boxes[0].rect.size().y, 50.f, 0.01f);  // 50 points on a screen 360 points wide
    f.tap(boxes[0].rect.center());
    EXPECT_EQ(f.counter->clicks, 0);  // the banner's
    f.tap(kOnButton);
    EXPECT_EQ(f.counter->clicks, 1);
    banner.reset();  // the view let go: the strip goes
    EXPECT_TRUE(f.overlay.boxes(kScreen).empty());
}

// What a script does under a full-screen ad is the ad's, as the person's presses and keys are;
// the same action with no ad reaches the game.
TEST(AdOverlay, AScriptsTouchKeysClicksAndTextUnderAFullScreenAdAreTheAds) {
    struct Case {
        const char* action;
        bool (*reached)(ScriptFixture&);
    };
    const Case cases[] = {
        {"touch down", [](ScriptFixture& f) { return f.world.input().touching(); }},
        {"key escape", [](ScriptFixture& f) { return f.world.input().keyDown(Key::Escape); }},
        {"key space", [](ScriptFixture& f) { return f.world.input().keyDown(Key::Space); }},
        {"click Canvas/Button", [](ScriptFixture& f) { return f.counter->clicks > 0; }},
        {"type Ann", [](ScriptFixture& f) { return !f.world.input().typed().empty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        ScriptFixture f;
        f.play({{0, c.action}, {1, "touch up"}, {2, c.action}});
        f.frame();
        EXPECT_TRUE(c.reached(f));
        f.counter->clicks = 0;
        f.frame();
        f.interstitial->show();
        f.frame();
        EXPECT_FALSE(c.reached(f));
        EXPECT_NE(f.ads().fullScreen(), nullptr);  // before its close control shows, nothing closes it
    }
}

// A script closes the ad as the person does: a click on its close control's path, or the back
// key, once the control shows; the game then has the script's input again.
TEST(AdOverlay, AScriptClosesTheAdByItsCloseControlsPathOrTheBackKeyOnceItCanBeClosed) {
    for (const std::string& close : {std::string("click ") + AdOverlay::kClosePath, std::string("key escape")}) {
        SCOPED_TRACE(close);
        ScriptFixture f;
        f.interstitial->show();
        const int closable = f.framesToClosable();
        f.play({{0, close}, {closable, close}, {closable + 1, "click Canvas/Button"}, {closable + 2, "key escape"}});
        f.frame();
        EXPECT_NE(f.ads().fullScreen(), nullptr);
        for (int i = 1; i < closable; ++i) f.frame();
        EXPECT_NE(f.ads().fullScreen(), nullptr);
        f.frame();
        EXPECT_EQ(f.ads().fullScreen(), nullptr);
        EXPECT_EQ(f.ads().count("interstitial close"), 1);
        EXPECT_FALSE(f.world.input().keyDown(Key::Escape));  // the close was the ad's
        f.frame();
        EXPECT_EQ(f.counter->clicks, 1);
        f.frame();
        EXPECT_TRUE(f.world.input().keyDown(Key::Escape));
    }
}

// A touch held when the ad came stays the ad's after it went, whoever held it, until it is let
// go: the race does not run on by itself once the ad is closed.
TEST(AdOverlay, ATouchHeldThroughTheAdIsTheGamesAgainOnlyOnceLetGo) {
    ScriptFixture f;
    const int closable = f.framesToClosable();
    f.play({{0, "touch down"}, {1 + closable, "click " + std::string(AdOverlay::kClosePath)},
            {3 + closable, "touch up"}, {4 + closable, "touch down"}});
    f.frame();
    EXPECT_TRUE(f.world.input().touching());
    f.interstitial->show();
    f.frame();
    EXPECT_FALSE(f.world.input().touching());
    for (int i = 0; i < closable; ++i) f.frame();
    ASSERT_EQ(f.ads().fullScreen(), nullptr);
    f.frame();
    EXPECT_FALSE(f.world.input().touching());  // still held, still the ad's
    f.frame();
    EXPECT_FALSE(f.world.input().touching());  // let go
    f.frame();
    EXPECT_TRUE(f.world.input().touching());  // a new touch
}

TEST(AdOverlay, AWindowIsTheSimulationsViewerOnlyWhileItShowsTheWorld) {
    std::string why;
    auto platform = test::openOffscreen(90, 160, false, why);
    if (!platform) GTEST_SKIP() << "no GL context on this machine: " << why;
    auto world = std::make_unique<World>();
    EXPECT_FALSE(SimulatedAds::of(*world).viewer()) << "headless: full-screen ads close themselves";
    platform->connect(*world);
    world->setDraw([&] { platform->draw(*world); });
    platform->pollEvents();
    world->runFrame();
    EXPECT_TRUE(SimulatedAds::of(*world).viewer());

    world.reset();
    EXPECT_TRUE(platform->pollEvents());

    // The same window takes another world, and lets go of it as it closes.
    World next;
    platform->connect(next);
    EXPECT_TRUE(SimulatedAds::of(next).viewer());
    EXPECT_TRUE(platform->pollEvents());
    platform.reset();
    EXPECT_FALSE(SimulatedAds::of(next).viewer());
}
