// The game with its simulated ads, as the command line sets them up.
#include "tests/support/RunProcess.hpp"

#include <gtest/gtest.h>

using namespace ts::test;

TEST(AdsRun, TheGameRunsWithAdsThatNeverFillAndWithAdsThatAlwaysDo) {
    // The last setting joins three keys in one comma-separated argument, so the list covers a
    // plain word, a single key and a combination, each run in a data folder of its own.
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
    // Each line is a frame number and an action. No --frames is passed below, so the quit at frame
    // 1100 is what ends this headless run and has to stay after the last click.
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
    // The store link must end in the identifier given with --app-id above, so the two change
    // together.
    for (const char* line : {"Native Ad position is: 0", "Rewarded Ad Completed", "handler onAdmobNativeBannerEvent---onAdLoaded   defaultNativeBanner",
                             "https://play.google.com/store/apps/details?id=com.tolvane.tapstride"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
}

TEST(AdsRun, BadAdSettingsStopTheRunWithAMessage) {
    TempDir data;
    for (const char* ads : {"fill=2", "delay=-1", "sometimes"}) {
        SCOPED_TRACE(ads);
        auto r = runGame({"--headless", "--frames", "5", "--data-dir", data.path(), "--ads", ads});
        EXPECT_EQ(r.exitCode, 2);
        // The message must repeat the setting exactly as typed, so that a person can see which
        // argument was refused.
        EXPECT_NE(r.err.find(ads), std::string::npos) << r.err;
    }
}
