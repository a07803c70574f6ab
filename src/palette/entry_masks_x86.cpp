// The AVX2 and AVX-512 kernels of the palette finder's entry masks. The
// build compiles this file only for x86; each kernel carries its target and
// runs only where the processor has its instruction set.
#include <climits>
#include <cstring>

#include "common/x86_intrinsics.h"
#include "palette/entry_masks.h"

namespace rastik {
namespace {

#define RASTIK_AVX2 __attribute__((target("avx2")))
#define RASTIK_AVX512 __attribute__((target("avx512f,avx512bw")))

// One bit an entry from four vectors of 8 all-ones or all-zero lanes, in
// entry order: packing works within 128-bit halves, so the quarters are put
// back in order before the bytes' top bits are taken.
RASTIK_AVX2 inline std::uint32_t Bits(__m256i a, __m256i b, __m256i c, __m256i d) {
  const __m256i bytes = _mm256_packs_epi16(_mm256_packs_epi32(a, b), _mm256_packs_epi32(c, d));
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_permutevar8x32_epi32(bytes, order)));
}

// The byte-wise least (or greatest) of the eight entries.
template <bool kLeast>
RASTIK_AVX2 inline std::uint32_t Fold(__m256i v) {
  const auto pick = [](__m128i a, __m128i b)
                        RASTIK_AVX2 { return kLeast ? _mm_min_epu8(a, b) : _mm_max_epu8(a, b); };
  __m128i x = pick(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  x = pick(x, _mm_shuffle_epi32(x, 0x4E));
  x = pick(x, _mm_shuffle_epi32(x, 0xB1));
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(x));
}

RASTIK_AVX2 void Avx2Words(const std::uint8_t* entries, std::size_t count, EntryMaskWords* words) {
  // A fourth byte of at most 128 is an entry below 0x81000000; with the sign
  // bit flipped the unsigned test becomes the signed one AVX2 has.
  const __m256i flip = _mm256_set1_epi32(INT32_MIN);
  const __m256i limit = _mm256_set1_epi32(0x81000000 ^ INT32_MIN);
  const __m256i zero = _mm256_setzero_si256();
  for (std::size_t k = 0; k < count; ++k) {
    EntryMaskWords w;
    __m256i low = _mm256_set1_epi8(-1);
    __m256i high = zero;
    for (unsigned half = 0; half < 2; ++half, entries += 128) {
      __m256i ok[4], same[4], equal[4];
      for (int j = 0; j < 4; ++j) {
        const __m256i entry = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(entries + 32 * j));
        const __m256i previous = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(entries + 32 * j - 4));
        const __m256i diff = _mm256_xor_si256(entry, previous);
        ok[j] = _mm256_cmpgt_epi32(limit, _mm256_xor_si256(entry, flip));
        same[j] = _mm256_cmpeq_epi32(_mm256_srli_epi32(diff, 24), zero);
        equal[j] = _mm256_cmpeq_epi32(diff, zero);
        low = _mm256_min_epu8(low, entry);
        high = _mm256_max_epu8(high, entry);
      }
      const unsigned shift = 32 * half;
      w.ok |= std::uint64_t{Bits(ok[0], ok[1], ok[2], ok[3])} << shift;
      w.same |= std::uint64_t{Bits(same[0], same[1], same[2], same[3])} << shift;
      w.change |= std::uint64_t{~Bits(equal[0], equal[1], equal[2], equal[3])} << shift;
    }
    w.low = Fold<true>(low);
    w.high = Fold<false>(high);
    words[k] = w;
  }
}

// Compares give masks of 16 entries directly, with no packing. Each entry's
// predecessors come from the vector before, not from a load 4 bytes back,
// which would straddle two cache lines every time.
RASTIK_AVX512 void Avx512Words(const std::uint8_t* entries, std::size_t count, EntryMaskWords* words) {
  const __m512i okMax = _mm512_set1_epi32(static_cast<int>(0x80FFFFFF));
  const __m512i fourthByte = _mm512_set1_epi32(static_cast<int>(0xFF000000));
  // The last lane of the vector before, then the entry's own first 15.
  const __m512i shiftIn = _mm512_setr_epi32(15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30);
  std::uint32_t first;
  std::memcpy(&first, entries - 4, sizeof first);
  __m512i before = _mm512_set1_epi32(static_cast<int>(first));
  for (std::size_t k = 0; k < count; ++k, entries += 256) {
    EntryMaskWords w;
    std::uint64_t equal = 0;
    __m512i low = _mm512_set1_epi8(-1);
    __m512i high = _mm512_setzero_si512();
    for (unsigned j = 0; j < 4; ++j) {
      const __m512i entry = _mm512_loadu_si512(entries + 64 * j);
      const __m512i previous = _mm512_permutex2var_epi32(before, shiftIn, entry);
      before = entry;
      const unsigned shift = 16 * j;
      w.ok |= std::uint64_t{_mm512_cmple_epu32_mask(entry, okMax)} << shift;
      w.same |= std::uint64_t{_mm512_testn_epi32_mask(_mm512_xor_si512(entry, previous), fourthByte)}
                << shift;
      equal |= std::uint64_t{_mm512_cmpeq_epi32_mask(entry, previous)} << shift;
      low = _mm512_min_epu8(low, entry);
      high = _mm512_max_epu8(high, entry);
    }
    w.change = ~equal;
    w.low = Fold<true>(_mm256_min_epu8(_mm512_castsi512_si256(low), _mm512_extracti64x4_epi64(low, 1)));
    w.high = Fold<false>(_mm256_max_epu8(_mm512_castsi512_si256(high), _mm512_extracti64x4_epi64(high, 1)));
    words[k] = w;
  }
}

}  // namespace

EntryMaskKernel X86EntryMaskKernel(MaskPath path) {
  switch (path) {
    case MaskPath::kAvx2: {
      static const bool has = __builtin_cpu_supports("avx2");
      return has ? Avx2Words : nullptr;
    }
    case MaskPath::kAvx512: {
      static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
      return has ? Avx512Words : nullptr;
    }
    default:
      return nullptr;
  }
}

}  // namespace rastik
