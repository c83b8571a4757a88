// Every screen of the front end (the main menu's and the timed mode's) drawn by the game in a
// window with no display: each one is a picture of its own (not blank, not another screen),
// reached by taps as a player reaches it.
#include "tests/support/RunProcess.hpp"
#include "tests/support/Sanitized.hpp"
#include "tests/support/ScreenSeries.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ts::test;

namespace {

struct MenuScreen {
    const char* name;
    const char* scene;
    const char* taps;
    int frames;
    const char* window = "180x320";
    const char* currentPlayer = nullptr;  // saved before the run
};

} // namespace

TEST(WindowRun, EachMenuScreenIsDrawnAndDiffersFromTheOthers) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const char* agree = "5 click Canvas/Consent/Agree\n";
    const std::vector<MenuScreen> screens = {
        {"splash", "Splash", "", 5},
        {"consent", "MenuScene", "", 5},
        {"menu", "MenuScene", agree, 10},
        {"store", "MenuScene", "5 click Canvas/Consent/Agree\n6 click Canvas/MainMenu/Play\n7 click Canvas/SelectionScene/Right\n", 40},
        {"levels", "MenuScene", "5 click Canvas/Consent/Agree\n6 click Canvas/MainMenu/Play\n7 click Canvas/SelectionScene/Select/ChooseLevel\n", 40},
        {"settings", "MenuScene", "5 click Canvas/Consent/Agree\n6 click Canvas/MainMenu/Settings\n", 40},
        {"daily reward", "MenuScene", "5 click Canvas/Consent/Agree\n6 click Canvas/MainMenu/DailyReward\n", 10},
        {"not enough coins", "MenuScene", "1 click Canvas/Consent/Agree\n2 click Canvas/MainMenu/Play\n"
                                          "3 click Canvas/SelectionScene/Left\n"
                                          "4 click Canvas/SelectionScene/Right\n"
                                          "5 click Canvas/SelectionScene/Right\n6 click Canvas/SelectionScene/Right\n"
                                          "7 click Canvas/SelectionScene/Right\n8 click Canvas/SelectionScene/Right\n"
                                          "9 click Canvas/SelectionScene/Buy\n",
         40},
        // The timed mode's menu, in the phone's own portrait size.
        {"timed menu", "AltMenu", "", 10, "540x960"},
        {"timed name", "AltMenu", "5 click Canvas/MainPanel/Name/Field\n6 type Ann\n", 10, "540x960"},
        {"timed runners", "AltMenu", "5 click Canvas/MainPanel/Shop\n", 20, "540x960"},
        {"timed power-ups", "AltMenu", "5 click Canvas/MainPanel/Shop\n6 click Canvas/Shop/Box/PowerUpsTab\n", 20, "540x960"},
        {"timed runner 2", "AltMenu", "", 10, "540x960", "2"},  // with its ring, as the shop left it
        {"timed levels", "AltMenu", "5 click Canvas/MainPanel/Play\n", 10, "540x960"},
        {"timed loading", "AltMenu", "5 click Canvas/MainPanel/Play\n9 click Canvas/LevelPanel/Levels/Level1\n", 10, "540x960"},
    };
    ScreenSeries series;
    for (const MenuScreen& s : screens) {
        // The sanitizer build draws the main menu's screens; the release build draws them all.
        if (kSanitized && std::string(s.scene) == "AltMenu") continue;
        SCOPED_TRACE(s.name);
        TempDir data;
        data.write("taps.txt", s.taps);
        std::vector<std::string> args = {"--start-scene", s.scene, "--frames", std::to_string(s.frames), "--data-dir", data.path()};
        if (*s.taps) args.insert(args.end(), {"--script", data.file("taps.txt")});
        if (s.currentPlayer) {
            auto saved = runGame({"--data-dir", data.path(), "save", "set", "currentPlayer", s.currentPlayer, "--type", "int"});
            ASSERT_EQ(saved.exitCode, 0) << saved.err;
        }
        if (!series.check(s.name, args, s.window)) GTEST_SKIP() << "no GL context on this machine: " << series.noWindow;
    }
    unsetenv("SDL_VIDEODRIVER");
}
