// expectNear: two transforms equal to within rounding, element by element, each miss named by
// its column and row.
#pragma once

#include <glm/glm.hpp>
#include <gtest/gtest.h>

namespace ts::test {

inline void expectNear(const glm::mat4& got, const glm::mat4& want) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(got[c][r], want[c][r], 1e-4f) << "column " << c << ", row " << r;
}

} // namespace ts::test
