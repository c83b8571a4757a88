// ShowHideObjects: a trigger that, each time an object tagged "AI" enters it, deactivates the
// objects of objectToHide and then activates those of objectToShow, in list order (an object
// in both lists ends up shown). Either list may be empty; unset entries are skipped.
#pragma once

#include "engine/core/Component.hpp"

#include <vector>

namespace ts {

template <class T> class Schema;

class ShowHideObjects : public Component {
public:
    std::vector<Ref<SceneObject>> objectToHide;
    std::vector<Ref<SceneObject>> objectToShow;

    static void describe(Schema<ShowHideObjects>& s);
    void onTriggerEnter(Collider& other) override;

    void ShowHideObject();
};

} // namespace ts
