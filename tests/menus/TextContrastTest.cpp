// Every text the player must read stands out from what lies behind it by at least 4.5:1: on the
// race's and the timed mode's screens, in their dialogs and in the daily reward. A label's
// backing is the chain of pictures under it (tint included, as the shipped scenes write them,
// or as the game tints them while it runs), drawn over the sky; where a backing lets the sky
// through, every environment's sky is tried.
#include "dialogs/TimerScript.hpp"
#include "menus/DailyRewardPanel.hpp"
#include "menus/GeneratedPictures.hpp"
#include "tests/support/JsonFile.hpp"
#include "tests/support/SourceTree.hpp"
#include "tests/support/TextContrast.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace ts;
using nlohmann::json;

namespace {

constexpr double kReadable = 4.5;

// The object at a path of names ("Canvas/Hud/Hint") in a scene file's objects.
const json* contrastObjectAt(const json& objects, const std::string& path) {
    const json* list = &objects;
    const json* found = nullptr;
    std::stringstream names(path);
    for (std::string name; std::getline(names, name, '/');) {
        found = nullptr;
        for (const json& o : *list)
            if (o.is_object() && o.value("name", "") == name) found = &o;
        if (!found) return nullptr;
        static const json none = json::array();
        list = found->contains("children") ? &found->at("children") : &none;
    }
    return found;
}

const json* contrastComponent(const json& object, const std::string& type) {
    if (!object.contains("components") || !object.at("components").is_array()) return nullptr;
    for (const json& c : object.at("components"))
        if (c.is_object() && c.value("type", "") == type) {
            static const json noFields = json::object();
            return c.contains("fields") && c.at("fields").is_object() ? &c.at("fields") : &noFields;
        }
    return nullptr;
}

// Every sky the shipped content sets, race levels and timed levels alike.
std::vector<Color> shippedSkies() {
    std::set<std::string> skies;
    auto walk = [&](auto&& self, const json& j) -> void {
        if (j.is_object()) {
            if (j.value("type", "") == "RenderSettings" && j.contains("fields") && j["fields"].contains("skyColor"))
                skies.insert(j["fields"]["skyColor"].get<std::string>());
            for (const auto& [key, value] : j.items()) self(self, value);
        } else if (j.is_array()) {
            for (const json& v : j) self(self, v);
        }
    };
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test::kContent))
        if (entry.path().extension() == ".json") walk(walk, test::readJson(entry.path().string()));
    std::vector<Color> out;
    for (const std::string& s : skies) out.push_back(test::colorFromHex(s));
    return out;
}

struct ReadCase {
    const char* scene;                 // under content/scenes
    const char* label;                 // the text's object
    std::vector<const char*> backing;  // the pictures under it, the nearest first
    std::optional<Color> textColour = std::nullopt;   // as the game colours it while it runs
    std::optional<Color> nearestTint = std::nullopt;  // as the game tints the nearest picture
};

std::ostream& operator<<(std::ostream& os, const ReadCase& c) { return os << c.scene << ": " << c.label; }

// The worst ratio of the label over any shipped sky, or 0 when a path is missing.
double worstContrast(const ReadCase& c, const std::vector<Color>& skies, std::string& why) {
    const json scene = test::readJson((test::kContent / "scenes" / c.scene).string());
    const json& objects = scene["objects"];
    const json* label = contrastObjectAt(objects, c.label);
    const json* text = label ? contrastComponent(*label, "TextLabel") : nullptr;
    if (!text) return why = std::string("no text at ") + c.label, 0.0;
    const Color ink = c.textColour.value_or(test::colorFromHex(text->value("color", "#ffffff")));
    std::vector<Color> layers;  // the nearest first
    for (std::size_t i = 0; i < c.backing.size(); ++i) {
        const json* o = contrastObjectAt(objects, c.backing[i]);
        const json* image = o ? contrastComponent(*o, "Image") : nullptr;
        if (!image) return why = std::string("no picture at ") + c.backing[i], 0.0;
        const PixelImage picture = GeneratedPictures::draw(image->value("picture", ""));
        if (picture.empty()) return why = std::string("no such picture under ") + c.backing[i], 0.0;
        const Color tint = i == 0 && c.nearestTint ? *c.nearestTint : test::colorFromHex(image->value("color", "#ffffff"));
        layers.push_back(test::tintedBy(test::middleColour(picture), tint));
    }
    double worst = 1e9;
    for (const Color& sky : skies) {
        Color behind = sky;
        for (auto it = layers.rbegin(); it != layers.rend(); ++it) behind = test::drawnOver(*it, behind);
        worst = std::min(worst, test::contrastRatio(ink, behind));
    }
    return worst;
}

} // namespace

TEST(TextContrastTest, TheMeasureIsTheUsualOne) {
    // Black on white is the most there is, a colour on itself the least; the order of the two
    // does not matter, and mid grey (#777777) on white is just under 4.5:1.
    const Color black{0, 0, 0, 1}, white{1, 1, 1, 1}, grey = test::colorFromHex("#777777");
    EXPECT_NEAR(test::contrastRatio(black, white), 21.0, 1e-9);
    EXPECT_NEAR(test::contrastRatio(grey, grey), 1.0, 1e-9);
    EXPECT_NEAR(test::contrastRatio(white, grey), test::contrastRatio(grey, white), 1e-12);
    EXPECT_NEAR(test::contrastRatio(grey, white), 4.48, 0.01);
    // Half-covering black over white gives the sRGB mid grey, not a linear one.
    const Color half = test::drawnOver({0, 0, 0, 0.5f}, white);
    EXPECT_FLOAT_EQ(half.r, 0.5f);
    EXPECT_NEAR(test::relativeLuminance(half), 0.214, 0.001);
}

TEST(TextContrastTest, TheSkiesAreThoseOfEveryEnvironment) {
    // Bright and pale skies are among them, or a backing would be tried only on easy ones.
    const std::vector<Color> skies = shippedSkies();
    ASSERT_FALSE(skies.empty());
    double brightest = 0;
    for (const Color& s : skies) brightest = std::max(brightest, test::relativeLuminance(s));
    EXPECT_GT(brightest, 0.7);
}

TEST(TextContrastTest, EveryTextReadsOnItsBacking) {
    const Color claimed = DailyRewardPanel::kClaimedTint, today = DailyRewardPanel::kTodayTint;
    const std::vector<ReadCase> cases = {
        // The race: the start hint and the numbers over the 3D scene, then its panels.
        {"Race.json", "Canvas/CountDownPanel/Number4/Hint", {"Canvas/CountDownPanel/Number4/Hint"}},
        {"Race.json", "Canvas/MainPanel/LevelLeft", {"Canvas/MainPanel/LevelLeftBack"}},
        {"Race.json", "Canvas/MainPanel/LevelRight", {"Canvas/MainPanel/LevelRightBack"}},
        {"Race.json", "Canvas/MainPanel/LineGap", {"Canvas/MainPanel/LineGap"}},
        {"Race.json", "Canvas/PausePanel/Title", {"Canvas/PausePanel/Box", "Canvas/PausePanel"}},
        {"Race.json", "Canvas/CompletePanel/Title", {"Canvas/CompletePanel/Box", "Canvas/CompletePanel"}},
        {"Race.json", "Canvas/CompletePanel/Coins", {"Canvas/CompletePanel/Box", "Canvas/CompletePanel"}},
        {"Race.json", "Canvas/CompletePanel/NewBest", {"Canvas/CompletePanel/Box", "Canvas/CompletePanel"}},
        {"Race.json", "Canvas/CompletePanel/Gap", {"Canvas/CompletePanel/Box", "Canvas/CompletePanel"}},
        {"Race.json", "Canvas/FailPanel/Title", {"Canvas/FailPanel/Box", "Canvas/FailPanel"}},
        {"Race.json", "Canvas/FailPanel/HitByHurdle", {"Canvas/FailPanel/Box", "Canvas/FailPanel"}},
        {"Race.json", "Canvas/FailPanel/BeatenByRacer", {"Canvas/FailPanel/Box", "Canvas/FailPanel"}},
        // The timed mode: the clock, calm and in its last seconds, and the hint over the scene.
        {"Demo.json", "Canvas/Hud/TimerLabel", {"Canvas/Hud/TimerBack"}},
        {"Demo.json", "Canvas/Hud/TimerLabel", {"Canvas/Hud/TimerBack"}, TimerScript::kHurryColor},
        {"Demo.json", "Canvas/Hud/Hint", {"Canvas/Hud/Hint"}},
        {"Demo.json", "Canvas/Objective/Title", {"Canvas/Objective/Box", "Canvas/Objective"}},
        {"Demo.json", "Canvas/Objective/ObjText", {"Canvas/Objective/Box", "Canvas/Objective"}},
        {"Demo.json", "Canvas/Objective/Hint", {"Canvas/Objective/Box", "Canvas/Objective"}},
        {"Demo.json", "Canvas/ExtraTime/Title", {"Canvas/ExtraTime/Box", "Canvas/ExtraTime"}},
        {"Demo.json", "Canvas/ExtraTime/Text", {"Canvas/ExtraTime/Box", "Canvas/ExtraTime"}},
        {"Demo.json", "Canvas/Pause/Title", {"Canvas/Pause/Box", "Canvas/Pause"}},
        {"Demo.json", "Canvas/Complete/Title", {"Canvas/Complete/Box", "Canvas/Complete"}},
        {"Demo.json", "Canvas/Complete/NewBest", {"Canvas/Complete/Box", "Canvas/Complete"}},
        {"Demo.json", "Canvas/Complete/Coins", {"Canvas/Complete/Box", "Canvas/Complete"}},
        {"Demo.json", "Canvas/Complete/Gap", {"Canvas/Complete/Box", "Canvas/Complete"}},
        {"Demo.json", "Canvas/Failed/Title", {"Canvas/Failed/Box", "Canvas/Failed"}},
        {"Demo.json", "Canvas/Failed/Text", {"Canvas/Failed/Box", "Canvas/Failed"}},
        {"Demo.json", "Canvas/Loading/Title", {"Canvas/Loading"}},
        {"Demo.json", "Canvas/Loading/Text", {"Canvas/Loading"}},
        // The daily reward: its title and status, and a day's cell as it is to come, today's
        // and claimed.
        {"Menu.json", "Canvas/DailyReward/Title", {"Canvas/DailyReward/Box", "Canvas/DailyReward"}},
        {"Menu.json", "Canvas/DailyReward/Status", {"Canvas/DailyReward/Box", "Canvas/DailyReward"}},
        {"Menu.json", "Canvas/DailyReward/Day3/Text", {"Canvas/DailyReward/Day3", "Canvas/DailyReward/Box", "Canvas/DailyReward"}},
        {"Menu.json", "Canvas/DailyReward/Day2/Text", {"Canvas/DailyReward/Day2", "Canvas/DailyReward/Box", "Canvas/DailyReward"},
         std::nullopt, today},
        {"Menu.json", "Canvas/DailyReward/Day1/Text", {"Canvas/DailyReward/Day1", "Canvas/DailyReward/Box", "Canvas/DailyReward"},
         std::nullopt, claimed},
    };
    const std::vector<Color> skies = shippedSkies();
    ASSERT_FALSE(skies.empty());
    for (const ReadCase& c : cases) {
        std::string why;
        const double ratio = worstContrast(c, skies, why);
        EXPECT_GE(ratio, kReadable) << c << (why.empty() ? "" : " (" + why + ")") << (c.textColour ? " as the game colours it" : "")
                                    << (c.nearestTint ? " as the game tints it" : "");
    }
}
