/*
 * Copies rows between two strided buffers with the widest vector move that both the processor and
 * the row length allow. Each vector kernel covers a row with whole moves and, when bytes remain,
 * one last move that ends exactly at the row's end and overlaps bytes already copied. That way
 * nothing beyond the row is read or written, but the row must be at least one move long. CopyRows
 * checks this before it picks a kernel, and leaves shorter rows and other processors to memcpy.
 */
#include "common/row_copy.h"

#include <cstring>

#if defined(__x86_64__)
#include "common/x86_intrinsics.h"
#define RASTIK_ROW_COPY_X86 1
#endif

namespace rastik {
namespace {

// Rows shorter than one move go through memcpy.
void CopyRowsPlain(std::uint8_t* to, std::ptrdiff_t toStride, const std::uint8_t* from, std::ptrdiff_t fromStride,
                   std::int64_t bytes, std::int64_t rows) {
  // Each row's address is worked out from y, so a negative stride simply walks backwards from the
  // first row.
  for (std::int64_t y = 0; y < rows; ++y)
    std::memcpy(to + y * toStride, from + y * fromStride, static_cast<std::size_t>(bytes));
}

#ifdef RASTIK_ROW_COPY_X86
// Whole moves from the row's start, and one more that ends at its end.
__attribute__((target("avx2"))) void CopyRowsAvx2(std::uint8_t* to, std::ptrdiff_t toStride,
                                                  const std::uint8_t* from, std::ptrdiff_t fromStride,
                                                  std::int64_t bytes, std::int64_t rows) {
  for (std::int64_t y = 0; y < rows; ++y) {
    std::uint8_t* out = to + y * toStride;
    const std::uint8_t* in = from + y * fromStride;
    std::int64_t x = 0;
    // Loads ahead of stores, four at a time, so that no load waits on a
    // store that only seems to overlap it.
    for (; x + 128 <= bytes; x += 128) {
      const auto* from32 = reinterpret_cast<const __m256i*>(in + x);
      auto* to32 = reinterpret_cast<__m256i*>(out + x);
      const __m256i a = _mm256_loadu_si256(from32), b = _mm256_loadu_si256(from32 + 1);
      const __m256i c = _mm256_loadu_si256(from32 + 2), d = _mm256_loadu_si256(from32 + 3);
      _mm256_storeu_si256(to32, a);
      _mm256_storeu_si256(to32 + 1, b);
      _mm256_storeu_si256(to32 + 2, c);
      _mm256_storeu_si256(to32 + 3, d);
    }
    // At most 127 bytes are left here, so this runs three times at most.
    for (; x + 32 <= bytes; x += 32)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x)));
    // In a 100-byte row the moves above cover bytes 0 to 95 and this one covers 68 to 99, writing
    // 68 to 95 a second time with the same values. With fewer than 32 bytes it would start before
    // the row.
    if (x < bytes)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + bytes - 32),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + bytes - 32)));
  }
}

// The target attribute allows AVX-512 instructions in this function alone, so it may be called
// only after the processor check in CopyRows.
__attribute__((target("avx512f"))) void CopyRowsAvx512(std::uint8_t* to, std::ptrdiff_t toStride,
                                                       const std::uint8_t* from, std::ptrdiff_t fromStride,
                                                       std::int64_t bytes, std::int64_t rows) {
  for (std::int64_t y = 0; y < rows; ++y) {
    std::uint8_t* out = to + y * toStride;
    const std::uint8_t* in = from + y * fromStride;
    std::int64_t x = 0;
    // As in the AVX2 copy, loads ahead of stores.
    for (; x + 256 <= bytes; x += 256) {
      const __m512i a = _mm512_loadu_si512(in + x), b = _mm512_loadu_si512(in + x + 64);
      const __m512i c = _mm512_loadu_si512(in + x + 128), d = _mm512_loadu_si512(in + x + 192);
      _mm512_storeu_si512(out + x, a);
      _mm512_storeu_si512(out + x + 64, b);
      _mm512_storeu_si512(out + x + 128, c);
      _mm512_storeu_si512(out + x + 192, d);
    }
    for (; x + 64 <= bytes; x += 64) _mm512_storeu_si512(out + x, _mm512_loadu_si512(in + x));
    // In a 300-byte row the loop above copies 256 bytes, no whole 64-byte move fits after that,
    // and this one covers bytes 236 to 299.
    if (x < bytes) _mm512_storeu_si512(out + bytes - 64, _mm512_loadu_si512(in + bytes - 64));
  }
}

// SSE2 belongs to every x86-64 processor, so this kernel needs neither a target attribute nor a
// processor check.
void CopyRowsSse2(std::uint8_t* to, std::ptrdiff_t toStride, const std::uint8_t* from, std::ptrdiff_t fromStride,
                  std::int64_t bytes, std::int64_t rows) {
  for (std::int64_t y = 0; y < rows; ++y) {
    std::uint8_t* out = to + y * toStride;
    const std::uint8_t* in = from + y * fromStride;
    std::int64_t x = 0;
    for (; x + 16 <= bytes; x += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)));
    // A 20-byte row is copied as bytes 0 to 15, then 4 to 19.
    if (x < bytes)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + bytes - 16),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + bytes - 16)));
  }
}
#endif

}  // namespace

void CopyRows(std::uint8_t* to, std::ptrdiff_t toStride, const std::uint8_t* from, std::ptrdiff_t fromStride,
              std::int64_t bytes, std::int64_t rows) {
  // A negative byte count would turn into a huge size in the memcpy fallback.
  if (bytes <= 0 || rows <= 0) return;
#ifdef RASTIK_ROW_COPY_X86
  // The processor is asked once, on the first call that gets here; later calls reuse the answers.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  static const bool avx512 = __builtin_cpu_supports("avx512f");
  // The widest move is tried first, and each length test guards the last move of its kernel: a
  // 40-byte row passes over AVX-512 and takes AVX2 where the processor has it.
  if (avx512 && bytes >= 64) return CopyRowsAvx512(to, toStride, from, fromStride, bytes, rows);
  if (avx2 && bytes >= 32) return CopyRowsAvx2(to, toStride, from, fromStride, bytes, rows);
  if (bytes >= 16) return CopyRowsSse2(to, toStride, from, fromStride, bytes, rows);
#endif
  CopyRowsPlain(to, toStride, from, fromStride, bytes, rows);
}

}  // namespace rastik
