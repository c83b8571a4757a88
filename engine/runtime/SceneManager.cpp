/*
 * Turns scene files into live objects in the world. A direct load builds its file in one go, a
 * background load in slices, and both end in swapIn, reached only when the build has no errors.
 * load() merely records an index; applyPending, which the world calls in step 8, acts on it, and a
 * recorded index ousts a background load. Builds come back to templateRoot for the templates they
 * use, which are cached for the manager's lifetime.
 */
#include "engine/runtime/SceneManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/JsonText.hpp"

#include <algorithm>
#include <filesystem>

namespace ts {

SceneManager::SceneManager(World& world) : world_(world), contentRoot_(TAPSTRIDE_CONTENT_DIR) {}

SceneManager::~SceneManager() = default;

std::string SceneManager::contentPath(const std::string& file) const { return SceneBuild::contentPath(contentRoot_, file); }

// An index registered twice keeps the later entry.
void SceneManager::registerScene(int index, std::string name, std::string file) {
    scenes_[index] = Entry{std::move(name), std::move(file)};
}

// Bad entries are reported and skipped while the good ones around them are still registered. The
// result looks at the whole list, so errors already in it on entry also give false.
bool SceneManager::loadRegistry(const std::string& file, std::vector<std::string>& errors) {
    Json doc;
    std::string why;
    if (!JsonText::readFile(contentPath(file), doc, why)) {
        errors.push_back(file + ": " + why);
        return false;
    }
    if (!doc.is_array()) {
        errors.push_back(file + ": expected an array of {\"index\", \"name\", \"file\"}");
        return false;
    }
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const Json& e = doc[i];
        if (!e.is_object() || !e.contains("index") || !e["index"].is_number_integer() || !e.contains("name") ||
            !e["name"].is_string() || !e.contains("file") || !e["file"].is_string()) {
            errors.push_back(file + ": entry " + std::to_string(i) + ": needs an integer index, a name and a file");
            continue;
        }
        registerScene(e["index"].get<int>(), e["name"].get<std::string>(), e["file"].get<std::string>());
    }
    return errors.empty();
}

// Walks the map in index order: if two scenes share a name, the lowest index wins.
int SceneManager::indexOf(std::string_view name) const {
    for (const auto& [index, e] : scenes_)
        if (e.name == name) return index;
    return -1;
}

std::string SceneManager::nameOf(int index) const {
    auto it = scenes_.find(index);
    return it == scenes_.end() ? std::string() : it->second.name;
}

std::string SceneManager::fileOf(int index) const {
    auto it = scenes_.find(index);
    return it == scenes_.end() ? std::string() : it->second.file;
}

// The build calls back into this manager for templates, so it must not outlive it. The file is
// only started here; the caller drives it with finish() or advance().
std::unique_ptr<SceneBuild> SceneManager::makeBuild(const std::string& file, const std::string& label) {
    auto build = std::make_unique<SceneBuild>(
        world_, label.empty() ? file : label,
        [this](const std::string& name, std::vector<std::string>& errors) { return templateRoot(name, errors); });
    build->setContentRoot(contentRoot_);
    build->startFile(contentPath(file));
    return build;
}

bool SceneManager::isContentFileName(const std::string& file) { return SceneBuild::isContentFileName(file); }

SceneObject* SceneManager::templateRoot(const std::string& file, std::vector<std::string>& errors) {
    // The map owns the tree, so the pointer handed out stays good while the manager lives.
    // Failures are not stored: asking again builds and reports again.
    if (auto it = templates_.find(file); it != templates_.end()) return it->second.get();
    if (!isContentFileName(file)) {
        errors.push_back("\"" + file + "\": a template is a file inside the content folder (no absolute path, no \"..\" out of it)");
        return nullptr;
    }
    // Catches loops the cache cannot, since a template is stored only once built: if A uses B and
    // B uses A, the list holds A and B when A is asked for again.
    if (std::find(templatesLoading_.begin(), templatesLoading_.end(), file) != templatesLoading_.end()) {
        errors.push_back(file + ": the template uses itself");
        return nullptr;
    }
    templatesLoading_.push_back(file);
    auto build = makeBuild(file);
    build->finish();
    templatesLoading_.pop_back();
    if (!build->ok()) {
        errors.insert(errors.end(), build->errors().begin(), build->errors().end());
        return nullptr;
    }
    if (!build->isTemplate()) {
        errors.push_back(file + ": not a template (expected {\"template\": {...}})");
        return nullptr;
    }
    auto roots = build->takeRoots();
    SceneObject* root = roots.front().get();
    templates_[file] = std::move(roots.front());
    return root;
}

// True means queued, not loaded: errors in the file reach the log when step 8 builds it. A second
// call before then replaces the first.
bool SceneManager::load(int index) {
    if (!scenes_.count(index)) {
        Log::errorf("scene ", index, " is not in the build");
        return false;
    }
    pending_ = index;
    return true;
}

bool SceneManager::load(std::string_view name) {
    int index = indexOf(name);
    if (index < 0) {
        Log::errorf("scene \"", name, "\" is not in the build");
        return false;
    }
    return load(index);
}

// Each round marks the roots that may go, then flushes once, which runs their hooks; the round
// limit stops hooks that keep making new roots.
void SceneManager::unloadCurrent() {
    // The old scene's hooks may make new roots: those go with it too, round after round.
    for (int round = 0; round < World::kMaxDestroyPasses; ++round) {
        bool any = false;
        for (std::size_t i = 0; i < world_.roots().size(); ++i) {
            SceneObject& root = *world_.roots()[i];
            if (root.keep_ || root.destroyed_) continue;
            world_.destroy(root);
            any = true;
        }
        if (!any) break;
        world_.flushDestroyed();
    }
}

// active_ changes between unload and attach, so the old scene's closing hooks still read their own
// index and the new objects' creation hooks read theirs. swapping_ matters between frames, where
// step() is 0 and would let a hook's loadNow through.
void SceneManager::swapIn(int index, SceneBuild& build) {
    swapping_ = true;
    unloadCurrent();
    swapping_ = false;
    active_ = index;
    ++swaps_;
    // A scene's physics steps fall on the same frames, counted from its first, however long the
    // scene before it ran: a race replayed in a world of its own steps as it did.
    world_.physicsAccumulator_ = 0;
    auto keep = build.keepFlags();
    auto roots = build.takeRoots();
    for (std::size_t i = 0; i < roots.size(); ++i) {
        SceneObject& r = world_.attach(std::move(roots[i]));
        if (i < keep.size() && keep[i]) world_.keepAcrossLoads(r);
    }
}

// Without a hold nothing is restored, so an ordinary background load leaves time scale and input
// as they are.
void SceneManager::release(const Background& bg, float scale) {
    if (!bg.hold) return;
    world_.setTimeScale(scale);
    world_.holdInput(false);
}

// The caller may still share the progress object, so it is filled in before the load is dropped.
// release reads background_, hence the reset last.
void SceneManager::abandonBackground(const std::string& why) {
    if (!background_) return;
    // Whoever waits on it (a loading screen) must hear that it ended.
    background_->progress->errors.push_back(nameOf(background_->index) + ": " + why);
    background_->progress->failed = true;
    background_->progress->done = true;
    release(*background_, background_->timeScaleBefore);
    background_.reset();
}

bool SceneManager::loadNow(int index, std::vector<std::string>* errors) {
    if (world_.step() != 0 || swapping_) {
        // Inside a frame the current scene must not be freed under running hooks, nor one scene
        // swapped in inside another's swap: wait for step 8.
        return load(index);
    }
    return buildAndSwap(index, errors);
}

bool SceneManager::loadNow(std::string_view name, std::vector<std::string>* errors) {
    const int index = indexOf(name);
    if (index < 0) {
        if (errors) errors->push_back("scene \"" + std::string(name) + "\" is not in the build");
        return false;
    }
    return loadNow(index, errors);
}

bool SceneManager::buildAndSwap(int index, std::vector<std::string>* errors) {
    if (!scenes_.count(index)) {
        if (errors) errors->push_back("scene " + std::to_string(index) + " is not in the build");
        return false;
    }
    auto build = makeBuild(scenes_[index].file);
    build->finish();
    if (!build->ok()) {
        for (const auto& e : build->errors()) Log::error(e);
        if (errors) *errors = build->errors();
        return false;
    }
    swapIn(index, *build);
    return true;
}

std::shared_ptr<const SceneLoadProgress> SceneManager::loadInBackground(int index) {
    if (!scenes_.count(index)) {
        Log::errorf("scene ", index, " is not in the build");
        return nullptr;
    }
    // One background load at a time: the earlier one ends as failed, even when it was for the same
    // scene.
    abandonBackground("replaced by another background load");
    auto progress = std::make_shared<SceneLoadProgress>();
    background_ = Background{index, makeBuild(scenes_[index].file), progress};
    return progress;
}

std::shared_ptr<const SceneLoadProgress> SceneManager::loadInBackground(std::string_view name) {
    int index = indexOf(name);
    if (index < 0) {
        Log::errorf("scene \"", name, "\" is not in the build");
        return nullptr;
    }
    return loadInBackground(index);
}

// The scale is read first because loadInBackground ends an earlier hold. If that hold found 1 and
// set the world to 0, this one takes over the 1, so its failure gives back 1. An unknown name
// changes nothing: an earlier hold stays in force.
std::shared_ptr<const SceneLoadProgress> SceneManager::loadInBackgroundHeld(std::string_view name, float timeScaleAfter) {
    // A hold already under way keeps the time scale it found, not its own 0.
    const float before = holding() ? background_->timeScaleBefore : world_.timeScale();
    auto progress = loadInBackground(name);
    if (!progress) return nullptr;
    background_->hold = true;
    background_->timeScaleBefore = before;
    background_->timeScaleAfter = timeScaleAfter;
    world_.setTimeScale(0.f);
    world_.holdInput(true);
    return progress;
}

// No swap: the active index, the swap count and the physics clock stay as they were.
bool SceneManager::addFile(const std::string& file, std::vector<std::string>* errors) {
    auto build = makeBuild(file);
    build->finish();
    if (!build->ok()) {
        if (errors) *errors = build->errors();
        return false;
    }
    auto keep = build.get()->keepFlags();
    auto roots = build->takeRoots();
    for (std::size_t i = 0; i < roots.size(); ++i) {
        SceneObject& r = world_.attach(std::move(roots[i]));
        if (i < keep.size() && keep[i]) world_.keepAcrossLoads(r);
    }
    return true;
}

// Set up by hand because makeBuild would start the file before part checking is switched on.
// Templates the file uses still land in the cache.
std::vector<std::string> SceneManager::validateFile(const std::string& file, const std::string& label) {
    auto build = std::make_unique<SceneBuild>(
        world_, label.empty() ? file : label,
        [this](const std::string& name, std::vector<std::string>& errors) { return templateRoot(name, errors); });
    // Every part too, though a run builds only those that show.
    build->setCheckParts(true);
    build->setContentRoot(contentRoot_);
    build->startFile(contentPath(file));
    build->finish();
    return build->errors();
}

void SceneManager::applyPending() {
    if (pending_) {
        int index = *pending_;
        // Emptied before the swap, so a load() from the old scene's hooks is recorded afresh and
        // waits for the next step 8. The background load goes even if this scene then fails to
        // build.
        pending_.reset();
        abandonBackground("replaced by a direct load");
        buildAndSwap(index, nullptr);
        return;
    }
    if (!background_) return;
    Background& bg = *background_;
    // One slice per frame: 450 units of work need at least three, and the swap follows in the
    // frame that finishes the last.
    bg.build->advance(kBackgroundBudget);
    bg.progress->progress = bg.build->progress();
    if (!bg.build->done()) return;
    if (!bg.build->ok()) {
        for (const auto& e : bg.build->errors()) Log::error(e);
        bg.progress->errors = bg.build->errors();
        bg.progress->failed = true;
        bg.progress->done = true;
        release(bg, bg.timeScaleBefore);
        background_.reset();
        return;
    }
    // What is still needed moves out and background_ is emptied before the swap: the old scene's
    // hooks may start a background load, which would otherwise mark this one failed and free the
    // build in use. held carries the hold and its scales, as bg dangles after the reset.
    auto progress = bg.progress;
    int index = bg.index;
    auto build = std::move(bg.build);
    const Background held{bg.index, nullptr, nullptr, bg.hold, bg.timeScaleBefore, bg.timeScaleAfter};
    background_.reset();
    swapIn(index, *build);
    // The old scene stayed still to the last; the new one starts at the scale asked for.
    release(held, held.timeScaleAfter);
    // Set after the swap, so whoever sees done finds the new scene active.
    progress->progress = 1.f;
    progress->done = true;
}

} // namespace ts
