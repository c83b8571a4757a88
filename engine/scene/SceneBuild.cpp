/*
 * Turns the JSON of a scene, a template or one object's part file into detached object trees, a
 * few steps at a time. A start call stores pointers to the root nodes, then repeated advance()
 * calls build objects and components, read fields, apply overrides and validate. Fields wait until
 * the whole tree stands, so a reference may name an object that comes later in the file. Faults
 * collect in errors_ while the build goes on where it can, and a single one makes the end result
 * empty. takeRoots() hands over the finished trees, whereas a part's children go straight to the
 * object they belong to.
 */
#include "engine/scene/SceneBuild.hpp"

#include "engine/core/SceneTree.hpp"
#include "engine/scene/Cloner.hpp"
#include "engine/scene/JsonText.hpp"
#include "engine/scene/ScenePart.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace ts {

// Handed to the field readers as their way back into the build: paths and template names are
// looked up through it, and errors land in the build's own list through a pointer. It is made on
// the stack for one step, with objectPath and field set by the caller so that messages name the
// right place.
class SceneBuild::Context : public ReadContext {
public:
    explicit Context(SceneBuild& build) : build_(build) {
        file = build.label_;
        errors = &build.errors_;
    }
    SceneObject* resolveObject(std::string_view path) override { return build_.resolve(path, *this); }
    // A missing template is reported against the field being read, with each reason the source
    // gave, or a general one if it gave none or there is no source. Null goes back to the reader.
    SceneObject* resolveTemplate(std::string_view name) override {
        std::vector<std::string> errs;
        SceneObject* root = build_.templates_ ? build_.templates_(std::string(name), errs) : nullptr;
        if (!root) {
            if (errs.empty()) errs.push_back("template \"" + std::string(name) + "\" cannot be loaded");
            for (const auto& e : errs) error(e);
        }
        return root;
    }

private:
    SceneBuild& build_;
};

namespace {

SceneObject* objectOf(const std::unique_ptr<SceneObject>& o) { return o.get(); }
SceneObject* objectOf(const Ref<SceneObject>& o) { return o.get(); }

// The object at "Root/Child/..." among `roots` (a root's name, then a path below it).
template <class Roots> SceneObject* findUnder(const Roots& roots, std::string_view path) {
    // "Canvas/Pause/Title" splits into the root name "Canvas" and the rest "Pause/Title". Without
    // a slash, substr(0, npos) takes the whole path as the root name.
    const std::size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (const auto& r : roots) {
        SceneObject* root = objectOf(r);
        // A Ref whose object is gone gives null here, so a list of scene roots may hold dead
        // entries.
        if (!root || root->markedForDestroy() || root->name() != rootName) continue;
        if (slash == std::string_view::npos) return root;
        // A miss goes on to the next root, because several roots may share a name and the child
        // may sit under a later one.
        if (SceneObject* hit = root->findChild(path.substr(slash + 1))) return hit;
    }
    return nullptr;
}

// The object on the way to `path` whose content waits, if the path goes into one.
template <class Roots> const SceneObject* waitingOnTheWay(const Roots& roots, std::string_view path) {
    // Tries the prefixes from the shortest: for "A/B/C" first "A", then "A/B", but not the full
    // path. The outermost waiting object is therefore the one named in the message.
    for (std::size_t end = path.find('/'); end != std::string_view::npos; end = path.find('/', end + 1))
        if (SceneObject* o = findUnder(roots, path.substr(0, end)); o && o->hasPendingContent()) return o;
    return nullptr;
}

} // namespace

// Finds the object a "@path" refers to. While a part is built, its new children are still in
// roots_ and not yet under partObject_, so a path below the part's object is searched there with
// the prefix cut off, and any other path among the scene's roots. Without a part, roots_ is the
// whole search. Null means not found.
SceneObject* SceneBuild::resolve(std::string_view path, ReadContext& ctx) {
    SceneObject* hit = nullptr;
    const SceneObject* waiting = nullptr;
    if (partObject_ && path == partPath_) return partObject_;
    // The test for '/' keeps a sibling with a longer name apart: with the part at "Canvas/Pause",
    // the path "Canvas/Pause2" must not count as inside it.
    if (partObject_ && path.size() > partPath_.size() && path.starts_with(partPath_) && path[partPath_.size()] == '/') {
        hit = findUnder(roots_, path.substr(partPath_.size() + 1));
    } else if (partObject_) {
        hit = findUnder(*sceneRoots_, path);
        if (!hit) waiting = waitingOnTheWay(*sceneRoots_, path);
    } else {
        hit = findUnder(roots_, path);
        if (!hit) waiting = waitingOnTheWay(roots_, path);
    }
    // Set only after a miss, to give the real reason: the path leads into content that does not
    // exist yet. The result is still null.
    if (waiting)
        ctx.error("\"@" + std::string(path) + "\" is inside " + waiting->path() +
                  ", whose content is built when it first shows: only that content may refer into it");
    return hit;
}

// Leaves the build waiting for one of the start calls; advance() without one ends at once with no
// roots.
SceneBuild::SceneBuild(SceneTree& tree, std::string label, TemplateSource templates)
    : tree_(tree), label_(std::move(label)), contentRoot_(TAPSTRIDE_CONTENT_DIR), templates_(std::move(templates)) {}

// An absolute file name ignores the root, and an empty root leaves the name as it is; otherwise
// "content" and "a.json" give "content/a.json".
std::string SceneBuild::contentPath(const std::string& root, const std::string& file) {
    if (!file.empty() && file[0] == '/') return file;
    return root.empty() ? file : root + "/" + file;
}

// Accepts relative names that stay below the folder they start from, judged from the text alone
// without touching the disk. "a/../b.json" runs through depths 1, 0, 1 and passes; "a/.." ends at
// 0 and names no file inside, so it is refused.
bool SceneBuild::isContentFileName(const std::string& file) {
    if (file.empty() || file.size() > 4096) return false;
    const std::filesystem::path path(file);
    if (path.is_absolute() || path.has_root_name()) return false;
    int depth = 0;
    for (const auto& part : path) {
        if (part == "..") --depth;
        else if (part != "." && !part.empty()) ++depth;
        // Checked at each step and not just at the end: "../x/a.json" would finish at depth 1
        // although it left the folder on the way.
        if (depth < 0) return false;
    }
    return depth > 0;
}

// Records "label: object path: field: message", leaving out an empty path or field. It does not
// stop anything; the caller decides whether to go on, but any entry here means the build yields no
// roots.
void SceneBuild::fail(const std::string& objectPath, const std::string& field, const std::string& message) {
    std::string line = label_;
    if (!objectPath.empty()) line += ": " + objectPath;
    if (!field.empty()) line += ": " + field;
    errors_.push_back(line + ": " + message);
}

namespace {

// Parsed scene and part files, kept for the process and shared by every build that reads them
// (never copied): the race scene and its levels are loaded again for every race (restart, next
// level, balance runs) and parsing is most of a load. An entry stands while the file's size and
// modification time are unchanged, so an edited file is read again. Small files parse in no
// time and are not kept.
class ParsedFiles {
public:
    static constexpr std::uintmax_t kWorthKeeping = 16 * 1024;

    // The returned pointer shares ownership, so a build keeps its document even if the entry is
    // replaced or cleared meanwhile. Null means unknown, changed, or a file whose size or time
    // cannot be read.
    std::shared_ptr<const Json> find(const std::string& path) {
        Stamp stamp;
        if (!stampOf(path, stamp)) return nullptr;
        std::lock_guard lock(mutex_);
        auto it = files_.find(path);
        return it != files_.end() && it->second.stamp == stamp ? it->second.doc : nullptr;
    }
    // Replaces an older entry for the same path. A file of exactly kWorthKeeping bytes is kept, a
    // smaller one is not.
    void keep(const std::string& path, std::shared_ptr<const Json> doc) {
        Stamp stamp;
        if (!stampOf(path, stamp) || stamp.size < kWorthKeeping) return;
        std::lock_guard lock(mutex_);
        files_[path] = {stamp, std::move(doc)};
    }
    void clear() {
        std::lock_guard lock(mutex_);
        files_.clear();
    }

private:
    struct Stamp {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        Stamp stamp;
        std::shared_ptr<const Json> doc;
    };
    // Uses the error_code overloads, so a missing file gives false instead of an exception.
    static bool stampOf(const std::string& path, Stamp& stamp) {
        std::error_code ec;
        stamp.size = std::filesystem::file_size(path, ec);
        if (ec) return false;
        stamp.written = std::filesystem::last_write_time(path, ec);
        return !ec;
    }
    std::mutex mutex_;
    std::map<std::string, Entry> files_;
};

// A function-local static is created on first use, and the language makes that creation safe
// between threads; the mutex inside guards the later calls.
ParsedFiles& parsedFiles() {
    static ParsedFiles files;
    return files;
}

} // namespace

// Builds under way are not disturbed, since each holds its own shared pointer to its document.
void SceneBuild::forgetParsedFiles() { parsedFiles().clear(); }

// On failure the reason is recorded and the stage set to Done, so callers need only return on null
// and advance() then reports the build as finished.
std::shared_ptr<const Json> SceneBuild::readDocument(const std::string& path) {
    if (std::shared_ptr<const Json> kept = parsedFiles().find(path)) return kept;
    auto doc = std::make_shared<Json>();
    std::string why;
    if (!JsonText::readFile(path, *doc, why)) {
        fail("", "", why);
        stage_ = Stage::Done;
        return nullptr;
    }
    // Const from here on: other builds may read the same document at the same time, so nothing may
    // write to it.
    std::shared_ptr<const Json> shared = std::move(doc);
    parsedFiles().keep(path, shared);
    return shared;
}

void SceneBuild::startFile(const std::string& path) {
    if (std::shared_ptr<const Json> doc = readDocument(path)) startDocument(std::move(doc));
}

void SceneBuild::startJson(Json document) { startDocument(std::make_shared<const Json>(std::move(document))); }

// Estimates the work for progress(): one per object and two per component, one for creating it and
// one for reading its fields. An object with 3 components counts 7, matching the 1 + 3 + 3 steps
// added to builtNodes_. Anything that is not an object is skipped, as buildObject() refuses it
// before counting.
void SceneBuild::countNodes(const Json& node) {
    if (!node.is_object()) return;
    ++totalNodes_;
    if (auto it = node.find("components"); it != node.end() && it->is_array()) totalNodes_ += 2 * it->size();
    if (auto it = node.find("children"); it != node.end() && it->is_array())
        for (const Json& ch : *it) countNodes(ch);
}

void SceneBuild::startDocument(std::shared_ptr<const Json> document) {
    // Held for the whole build, because rootNodes_, buildQueue_, pending_ and overrides_ keep raw
    // pointers into this document.
    doc_ = std::move(document);
    const Json& doc = *doc_;
    stage_ = Stage::Build;
    if (!doc.is_object()) {
        fail("", "", "expected an object with \"objects\" (a scene) or \"template\"");
        stage_ = Stage::Done;
        return;
    }
    if (!doc.contains("objects") && !doc.contains("template") && (doc.contains("components") || doc.contains("children"))) {
        fail("", "", "a part file (the content of one object of a scene): it is built, and checked, with the scene that names it");
        stage_ = Stage::Done;
        return;
    }
    // An unknown key is recorded without stopping, so one run can report the faults further down
    // as well.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects" && it.key() != "template" && it.key() != "comment") {
            fail("", it.key(), "unknown key");
        }
    // "template" wins if both keys are present, and it also makes buildObject() refuse "content"
    // below it.
    if (auto t = doc.find("template"); t != doc.end()) {
        isTemplate_ = true;
        rootNodes_.push_back(&*t);
    } else if (auto o = doc.find("objects"); o != doc.end() && o->is_array()) {
        for (const Json& node : *o) rootNodes_.push_back(&node);
    } else {
        fail("", "objects", "expected an array of objects");
        stage_ = Stage::Done;
        return;
    }
    for (const Json* node : rootNodes_) countNodes(*node);
}

// Fills an existing object instead of making roots. The object's own components are added at once,
// while its children go through advance() and are adopted at the end. The object must outlive the
// build, which keeps a pointer to it.
void SceneBuild::startPart(const std::string& path, SceneObject& object, std::string objectPath,
                           std::shared_ptr<const std::vector<Ref<SceneObject>>> sceneRoots) {
    partObject_ = &object;
    partPath_ = std::move(objectPath);
    sceneRoots_ = std::move(sceneRoots);
    doc_ = readDocument(path);
    if (!doc_) return;
    const Json& doc = *doc_;
    stage_ = Stage::Build;
    if (!doc.is_object()) {
        fail(partPath_, "", "expected an object with \"components\" and \"children\" (the content of " + partPath_ + ")");
        stage_ = Stage::Done;
        return;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "components" && it.key() != "children" && it.key() != "comment") fail(partPath_, it.key(), "unknown key");
    if (auto c = doc.find("components"); c != doc.end()) {
        // The object may already have components. If it has 1 and the part adds 2, indices 1 and 2
        // are remembered, so that finishPart() can remove just those after a failure.
        const std::size_t before = object.components().size();
        buildComponents(object, *c, partPath_);
        for (std::size_t i = before; i < object.components().size(); ++i) partComponents_.push_back(object.components()[i].get());
    }
    if (auto ch = doc.find("children"); ch != doc.end()) {
        if (ch->is_array())
            for (const Json& node : *ch) rootNodes_.push_back(&node);
        else
            fail(partPath_, "children", "expected an array, got " + jsonKind(*ch));
    }
    for (const Json* node : rootNodes_) countNodes(*node);
}

// 1 is kept for a finished build, failed or not. The cap at 0.99 holds even when more steps were
// taken than countNodes() foresaw, and the test for 0 avoids a division by zero.
float SceneBuild::progress() const {
    if (stage_ == Stage::Done) return 1.f;
    if (totalNodes_ == 0) return 0.f;
    return std::min(0.99f, float(builtNodes_) / float(totalNodes_));
}

// Builds one object without its children and queues its component fields and overrides for later
// stages. Null means nothing usable came of the node, and pathOut is then left unset. Smaller
// faults are recorded and the object is still returned, so that its children get checked too.
std::unique_ptr<SceneObject> SceneBuild::buildObject(const Json& node, const std::string& parentPath, std::string& pathOut) {
    if (!node.is_object()) {
        fail(parentPath, "", "expected an object, got " + jsonKind(node));
        return nullptr;
    }
    std::string name;
    if (auto it = node.find("name"); it != node.end() && it->is_string()) name = it->get<std::string>();
    // An instance without a name of its own is called as its template's root, in messages too.
    const auto use = node.find("use");
    SceneObject* proto = nullptr;
    std::vector<std::string> useErrors;
    if (use != node.end() && use->is_string()) {
        proto = templates_ ? templates_(use->get<std::string>(), useErrors) : nullptr;
        if (proto && name.empty()) name = proto->name();
    }
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    // Counted before the early returns below, so a node that fails still moves progress on, just
    // as countNodes() expected.
    ++builtNodes_;

    static const char* kKeys[] = {"name",     "tag", "active",    "keep",    "transform", "components",
                                  "children", "use", "overrides", "comment", "content"};
    for (auto it = node.begin(); it != node.end(); ++it) {
        bool known = false;
        for (const char* k : kKeys) known = known || it.key() == k;
        if (!known) fail(path, it.key(), "unknown key");
    }
    if (name.empty() && use == node.end()) fail(path, "name", "an object needs a name");

    std::unique_ptr<SceneObject> o;
    if (use != node.end()) {
        if (!use->is_string()) {
            fail(path, "use", "expected a template file name");
            return nullptr;
        }
        if (!proto) {
            if (useErrors.empty()) useErrors.push_back("template \"" + use->get<std::string>() + "\" cannot be loaded");
            for (const auto& e : useErrors) fail(path, "use", e);
            return nullptr;
        }
        o = Cloner::clone(*proto, tree_);
        o->setName(name);
        // Kept until all pending fields are read, so an override has the last word. The raw
        // pointer stays good when ownership of the object moves to its parent or to roots_.
        if (auto ov = node.find("overrides"); ov != node.end()) overrides_.push_back({o.get(), &*ov, path});
    } else {
        if (node.contains("overrides")) fail(path, "overrides", "only an instance of a template (\"use\") has overrides");
        o = tree_.makeDetached(name);
    }

    if (auto it = node.find("tag"); it != node.end()) {
        if (it->is_string())
            o->setTag(it->get<std::string>());
        else
            fail(path, "tag", "expected a string, got " + jsonKind(*it));
    }
    if (auto it = node.find("active"); it != node.end()) {
        if (it->is_boolean())
            o->setActive(it->get<bool>());
        else
            fail(path, "active", "expected a boolean, got " + jsonKind(*it));
    }
    // Only the type is checked here; advance() reads the value, and just for roots.
    if (auto it = node.find("keep"); it != node.end() && !it->is_boolean()) fail(path, "keep", "expected a boolean, got " + jsonKind(*it));
    if (auto it = node.find("transform"); it != node.end()) {
        Context ctx(*this);
        ctx.objectPath = path;
        if (!it->is_object()) {
            fail(path, "transform", "expected an object, got " + jsonKind(*it));
        } else {
            // Keys that are absent change nothing: an instance that gives only "position" keeps
            // the rotation and scale copied from its template.
            for (auto t = it->begin(); t != it->end(); ++t) {
                glm::vec3 v{0.f};
                ctx.field = "transform." + t.key();
                if (t.key() != "position" && t.key() != "rotation" && t.key() != "scale") {
                    ctx.error("unknown key");
                    continue;
                }
                if (!readFloats(t.value(), &v.x, 3, ctx)) continue;
                if (t.key() == "position") o->transform().setLocalPosition(v);
                if (t.key() == "rotation") o->transform().setLocalEulerAngles(v);
                if (t.key() == "scale") o->transform().setLocalScale(v);
            }
        }
    }
    // For an instance these are added to the components that came with the template; changing
    // those is the job of "overrides".
    if (auto it = node.find("components"); it != node.end()) buildComponents(*o, *it, path);
    // The checks run in this order because the last one also fills `file`, which the final branch
    // needs. Templates and parts may not use "content", so a part cannot hold another.
    if (auto it = node.find("content"); it != node.end()) {
        std::string file;
        if (isTemplate_ || partObject_)
            fail(path, "content", "only an object of a scene file takes its content from a part file");
        else if (use != node.end() || node.contains("components") || node.contains("children"))
            fail(path, "content", "an object with its content in a part file has no components, children or \"use\" of its own");
        else if (!it->is_string() || !isContentFileName(file = it->get<std::string>()))
            fail(path, "content", "expected a part file inside the content folder, got " +
                                      (it->is_string() ? "\"" + it->get<std::string>() + "\"" : jsonKind(*it)));
        else {
            o->setPendingContent(std::make_unique<ScenePart>(file, path, sceneRoots_, templates_, contentRoot_));
            // Remembered for checkParts(), which can try the content before it is first shown.
            parts_.push_back(o.get());
        }
    }
    // The children are built by advance(), one object per step.
    if (auto it = node.find("children"); it != node.end() && !it->is_array())
        fail(path, "children", "expected an array, got " + jsonKind(*it));
    pathOut = path;
    return o;
}

// Creates the components with their enabled flags but leaves the fields unread, since these may
// refer to objects not built yet. A faulty entry is skipped and the rest still go through.
void SceneBuild::buildComponents(SceneObject& o, const Json& list, const std::string& path) {
    if (!list.is_array()) {
        fail(path, "components", "expected an array, got " + jsonKind(list));
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& c = list[i];
        const std::string where = "components[" + std::to_string(i) + "]";
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            fail(path, where, "expected {\"type\": ..., \"fields\": {...}}");
            continue;
        }
        const std::string type = c["type"].get<std::string>();
        for (auto it = c.begin(); it != c.end(); ++it)
            if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields" && it.key() != "comment")
                fail(path, type + "." + it.key(), "unknown key of a component (fields go in \"fields\")");
        const TypeInfo* info = TypeRegistry::global().byName(type);
        if (!info) {
            fail(path, where, "unknown component type \"" + type + "\"");
            continue;
        }
        Component& comp = info->addTo(o);
        if (auto e = c.find("enabled"); e != c.end()) {
            if (e->is_boolean())
                comp.setEnabled(e->get<bool>());
            else
                fail(path, type + ".enabled", "expected a boolean, got " + jsonKind(*e));
        }
        const Json* fields = nullptr;
        if (auto f = c.find("fields"); f != c.end()) {
            if (f->is_object())
                fields = &*f;
            else
                fail(path, type + ".fields", "expected an object, got " + jsonKind(*f));
        }
        builtNodes_ += 1;
        // Queued even without fields, because the Validate stage walks the same list.
        pending_.push_back({&comp, fields, path});
    }
}

// Used for a component's own fields and for overridden ones. A field absent from the JSON keeps
// the value it has, whether default or from a template. Keys the type does not know are reported
// in a second pass.
void SceneBuild::readFields(const PendingComponent& p) {
    if (!p.fields) return;
    const TypeInfo& info = *p.component->typeInfo();
    Context ctx(*this);
    ctx.objectPath = p.objectPath;
    // In declaration order, not the file's (the JSON object keeps its keys sorted): a type may
    // rely on an earlier field being read first.
    for (const FieldInfo& f : info.fields) {
        auto it = p.fields->find(f.name);
        if (it == p.fields->end()) continue;
        ctx.field = info.name + "." + f.name;
        f.read(*p.component, *it, ctx);
    }
    for (auto it = p.fields->begin(); it != p.fields->end(); ++it)
        if (!info.field(it.key())) {
            ctx.field = info.name + "." + it.key();
            ctx.error("unknown field");
        }
}

// Changes objects inside one template instance. "path" is relative to the instance, and an empty
// or absent one means the instance itself. A faulty entry is reported and the next one tried.
// firstOverridden is the length of pending_ before any override was applied, so entries from there
// on were added by overrides.
void SceneBuild::applyOverrides(const PendingOverride& p, std::size_t firstOverridden) {
    Context ctx(*this);
    ctx.objectPath = p.objectPath;
    ctx.field = "overrides";
    if (!p.overrides->is_array()) {
        ctx.error("expected an array, got " + jsonKind(*p.overrides));
        return;
    }
    for (std::size_t i = 0; i < p.overrides->size(); ++i) {
        const Json& ov = (*p.overrides)[i];
        ctx.field = "overrides[" + std::to_string(i) + "]";
        if (!ov.is_object()) {
            ctx.error("expected an object, got " + jsonKind(ov));
            continue;
        }
        std::string sub;
        if (auto pathIt = ov.find("path"); pathIt != ov.end() && !readString(*pathIt, sub, ctx)) continue;
        SceneObject* target = sub.empty() ? p.instance : p.instance->findChild(sub);
        if (!target) {
            ctx.error("the template has no object \"" + sub + "\"");
            continue;
        }
        for (auto it = ov.begin(); it != ov.end(); ++it)
            if (it.key() != "path" && it.key() != "active" && it.key() != "type" && it.key() != "fields" && it.key() != "enabled")
                ctx.error("unknown key \"" + it.key() + "\"");
        if (auto a = ov.find("active"); a != ov.end()) {
            bool v = true;
            if (readBool(*a, v, ctx)) target->setActive(v);
        }
        // Without a type only the object's active flag can be changed, which has been done above.
        if (!ov.contains("type")) {
            if (ov.contains("fields") || ov.contains("enabled")) ctx.error("fields and enabled need a \"type\"");
            continue;
        }
        std::string type;
        if (!readString(ov["type"], type, ctx)) continue;
        Component* comp = target->getComponent(type);
        if (!comp) {
            ctx.error("\"" + (sub.empty() ? p.instance->name() : sub) + "\" has no component " + type);
            continue;
        }
        if (auto e = ov.find("enabled"); e != ov.end()) {
            bool v = true;
            if (readBool(*e, v, ctx)) comp->setEnabled(v);
        }
        if (auto f = ov.find("fields"); f != ov.end()) {
            if (!f->is_object()) {
                ctx.error("expected an object of fields, got " + jsonKind(*f));
                continue;
            }
            PendingComponent pc{comp, &*f, p.objectPath + (sub.empty() ? "" : "/" + sub)};
            readFields(pc);
            // The template checked its own values; overridden ones need the check again, once.
            bool listed = false;
            // With 10 entries before the overrides, the first change to a component adds entry 10;
            // a second change to it finds that entry and adds none. The new entry has null fields
            // because the values are already read and only validation is left.
            for (std::size_t k = firstOverridden; k < pending_.size() && !listed; ++k) listed = pending_[k].component == comp;
            if (!listed) pending_.push_back({comp, nullptr, pc.objectPath});
        }
    }
}

// Does work worth about `budget` steps and returns true once the build is over, failed or not. A
// step is not split, so a call can overrun: with 5 left, an object with 8 components costs 9.
// Stage changes, applying the overrides and the final part checks are not charged.
bool SceneBuild::advance(int budget) {
    while (budget > 0 && stage_ != Stage::Done) {
        switch (stage_) {
        case Stage::Parse: stage_ = Stage::Done; break;  // start*() was not called
        case Stage::Build: {
            // One object per step, depth first in file order, so that a large tree under one
            // root is spread over frames too.
            if (buildQueue_.empty()) {
                if (nextRoot_ >= rootNodes_.size()) {
                    stage_ = Stage::Fields;
                    break;
                }
                // A null parent marks a root. For a part, the paths of its roots begin with the
                // path of the object being filled.
                buildQueue_.push_back({rootNodes_[nextRoot_++], nullptr, partPath_});
            }
            // Taken out by value, since pushing the children below may move the queue's storage.
            PendingObject task = std::move(buildQueue_.back());
            buildQueue_.pop_back();
            const Json& node = *task.node;
            std::size_t before = builtNodes_;
            std::string path;
            // After a null result the children are not queued, as there is no object to hang them
            // on.
            if (auto built = buildObject(node, task.parentPath, path)) {
                // The reference stays valid after the move below, which passes on ownership and
                // leaves the object where it is.
                SceneObject& o = *built;
                if (task.parent) {
                    task.parent->adoptChild(std::move(built));
                } else {
                    auto keep = node.find("keep");
                    // One entry per root, pushed together with roots_ so that the indices match.
                    keep_.push_back(keep != node.end() && keep->is_boolean() && keep->get<bool>());
                    // A part's roots are left out, because they become children of partObject_ and
                    // not roots of a scene.
                    if (!partObject_) ownRoots_->emplace_back(built.get());
                    roots_.push_back(std::move(built));
                }
                // Pushed last to first because the queue is taken from its back: of children A and
                // B, A comes out first and its whole subtree is built before B.
                if (auto ch = node.find("children"); ch != node.end() && ch->is_array())
                    for (auto it = ch->rbegin(); it != ch->rend(); ++it) buildQueue_.push_back({&*it, &o, path});
            }
            // Costs at least 1, so nodes that count nothing, such as a number in place of an
            // object, still use up the budget.
            budget -= int(std::max<std::size_t>(1, builtNodes_ - before));
            break;
        }
        case Stage::Fields:
            // Starts when the build queue and the roots are used up, so each object of this build
            // exists before the first reference is looked up.
            if (nextField_ < pending_.size()) {
                readFields(pending_[nextField_++]);
                ++builtNodes_;
                --budget;
                break;
            }
            {
                const std::size_t firstOverridden = pending_.size();
                for (const PendingOverride& p : overrides_) applyOverrides(p, firstOverridden);
            }
            overrides_.clear();
            stage_ = Stage::Validate;
            break;
        case Stage::Validate:
            // pending_ now also holds the components changed by overrides, so validation sees the
            // final values.
            if (nextValidate_ < pending_.size()) {
                const PendingComponent& p = pending_[nextValidate_++];
                if (p.component->typeInfo()->validate) {
                    Context ctx(*this);
                    ctx.objectPath = p.objectPath;
                    Validation v(ctx, p.component->typeInfo()->name);
                    p.component->typeInfo()->validate(*p.component, v);
                }
                --budget;
                break;
            }
            stage_ = Stage::Done;
            // The order matters: faults found in the parts must be in errors_ before finishPart()
            // and the test below decide whether the result stands.
            if (checkParts_) checkParts();
            if (partObject_) finishPart();
            if (!errors_.empty()) {
                roots_.clear();
                keep_.clear();
            }
            break;
        case Stage::Done: break;
        }
    }
    return stage_ == Stage::Done;
}

// Builds each waiting part once into a throwaway object, only to collect its errors. The real
// object keeps its pending content, and the trial copy goes away at the end of each turn.
void SceneBuild::checkParts() {
    for (SceneObject* shell : parts_) {
        auto* part = dynamic_cast<ScenePart*>(shell->pendingContent());
        if (!part) continue;
        // Each on its own, as a race builds one level: a part that leans on another fails here.
        std::unique_ptr<SceneObject> standIn = tree_.makeDetached(shell->name());
        for (std::string& e : part->buildInto(*standIn)) errors_.push_back(std::move(e));
    }
}

// Attaches the children only now that the whole part has passed, in file order, so the object does
// not receive half a set. After a fault the children are left in roots_, which advance() then
// clears.
void SceneBuild::finishPart() {
    if (errors_.empty()) {
        for (auto& child : roots_) partObject_->adoptChild(std::move(child));
        roots_.clear();
        return;
    }
    // Nothing of a broken part stays: its components never run and go at the end of the frame.
    for (Component* c : partComponents_) tree_.destroy(*c);
}

// Meant to be called once after advance() returns true, since it moves the trees out. keep_ is
// fitted to the number of roots before the move and stays behind, index for index with the
// returned list. For a part both are empty, its children having gone to their object.
std::vector<std::unique_ptr<SceneObject>> SceneBuild::takeRoots() {
    if (!ok()) return {};
    keep_.resize(roots_.size(), false);
    return std::move(roots_);
}

} // namespace ts
