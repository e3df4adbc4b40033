// The block scan of line read (text_file.h): where in a block the next byte stands that
// line read must look at (CR, LF, NUL or Ctrl-Z). Sixteen bytes at a time
// where the compiler offers SSE2, a byte at a time elsewhere. Inline, since
// line read runs it once for every line.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/text_file_parts.h"

namespace text_file_parts {

// The bytes that line read must look at; every other byte just joins the line.
inline bool is_special(unsigned char byte) { return byte == cr || byte == lf || byte == nul || byte == ctrl_z; }

#if defined(__SSE2__)
// One bit for each of the 16 bytes at `at` that is one of the four.
inline unsigned special_bits(const unsigned char* at) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(cr))),
                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(lf)))),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()),
                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(ctrl_z)))));
    return static_cast<unsigned>(_mm_movemask_epi8(hits));
}

// True when one of the 16 bytes at `at` is at most Ctrl-Z: one of the four,
// or another control byte such as the Ctrl-A of a colour code.
inline bool any_low_byte(const unsigned char* at) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(static_cast<char>(ctrl_z))), bytes);
    return _mm_movemask_epi8(low) != 0;
}
#endif

// The first byte from `from` on, before `end`, that line read must look at,
// or `end`. `start` is the first byte of the block: no load reaches before
// it or past `end`.
[[gnu::always_inline]] inline const unsigned char* find_special(const unsigned char* start, const unsigned char* from,
                                                                const unsigned char* end) {
#if defined(__SSE2__)
    if (end - from >= 16) {
        const unsigned char* last = end - 16;
        for (; from <= last; from += 16) {
            if (!any_low_byte(from)) continue;
            unsigned bits = special_bits(from);
            if (bits != 0) return from + __builtin_ctz(bits);
        }
    }
    if (from < end && end - start >= 16) {
        // The last few bytes: the block's last 16, without those before `from`.
        const unsigned char* last = end - 16;
        unsigned bits = special_bits(last) >> (from - last);
        return bits != 0 ? from + __builtin_ctz(bits) : end;
    }
#else
    (void)start;
#endif
    while (from < end && !is_special(*from)) ++from;
    return from;
}

}  // namespace text_file_parts
