/*
 * Keeps one on/off flag in step with the saved ghosts setting: onEnable loads it, Toggle flips and
 * saves it, and both go through show() to refresh the label and picture.
 */
#include "menus/GhostsSwitch.hpp"

#include "core/SavedKeys.hpp"
#include "engine/media/ui/PictureLibrary.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/KeyValueStore.hpp"

namespace ts {

void GhostsSwitch::describe(Schema<GhostsSwitch>& s) {
    s.field("label", &GhostsSwitch::label)
        .field("onText", &GhostsSwitch::onText)
        .field("offText", &GhostsSwitch::offText)
        .field("image", &GhostsSwitch::image)
        .field("onPicture", &GhostsSwitch::onPicture)
        .field("offPicture", &GhostsSwitch::offPicture)
        .op("Toggle", &GhostsSwitch::Toggle);
}

void GhostsSwitch::validate(Validation& v) const {
    // An empty name passes, because show() skips it.
    for (const std::string* picture : {&onPicture, &offPicture})
        if (!picture->empty() && !PictureLibrary::global().has(*picture)) v.error("onPicture", "no picture named \"" + *picture + "\"");
}

void GhostsSwitch::onEnable() {
    // Anything but 0 is on: a damaged value keeps the ghosts, as a new player has them.
    on_ = world().store().readInt(SavedKeys::Ghosts, 1) != 0;
    show();
}

void GhostsSwitch::Toggle() {
    on_ = !on_;
    show();
    SavedKeys::writeInt(world(), SavedKeys::Ghosts, on_ ? 1 : 0);
}

void GhostsSwitch::show() {
    if (label) label->text = on_ ? onText : offText;
    const std::string& picture = on_ ? onPicture : offPicture;
    // With only onPicture set, switching off changes the text but leaves the on picture in place.
    if (image && !picture.empty()) image->picture = picture;
}

}  // namespace ts
