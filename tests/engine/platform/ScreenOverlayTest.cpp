// A service's overlay in the window: the window is its viewer while it shows it, its panels are
// drawn and take their own presses, and while it covers the screen the game gets no input from
// whoever plays, until the cover closes by its close path or the back key. With no overlay the
// input goes through untouched.
#include "engine/runtime/World.hpp"
#include "engine/media/ui/OverlaySource.hpp"
#include "engine/platform/sdl/ScreenOverlay.hpp"
#include "engine/platform/sdl/SdlInput.hpp"
#include "engine/services/ScriptedInput.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ts;

namespace {

constexpr glm::ivec2 kScreen{360, 640};

// A cover the test raises and lets close, and a strip at the bottom of the screen.
class TestOverlay : public OverlaySource {
public:
    void setViewer(bool v) override { viewer = v; }
    bool covering() const override { return covers; }
    bool close() override {
        ++closeAsks;
        if (!covers || !closable) return false;
        covers = false;
        return true;
    }
    PixelRect closeControl(glm::ivec2) const override { return {{300.f, 10.f}, {350.f, 60.f}}; }
    const std::string& closePath() const override { return path; }
    std::vector<Panel> panels(glm::ivec2 screen) const override {
        std::vector<Panel> out{{{{0.f, float(screen.y) - 50.f}, glm::vec2(screen)}, {0, 0, 1, 1}, "strip", 14.f}};
        if (covers) out.push_back({{{0.f, 0.f}, glm::vec2(screen)}, {0, 0, 0, 1}, "cover", 24.f});
        return out;
    }

    bool viewer = false, covers = false, closable = false;
    int closeAsks = 0;
    std::string path = "Test/Close";
};

struct Played {
    World world;
    ScriptedInput script;
    void play(ScreenOverlay& overlay, const std::string& text) {
        std::string error;
        ASSERT_TRUE(script.parse(text, "script", error)) << error;
        overlay.setSource(&script);
        world.setInputSource(&overlay);
    }
};

SDL_Event press(glm::vec2 at) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = int(at.x);
    e.button.y = int(at.y);
    return e;
}

} // namespace

TEST(ScreenOverlay, TheWindowIsTheViewerWhileItShowsTheOverlayAndDrawsItsPanels) {
    TestOverlay shown;
    {
        ScreenOverlay overlay(&shown);
        EXPECT_TRUE(shown.viewer);
        auto boxes = overlay.boxes(kScreen);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "strip");
        EXPECT_EQ(boxes[0].rect.max.y, float(kScreen.y));
        shown.covers = true;
        boxes = overlay.boxes(kScreen);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].text, "cover") << "drawn last, over the rest";

        // A press on the strip is the overlay's; one beside it the game's.
        shown.covers = false;
        SdlInput input;
        EXPECT_TRUE(overlay.handle(press({100.f, 620.f}), kScreen, input));
        EXPECT_FALSE(overlay.handle(press({100.f, 300.f}), kScreen, input));
    }
    EXPECT_FALSE(shown.viewer);
}

TEST(ScreenOverlay, UnderTheCoverTheGameGetsNothingUntilItClosesByItsPathOrTheBackKey) {
    for (const std::string close : {"click Test/Close", "key escape"}) {
        SCOPED_TRACE(close);
        TestOverlay shown;
        ScreenOverlay overlay(&shown);
        Played p;
        p.play(overlay, "1 touch down\n2 key space\n3 " + close + "\n4 " + close + "\n5 key space\n");
        p.world.runFrame();  // frame 0: nothing yet
        shown.covers = true;
        p.world.runFrame();
        EXPECT_FALSE(p.world.input().touching());
        p.world.runFrame();
        EXPECT_FALSE(p.world.input().keyDown(Key::Space));
        p.world.runFrame();
        EXPECT_TRUE(shown.covers) << "not closable yet";
        EXPECT_EQ(shown.closeAsks, 1);
        shown.closable = true;
        p.world.runFrame();
        EXPECT_FALSE(shown.covers);
        EXPECT_FALSE(p.world.input().keyDown(Key::Escape)) << "the close was the overlay's";
        p.world.runFrame();
        EXPECT_TRUE(p.world.input().keyDown(Key::Space));
        EXPECT_FALSE(p.world.input().touching()) << "the touch held under the cover stays its own until let go";
    }
}

TEST(ScreenOverlay, WithNoOverlayEverythingReachesTheGame) {
    ScreenOverlay overlay(nullptr);
    Played p;
    p.play(overlay, "0 touch down\n0 key escape\n0 click Test/Close\n");
    p.world.runFrame();
    EXPECT_TRUE(p.world.input().touching());
    EXPECT_TRUE(p.world.input().keyDown(Key::Escape));
    EXPECT_EQ(p.world.input().clickedPaths(), std::vector<std::string>{"Test/Close"});
    EXPECT_TRUE(overlay.boxes(kScreen).empty());
    SdlInput input;
    EXPECT_FALSE(overlay.handle(press({100.f, 620.f}), kScreen, input));
}
