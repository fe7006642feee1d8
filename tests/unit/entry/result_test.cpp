// SPDX-License-Identifier: MIT
#include "entry/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Checks that a Result holds either a value or a refusal with its error, and an Outcome either
// Done or a refusal, using half, which refuses odd numbers.
dds::Result<int> half(int n) {
    if (n % 2 != 0)
        return dds::Refused{"odd: " + std::to_string(n)};
    return n / 2;
}

TEST(ResultTest, HoldsTheValueOrTheRefusal) {
    const dds::Result<int> even = half(8);
    ASSERT_TRUE(even.ok());
    EXPECT_EQ(*even, 4);

    const dds::Result<int> odd = half(7);
    ASSERT_FALSE(odd);
    EXPECT_EQ(odd.error(), "odd: 7");
}

TEST(ResultTest, MovesAValueOutAndTakesAnErrorOfItsOwnType) {
    dds::Result<std::unique_ptr<int>> owned = std::make_unique<int>(3);
    // The unique_ptr cannot be copied, so value is called on an rvalue to move it out.
    const std::unique_ptr<int> taken = std::move(owned).value();
    EXPECT_EQ(*taken, 3);

    struct Why {
        int code;
    };
    const dds::Outcome<Why> refused = dds::Refused{Why{-221}};
    EXPECT_EQ(refused.error().code, -221);
    const dds::Outcome<Why> done = dds::Done{};
    EXPECT_TRUE(done.ok());
}

} // namespace
