// The timed mode's menu on its shipped scene: what each operation shows, vibrates and saves,
// the first frame's character and name, the shop's close and reopening, the name's bounds, the
// load of "Demo" (and a clear error while it is not in the build), and the way in from the
// main menu and back by taps.
#include "ads/AdsManager.hpp"
#include "app/Game.hpp"
#include "audio/GameSoundManager.hpp"
#include "audio/SoundManager.hpp"
#include "core/GameConstant.hpp"
#include "core/SavedKeys.hpp"
#include "core/StoreScriptHandler.hpp"
#include "dialogs/GameplayScript_Handler.hpp"
#include "dialogs/TimedRunner.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/media/AudioMixer.hpp"
#include "engine/media/ui/TextField.hpp"
#include "engine/media/ui/UiRect.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/Input.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "engine/services/Links.hpp"
#include "engine/services/ScriptedInput.hpp"
#include "engine/services/Vibration.hpp"
#include "menus/MainMenuScriptHandler.hpp"
#include "menus/MenuScript.hpp"
#include "race/GamePlay.hpp"
#include "tests/support/FrontEnd.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>

using namespace ts;
using ts::test::freshRun;

namespace {

// Types the text and presses the keys it is given, in the next frame.
struct Keys : InputSource {
    std::string text;
    std::vector<Key> keys;
    void poll(Input& input, std::uint64_t) override {
        input.type(text);
        for (Key k : keys) input.pressKey(k);
        text.clear();
        keys.clear();
    }
};


// The shipped registry, with "Demo" or with that name left out of it.
void registerScenes(World& world, bool withDemo) {
    std::ostringstream err;
    ASSERT_TRUE(Game::registerScenes(world, err)) << err.str();
    const int demo = world.scenes().indexOf(MenuScript::kTimedScene);
    ASSERT_GE(demo, 0);
    if (!withDemo) world.scenes().registerScene(demo, "left out", world.scenes().fileOf(demo));
}

struct AltMenuRig {
    explicit AltMenuRig(const std::function<void(KeyValueStore&)>& before = {}, bool withDemo = true) {
        freshRun();
        registerScenes(world, withDemo);
        if (before) before(world.store());
        world.setInputSource(&keys);
        std::vector<std::string> errors;
        EXPECT_TRUE(world.scenes().loadNow(world.scenes().indexOf("AltMenu"), &errors)) << (errors.empty() ? "" : errors.front());
        world.runFrame();
        world.vibration().clearRequests();
    }
    MenuScript& menu() { return *world.findComponent<MenuScript>(); }
    TextField& field() { return *at("Canvas/MainPanel/Name/Field").getComponent<TextField>(); }
    SceneObject& at(const std::string& path) { return test::objectAt(world, path); }
    bool shown(const std::string& path) { return at(path).activeInHierarchy(); }
    // The characters and rings on show, as "c2 r1".
    std::string display() {
        std::string out;
        for (int k = 0; k < 6; ++k)
            if (shown("Characters/Runner" + std::to_string(k))) out += (out.empty() ? "c" : " c") + std::to_string(k);
        for (int k = 1; k < 6; ++k)
            if (shown("Rings/Ring" + std::to_string(k))) out += " r" + std::to_string(k - 1);
        return out;
    }
    int saved(const char* key) { return world.store().readInt(key, -99); }
    void frame(std::vector<Key> k = {}, std::string text = {}) {
        keys.keys = std::move(k);
        keys.text = std::move(text);
        world.runFrame();
    }

    World world;
    Keys keys;
};

} // namespace

TEST(AltMenu, EachOperationShowsVibratesAndSavesWhatItShould) {
    struct Case {
        const char* name;
        std::function<void(AltMenuRig&)> act;
        std::vector<const char*> shown, hidden;
        std::vector<int> vibrations;
    };
    const std::vector<int> once = {90}, none = {};
    const Case cases[] = {
        {"PlayButton", [](auto& r) { r.menu().PlayButton(); }, {"Canvas/LevelPanel"}, {"Canvas/MainPanel"}, once},
        {"Loading", [](auto& r) { r.menu().PlayButton(); r.world.vibration().clearRequests(); r.menu().Loading(); },
         {"Canvas/Loading"}, {"Canvas/LevelPanel", "Canvas/MainPanel"}, none},
        {"ShopOpen", [](auto& r) { r.menu().ShopOpen(); }, {"Canvas/Shop", "Canvas/Shop/Box/Runners"}, {"Canvas/MainPanel"}, once},
        {"ShowPowerUpPanel", [](auto& r) { r.menu().ShopOpen(); r.world.vibration().clearRequests(); r.menu().ShowPowerUpPanel(); },
         {"Canvas/Shop/Box/PowerUps"}, {"Canvas/Shop/Box/Runners"}, none},
        {"ShowCharacterPanel", [](auto& r) { r.menu().ShopOpen(); r.menu().ShowPowerUpPanel(); r.world.vibration().clearRequests();
                                             r.menu().ShowCharacterPanel(); },
         {"Canvas/Shop/Box/Runners"}, {"Canvas/Shop/Box/PowerUps"}, none},
        {"ChangeCharacter", [](auto& r) { r.menu().ChangeCharacter(4); }, {"Characters/Runner4", "Rings/Ring4"},
         {"Characters/Runner0", "Rings/Ring3"}, once},
        {"ChangeCharacter past the row", [](auto& r) { r.menu().ChangeCharacter(6); r.menu().ChangeCharacter(-1); },
         {"Characters/Runner0"}, {"Rings/Ring1"}, none},
        {"PrivacyPolicy", [](auto& r) { r.menu().PrivacyPolicy(); }, {"Canvas/MainPanel"}, {}, once},
        {"BackButton from the levels", [](auto& r) { r.menu().PlayButton(); r.world.vibration().clearRequests(); r.menu().BackButton(); },
         {"Canvas/MainPanel"}, {"Canvas/LevelPanel"}, once},
    };
    for (const Case& c : cases) {
        AltMenuRig rig;
        c.act(rig);
        for (const char* p : c.shown) EXPECT_TRUE(rig.shown(p)) << c.name << ": " << p;
        for (const char* p : c.hidden) EXPECT_FALSE(rig.shown(p)) << c.name << ": " << p;
        EXPECT_EQ(rig.world.vibration().requests(), c.vibrations) << c.name;
    }

    // What the operations save: the character under its own key and in the shared index.
    AltMenuRig rig;
    rig.menu().ChangeCharacter(3);
    EXPECT_EQ(rig.saved(SavedKeys::currentPlayer), 3);
    EXPECT_EQ(GameConstant::playerIndex, 3);
    EXPECT_EQ(rig.display(), "c3 r2");
    rig.menu().ChangeCharacter(0);
    EXPECT_EQ(rig.saved(SavedKeys::currentPlayer), 0);
    EXPECT_EQ(GameConstant::playerIndex, 0);
    EXPECT_EQ(rig.display(), "c0");
    // An empty name field is saved as an empty name.
    rig.menu().PlayButton();
    EXPECT_TRUE(rig.world.store().has(SavedKeys::PlayerName));
    EXPECT_EQ(rig.world.store().readString(SavedKeys::PlayerName, "?"), "");
    // The privacy page of the build's profile, through the checked way out; nothing else.
    ASSERT_TRUE(AdsManager::adsManager);
    rig.world.links().clearRequests();
    rig.menu().PrivacyPolicy();
    ASSERT_EQ(rig.world.links().requests().size(), 1u);
    EXPECT_EQ(rig.world.links().requests()[0].url, AdsManager::adsManager->PrivacyLink);
    EXPECT_NE(AdsManager::adsManager->PrivacyLink, "#");
}

TEST(AltMenu, TheFirstFrameShowsTheSavedCharacterAndRefusesOneOutsideTheRow) {
    const std::pair<int, const char*> cases[] = {{-99, "c0"}, {2, "c2 r1"}, {5, "c5 r4"}, {6, "c0"}, {-1, "c0"}};
    for (const auto& c : cases) {
        const int saved = c.first;
        const char* display = c.second;
        AltMenuRig rig([saved](KeyValueStore& s) {
            if (saved != -99) s.writeInt(SavedKeys::currentPlayer, saved);
        });
        EXPECT_EQ(rig.display(), display) << saved;
        EXPECT_EQ(rig.menu().playerIndex, saved >= 0 && saved < 6 ? saved : 0) << saved;
    }
}

TEST(AltMenu, TheShopSlidesAwayAndClosesAfterASecondAndOpensAgain) {
    AltMenuRig rig;
    Animator& slide = *rig.menu().shopAnimator;
    // Where the shop's box stands on a phone's screen, from the top.
    auto boxTop = [&] { return rig.at("Canvas/Shop/Box").getComponent<UiRect>()->screenRect({540.f, 960.f}).min.y; };
    for (int round = 0; round < 2; ++round) {
        rig.menu().ShopOpen();
        EXPECT_FALSE(slide.getBool("isClose")) << round;
        EXPECT_TRUE(rig.shown("Canvas/Shop")) << round;
        rig.world.runFrames(30);
        const float open = boxTop();
        EXPECT_NEAR(open, 960.f - 440.f, 1.f) << round;  // its place: the lower part of the screen
        rig.world.vibration().clearRequests();
        rig.menu().ShopClose();
        rig.menu().ShopClose();  // a second press while it closes changes nothing
        EXPECT_EQ(rig.world.vibration().requests(), std::vector<int>{90});
        EXPECT_TRUE(slide.getBool("isClose"));
        rig.world.runFrames(30);
        EXPECT_GT(boxTop(), open + 200.f) << round;  // on its way down
        rig.world.runFrames(29);
        EXPECT_TRUE(rig.shown("Canvas/Shop")) << round;
        EXPECT_FALSE(rig.shown("Canvas/MainPanel")) << round;
        rig.world.runFrame();  // 1 s of game time
        EXPECT_FALSE(rig.shown("Canvas/Shop")) << round;
        EXPECT_TRUE(rig.shown("Canvas/MainPanel")) << round;
        EXPECT_TRUE(slide.getBool("isClose")) << round;
    }
}

TEST(AltMenu, NamesKeepToLettersDigitsAndAFewMarksAndSixteenCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"Ann Lee", "Ann Lee"},
        {"Zoë-Łukasz_O'Neil", "Zoë-Łukasz_O'Nei"},          // accents count as one character each
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnop"},   // cut at 16
        {"a\x1b[31mb\n\t", "a31mb"},                          // control bytes go
        {"\xE2\x80\xAE" "evil", "evil"},                      // a direction override goes
        {"<b>x</b>;%d", "bxbd"},                              // markup and format marks go
        {"\xff\xfe\xc3", ""},                                 // broken UTF-8 leaves nothing
        {"\xc3" "A", "A"},                                    // a lead byte with no follower
        {"run \xF0\x9F\x8F\x83", "run "},                     // an emoji goes
        {"2\xC3\x97" "3\xC3\xB7", "23"},                      // × and ÷ are no letters
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(MenuScript::cleanName(in), out) << in;

    // Typed into the field: the same rules before the frame is drawn, and Play saves that.
    AltMenuRig rig;
    rig.field().BeginTyping();
    EXPECT_TRUE(rig.world.input().textEntry());
    EXPECT_EQ(rig.world.input().textEntryField(), &rig.field().object()) << "a page puts its keyboard input over it";
    rig.frame({}, "Mo<>\x01 Farah the quickest runner");
    EXPECT_EQ(rig.field().text(), "Mo Farah the qui");
    rig.frame({Key::Backspace});
    rig.frame({Key::Enter});
    EXPECT_FALSE(rig.field().typing());
    EXPECT_FALSE(rig.world.input().textEntry());
    EXPECT_EQ(rig.world.input().textEntryField(), nullptr);
    rig.menu().PlayButton();
    EXPECT_EQ(rig.world.store().readString(SavedKeys::PlayerName, ""), "Mo Farah the qu");
    // Leaving the panel while typing puts the keyboard away.
    rig.menu().BackButton();
    rig.field().BeginTyping();
    rig.menu().PlayButton();
    EXPECT_FALSE(rig.world.input().textEntry());

    // A saved name too long or hostile shows cut; the saved value stays until Play.
    const std::string hostile = std::string(1 << 20, 'x') + "\x1b";
    AltMenuRig again([&](KeyValueStore& s) { s.writeString(SavedKeys::PlayerName, hostile); });
    EXPECT_EQ(again.field().text(), std::string(16, 'x'));
    EXPECT_EQ(again.world.store().readString(SavedKeys::PlayerName, ""), hostile);
}

TEST(AltMenu, SetLevelLoadsDemoWithTheChosenLevelAndCharacter) {
    AltMenuRig rig([](KeyValueStore& s) { s.writeInt(SavedKeys::SelectedLevel, 7); });
    rig.menu().ChangeCharacter(2);
    rig.menu().PlayButton();
    rig.world.vibration().clearRequests();
    rig.menu().SetLevel(4);
    EXPECT_TRUE(rig.shown("Canvas/Loading"));
    EXPECT_FALSE(rig.shown("Canvas/LevelPanel"));
    EXPECT_EQ(rig.world.vibration().requests(), std::vector<int>{90});
    EXPECT_EQ(rig.saved(SavedKeys::CurrentLevel), 4);
    // What the timed race reads.
    EXPECT_EQ(rig.saved(SavedKeys::SelectedLevel), 4);
    EXPECT_EQ(rig.saved(SavedKeys::currentSelectedPlayer), 2);
    EXPECT_EQ(GameConstant::playerIndex, 2);
    rig.menu().SetLevel(5);  // a second tap while it loads starts nothing
    EXPECT_EQ(rig.saved(SavedKeys::CurrentLevel), 4);
    for (int i = 0; i < 300 && rig.world.scenes().activeName() != MenuScript::kTimedScene; ++i) rig.world.runFrame();
    EXPECT_EQ(rig.world.scenes().activeName(), MenuScript::kTimedScene);
}

TEST(AltMenu, WithoutDemoInTheBuildTheLevelsComeBackWithAClearError) {
    AltMenuRig rig({}, false);
    rig.menu().PlayButton();
    LogCapture log;
    rig.menu().SetLevel(0);
    rig.world.runFrames(3);
    EXPECT_TRUE(log.contains("scene \"Demo\" is not in the build"));
    EXPECT_EQ(rig.world.scenes().activeName(), "AltMenu");
    EXPECT_TRUE(rig.shown("Canvas/LevelPanel"));
    EXPECT_FALSE(rig.shown("Canvas/Loading"));
    EXPECT_FALSE(rig.menu().loading());
}

TEST(AltMenu, TheBackKeyEndsTypingClosesTheShopLeavesTheLevelsThenTheMenu) {
    AltMenuRig rig;
    rig.field().BeginTyping();
    rig.frame({Key::Escape});
    EXPECT_FALSE(rig.field().typing());
    EXPECT_TRUE(rig.shown("Canvas/MainPanel"));
    rig.menu().ShopOpen();
    rig.frame({Key::Escape});
    rig.world.runFrames(60);
    EXPECT_TRUE(rig.shown("Canvas/MainPanel"));
    rig.menu().PlayButton();
    rig.frame({Key::Escape});
    EXPECT_TRUE(rig.shown("Canvas/MainPanel"));
    EXPECT_FALSE(rig.shown("Canvas/LevelPanel"));
    rig.frame({Key::Escape});
    rig.world.runFrame();
    EXPECT_EQ(rig.world.scenes().activeName(), "MenuScene");
}

// By taps, as a player goes: the main menu's button in, a character, back out by the button;
// in again, a level and "Demo" plays that level with that character; then the main menu's own
// race still plays the character and level the main menu chose.
TEST(AltMenu, TapsFromTheMainMenuInAndOutAndTheMainRaceKeepsItsOwnChoice) {
    freshRun();
    World world;
    registerScenes(world, true);
    ScriptedInput taps;
    std::string error;
    ASSERT_TRUE(taps.parse("10 click Canvas/Consent/Agree\n"
                           "20 click Canvas/MainMenu/TimedMode\n"
                           "30 click Canvas/MainPanel/Shop\n"
                           "40 click Canvas/Shop/Box/Runners/Runner3\n"
                           "50 click Canvas/Shop/Box/Close\n"
                           "120 click Canvas/MainPanel/Back\n"
                           "130 click Canvas/MainMenu/TimedMode\n"
                           "140 click Canvas/MainPanel/Name/Field\n"
                           "141 type Ann\n"
                           "150 click Canvas/MainPanel/Play\n"
                           "160 click Canvas/LevelPanel/Levels/Level3\n",
                           "taps", error))
        << error;
    world.setInputSource(&taps);
    ASSERT_TRUE(world.scenes().loadNow(1));
    auto runTo = [&](int frame) {
        while (world.clock().frameCount() < std::uint64_t(frame)) world.runFrame();
    };
    runTo(25);
    EXPECT_EQ(world.scenes().activeName(), "AltMenu");
    runTo(125);
    EXPECT_EQ(world.scenes().activeName(), "MenuScene");
    EXPECT_EQ(world.store().readInt(SavedKeys::currentPlayer, 0), 3);
    runTo(135);
    ASSERT_EQ(world.scenes().activeName(), "AltMenu");
    EXPECT_TRUE(world.find("Characters/Runner3")->activeSelf());  // the choice is kept
    for (int i = 0; i < 400 && world.scenes().activeName() != MenuScript::kTimedScene; ++i) world.runFrame();
    ASSERT_EQ(world.scenes().activeName(), MenuScript::kTimedScene);
    EXPECT_EQ(world.store().readString(SavedKeys::PlayerName, ""), "Ann");
    EXPECT_EQ(world.store().readInt(SavedKeys::SelectedLevel, 0), 2);
    EXPECT_EQ(world.store().readInt(SavedKeys::currentSelectedPlayer, 0), 3);
    world.runFrames(2);
    ASSERT_TRUE(GameplayScript_Handler::gsh && GameplayScript_Handler::gsh->spawnedLevel);
    EXPECT_EQ(GameplayScript_Handler::gsh->spawnedLevel->name(), "TimedLevel3");
    const TimedRunner* runner = world.findComponent<TimedRunner>();
    ASSERT_TRUE(runner);
    EXPECT_EQ(runner->character(), 3);
    EXPECT_TRUE(runner->figures[3]->activeSelf());

    // Character 3 is not bought: the main menu's race plays its own choice, level 1, runner 0.
    world.scenes().load(1);
    world.runFrames(2);
    const std::uint64_t now = world.clock().frameCount();
    ScriptedInput race;
    ASSERT_TRUE(race.parse(std::to_string(now + 1) + " click Canvas/MainMenu/Play\n" + std::to_string(now + 10) +
                               " click Canvas/SelectionScene/Select/ChooseLevel\n" + std::to_string(now + 20) +
                               " click Canvas/LevelSelection/Levels/Level1\n",
                           "race", error))
        << error;
    world.setInputSource(&race);
    for (int i = 0; i < 400 && world.scenes().activeName() != "Race"; ++i) world.runFrame();
    ASSERT_EQ(world.scenes().activeName(), "Race");
    world.runFrames(2);
    ASSERT_TRUE(GamePlay::instance);
    EXPECT_EQ(world.store().readInt(SavedKeys::SelectedLevel, -1), 0);
    EXPECT_EQ(GameConstant::playerIndex, 0);
    EXPECT_TRUE(GamePlay::instance->player[0]->activeSelf());
    EXPECT_FALSE(GamePlay::instance->player[3]->activeSelf());
}
