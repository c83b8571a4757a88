// The game with its simulated ads, as the command line sets them up.
#include "tests/support/RunProcess.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using namespace ts::test;

// Starts the built game as a headless process with different --ads texts and judges it from
// outside, by its exit code and by what it prints on its error stream. Clicks come from a script
// file whose lines begin with a frame number, at 60 frames to the second, so the gaps between them
// decide which ad is still loading, showing or capped. Data goes to temporary folders, and the
// last test also runs on an altered copy of the content.
TEST(AdsRun, TheGameRunsWithAdsThatNeverFillAndWithAdsThatAlwaysDo) {
    for (const char* ads : {"no-fill", "fill=1", "fill=0.7,delay=1.5,video=skipped"}) {
        SCOPED_TRACE(ads);
        TempDir data;
        auto r = runGame({"--headless", "--frames", "400", "--data-dir", data.path(), "--ads", ads, "--print-log"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("NativeCalled"), std::string::npos) << r.err;  // the splash's ads manager started
    }
}

TEST(AdsRun, TheAdsSceneShowsEachKindAndLogsItsResult) {
    TempDir data;
    // The gaps leave room for each ad to end. The interstitial has 310 frames and closes after 4
    // s, or 240; the native banner has 99 frames before its removal, enough for the default load
    // delay of 60. The closing quit ends the run, since no --frames is given.
    data.write("ads.txt",
               "90 click Canvas/Interstitial\n"
               "400 click Canvas/Rewardedvideo\n"
               "900 click Canvas/Agreetoconsent\n"
               "901 click Canvas/Nativead\n"
               "1000 click Canvas/Removenativead\n"
               "1001 click Canvas/Rateus\n"
               "1100 quit\n");
    auto r = runGame({"--headless", "--data-dir", data.path(), "--start-scene", "Ads", "--script", data.file("ads.txt"), "--print-log",
                      "--app-id", "com.tolvane.tapstride"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Each text is the trace of a button's result; the store address must end in the id given with
    // --app-id.
    for (const char* line : {"Native Ad position is: 0", "Rewarded Ad Completed", "handler onAdmobNativeBannerEvent---onAdLoaded   defaultNativeBanner",
                             "https://play.google.com/store/apps/details?id=com.tolvane.tapstride"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
}

TEST(AdsRun, BadAdSettingsStopTheRunWithAMessage) {
    TempDir data;
    // A fill above 1, a negative delay and an unknown word: each must end with exit code 2 and a
    // message that quotes the text as given.
    for (const char* ads : {"fill=2", "delay=-1", "sometimes"}) {
        SCOPED_TRACE(ads);
        auto r = runGame({"--headless", "--frames", "5", "--data-dir", data.path(), "--ads", ads});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(ads), std::string::npos) << r.err;
    }
}

// The network's frequency cap is the content's (the ads manager's frequencyCap) unless --ads
// gives one: two interstitials asked for 5 s apart in the Ads scene, the second within a cap
// of 30 s. Headless, the first closes itself after 4 s; a held-back ask shows nothing at all.
TEST(AdsRun, TheContentsFrequencyCapHoldsUnlessTheCommandLineGivesOne) {
    const std::filesystem::path shipped = std::filesystem::path(TAPSTRIDE_FIXTURES_DIR) / "../../content";
    struct Case {
        const char* what;
        // Kept as JSON, not as a number, so that a row can also put a text where the number
        // belongs.
        nlohmann::json cap;  // in the content
        const char* ads;     // --ads, or none
        int exitCode;
        int shows;           // full-screen ads on screen (the interstitial or the video in its place)
    };
    // The second click comes 300 frames after the first, about 1 s after the first ad closed: a
    // cap of 30 s holds it back and a cap of 0 lets it through, hence 1 or 2 shows. In the row
    // with "fill=1,delay=1" the parser's own default cap of 30 must not replace the content's 0,
    // or only one ad would show. Caps the content may not have end with exit code 1, not the 2 of
    // a bad command line.
    const Case cases[] = {
        {"the content's 30 s", 30, nullptr, 0, 1},
        {"the content's 0: no cap", 0, nullptr, 0, 2},
        {"the content's 0, --ads cap=30", 0, "cap=30", 0, 1},
        {"the content's 30, --ads cap=0", 30, "cap=0", 0, 2},
        {"other settings leave the content's cap", 0, "fill=1,delay=1", 0, 2},
        {"past 600 s", 601, nullptr, 1, 0},
        {"below 0", -1, nullptr, 1, 0},
        {"not a number", "30", nullptr, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir data;
        // Every case edits its own copy, so the shipped content stays untouched and no cap leaks
        // into the next case.
        std::filesystem::copy(shipped, data.file("content"), std::filesystem::copy_options::recursive);
        const std::string scene = data.file("content/scenes/Ads.json");
        nlohmann::json ads;
        {
            // The inner scope closes the file before the same path is written again below.
            std::ifstream in(scene);
            ads = nlohmann::json::parse(in);
        }
        // Counts the components changed. Should the scene hold no AdsManager, the cases would run
        // with the shipped cap and prove nothing, so exactly one is required.
        int set = 0;
        for (nlohmann::json& object : ads["objects"])
            if (object.contains("components"))
                for (nlohmann::json& component : object["components"])
                    if (component.value("type", "") == "AdsManager") component["fields"]["frequencyCap"] = c.cap, ++set;
        ASSERT_EQ(set, 1);
        data.write("content/scenes/Ads.json", ads.dump());
        data.write("ads.txt", "90 click Canvas/Interstitial\n"
                              "390 click Canvas/Interstitial\n"
                              "700 quit\n");
        std::vector<std::string> args = {"--headless", "--content", data.file("content"), "--data-dir", data.path(), "--start-scene", "Ads",
                                         "--script", data.file("ads.txt"), "--print-log"};
        if (c.ads) args.insert(args.end(), {"--ads", c.ads});
        auto r = runGame(args, 120);
        ASSERT_EQ(r.exitCode, c.exitCode) << r.err;
        // Refused content must be reported by the field's name; no ads were shown, so there is
        // nothing to count.
        if (c.exitCode != 0) {
            EXPECT_NE(r.err.find("frequencyCap"), std::string::npos) << r.err;
            continue;
        }
        // Counts each occurrence of both lines in the log, searching on from one past the last
        // match.
        int shows = 0;
        for (const char* line : {"ads (simulated): interstitial show", "ads (simulated): video show"})
            for (std::size_t at = r.err.find(line); at != std::string::npos; at = r.err.find(line, at + 1)) ++shows;
        EXPECT_EQ(shows, c.shows) << r.err;
    }
}
