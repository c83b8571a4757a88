// The main menu's screens as they lay out on screens from a tablet's 3:4 to a tall phone's 9:21:
// every button and title on the screen, none of them over another or under the coin bar, and no
// button under the banner.
#include "ads/SimulatedAds.hpp"
#include "app/Game.hpp"
#include "core/SavedKeys.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/media/ui/Button.hpp"
#include "engine/media/ui/TextLabel.hpp"
#include "engine/media/ui/UiRect.hpp"
#include "engine/platform/sdl/ScreenOverlay.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "menus/DailyRewardPanel.hpp"
#include "menus/MainMenuScriptHandler.hpp"
#include "menus/SelectionStoreHandler.hpp"
#include "tests/support/FrontEnd.hpp"
#include "tests/support/ShippedScenes.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace ts;
using namespace ts::test;

namespace {

// What a player reads or presses on a screen: buttons that take a tap and text labels that are
// not a button's own. A button's children (its icon, its label) belong to it and are not
// looked into.
struct Placed {
    // Starts at the screen's root, not at the canvas; "Canvas/" is put in front to find the object
    // again.
    std::string path;
    PixelRect rect;
};

// Walks depth first and adds what it finds below o, but never o itself. The screen size is only
// passed to screenRect, so one loaded scene can be measured at several sizes.
void collectLaidOut(const SceneObject& o, const std::string& path, glm::vec2 screen, std::vector<Placed>& out) {
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        const SceneObject& c = *o.child(i);
        // An inactive object hides its whole subtree, so its own flag is enough here as long as
        // the walk starts from a root that is active in the hierarchy.
        if (!c.activeSelf()) continue;
        const std::string at = path + "/" + c.name();
        const UiRect* place = c.getComponent<UiRect>();
        const Button* b = c.getComponent<Button>();
        // A button that takes no tap falls through, so its label is then collected like other
        // text.
        if (b && b->interactable && place) {
            out.push_back({at, place->screenRect(screen)});
            continue;
        }
        // A label is recorded and its children are still visited, unlike those of a button.
        if (c.getComponent<TextLabel>() && place) out.push_back({at, place->screenRect(screen)});
        collectLaidOut(c, at, screen, out);
    }
}

bool layoutOverlap(const PixelRect& a, const PixelRect& b) {
    // Strict comparisons, so rectangles that only share an edge do not overlap: one ending at x =
    // 100 and one starting at 100 are fine.
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

std::string sizeName(glm::vec2 s) { return std::to_string(int(s.x)) + "x" + std::to_string(int(s.y)); }

}  // namespace

TEST(MenuLayout, EveryScreenFitsWithNothingOverlappingFromTabletToTallPhone) {
    struct Screen {
        const char* name;
        const char* root;  // under the canvas
        std::function<void(MainMenuScriptHandler&, SelectionStoreHandler&, DailyRewardPanel&)> show;
        bool belowCoinBar = true;  // the consent panel comes first and covers the bar on purpose
        // Only the consent row turns this off, so that the menu starts with the consent panel up.
        bool consentGiven = true;
    };
    const Screen screens[] = {
        {"main menu", "MainMenu", [](auto&, auto&, auto&) {}},
        {"store, a runner to buy", "SelectionScene", [](auto& m, auto& s, auto&) {
             m.showSelectionScene();
             s.leftRightState(true);
         }},
        {"store, an owned runner", "SelectionScene", [](auto& m, auto&, auto&) { m.showSelectionScene(); }},
        {"level selection", "LevelSelection", [](auto& m, auto&, auto&) { m.showLevelSelection(); }},
        {"settings", "Settings", [](auto& m, auto&, auto&) { m.settingsDialougStatus(true); }},
        {"daily reward", "DailyReward", [](auto&, auto&, auto& d) { d.Open(); }},
        {"clearing", "ClearDataConfirm", [](auto& m, auto&, auto&) { m.AskClearData(); }},
        {"not enough coins", "NotEnoughCoins", [](auto& m, auto& s, auto&) {
             m.showSelectionScene();
             // Steps along to a runner that the fresh run's coins can't pay for; the check that
             // the root is active then proves that the refusal opened its panel.
             for (int i = 0; i < 5; ++i) s.leftRightState(true);
             s.buyProduct();
         }},
        {"consent", "Consent", [](auto&, auto&, auto&) {}, false, false},
    };
    // Width to height: 3:4, 9:16, 3:4 again and 9:21. The repeated ratio at a larger size shows up
    // anything placed in fixed pixels.
    const glm::vec2 sizes[] = {{480, 640}, {540, 960}, {600, 800}, {540, 1260}};
    for (const Screen& screen : screens) {
        // Each screen gets a fresh run and its own World, so a panel opened or a runner selected
        // for one row can't leak into the next.
        freshRun();
        World world;
        std::ostringstream err;
        ASSERT_TRUE(Game::registerScenes(world, err)) << err.str();
        // No full-screen ad comes over a screen; the banner shows on each.
        AdSettings none;
        none.interstitialFill = 0.f;
        none.videoFill = 0.f;
        SimulatedAds::of(world).setSettings(none);
        // Written before the scene loads, so the menu finds the answer already saved when it
        // starts.
        world.store().writeInt(SavedKeys::Consent, screen.consentGiven ? 1 : 0);
        std::vector<std::string> errors;
        ASSERT_TRUE(world.scenes().loadNow(kMenuScene, &errors)) << (errors.empty() ? "" : errors.front());
        // A frame runs before show, whose handlers are dereferenced below without a null check.
        world.runFrame();
        screen.show(*MainMenuScriptHandler::mmsh, *world.findComponent<SelectionStoreHandler>(),
                    *world.findComponent<DailyRewardPanel>());
        world.runFrames(120);  // the banner loads
        const ScreenOverlay ads(SimulatedAds::of(world).overlay());
        const SceneObject& root = objectAt(world, std::string("Canvas/") + screen.root);
        // The walk does not look at the root's own flag, so a screen that failed to open would
        // otherwise be measured as if it were showing.
        ASSERT_TRUE(root.activeInHierarchy()) << screen.name;
        for (const glm::vec2 size : sizes) {
            SCOPED_TRACE(std::string(screen.name) + " at " + sizeName(size));
            std::vector<Placed> laid;
            collectLaidOut(root, screen.root, size, laid);
            // Without enough items the loops below would have little or nothing to check and would
            // pass.
            ASSERT_GT(laid.size(), 2u);
            // Measured again for each size, as the bar's rectangle changes with the screen.
            const Placed bar{"CoinBar", objectAt(world, "Canvas/CoinBar").getComponent<UiRect>()->screenRect(size)};
            for (const Placed& p : laid) {
                // Touching the edge is allowed: a rectangle ending at x = 480 on a 480 wide screen
                // still fits.
                EXPECT_TRUE(p.rect.min.x >= 0.f && p.rect.min.y >= 0.f && p.rect.max.x <= size.x && p.rect.max.y <= size.y)
                    << p.path << " is cut: " << p.rect.min.x << "," << p.rect.min.y << " to " << p.rect.max.x << "," << p.rect.max.y;
                if (screen.belowCoinBar) {
                    EXPECT_FALSE(layoutOverlap(p.rect, bar.rect)) << p.path << " under the coin bar";
                }
            }
            const std::vector<UiRenderer::Box> boxes = ads.boxes(glm::ivec2(size));
            ASSERT_FALSE(boxes.empty()) << "no banner";
            // Only buttons must stay clear of the banner; a plain label may lie under it. The
            // object is looked up again by path, since Placed does not keep it.
            for (const Placed& p : laid)
                for (const UiRenderer::Box& ad : boxes)
                    if (objectAt(world, "Canvas/" + p.path).getComponent<Button>()) {
                        EXPECT_FALSE(layoutOverlap(p.rect, ad.rect)) << p.path << " under \"" << ad.text << "\"";
                    }
            // Each pair is compared once and never an item with itself, which would always
            // overlap: 5 items make 10 pairs.
            for (std::size_t i = 0; i < laid.size(); ++i)
                for (std::size_t j = i + 1; j < laid.size(); ++j)
                    EXPECT_FALSE(layoutOverlap(laid[i].rect, laid[j].rect)) << laid[i].path << " over " << laid[j].path;
        }
    }
}
