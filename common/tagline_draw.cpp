// The tagline draw (tagline_draw.h).
//
// The generator is SplitMix64, started from the same state every run and
// seeded with the hundredths of a second since midnight; its top 53 bits
// make a fraction with every value k / 2^53 equally likely. The rounding is
// done in whole numbers, so that a product of exactly one half is known to
// be one.
#include "common/tagline_draw.h"

#include <cstdint>

namespace {

constexpr int fraction_bits = 53;

std::uint64_t split_mix_64(std::uint64_t state) {
    std::uint64_t z = state + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

double tagline_fraction(platform::TimeOfDay time) {
    std::uint64_t hundredths_since_midnight =
        ((static_cast<std::uint64_t>(time.hours) * 60 + time.minutes) * 60 + time.seconds) * 100 + time.hundredths;
    std::uint64_t numerator = split_mix_64(hundredths_since_midnight) >> (64 - fraction_bits);
    return static_cast<double>(numerator) / static_cast<double>(1ull << fraction_bits);
}

int tagline_draw(double fraction) {
    // Every fraction the generator gives is k / 2^53 exactly; others are cut to it.
    std::uint64_t numerator = static_cast<std::uint64_t>(fraction * static_cast<double>(1ull << fraction_bits));
    std::uint64_t product = numerator * tagline_range;  // below 2^61
    std::uint64_t whole = product >> fraction_bits;
    std::uint64_t rest = product & ((1ull << fraction_bits) - 1);
    std::uint64_t half = 1ull << (fraction_bits - 1);
    if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
    return static_cast<int>(whole);
}
