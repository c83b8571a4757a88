// Pictures and sounds are made only where something is drawn or played: a headless run and a
// balance race, through splash, menu and race, make none of them.
#include "app/Game.hpp"
#include "audio/SynthesizedClips.hpp"
#include "engine/media/AudioClipLibrary.hpp"
#include "engine/media/ui/PictureLibrary.hpp"
#include "menus/GeneratedPictures.hpp"
#include "tests/support/RunProcess.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ts;

namespace {

int runInProcess(std::vector<std::string> args) {
    args.insert(args.begin(), "tapstride");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return runMain(int(args.size()), argv.data());
}

void expectNothingMade() {
    for (const std::string& name : GeneratedPictures::names()) {
        const Picture* p = PictureLibrary::global().find(name);
        ASSERT_NE(p, nullptr) << name << " is not registered";
        EXPECT_EQ(p->pixels, nullptr) << "picture " << name << " was drawn";
    }
    for (const std::string& name : SynthesizedClips::names()) {
        const AudioClip* c = AudioClipLibrary::global().find(name);
        ASSERT_NE(c, nullptr) << name << " is not registered";
        EXPECT_EQ(c->samples, nullptr) << "clip " << name << " was made";
    }
}

} // namespace

TEST(MediaOnDemand, AHeadlessRunThroughTheSplashAndMenuMakesNoPictureOrSound) {
    test::TempDir data;
    // The splash hands over to the menu at frame 181; the menu plays its music.
    ASSERT_EQ(runInProcess({"--headless", "--frames", "300", "--data-dir", data.path()}), 0);
    expectNothingMade();
}

TEST(MediaOnDemand, AHeadlessRaceMakesNoPictureOrSound) {
    test::TempDir data;
    ASSERT_EQ(runInProcess({"--headless", "--frames", "20000", "--start-scene", "Race", "--drive", "careful", "--data-dir",
                            data.path()}),
              0);
    expectNothingMade();
}

TEST(MediaOnDemand, ABalanceRaceMakesNoPictureOrSound) {
    ASSERT_EQ(runInProcess({"sim", "--level", "1", "--runs", "1", "--jobs", "1"}), 0);
    expectNothingMade();
}
