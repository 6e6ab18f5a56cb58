#include "platform/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace platform {
namespace {

// Unseeded programs must draw the same numbers on every run and machine:
// these are the first draws of a fresh source, kept as they were first made.
TEST(RandomTest, UnseededSourceStartsWithTheSameDraws) {
    Random source;
    const double expected[] = {0.68098211139432629, 0.10338353352806284, 0.31812823776791244, 0.25629563123997234};
    for (const double value : expected) EXPECT_DOUBLE_EQ(source.between(0.0, 1.0), value);
}

TEST(RandomTest, SameSeedSameDrawsDifferentSeedDifferentDraws) {
    Random first(12345);
    Random again(12345);
    Random other(12346);
    Random unseeded;
    for (int i = 0; i < 5; ++i) {
        const double value = first.between(0.0, 1.0);
        EXPECT_EQ(again.between(0.0, 1.0), value) << "draw " << i;
        EXPECT_NE(other.between(0.0, 1.0), value) << "draw " << i;
        EXPECT_NE(unseeded.between(0.0, 1.0), value) << "draw " << i;
    }
}

// Seeding sets the state afresh, whatever was drawn before.
TEST(RandomTest, SeedingRestartsTheSequence) {
    Random source(7);
    const double firstDraw = source.between(0.0, 1.0);
    source.between(0.0, 1.0);
    source.seed(7);
    EXPECT_EQ(source.between(0.0, 1.0), firstDraw);
}

struct Bounds {
    double a;
    double b;
};

class RandomBoundsTest : public ::testing::TestWithParam<Bounds> {};

TEST_P(RandomBoundsTest, DrawsStayFromTheLowerBoundBelowTheUpperWhicheverOrder) {
    const auto [a, b] = GetParam();
    const double low = std::min(a, b);
    const double high = std::max(a, b);
    Random source(99);
    double smallest = high;
    double largest = low;
    for (int i = 0; i < 20000; ++i) {
        const double value = source.between(a, b);
        ASSERT_GE(value, low) << "draw " << i << " of (" << a << ", " << b << ")";
        ASSERT_LT(value, high) << "draw " << i << " of (" << a << ", " << b << ")";
        smallest = std::min(smallest, value);
        largest = std::max(largest, value);
    }
    // Spread over the whole range, not stuck in a corner of it.
    EXPECT_LT(smallest, low + (high - low) * 0.01);
    EXPECT_GT(largest, high - (high - low) * 0.01);
}

INSTANTIATE_TEST_SUITE_P(Ranges, RandomBoundsTest,
                         ::testing::Values(Bounds{0.0, 1.0}, Bounds{1.0, 20.0}, Bounds{20.0, 1.0}, Bounds{600.0, 0.0},
                                           Bounds{-5.0, 5.0}, Bounds{-1e9, -1e9 + 3.0}));

TEST(RandomTest, BoundsInEitherOrderDrawTheSameValue) {
    Random forward(3);
    Random backward(3);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(forward.between(1.0, 20.0), backward.between(20.0, 1.0)) << "draw " << i;
}

// Where the range is narrower than the gaps between doubles, the sum a +
// (b - a) * unit rounds onto b for a unit close to 1; b must still never come.
TEST(RandomTest, RoundingNeverReachesTheUpperBound) {
    const double low = 1e16;  // doubles here lie 2 apart
    const double high = std::nextafter(low, std::numeric_limits<double>::infinity());
    Random source(1);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(source.between(high, low), low) << "draw " << i;
}

TEST(RandomTest, EqualBoundsGiveThatValue) {
    Random source;
    EXPECT_EQ(source.between(4.5, 4.5), 4.5);
}

}  // namespace
}  // namespace platform
