// The --window option's text: width x height in pixels, nothing else.
#include "app/Options.hpp"

#include <gtest/gtest.h>
#include <utility>

using namespace ts;

// Feeds a table of texts to parseWindowSize and checks its verdict, then both numbers where the
// text is accepted.
TEST(SdlPlatform, WindowSizeOptionReadsWidthByHeight) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    };
    // Well-formed text can still be refused: 0x960 has an empty side, and 99999x10 is too wide.
    for (const Case& c : {Case{"540x960", true, 540, 960}, Case{"1x1", true, 1, 1}, Case{"720X1280", false, 0, 0},
                          Case{"540", false, 0, 0}, Case{"x960", false, 0, 0}, Case{"540x", false, 0, 0},
                          Case{"0x960", false, 0, 0}, Case{"-5x10", false, 0, 0}, Case{"99999x10", false, 0, 0},
                          Case{"540x960x3", false, 0, 0}}) {
        SCOPED_TRACE(c.text);
        int w = 0, h = 0;
        EXPECT_EQ(parseWindowSize(c.text, w, h), c.ok);
        // A refused text's w and h are left unchecked, so the zeros in those rows promise nothing.
        if (c.ok) {
            EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.w, c.h));
        }
    }
}
