// The tagline draw: rounding, its dependence on the time of day alone, and
// how often each line comes up over every time of a day.
#include <gtest/gtest.h>

#include <vector>

#include "common/tagline_draw.h"

namespace {

TEST(TaglineDraw, RoundsToTheNearestHalvesToEven) {
    struct Case {
        double fraction;
        int draw;
    } cases[] = {
        // 0.25 and 0.75 are the only fractions whose product is exactly a half.
        {0.25, 62}, {0.75, 188},
        {0.0, 0}, {0.001, 0}, {0.0019, 0}, {0.0021, 1}, {0.5, 125}, {0.254, 64},
        {0.9979, 249}, {0.9981, 250}, {0.999, 250}, {0.9999999999, 250}, {1.0 / 250, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(tagline_draw(c.fraction), c.draw) << c.fraction;
}

TEST(TaglineDraw, DependsOnTheTimeOfDayAlone) {
    platform::TimeOfDay noon{12, 0, 0, 0};
    EXPECT_EQ(tagline_fraction(noon), tagline_fraction(noon));
    platform::TimeOfDay next{12, 0, 0, 1};
    EXPECT_NE(tagline_fraction(noon), tagline_fraction(next));
    for (platform::TimeOfDay t : {platform::TimeOfDay{0, 0, 0, 0}, {23, 59, 59, 99}, {7, 30, 15, 42}}) {
        double f = tagline_fraction(t);
        EXPECT_GE(f, 0.0);
        EXPECT_LT(f, 1.0);
    }
}

TEST(TaglineDraw, EveryTimeOfADayGivesTheExpectedShares) {
    // Over the 8,640,000 hundredths of a day: draws 0 and 250 one in 500,
    // each of 1 to 249 one in 250, within a few standard deviations.
    std::vector<long> count(251, 0);
    long runs = 0;
    for (int h = 0; h < 24; ++h)
        for (int m = 0; m < 60; ++m)
            for (int s = 0; s < 60; ++s)
                for (int c = 0; c < 100; ++c, ++runs) ++count[tagline_draw(tagline_fraction({h, m, s, c}))];
    ASSERT_EQ(runs, 8640000);
    double chi_square = 0;
    for (int draw = 0; draw <= 250; ++draw) {
        double expected = runs * ((draw == 0 || draw == 250) ? 1.0 / 500 : 1.0 / 250);
        chi_square += (count[draw] - expected) * (count[draw] - expected) / expected;
    }
    // 250 degrees of freedom: the 99.9th percentile is about 330.
    EXPECT_LT(chi_square, 330.0);
    EXPECT_NEAR(count[0], runs / 500.0, 5 * 131.3);
    EXPECT_NEAR(count[125], runs / 250.0, 5 * 185.5);
}

}  // namespace
