// A full-screen ad in the window takes every press and key: the game underneath gets neither
// clicks nor touches until the ad is closed by its close button or the back key.
#include "engine/core/World.hpp"
#include "engine/media/MediaTypes.hpp"
#include "engine/media/ui/Button.hpp"
#include "engine/media/ui/Canvas.hpp"
#include "engine/media/ui/UiPointer.hpp"
#include "engine/media/ui/UiRect.hpp"
#include "engine/platform/sdl/AdOverlay.hpp"
#include "engine/platform/sdl/SdlInput.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/AdServices.hpp"

#include <SDL2/SDL.h>
#include <cmath>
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
        world.setInputSource(&source);
        SimulatedAds& sim = ads();
        sim.initialize(std::string("ts-app-pub-1~1"));
        interstitial = sim.createInterstitial("ts-app-pub-1/1");
        interstitial->load();
        seconds(1.1);
    }
    SimulatedAds& ads() { return world.system<AdServices>().simulation(); }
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
    AdOverlay overlay{ads()};
    ClickCounter* counter = nullptr;
    std::shared_ptr<AdSdk::Interstitial> interstitial;
};

const glm::vec2 kOnButton{180.f, 500.f}, kOffButton{100.f, 200.f};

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
