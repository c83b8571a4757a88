// SceneManager: the scene registry, scene changes and the template cache.
//
// Scenes are registered by index and name with their file under the content folder. A change
// asked for during a frame happens in step 8 of that frame: the objects of the current scene
// are destroyed (with their hooks), except roots kept across loads, then the new scene's
// objects are attached. A background load builds the new scene a slice per frame, reporting
// progress 0..1, and swaps it in once built; progress reads 1 and done true from then on.
// A swap starts the world's physics clock afresh: the new scene's first physics step comes
// 0.02 s of scaled time after its first frame began, whatever the scene before left over.
// A scene with errors does not start: the errors are logged and the current scene stays.
//
// Unloading delivers the old scene's onDisable and onDestroy. A scene change asked for from
// those hooks (load, loadNow or a background load) is queued for the end of the next frame,
// never applied inside the swap, and whatever those hooks create (roots not kept) goes with the
// old scene.
#pragma once

#include "engine/scene/SceneBuild.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class World;

// What a background load tells its caller.
struct SceneLoadProgress {
    float progress = 0.f;
    bool done = false;
    bool failed = false;
    std::vector<std::string> errors;
};

class SceneManager {
public:
    // Work units (objects and components) a background load does per frame.
    static constexpr int kBackgroundBudget = 200;

    explicit SceneManager(World& world);
    ~SceneManager();

    // The folder scene and template file names are relative to.
    void setContentRoot(std::string folder) { contentRoot_ = std::move(folder); }
    const std::string& contentRoot() const { return contentRoot_; }
    std::string contentPath(const std::string& file) const;

    void registerScene(int index, std::string name, std::string file);
    // Reads a registry file: [{"index": 0, "name": "Splash", "file": "scenes/Splash.json"}, ...].
    bool loadRegistry(const std::string& file, std::vector<std::string>& errors);
    // -1 when unknown.
    int indexOf(std::string_view name) const;
    std::string nameOf(int index) const;
    std::string fileOf(int index) const;
    int sceneCount() const { return int(scenes_.size()); }

    int activeIndex() const { return active_; }
    // Scenes swapped in so far (reloads of the same scene count too).
    std::uint64_t swaps() const { return swaps_; }
    std::string activeName() const { return nameOf(active_); }

    // Scene change at the end of this frame. False (with a log line) for an unknown scene.
    bool load(int index);
    bool load(std::string_view name);
    // Builds the scene now and swaps it in at once: for start-up and tests. Called from inside
    // a frame, or from a hook of an unload, it becomes load(index), applied in step 8.
    bool loadNow(int index, std::vector<std::string>* errors = nullptr);
    bool loadNow(std::string_view name, std::vector<std::string>* errors = nullptr);
    // Builds over the coming frames; null for an unknown scene.
    std::shared_ptr<const SceneLoadProgress> loadInBackground(int index);
    std::shared_ptr<const SceneLoadProgress> loadInBackground(std::string_view name);
    // A background load that holds the current scene still until the new one replaces it:
    // scaled time stands (time scale 0) and the world holds input. The swap sets the time scale
    // to `timeScaleAfter` and lets input go; a load that fails or is replaced gives back the
    // time scale it found, and the input.
    std::shared_ptr<const SceneLoadProgress> loadInBackgroundHeld(std::string_view name, float timeScaleAfter);
    // True while a held background load is building.
    bool holding() const { return background_ && background_->hold; }

    // Builds any file as a scene and attaches its objects without unloading anything (tests,
    // tools). Returns false with the errors.
    bool addFile(const std::string& file, std::vector<std::string>* errors = nullptr);
    // Checks a file without attaching anything, its parts included (each built on its own);
    // messages name it `label` when one is given.
    std::vector<std::string> validateFile(const std::string& file, const std::string& label = {});

    // True for a relative name that stays inside the content folder: templates are named so.
    static bool isContentFileName(const std::string& file);
    // The root of a template, built once and kept detached (never live). Null with errors, and for
    // a name that is not a content file name.
    SceneObject* templateRoot(const std::string& file, std::vector<std::string>& errors);

    // Step 8 of the frame.
    void applyPending();

private:
    struct Entry {
        std::string name;
        std::string file;
    };
    struct Background {
        int index;
        std::unique_ptr<SceneBuild> build;
        std::shared_ptr<SceneLoadProgress> progress;
        bool hold = false;
        float timeScaleBefore = 1.f;
        float timeScaleAfter = 1.f;
    };

    std::unique_ptr<SceneBuild> makeBuild(const std::string& file, const std::string& label = {});
    bool buildAndSwap(int index, std::vector<std::string>* errors);
    void swapIn(int index, SceneBuild& build);
    void unloadCurrent();
    void abandonBackground(const std::string& why);
    // Ends a held load's hold: the time scale becomes `scale` and input goes free.
    void release(const Background& bg, float scale);

    World& world_;
    std::string contentRoot_;
    std::map<int, Entry> scenes_;
    int active_ = -1;
    std::uint64_t swaps_ = 0;
    std::optional<int> pending_;
    std::optional<Background> background_;
    std::map<std::string, std::unique_ptr<SceneObject>> templates_;
    std::vector<std::string> templatesLoading_;
    bool swapping_ = false;  // inside swapIn: the old scene's hooks are running
};

} // namespace ts
