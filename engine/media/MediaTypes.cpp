/*
 * Ties the text names of enumerators and components to the C++ values and classes behind them. One
 * function makes all the registrations, first three enumerations and then eight component types.
 * The strings are written out by hand beside the identifiers, so renaming something in C++ leaves
 * its text name as it was, while editing a string changes the name that data must use.
 */
#include "engine/media/MediaTypes.hpp"

#include "engine/media/AudioListener.hpp"
#include "engine/media/AudioSource.hpp"
#include "engine/media/ui/Button.hpp"
#include "engine/media/ui/Canvas.hpp"
#include "engine/media/ui/Image.hpp"
#include "engine/media/ui/TextField.hpp"
#include "engine/media/ui/TextLabel.hpp"
#include "engine/media/ui/UiRect.hpp"
#include "engine/scene/Schema.hpp"

namespace ts {

void registerMediaTypes() {
    // Each row pairs a name with the enumerator's integer value, so a new enumerator has no name
    // here until a row is added.
    registerEnum<CanvasMode>("CanvasMode", {{"ScreenOverlay", int(CanvasMode::ScreenOverlay)}, {"CameraSpace", int(CanvasMode::CameraSpace)}});
    registerEnum<FillMethod>("FillMethod", {{"Horizontal", int(FillMethod::Horizontal)},
                                            {"Radial360", int(FillMethod::Radial360)},
                                            {"None", int(FillMethod::None)}});
    registerEnum<TextAlignment>("TextAlignment", {{"TopLeft", int(TextAlignment::TopLeft)},
                                                  {"Top", int(TextAlignment::Top)},
                                                  {"TopRight", int(TextAlignment::TopRight)},
                                                  {"Left", int(TextAlignment::Left)},
                                                  {"Center", int(TextAlignment::Center)},
                                                  {"Right", int(TextAlignment::Right)},
                                                  {"BottomLeft", int(TextAlignment::BottomLeft)},
                                                  {"Bottom", int(TextAlignment::Bottom)},
                                                  {"BottomRight", int(TextAlignment::BottomRight)}});

    // The template argument picks the class and the string is the name it is registered under; the
    // two match here, but nothing in these calls ties them together.
    registerComponent<AudioSource>("AudioSource");
    registerComponent<AudioListener>("AudioListener");
    registerComponent<Canvas>("Canvas");
    registerComponent<UiRect>("UiRect");
    registerComponent<TextLabel>("TextLabel");
    registerComponent<Image>("Image");
    registerComponent<Button>("Button");
    registerComponent<TextField>("TextField");
}

} // namespace ts
