// The x86 scans of the palette finder: SSE2 colour distances and ranges,
// with and without the popcount instruction for the bit counts. The build
// compiles this file only for x86; each scan carries its target and runs
// only where the processor has its instructions.
#include "common/x86_intrinsics.h"
#include "palette/palette_scan.h"

namespace rastik::palette_scan {
namespace {

#define RASTIK_SSE2 __attribute__((target("sse2")))

// A scan: the whole of Scanner::Scan is compiled into it, for its target.
#define RASTIK_SSE2_SCAN __attribute__((target("sse2"), flatten))
#define RASTIK_POPCNT_SCAN __attribute__((target("sse2,popcnt"), flatten))

struct Sse2Kernels {
  // One instruction sums the differences of all bytes.
  RASTIK_SSE2 static int Distance(std::uint32_t a, std::uint32_t b) {
    const __m128i sums = _mm_sad_epu8(_mm_cvtsi32_si128(static_cast<int>(a & 0xFFFFFF)),
                                      _mm_cvtsi32_si128(static_cast<int>(b & 0xFFFFFF)));
    return _mm_cvtsi128_si32(sums);
  }

  // All four bytes at once: the least and greatest of each, and the sum of
  // the colour bytes' ranges (none where a byte has no entries).
  RASTIK_SSE2 static double RangeSpreadBound(std::span<const EntryMaskWords> words) {
    __m128i low = _mm_set1_epi8(-1), high = _mm_setzero_si128();
    for (const EntryMaskWords& w : words) {
      low = _mm_min_epu8(low, _mm_cvtsi32_si128(static_cast<int>(w.low)));
      high = _mm_max_epu8(high, _mm_cvtsi32_si128(static_cast<int>(w.high)));
    }
    const __m128i ranges = _mm_and_si128(_mm_subs_epu8(high, low), _mm_cvtsi32_si128(0xFFFFFF));
    const auto range = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_sad_epu8(ranges, _mm_setzero_si128())));
    return range / (2 * 3 * 127.5);
  }
};

RASTIK_SSE2_SCAN void ScanSse2Piece(Scanner<Sse2Kernels>& scanner, std::size_t begin, std::size_t end) {
  scanner.Scan(begin, end);
}

RASTIK_POPCNT_SCAN void ScanPopcntPiece(Scanner<Sse2Kernels>& scanner, std::size_t begin, std::size_t end) {
  scanner.Scan(begin, end);
}

PaletteScan ScanSse2(std::span<const std::uint8_t> archive, const Shape& shape, const ScanControl& control,
                     std::size_t kept) {
  return ScanArchive<Sse2Kernels>(archive, shape, control, kept, ScanSse2Piece);
}

PaletteScan ScanPopcnt(std::span<const std::uint8_t> archive, const Shape& shape, const ScanControl& control,
                       std::size_t kept) {
  return ScanArchive<Sse2Kernels>(archive, shape, control, kept, ScanPopcntPiece);
}

}  // namespace

ScanKernel X86ScanKernel(PaletteScanPath path) {
  switch (path) {
    case PaletteScanPath::kSse2: {
      static const bool has = __builtin_cpu_supports("sse2");
      return has ? ScanSse2 : nullptr;
    }
    case PaletteScanPath::kPopcnt: {
      static const bool has = __builtin_cpu_supports("sse2") && __builtin_cpu_supports("popcnt");
      return has ? ScanPopcnt : nullptr;
    }
    default:
      return nullptr;
  }
}

}  // namespace rastik::palette_scan
