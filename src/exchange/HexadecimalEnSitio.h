#pragma once

#include <QtGlobal>

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

/// Bytes of a block, `bytes` of them from `desde`, to be spelt out in
/// hexadecimal where they stand (the room after them is theirs).
struct TramoHexadecimal {
    qint32 desde = 0;
    qint32 bytes = 0;
};

/// Replaces the `n` bytes at `p` by their upper-case hexadecimal digits, two
/// per byte, over the 2n bytes from `p`. It goes from the last byte back, so
/// that no byte is overwritten before it is read; sixteen bytes at a time
/// where the processor has SSE2 (every x86-64 has).
inline void hexadecimalEnSitio(char* p, qsizetype n)
{
    static constexpr char kDigitos[] = "0123456789ABCDEF";
    qsizetype enteros = 0;
#ifdef __SSE2__
    enteros = n - n % 16;
#endif
    for (qsizetype i = n; i > enteros; --i) {
        const auto b = static_cast<unsigned char>(p[i - 1]);
        p[2 * (i - 1)] = kDigitos[b >> 4];
        p[2 * (i - 1) + 1] = kDigitos[b & 0x0F];
    }
#ifdef __SSE2__
    const __m128i mascara = _mm_set1_epi8(0x0F);
    const __m128i cero = _mm_set1_epi8('0');
    const __m128i nueve = _mm_set1_epi8(9);
    const __m128i salto = _mm_set1_epi8('A' - '0' - 10);
    const auto digitos = [&](__m128i v) {
        // '0' + v, and 'A' - 10 + v past 9.
        return _mm_add_epi8(_mm_add_epi8(v, cero), _mm_and_si128(_mm_cmpgt_epi8(v, nueve), salto));
    };
    for (qsizetype i = enteros - 16; i >= 0; i -= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i altos = digitos(_mm_and_si128(_mm_srli_epi16(v, 4), mascara));
        const __m128i bajos = digitos(_mm_and_si128(v, mascara));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 2 * i), _mm_unpacklo_epi8(altos, bajos));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 2 * i + 16), _mm_unpackhi_epi8(altos, bajos));
    }
#endif
}
