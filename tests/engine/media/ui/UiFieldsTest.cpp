// What user-interface components hold: an image's fill stays within 0..1 however it is set,
// a text field keeps to its character limit, and scenes naming unknown pictures or bad
// limits do not load.
#include "engine/media/Camera.hpp"
#include "engine/media/MediaTypes.hpp"
#include "engine/media/ui/Canvas.hpp"
#include "engine/media/ui/Image.hpp"
#include "engine/media/ui/PictureLibrary.hpp"
#include "engine/media/ui/TextField.hpp"
#include "engine/runtime/World.hpp"
#include "tests/engine/media/MediaTestScene.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>

using namespace ts;
using namespace ts::test;
using ::testing::HasSubstr;

namespace {

// Checks the limits that Image, TextField, Canvas and TextLabel put on their fields, both through
// setters and through scene files. This helper wraps one component in a one-object scene, whose
// text then goes to loadScene when it must load or to sceneErrors when its faults are wanted. The
// two routes can differ: a fill amount out of range is clamped in both, while a text over its
// limit is cut by the setter but refused in a scene.
std::string oneComponent(const std::string& type, const std::string& fields) {
    return R"({"objects": [{"name": "Hud", "components": [{"type": ")" + type + R"(", "fields": )" + fields + "}]}]}";
}

class UiFieldsTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerMediaTypes();
        // The library is global and this runs before each test. The name must be known before a
        // scene uses "bar", or the scene is refused.
        PictureLibrary::global().add({"bar", 64, 8});
    }
    World w;
};

} // namespace

TEST_F(UiFieldsTest, ImageFillStaysWithinZeroToOne) {
    struct Case {
        float given, held;
    };
    // Values outside the range go to the nearer end, so 1.7 is held as 1, and NaN, which has no
    // nearer end, is held as 0.
    const Case cases[] = {{0.25f, 0.25f}, {-0.5f, 0.f}, {1.7f, 1.f}, {0.f, 0.f}, {1.f, 1.f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        Image image;
        image.setFillAmount(c.given);
        EXPECT_EQ(image.fillAmount(), c.held);
        // A scene file clamps the same way instead of refusing (JSON has no NaN).
        if (c.given != c.given) continue;
        // The world is kept across cases and gathers several objects named "Hud", so the image is
        // taken from the returned roots and not looked up by name.
        auto roots = loadScene(w, oneComponent("Image", R"({"fillMethod": "Radial360", "fillAmount": )" + std::to_string(c.given) + "}"));
        EXPECT_EQ(roots.at(0)->getComponent<Image>()->fillAmount(), c.held);
    }
}

TEST_F(UiFieldsTest, TextFieldKeepsToItsCharacterLimit) {
    TextField f;
    f.placeholder = "Your name";
    // The placeholder is shown while the text is empty.
    EXPECT_EQ(f.shownText(), "Your name");
    f.setCharacterLimit(5);
    f.setText("Élodie");  // 6 characters, 7 bytes
    EXPECT_EQ(f.text(), "Élodi");
    f.typeText("x");
    EXPECT_EQ(f.text(), "Élodi");
    f.setText("Zoë");
    // "Zoë" leaves room for two of the three typed characters, so "ñ!" goes in and the last "!" is
    // dropped.
    f.typeText("ñ!!");
    EXPECT_EQ(f.text(), "Zoëñ!");
    // Each erase takes a whole character: first "!", then "ñ" with both its bytes.
    f.erase();
    f.erase();
    EXPECT_EQ(f.text(), "Zoë");
    // Lowering the limit cuts the text already held, at once.
    f.setCharacterLimit(2);
    EXPECT_EQ(f.text(), "Zo");
    // A limit of 0 means no limit, so all 14 typed characters are added.
    f.setCharacterLimit(0);
    f.typeText("-Ann Long Name");
    EXPECT_EQ(f.text(), "Zo-Ann Long Name");
}

TEST_F(UiFieldsTest, ScenesWithBadUiFieldsDoNotLoad) {
    struct Case {
        const char* type;
        const char* fields;
        const char* error;
    };
    const Case cases[] = {
        {"Image", R"({"picture": "nope"})", "Image.picture: no picture is named \"nope\""},
        {"Image", R"({"fillMethod": "Horizontal", "fillOrigin": 2})", "Image.fillOrigin: must be within 0..1"},
        {"Image", R"({"fillMethod": "Sideways"})", "\"Sideways\" is not a value of FillMethod"},
        {"TextField", R"({"characterLimit": 3, "text": "Anna"})", "TextField.text: has 4 characters"},
        {"Canvas", R"({"referenceResolution": [0, 1920]})", "Canvas.referenceResolution: both sides must be above 0"},
        {"Canvas", R"({"mode": "CameraSpace"})", "Canvas.camera: a CameraSpace canvas needs a camera"},
        {"TextLabel", R"({"fontSize": 0})", "TextLabel.fontSize: must be above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // sceneErrors attaches nothing, so one world can serve all the cases.
        auto errors = sceneErrors(w, oneComponent(c.type, c.fields));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_THAT(errors[0], HasSubstr(c.error));
    }
    // The counterpart that must load: origin 3 is accepted for Radial360, though 2 was refused for
    // Horizontal, so the range depends on the fill method.
    EXPECT_TRUE(sceneErrors(w, oneComponent("Image", R"({"picture": "bar", "fillMethod": "Radial360", "fillOrigin": 3})")).empty());
}

TEST_F(UiFieldsTest, ACameraSpaceCanvasHoldsItsCamera) {
    registerComponent<Camera>("Camera");
    auto roots = loadScene(w, R"({"objects": [{"name": "Eye", "components": [{"type": "Camera"}]},
        {"name": "Hud", "components": [{"type": "Canvas", "fields": {"mode": "CameraSpace", "camera": "@Eye#Camera", "sortOrder": 2}}]}]})");
    const Canvas* canvas = roots.at(1)->getComponent<Canvas>();
    EXPECT_EQ(canvas->mode, CanvasMode::CameraSpace);
    // The reference "@Eye#Camera" must lead to the very component on the first root, so the
    // pointers are compared.
    EXPECT_EQ(canvas->camera.get(), roots.at(0)->getComponent<Camera>());
    EXPECT_EQ(canvas->sortOrder, 2);
}
