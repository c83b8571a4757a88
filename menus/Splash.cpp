/*
 * On its first frame the component sets SplashImage to the picture whose keyword occurs in the
 * application identifier, then starts the sequence that loads scene 1. The load does not depend on
 * the logo: it is started whether or not a keyword matched or an image is set. The picture names
 * are scene fields, registered by describe and checked by validate.
 */
#include "menus/Splash.hpp"

#include "engine/media/ui/PictureLibrary.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"

namespace ts {

void Splash::describe(Schema<Splash>& s) {
    s.field("SplashImage", &Splash::SplashImage)
        .field("Tolvane", &Splash::Tolvane)
        .field("Quarrow", &Splash::Quarrow)
        .field("Ostrevan", &Splash::Ostrevan)
        .field("Meddick", &Splash::Meddick)
        .field("Pallisyn", &Splash::Pallisyn);
}

void Splash::validate(Validation& v) const {
    if (!SplashImage) v.error("SplashImage", "must be set");
    const std::pair<const char*, const std::string*> logos[] = {
        {"Tolvane", &Tolvane}, {"Quarrow", &Quarrow}, {"Ostrevan", &Ostrevan}, {"Meddick", &Meddick}, {"Pallisyn", &Pallisyn}};
    // A logo left empty passes; a name is reported only when it is filled in and the picture
    // library has no such picture.
    for (const auto& [field, picture] : logos)
        if (!picture->empty() && !PictureLibrary::global().has(*picture)) v.error(field, "no picture named \"" + *picture + "\"");
}

const std::string* Splash::pictureFor(const std::string& applicationId) const {
    const std::pair<const char*, const std::string*> keywords[] = {
        {"quarrow", &Quarrow}, {"tolvane", &Tolvane}, {"ostrevan", &Ostrevan}, {"meddick", &Meddick}, {"pallisyn", &Pallisyn}};
    const std::string* chosen = nullptr;
    // There is no break on a match, so an identifier holding both "quarrow" and "meddick" ends
    // with Meddick, the later row.
    for (const auto& [keyword, picture] : keywords)
        if (applicationId.find(keyword) != std::string::npos) chosen = picture;
    return chosen;
}

void Splash::onFirstFrame() {
    if (const std::string* picture = pictureFor(world().app().id()); picture && SplashImage) SplashImage->picture = *picture;
    startSequence(LoadScene());
}

Sequence Splash::LoadScene() {
    co_await waitSeconds(kDelay);
    world().scenes().load(1);
}

} // namespace ts
