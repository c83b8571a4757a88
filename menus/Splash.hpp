// Splash: scene 0. Shows the logo of the publisher the build was made for, chosen from the
// application identifier alone (never from the ads manager's profile), and loads scene 1 three
// seconds of scaled time after its first frame.
//
// The keywords are tested in the table's order with an exact, case-sensitive substring test;
// each match overwrites the picture, so the last matching row wins. With no match the image
// keeps the picture the scene gave it.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/media/ui/Image.hpp"

#include <string>

namespace ts {

class Validation;
template <class T> class Schema;

class Splash : public Component {
public:
    Ref<Image> SplashImage;
    std::string Tolvane;   // publisher profile 0
    std::string Quarrow;   // 1
    std::string Ostrevan;  // 3
    std::string Meddick;   // 2
    std::string Pallisyn;  // 4

    static constexpr double kDelay = 3.0;

    static void describe(Schema<Splash>& s);
    void validate(Validation& v) const;
    void onFirstFrame() override;

    // The picture the keyword table gives this identifier, or null when no row matches.
    const std::string* pictureFor(const std::string& applicationId) const;

private:
    Sequence LoadScene();
};

} // namespace ts
