// SPDX-License-Identifier: MIT
// The tally of what became of each submitted report, as long as nobody asks for it (the
// window never does): it stays bounded and never forgets a report that was not written.
#include "generator/write_tally.h"

#include <gtest/gtest.h>

namespace dds::generator {
namespace {

protocol::OutputReport tagged(std::size_t tag) {
    return {0x00,
            0x12,
            0,
            0,
            0,
            0,
            0,
            static_cast<std::uint8_t>(tag >> 8),
            static_cast<std::uint8_t>(tag)};
}

TEST(WriteTally, StaysBoundedAndKeepsWhatWasNotWritten) {
    WriteTally tally;
    constexpr std::size_t Sent = 3 * WriteTally::Kept;
    constexpr std::size_t Lost = 5;
    for (std::size_t tag = 0; tag < Sent; ++tag)
        tally.settle(tally.add(tagged(tag)), tag != Lost);
    const std::size_t waiting = tally.add(tagged(Sent));

    EXPECT_LE(tally.size(), WriteTally::Kept + 1);
    EXPECT_FALSE(tally.allWritten());
    EXPECT_EQ(tally.reports(WriteTally::State::NotWritten),
              std::vector<protocol::OutputReport>{tagged(Lost)});
    EXPECT_EQ(tally.reports(WriteTally::State::Waiting),
              std::vector<protocol::OutputReport>{tagged(Sent)});
    tally.settle(waiting, true);
    EXPECT_EQ(tally.reports(WriteTally::State::Written).back(), tagged(Sent));
    tally.settle(0, false); // forgotten long ago: nothing changes
    EXPECT_EQ(tally.reports(WriteTally::State::NotWritten).size(), 1u);
}

} // namespace
} // namespace dds::generator
