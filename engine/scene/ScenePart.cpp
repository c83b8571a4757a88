/*
 * Fills one waiting object from its part file by running a SceneBuild of its own from start to end
 * within one call. The errors come back as a list, which build() turns into log lines ending with
 * one that names the object and the file.
 */
#include "engine/scene/ScenePart.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/SceneObject.hpp"

namespace ts {

ScenePart::ScenePart(std::string file, std::string objectPath, std::shared_ptr<const Roots> sceneRoots,
                     SceneBuild::TemplateSource templates, std::string contentRoot)
    : file_(std::move(file)), objectPath_(std::move(objectPath)), sceneRoots_(std::move(sceneRoots)),
      templates_(std::move(templates)), contentRoot_(std::move(contentRoot)) {}

std::vector<std::string> ScenePart::buildInto(SceneObject& object) {
    SceneBuild build(object.tree(), file_, templates_);
    build.setContentRoot(contentRoot_);
    build.startPart(SceneBuild::contentPath(contentRoot_, file_), object, objectPath_, sceneRoots_);
    // Loops until every stage is done, so the object is complete or has errors on return.
    build.finish();
    return build.errors();
}

void ScenePart::build(SceneObject& object) {
    const std::vector<std::string> errors = buildInto(object);
    if (errors.empty()) return;
    for (const std::string& e : errors) Log::error(e);
    Log::errorf(objectPath_, ": its content (", file_, ") did not build; the object stays empty");
}

} // namespace ts
