// The tagline draw: a line number from 0 to 250, chosen by a pseudo-random
// fraction that the time of day alone decides.
#pragma once

#include <cstddef>

#include "platform/clock.h"

/// Lines of the tagline file that a draw can name; fixed whatever the file holds.
constexpr std::size_t tagline_range = 250;

/// The fraction f, 0 <= f < 1, that the generator draws when seeded with
/// this time of day: the same time always gives the same fraction.
double tagline_fraction(platform::TimeOfDay time);

/// f × 250 rounded to the nearest whole number, a half to the even one:
/// 0 to 250, where 0 names no line.
int tagline_draw(double fraction);
