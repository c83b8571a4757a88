// SceneBuild: turns a scene or template file into detached object trees, in steps.
//
// File format (JSON):
//   scene:    {"objects": [ <object>, ... ]}
//   template: {"template": <object>}
//   <object>: {"name": "Pause", "tag": "Untagged", "active": true, "keep": false,
//              "transform": {"position": [x,y,z], "rotation": [x,y,z] (Euler degrees), "scale": [x,y,z]},
//              "components": [{"type": "GamePlay", "enabled": true, "fields": {"name": value, ...}}],
//              "children": [ <object>, ... ]}
//   an instance of a template: {"use": "templates/Dust.json", <any object key>,
//              "overrides": [{"path": "Child/Sub", "active": false,
//                             "type": "Spinner", "fields": {...}}]}
//   an object whose content waits: {"name": "Level3", "active": false, "content": "scenes/Race/Level3.json"}
//              (in a scene file only; no components, children or "use" of its own)
//   part:     {"components": [...], "children": [ <object>, ... ]}  the content of such an object
// References: "@Root/Child" an object of the same file, "@Root/Child#Type" a component on it,
// "$templates/X.json" a template's root (for copying at run time). A part refers to objects as
// its scene file does; only the part itself refers into it (it may never be built).
//
// A part is built the first time its object becomes active in the live tree (ScenePart,
// PendingContent): a scene whose parts mostly stay hidden, like the race's forty levels of which
// one is raced, reads and builds only what shows.
//
// Building runs in three stages so a background load can spread it over frames: objects and
// components are created (no fields yet), then fields are read and references resolved, then
// each component's own limits are checked. Every error names the file, the object path and the
// field; a build with errors yields nothing.
#pragma once

#include "engine/scene/Schema.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ts {

class SceneTree;

class SceneBuild {
public:
    // Loads templates by file name (relative to the content folder) for "use" and "$" refs.
    using TemplateSource = std::function<SceneObject*(const std::string& file, std::vector<std::string>& errors)>;

    // `label` is the file name used in messages.
    SceneBuild(SceneTree& tree, std::string label, TemplateSource templates);
    // The folder the parts' file names are relative to (the scene manager's content root).
    void setContentRoot(std::string root) { contentRoot_ = std::move(root); }
    // `file` under `root`; an absolute file stays as it is.
    static std::string contentPath(const std::string& root, const std::string& file);
    // True for a relative name that stays inside the content folder: templates and parts are
    // named so.
    static bool isContentFileName(const std::string& file);
    // Reads and parses the file; a missing file or bad JSON is an error.
    void startFile(const std::string& path);
    void startJson(Json document);
    // The content of `object` (path `objectPath` in its scene) from a part file: its components
    // go on the object at once (taken away again if the part has errors), its children under it
    // once the whole part is built without errors. `sceneRoots` are the scene file's roots.
    void startPart(const std::string& path, SceneObject& object, std::string objectPath,
                   std::shared_ptr<const std::vector<Ref<SceneObject>>> sceneRoots);
    // Also builds each part of the file, on its own, into a stand-in, for its errors (validate).
    void setCheckParts(bool check) { checkParts_ = check; }
    // Large files are kept parsed for the process (see SceneBuild.cpp); this forgets them, so
    // that the next load reads and parses again, as a process's first does (benchmarks).
    static void forgetParsedFiles();

    // Does about `budget` units of work (objects or components); true once finished.
    bool advance(int budget);
    void finish() {
        while (!advance(1 << 30)) {
        }
    }
    bool done() const { return stage_ == Stage::Done; }
    float progress() const;
    bool ok() const { return done() && errors_.empty(); }
    const std::vector<std::string>& errors() const { return errors_; }

    // The built roots, in file order (empty when there were errors). For a template, one root.
    std::vector<std::unique_ptr<SceneObject>> takeRoots();
    bool isTemplate() const { return isTemplate_; }
    // Roots marked "keep": true, by index into the roots.
    const std::vector<bool>& keepFlags() const { return keep_; }

private:
    enum class Stage { Parse, Build, Fields, Validate, Done };
    struct PendingComponent {
        Component* component;
        const Json* fields;  // may be null
        std::string objectPath;
    };
    // An object still to build, with the parent it goes under (null: a root).
    struct PendingObject {
        const Json* node;
        SceneObject* parent;
        std::string parentPath;
    };
    struct PendingOverride {
        SceneObject* instance;
        const Json* overrides;
        std::string objectPath;
    };

    // The file, parsed (kept for the next build when large), or null with an error.
    std::shared_ptr<const Json> readDocument(const std::string& path);
    void startDocument(std::shared_ptr<const Json> document);
    void countNodes(const Json& node);
    SceneObject* resolve(std::string_view path, ReadContext& ctx);
    void checkParts();
    void finishPart();
    // The object with its components, without its children; `path` gets its path.
    std::unique_ptr<SceneObject> buildObject(const Json& node, const std::string& parentPath, std::string& path);
    void buildComponents(SceneObject& o, const Json& list, const std::string& path);
    void readFields(const PendingComponent& p);
    // Components whose fields it sets join pending_ from `firstOverridden` on, for validation.
    void applyOverrides(const PendingOverride& p, std::size_t firstOverridden);
    void fail(const std::string& objectPath, const std::string& field, const std::string& message);

    class Context;

    SceneTree& tree_;
    std::string label_;
    std::string contentRoot_;
    TemplateSource templates_;
    std::shared_ptr<const Json> doc_;
    std::vector<const Json*> rootNodes_;  // the objects to build, in file order
    Stage stage_ = Stage::Parse;
    bool isTemplate_ = false;
    std::vector<std::string> errors_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<bool> keep_;
    std::vector<PendingComponent> pending_;
    std::vector<PendingObject> buildQueue_;  // a stack: the next object to build is at the back
    std::vector<PendingOverride> overrides_;
    // This file's roots as they are made, for the parts built later to refer to.
    std::shared_ptr<std::vector<Ref<SceneObject>>> ownRoots_ = std::make_shared<std::vector<Ref<SceneObject>>>();
    std::shared_ptr<const std::vector<Ref<SceneObject>>> sceneRoots_ = ownRoots_;
    std::vector<SceneObject*> parts_;  // objects of this file whose content waits
    bool checkParts_ = false;
    // Building a part: the object it fills, its path, and the components put on it.
    SceneObject* partObject_ = nullptr;
    std::string partPath_;
    std::vector<Component*> partComponents_;
    std::size_t nextRoot_ = 0;
    std::size_t nextField_ = 0;
    std::size_t nextValidate_ = 0;
    std::size_t totalNodes_ = 0;
    std::size_t builtNodes_ = 0;
};

} // namespace ts
