// Scene changes: the registry, loads applied at the end of the frame, kept objects, scenes that
// fail to build, and loads spread over frames in the background.
#include "engine/core/Log.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>
#include <utility>

using namespace ts;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

std::vector<std::string>& smJournal() {
    static std::vector<std::string> j;
    return j;
}

class SmProbe : public Component {
public:
    // Run inside this probe's next onFrame, then cleared.
    std::function<void(SmProbe&)> onFrameDo;
    // Run inside every probe's onDestroy while set.
    static inline std::function<void(SmProbe&)> onDestroyDo;

    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onFirstFrame() override { note("first"); }
    void onFrame() override {
        note("frame");
        if (auto run = std::exchange(onFrameDo, nullptr)) run(*this);
    }
    void onDestroy() override {
        note("destroy");
        if (auto run = onDestroyDo) run(*this);
    }

private:
    void note(const char* hook) { smJournal().push_back(object().path() + ":" + hook); }
};

class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerComponent<SmProbe>("SmProbe");
        smJournal().clear();
        SmProbe::onDestroyDo = nullptr;
        scenes().setContentRoot(TAPSTRIDE_FIXTURES_DIR);
        std::vector<std::string> errors;
        ASSERT_TRUE(scenes().loadRegistry("scenes/manager/registry.json", errors));
        ASSERT_THAT(errors, IsEmpty());
    }
    SceneManager& scenes() { return w.scenes(); }
    SmProbe& probe(const char* path) {
        SceneObject* o = w.find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->getComponent<SmProbe>();
    }
    // Starts in the garage, past its first frame.
    void startInGarage() {
        ASSERT_TRUE(scenes().loadNow(0));
        w.runFrame();
        smJournal().clear();
    }

    World w;
};

TEST_F(SceneManagerTest, TheRegistryNamesScenesByIndexAndName) {
    EXPECT_EQ(scenes().sceneCount(), 3);
    EXPECT_EQ(scenes().indexOf("Track"), 1);
    EXPECT_EQ(scenes().indexOf("Broken"), 4);
    EXPECT_EQ(scenes().indexOf("Nowhere"), -1);
    EXPECT_EQ(scenes().nameOf(0), "Garage");
    EXPECT_EQ(scenes().nameOf(2), "");
    EXPECT_EQ(scenes().fileOf(1), "scenes/manager/Track.json");
    EXPECT_EQ(scenes().activeIndex(), -1);

    LogCapture log;
    EXPECT_FALSE(scenes().load(3));
    EXPECT_FALSE(scenes().load("Nowhere"));
    EXPECT_EQ(scenes().loadInBackground("Nowhere"), nullptr);
    EXPECT_TRUE(log.contains("\"Nowhere\" is not in the build"));
    std::vector<std::string> errors;
    EXPECT_FALSE(scenes().loadNow(3, &errors));
    EXPECT_THAT(errors, ElementsAre(HasSubstr("scene 3 is not in the build")));

    EXPECT_TRUE(scenes().loadNow(scenes().indexOf("Track")));
    EXPECT_EQ(scenes().activeIndex(), 1);
    EXPECT_EQ(scenes().activeName(), "Track");
}

TEST_F(SceneManagerTest, BadRegistryEntriesAreReportedAndTheGoodOnesKept) {
    World fresh;
    fresh.scenes().setContentRoot(TAPSTRIDE_FIXTURES_DIR);
    std::vector<std::string> errors;
    EXPECT_FALSE(fresh.scenes().loadRegistry("scenes/manager/BadRegistry.json", errors));
    EXPECT_THAT(errors, ElementsAre(HasSubstr("BadRegistry.json: entry 1"), HasSubstr("BadRegistry.json: entry 2")));
    EXPECT_EQ(fresh.scenes().sceneCount(), 1);
    EXPECT_EQ(fresh.scenes().indexOf("Garage"), 0);

    errors.clear();
    EXPECT_FALSE(fresh.scenes().loadRegistry("scenes/manager/NoSuchRegistry.json", errors));
    EXPECT_THAT(errors, ElementsAre(HasSubstr("NoSuchRegistry.json")));
    errors.clear();
    EXPECT_FALSE(fresh.scenes().loadRegistry("scenes/manager/Garage.json", errors));  // not an array
    EXPECT_THAT(errors, ElementsAre(HasSubstr("Garage.json: expected an array")));
}

TEST_F(SceneManagerTest, ALoadAskedForInAFrameHappensAtTheEndOfThatFrame) {
    startInGarage();
    Ref<SceneObject> menu = w.find("Menu");
    Ref<SmProbe> menuProbe = &probe("Menu");
    Ref<SceneObject> music = w.find("Music");
    SceneObject& debris = w.createObject("Debris");  // made at run time: goes with the scene
    Ref<SceneObject> debrisRef = &debris;
    SceneObject& save = w.createObject("Save");
    w.keepAcrossLoads(w.createObject("Slot", &save));  // keeps its root
    Ref<SceneObject> saveRef = &save;

    bool changedEarly = true;
    probe("Menu").onFrameDo = [&](SmProbe&) {
        EXPECT_TRUE(scenes().load("Track"));
        changedEarly = scenes().activeIndex() != 0 || w.find("Road") != nullptr;
    };
    w.runFrame();
    EXPECT_FALSE(changedEarly);
    EXPECT_THAT(smJournal(), ElementsAre("Menu:frame", "Music:frame", "Menu:disable", "Menu:destroy", "Road:create",
                                         "Road:enable", "Road/Lane:create", "Road/Lane:enable"));
    EXPECT_EQ(scenes().activeName(), "Track");
    EXPECT_FALSE(menu);
    EXPECT_FALSE(menuProbe);
    EXPECT_FALSE(debrisRef);
    EXPECT_TRUE(music);
    EXPECT_TRUE(saveRef);
    EXPECT_NE(save.findChild("Slot"), nullptr);

    // Kept objects go on running without their creation hooks again.
    smJournal().clear();
    w.runFrame();
    EXPECT_THAT(smJournal(), ElementsAre("Road:first", "Road/Lane:first", "Music:frame", "Road:frame", "Road/Lane:frame"));
    std::vector<std::string> roots;
    for (const auto& r : w.roots()) roots.push_back(r->name());
    EXPECT_THAT(roots, ElementsAre("Music", "Save", "Road"));
}

std::vector<std::string> rootNames(const World& w) {
    std::vector<std::string> names;
    for (const auto& r : w.roots()) names.push_back(r->name());
    return names;
}

// The unload rule. A scene change asked for by the old scene's hooks while it is unloaded
// waits for the end of the next frame (never one scene swapped in inside another's swap), and
// what those hooks make goes with the old scene.
TEST_F(SceneManagerTest, ALoadAskedForDuringAnUnloadWaitsAndWhatItsHooksMakeGoesWithIt) {
    startInGarage();
    SmProbe::onDestroyDo = [&](SmProbe& p) {
        if (p.object().name() != "Menu") return;
        SmProbe::onDestroyDo = nullptr;
        EXPECT_TRUE(scenes().loadNow(0));  // back to the garage
        w.createObject("Litter").addComponent<SmProbe>();
    };
    probe("Menu").onFrameDo = [&](SmProbe&) { scenes().load("Track"); };
    w.runFrame();
    EXPECT_EQ(scenes().activeName(), "Track");
    EXPECT_THAT(rootNames(w), ElementsAre("Music", "Road"));
    EXPECT_THAT(smJournal(), Contains("Litter:destroy"));

    smJournal().clear();
    w.runFrame();  // Track's first frame, then the garage asked for
    EXPECT_THAT(smJournal(), Contains("Road:first"));
    EXPECT_EQ(scenes().activeName(), "Garage");
    EXPECT_THAT(rootNames(w), ElementsAre("Music", "Menu", "Music"));  // the garage's own music is kept too
}

TEST_F(SceneManagerTest, ASceneWithErrorsDoesNotStartAndTheCurrentOneStays) {
    startInGarage();
    LogCapture log;
    probe("Menu").onFrameDo = [&](SmProbe&) { scenes().load("Broken"); };
    w.runFrame();
    EXPECT_THAT(smJournal(), ElementsAre("Menu:frame", "Music:frame"));
    EXPECT_TRUE(log.contains("scenes/manager/Broken.json: Pit: SmProbe.speed: unknown field"));
    EXPECT_EQ(scenes().activeName(), "Garage");
    EXPECT_EQ(w.roots().size(), 2u);
    EXPECT_EQ(w.find("Road"), nullptr);

    std::vector<std::string> errors;
    EXPECT_FALSE(scenes().loadNow(4, &errors));
    EXPECT_THAT(errors, ElementsAre("scenes/manager/Broken.json: Pit: SmProbe.speed: unknown field"));
    smJournal().clear();
    w.runFrame();
    EXPECT_THAT(smJournal(), ElementsAre("Menu:frame", "Music:frame"));
}

// A scene of `count` cones with a probe each, in a file of its own: as roots, or all under one
// root "Cones" (a level file often has one root that holds everything).
class BigScene {
public:
    BigScene(int count, bool underOneRoot) {
        path_ = std::filesystem::temp_directory_path() / ("tapstride-big-scene-" + std::to_string(std::random_device{}()) + ".json");
        Json cones = Json::array();
        for (int i = 0; i < count; ++i)
            cones.push_back({{"name", "Cone" + std::to_string(i)}, {"components", Json::array({{{"type", "SmProbe"}}})}});
        Json objects = underOneRoot ? Json::array({Json{{"name", "Cones"}, {"children", cones}}}) : cones;
        std::ofstream(path_) << Json{{"objects", objects}}.dump();
    }
    ~BigScene() { std::filesystem::remove(path_); }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

TEST_F(SceneManagerTest, ABackgroundLoadReportsProgressOverFramesAndSwapsInWhenBuilt) {
    const int cones = 2 * SceneManager::kBackgroundBudget;
    BigScene big(cones, false);
    scenes().registerScene(7, "Cones", big.path());
    startInGarage();
    Ref<SceneObject> menu = w.find("Menu");

    auto progress = scenes().loadInBackground("Cones");
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->progress, 0.f);
    EXPECT_FALSE(progress->done);

    std::vector<float> seen;
    int frames = 0;
    while (!progress->done && frames < 100) {
        smJournal().clear();
        w.runFrame();
        ++frames;
        // The old scene runs every frame until the swap, the swap frame included.
        EXPECT_THAT(smJournal(), Contains("Menu:frame")) << "frame " << frames;
        if (!progress->done) {
            seen.push_back(progress->progress);
            EXPECT_EQ(w.find("Cone0"), nullptr);
            EXPECT_TRUE(menu);
            EXPECT_EQ(scenes().activeName(), "Garage");
        }
    }
    ASSERT_TRUE(progress->done);
    EXPECT_FALSE(progress->failed);
    EXPECT_EQ(progress->progress, 1.f);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << ::testing::PrintToString(seen);
    EXPECT_GT(seen.front(), 0.f);
    EXPECT_LT(seen.back(), 1.f);
    EXPECT_LT(seen.front(), seen.back());

    EXPECT_FALSE(menu);
    EXPECT_EQ(scenes().activeName(), "Cones");
    EXPECT_NE(w.find("Cone" + std::to_string(cones - 1)), nullptr);
    EXPECT_EQ(w.roots().size(), std::size_t(cones) + 1);  // and the kept music
    w.runFrames(2);
    EXPECT_TRUE(progress->done);
    EXPECT_EQ(progress->progress, 1.f);
}

TEST_F(SceneManagerTest, ABackgroundLoadSpreadsOneLargeObjectTreeOverFrames) {
    const int cones = 4 * SceneManager::kBackgroundBudget;
    BigScene big(cones, true);
    scenes().registerScene(7, "Cones", big.path());
    startInGarage();
    auto progress = scenes().loadInBackground(7);
    // Work units: an object and, per component, its creation and its fields.
    const float total = 1.f + 3.f * float(cones);
    const float mostPerFrame = 1.5f * float(SceneManager::kBackgroundBudget) / total;
    float last = 0.f;
    int frames = 0;
    while (!progress->done && frames < 100) {
        w.runFrame();
        ++frames;
        if (progress->done) break;
        EXPECT_LE(progress->progress - last, mostPerFrame) << "frame " << frames;
        last = progress->progress;
    }
    ASSERT_TRUE(progress->done);
    EXPECT_GE(frames, 6);
    SceneObject* root = w.find("Cones");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->childCount(), std::size_t(cones));
    EXPECT_EQ(root->child(0)->name(), "Cone0");  // in file order
    EXPECT_EQ(root->child(std::size_t(cones) - 1)->name(), "Cone" + std::to_string(cones - 1));
}

// A held background load keeps the current scene still while it builds: no scaled time, no
// input. The swap sets the time scale asked for; a load that fails gives back what it found.
TEST_F(SceneManagerTest, AHeldBackgroundLoadKeepsTheSceneStillUntilItsSwap) {
    BigScene big(2 * SceneManager::kBackgroundBudget, false);
    scenes().registerScene(7, "Cones", big.path());
    startInGarage();
    struct Pressing : InputSource {
        void poll(Input& in, std::uint64_t) override { in.setTouching(true); }
    } finger;
    w.setInputSource(&finger);
    w.setTimeScale(0.01f);
    const std::int64_t before = w.clock().now();
    auto progress = scenes().loadInBackgroundHeld("Cones", 1.f);
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(scenes().holding());
    int frames = 0;
    while (!progress->done && frames < 100) {
        w.runFrame();
        ++frames;
        EXPECT_EQ(w.clock().now(), before) << "frame " << frames;
        if (!progress->done) {
            EXPECT_FALSE(w.input().touching()) << "frame " << frames;
            EXPECT_NE(w.find("Menu"), nullptr);
        }
    }
    EXPECT_GE(frames, 3);
    EXPECT_FALSE(progress->failed);
    EXPECT_NE(w.find("Cone0"), nullptr);
    EXPECT_FLOAT_EQ(w.timeScale(), 1.f);
    EXPECT_FALSE(w.inputHeld());
    w.runFrame();
    EXPECT_TRUE(w.input().touching());
    EXPECT_GT(w.clock().now(), before);

    LogCapture log;
    w.setTimeScale(0.01f);
    auto failed = scenes().loadInBackgroundHeld("Broken", 1.f);
    for (int i = 0; i < 10 && !failed->done; ++i) w.runFrame();
    EXPECT_TRUE(failed->failed);
    EXPECT_FLOAT_EQ(w.timeScale(), 0.01f);
    EXPECT_FALSE(w.inputHeld());
    EXPECT_EQ(scenes().activeName(), "Cones");
}

TEST_F(SceneManagerTest, AFailingBackgroundLoadReportsItsErrorsAndTheCurrentSceneStays) {
    startInGarage();
    auto progress = scenes().loadInBackground(4);
    ASSERT_NE(progress, nullptr);
    LogCapture log;
    for (int i = 0; i < 10 && !progress->failed; ++i) w.runFrame();
    EXPECT_TRUE(progress->failed);
    EXPECT_THAT(progress->errors, ElementsAre("scenes/manager/Broken.json: Pit: SmProbe.speed: unknown field"));
    EXPECT_TRUE(log.contains("Broken.json"));
    EXPECT_EQ(scenes().activeName(), "Garage");
    smJournal().clear();
    w.runFrame();
    EXPECT_THAT(smJournal(), ElementsAre("Menu:frame", "Music:frame"));
}

} // namespace

// A loading screen that waits on a background load must hear that it ended, also when another
// load took its place; and a scene load from inside a hook waits for the end of the frame.
TEST_F(SceneManagerTest, AReplacedBackgroundLoadEndsAsFailedAndLoadNowInAFrameWaits) {
    startInGarage();
    auto first = scenes().loadInBackground("Track");
    ASSERT_NE(first, nullptr);
    auto second = scenes().loadInBackground("Track");
    EXPECT_TRUE(first->done);
    EXPECT_TRUE(first->failed);
    EXPECT_THAT(first->errors, Contains(HasSubstr("replaced")));
    EXPECT_TRUE(scenes().load(0));
    w.runFrame();
    EXPECT_TRUE(second->done && second->failed);

    bool stillThere = false;
    probe("Menu").onFrameDo = [&](SmProbe&) {
        EXPECT_TRUE(scenes().loadNow(1));
        stillThere = w.find("Menu") != nullptr;
    };
    w.runFrame();
    EXPECT_TRUE(stillThere);
    EXPECT_EQ(scenes().activeName(), "Track");
}
