// ScenePart: the content of one object of a scene file (its components and children), kept in a
// part file of its own and built the first time the object becomes active (see PendingContent
// and the format at the top of SceneBuild.hpp). Its references resolve as the scene file's do:
// the object's own path and below among what the part builds, anything else among the roots of
// the scene file it belongs to (those still there).
#pragma once

#include "engine/core/PendingContent.hpp"
#include "engine/scene/SceneBuild.hpp"

#include <memory>
#include <string>
#include <vector>

namespace ts {

class ScenePart : public PendingContent {
public:
    using Roots = std::vector<Ref<SceneObject>>;

    // `file` is relative to the content folder; `objectPath` is the object's path in its scene.
    ScenePart(std::string file, std::string objectPath, std::shared_ptr<const Roots> sceneRoots,
              SceneBuild::TemplateSource templates, std::string contentRoot);

    // Logs what keeps the part from building; the object then stays empty.
    void build(SceneObject& object) override;
    // Builds into `object` and gives the errors (none: built).
    std::vector<std::string> buildInto(SceneObject& object);
    const std::string& file() const { return file_; }

private:
    std::string file_;
    std::string objectPath_;
    std::shared_ptr<const Roots> sceneRoots_;
    SceneBuild::TemplateSource templates_;
    std::string contentRoot_;
};

} // namespace ts
