#pragma once

#include <QtGlobal>

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

/// Bytes of a block, `bytes` of them from `desde`, to be spelt out in
/// hexadecimal where they stand (the room after them is theirs). When
/// `copias` is not 0, they are the bytes of a record of `largo` bytes that
/// starts at `registro`, with its four-digit sequence number at `numero`
/// of it, and the room of `copias` more records follows it, their bytes
/// packed at its end (registrosEnSitio).
struct TramoHexadecimal {
    qint32 desde = 0;
    qint32 bytes = 0;
    qint32 registro = 0;
    qint32 largo = 0;
    qint32 numero = 0;
    qint32 copias = 0;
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

/// Builds the `copias` records that follow the record at `primero`, `largo`
/// bytes each, as copies of it with the next sequence numbers (four digits
/// at `numero`) and their own `bytes` at `datos`, spelt out. Their bytes
/// stand packed at the end of their room, in order: each record is written
/// over room whose bytes were already taken. The first record's bytes are
/// spelt out last.
inline void registrosEnSitio(char* primero, qsizetype largo, qsizetype numero, qsizetype datos, qsizetype bytes,
                             qsizetype copias)
{
    int secuencia = 0;
    for (int i = 0; i < 4; ++i)
        secuencia = secuencia * 10 + (primero[numero + i] - '0');
    const char* fuente = primero + largo + copias * (largo - bytes);
    char* r = primero + largo;
    char suyos[256];
    for (qsizetype i = 0; i < copias; ++i, r += largo, fuente += bytes) {
        std::memcpy(suyos, fuente, size_t(bytes));
        std::memcpy(r, primero, size_t(largo));
        ++secuencia;
        r[numero] = char('0' + secuencia / 1000);
        r[numero + 1] = char('0' + secuencia / 100 % 10);
        r[numero + 2] = char('0' + secuencia / 10 % 10);
        r[numero + 3] = char('0' + secuencia % 10);
        std::memcpy(r + datos, suyos, size_t(bytes));
        hexadecimalEnSitio(r + datos, bytes);
    }
    hexadecimalEnSitio(primero + datos, bytes);
}
