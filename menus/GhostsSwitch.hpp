// GhostsSwitch: the settings panel's switch for the race's ghosts. Its state is the saved
// "Ghosts" (1 on, the default; 0 off), which the race reads as it begins, so a change holds for
// every later race and run. It shows the state from when its object shows, and again on
// each Toggle (the switch's button).
#pragma once

#include "engine/core/Component.hpp"
#include "engine/media/ui/Image.hpp"
#include "engine/media/ui/TextLabel.hpp"

#include <string>

namespace ts {

class Validation;
template <class T> class Schema;

class GhostsSwitch : public Component {
public:
    Ref<TextLabel> label;
    std::string onText = "On";
    std::string offText = "Off";
    Ref<Image> image;
    std::string onPicture;  // empty: the picture stays as it is
    std::string offPicture;

    static void describe(Schema<GhostsSwitch>& s);
    void validate(Validation& v) const;
    void onEnable() override;

    void Toggle();
    bool on() const { return on_; }

private:
    void show();
    bool on_ = true;
};

}  // namespace ts
