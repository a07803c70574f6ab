// The AVX2 and AVX-512 kernels of the palette finder's entry masks. The
// build compiles this file only for x86; each kernel carries its target and
// runs only where the processor has its instruction set. Each computes the
// bits the definitions in palette_score.h give (entry_masks.cpp holds them
// as plain code), 8 or 16 entries at a time.
#include <algorithm>

#include "common/x86_intrinsics.h"
#include "palette/entry_masks.h"

namespace rastik {
namespace {

#define RASTIK_AVX2 __attribute__((target("avx2")))
#define RASTIK_AVX512 __attribute__((target("avx512f,avx512bw")))

// ---- 4 bytes an entry, 8 entries a vector ----

// The facts of eight entries, each as all-ones or all-zero lanes.
struct Facts32 {
  __m256i low, steady, same, head, alike, text, blank, pad, floats, distance;
};

RASTIK_AVX2 inline __m256i Load(const std::uint8_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

RASTIK_AVX2 inline __m256i Set32(std::uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }

// The least or greatest byte of each entry, in all four of its bytes.
template <bool kLeast>
RASTIK_AVX2 inline __m256i EntryExtreme(__m256i v) {
  const __m256i turnOne = _mm256_setr_epi8(1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12, 1, 2, 3, 0, 5, 6, 7,
                                           4, 9, 10, 11, 8, 13, 14, 15, 12);
  const __m256i turnTwo = _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13, 2, 3, 0, 1, 6, 7, 4,
                                           5, 10, 11, 8, 9, 14, 15, 12, 13);
  const __m256i turned = _mm256_shuffle_epi8(v, turnOne);
  const __m256i one = kLeast ? _mm256_min_epu8(v, turned) : _mm256_max_epu8(v, turned);
  const __m256i again = _mm256_shuffle_epi8(one, turnTwo);
  return kLeast ? _mm256_min_epu8(one, again) : _mm256_max_epu8(one, again);
}

// EntryAlike for eight entries, or (kWhole false) its part without the
// fourth byte equal to two others.
template <bool kWhole>
RASTIK_AVX2 inline __m256i Alike32(__m256i v, __m256i alpha, __m256i blank) {
  const __m256i halves = _mm256_cmpeq_epi32(_mm256_and_si256(v, Set32(0xFFFF)), _mm256_srli_epi32(v, 16));
  const __m256i range = _mm256_sub_epi8(EntryExtreme<false>(v), EntryExtreme<true>(v));
  const __m256i close = _mm256_cmpeq_epi32(_mm256_and_si256(range, Set32(0xE0)), _mm256_setzero_si256());
  if constexpr (!kWhole) return _mm256_andnot_si256(blank, _mm256_or_si256(halves, close));
  // The fourth byte in every byte, against each colour byte.
  const __m256i fourth = _mm256_mullo_epi32(alpha, Set32(0x01010101));
  const __m256i equal = _mm256_cmpeq_epi8(v, fourth);
  const __m256i red = _mm256_cmpeq_epi32(_mm256_and_si256(equal, Set32(0xFF)), Set32(0xFF));
  const __m256i green = _mm256_cmpeq_epi32(_mm256_and_si256(equal, Set32(0xFF00)), Set32(0xFF00));
  const __m256i blue = _mm256_cmpeq_epi32(_mm256_and_si256(equal, Set32(0xFF0000)), Set32(0xFF0000));
  const __m256i two = _mm256_or_si256(_mm256_and_si256(red, green), _mm256_and_si256(_mm256_or_si256(red, green), blue));
  return _mm256_andnot_si256(blank, _mm256_or_si256(halves, _mm256_or_si256(two, close)));
}

// Of entries at `at` (with the entry before them readable): the facts the
// cheap pass needs, or all of them.
template <bool kAll>
RASTIK_AVX2 inline Facts32 FactsOf32(const std::uint8_t* at) {
  Facts32 f;
  const __m256i v = Load(at), previous = Load(at - 4);
  const __m256i alpha = _mm256_srli_epi32(v, 24), before = _mm256_srli_epi32(previous, 24);
  f.low = _mm256_or_si256(_mm256_cmpgt_epi32(Set32(0x81), alpha), _mm256_cmpeq_epi32(alpha, Set32(0xFF)));
  f.steady = _mm256_cmpgt_epi32(Set32(0x21), _mm256_abs_epi32(_mm256_sub_epi32(alpha, before)));
  f.blank = _mm256_cmpeq_epi32(_mm256_and_si256(v, Set32(0xFFFFFF)), _mm256_setzero_si256());
  f.alike = Alike32<kAll>(v, alpha, f.blank);
  f.head = _mm256_xor_si256(_mm256_cmpeq_epi32(v, previous), Set32(0xFFFFFFFF));
  if constexpr (kAll) {
    f.same = _mm256_cmpeq_epi32(alpha, before);
    const __m256i shifted = _mm256_sub_epi8(v, _mm256_set1_epi8(0x20));
    const __m256i printable = _mm256_cmpeq_epi8(_mm256_min_epu8(shifted, _mm256_set1_epi8(0x5E)), shifted);
    f.text = _mm256_cmpeq_epi32(printable, Set32(0xFFFFFFFF));
    f.pad = _mm256_cmpeq_epi32(_mm256_srli_epi32(v, 16), _mm256_setzero_si256());
    const __m256i exponent = _mm256_sub_epi32(_mm256_and_si256(alpha, Set32(0x7F)), Set32(0x38));
    f.floats = _mm256_and_si256(_mm256_cmpgt_epi32(exponent, Set32(0xFFFFFFFF)),
                                _mm256_cmpgt_epi32(Set32(15), exponent));
    // Red + green + blue + fourth-byte differences from the entry before.
    const __m256i apart = _mm256_or_si256(_mm256_subs_epu8(v, previous), _mm256_subs_epu8(previous, v));
    f.distance = _mm256_madd_epi16(_mm256_maddubs_epi16(apart, _mm256_set1_epi8(1)), _mm256_set1_epi16(1));
  }
  return f;
}

// Bit v % 8 of a half byte's value v, for the values 0 to 7 (high false)
// or 8 to 15 (high true), as a lookup table of shuffles.
RASTIK_AVX2 inline __m256i NibbleBits(bool high) {
  return high ? _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4,
                                 8, 16, 32, 64, -128)
              : _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, -128, 0, 0,
                                 0, 0, 0, 0, 0, 0);
}

// The values of half bytes seen, from the bytes of bits found for the low
// eight values and the high eight.
RASTIK_AVX2 inline std::uint32_t HalvesOf(__m256i low, __m256i high) {
  __m256i both = _mm256_or_si256(_mm256_and_si256(low, _mm256_set1_epi16(0xFF)), _mm256_slli_epi16(high, 8));
  both = _mm256_or_si256(both, _mm256_srli_epi16(_mm256_and_si256(low, _mm256_set1_epi16(static_cast<short>(0xFF00))), 8));
  both = _mm256_or_si256(both, _mm256_and_si256(high, _mm256_set1_epi16(static_cast<short>(0xFF00))));
  __m128i x = _mm_or_si128(_mm256_castsi256_si128(both), _mm256_extracti128_si256(both, 1));
  x = _mm_or_si128(x, _mm_shuffle_epi32(x, 0x4E));
  x = _mm_or_si128(x, _mm_shuffle_epi32(x, 0xB1));
  x = _mm_or_si128(x, _mm_srli_epi32(x, 16));
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(x)) & 0xFFFF;
}

// Adds the values of the half bytes of `value` to the two tables of bits.
RASTIK_AVX2 inline void AddHalves(__m256i value, __m256i& low, __m256i& high) {
  const __m256i lowHalf = _mm256_and_si256(value, _mm256_set1_epi8(15));
  const __m256i highHalf = _mm256_and_si256(_mm256_srli_epi16(value, 4), _mm256_set1_epi8(15));
  low = _mm256_or_si256(low, _mm256_or_si256(_mm256_shuffle_epi8(NibbleBits(false), lowHalf),
                                             _mm256_shuffle_epi8(NibbleBits(false), highHalf)));
  high = _mm256_or_si256(high, _mm256_or_si256(_mm256_shuffle_epi8(NibbleBits(true), lowHalf),
                                               _mm256_shuffle_epi8(NibbleBits(true), highHalf)));
}

RASTIK_AVX2 inline std::uint64_t Bits8(__m256i lanes) {
  return static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(lanes)));
}

// The facts' bits of 80 entries, from 8 before a word to 8 after it: bit
// j is entry j - 8 of the word.
struct Span32 {
  unsigned __int128 low = 0, steady = 0, same = 0, head = 0, alike = 0, text = 0, blank = 0, pad = 0, floats = 0;
  alignas(32) std::int32_t distance[80];
};

RASTIK_AVX2 inline std::uint64_t Word(unsigned __int128 bits, int shift) {
  return static_cast<std::uint64_t>(bits >> shift);
}

// A jump from one entry to the next larger than twice the larger of the two
// steps on from it (`ahead` 1) or before it (`ahead` -1), plus 64.
RASTIK_AVX2 inline std::uint64_t Jumps(const std::int32_t* distance, int ahead) {
  std::uint64_t bits = 0;
  for (int v = 0; v < 8; ++v) {
    const std::int32_t* at = distance + 8 + 8 * v;
    const __m256i here = _mm256_load_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i one = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + ahead));
    const __m256i two = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2 * ahead));
    const __m256i limit = _mm256_add_epi32(_mm256_slli_epi32(_mm256_max_epi32(one, two), 1), Set32(64));
    bits |= Bits8(_mm256_cmpgt_epi32(here, limit)) << (8 * v);
  }
  return bits;
}

// Where a window may start (StartBreaks) and end (EndBreaks), from the
// facts of a span whose bit `at` is the word's first entry; `w` holds the
// word's other bits already.
template <typename Span>
RASTIK_AVX2 inline void SetEnds(EntryMaskWords& w, const Span& s, int at) {
  const std::uint64_t blank = Word(s.blank, at), pad = Word(s.pad, at), alike = w.alike, text = w.text;
  const std::uint64_t blankBefore = Word(s.blank, at - 1), padBefore = Word(s.pad, at - 1);
  const std::uint64_t alikeBefore = Word(s.alike, at - 1), textBefore = Word(s.text, at - 1);
  const std::uint64_t headAfter = Word(s.head, at + 1);
  w.start = (blank & headAfter) | (padBefore & ~pad) | (alikeBefore & ~alike) | (textBefore & ~text) | ~w.steady |
            Jumps(s.distance, 1);
  w.end = pad | (blank & ~blankBefore) | (alike & ~alikeBefore) | (text & ~textBefore) | ~w.steady |
          Jumps(s.distance, -1);
}

template <bool kAll>
RASTIK_AVX2 void Avx2Words32(std::span<const std::uint8_t> archive, std::size_t first, std::size_t count,
                             EntryMaskWords* words) {
  const std::uint8_t* entries = archive.data() + 4 * first;
  for (std::size_t k = 0; k < count; ++k, entries += 256) {
    EntryMaskWords& w = words[k];
    if constexpr (!kAll) {
      w.low = w.steady = w.alike = w.head = 0;
      __m256i low = _mm256_setzero_si256(), high = _mm256_setzero_si256();
      for (int v = 0; v < 8; ++v) {
        const Facts32 f = FactsOf32<false>(entries + 32 * v);
        w.low |= Bits8(f.low) << (8 * v);
        w.steady |= Bits8(f.steady) << (8 * v);
        w.alike |= Bits8(f.alike) << (8 * v);
        w.head |= Bits8(f.head) << (8 * v);
        AddHalves(Load(entries + 32 * v), low, high);
      }
      w.nibbles = HalvesOf(low, high);
      continue;
    }
    Span32 s;
    __m256i least = Set32(0xFFFFFFFF), most = _mm256_setzero_si256();
    __m256i nibblesLow = _mm256_setzero_si256(), nibblesHigh = _mm256_setzero_si256();
    for (int v = 0; v < 10; ++v) {
      const std::uint8_t* at = entries + 32 * (v - 1);
      const Facts32 f = FactsOf32<true>(at);
      const int shift = 8 * v;
      s.low |= static_cast<unsigned __int128>(Bits8(f.low)) << shift;
      s.steady |= static_cast<unsigned __int128>(Bits8(f.steady)) << shift;
      s.same |= static_cast<unsigned __int128>(Bits8(f.same)) << shift;
      s.head |= static_cast<unsigned __int128>(Bits8(f.head)) << shift;
      s.alike |= static_cast<unsigned __int128>(Bits8(f.alike)) << shift;
      s.text |= static_cast<unsigned __int128>(Bits8(f.text)) << shift;
      s.blank |= static_cast<unsigned __int128>(Bits8(f.blank)) << shift;
      s.pad |= static_cast<unsigned __int128>(Bits8(f.pad)) << shift;
      s.floats |= static_cast<unsigned __int128>(Bits8(f.floats)) << shift;
      _mm256_store_si256(reinterpret_cast<__m256i*>(s.distance + 8 * v), f.distance);
      if (v >= 1 && v <= 8) {
        const __m256i value = Load(at);
        least = _mm256_min_epu8(least, value);
        most = _mm256_max_epu8(most, value);
        AddHalves(value, nibblesLow, nibblesHigh);
      }
    }
    // Bit j of the span is entry j - 8: the word's entries from bit 8 on.
    w.low = Word(s.low, 8);
    w.steady = Word(s.steady, 8);
    w.same = Word(s.same, 8);
    w.head = Word(s.head, 8);
    w.alike = Word(s.alike, 8);
    w.text = Word(s.text, 8);
    w.small = Word(s.pad, 8);
    w.floats = Word(s.floats, 8);
    SetEnds(w, s, 8);
    // Each byte's extremes over the eight lanes, and the halves' values.
    alignas(32) std::uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), least);
    std::uint32_t low = 0xFFFFFFFF, high = 0;
    alignas(32) std::uint32_t highLanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(highLanes), most);
    for (int i = 0; i < 8; ++i)
      for (int b = 0; b < 32; b += 8) {
        const std::uint32_t lane = 0xFFu << b;
        low = (low & ~lane) | std::min(low & lane, lanes[i] & lane);
        high = (high & ~lane) | std::max(high & lane, highLanes[i] & lane);
      }
    w.least = low;
    w.most = high;
    w.nibbles = HalvesOf(nibblesLow, nibblesHigh);
  }
}

// ---- 2 bytes an entry, 16 entries a vector ----

RASTIK_AVX2 inline __m256i Set16(std::uint16_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }

RASTIK_AVX2 inline std::uint64_t Bits16(__m256i lanes) {
  // Each 16-bit lane to a byte, in order, then the bytes' top bits.
  const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi16(lanes, lanes), 0xD8);
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(packed)) & 0xFFFF;
}

struct Facts16 {
  __m256i low, steady, head, alike, text, blank, pad, small, floats, distance;
};

// A 5-bit channel widened to 8 bits, as the finder reads it.
RASTIK_AVX2 inline __m256i Widen(__m256i v, int shift) {
  const __m256i five = _mm256_and_si256(_mm256_srli_epi16(v, shift), Set16(31));
  return _mm256_or_si256(_mm256_slli_epi16(five, 3), _mm256_srli_epi16(five, 2));
}

template <bool kAll>
RASTIK_AVX2 inline Facts16 FactsOf16(const std::uint8_t* at) {
  Facts16 f;
  const __m256i v = Load(at), previous = Load(at - 2);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i opaque = _mm256_cmpgt_epi16(zero, v);  // the top bit set
  f.pad = _mm256_cmpeq_epi16(v, zero);
  f.low = _mm256_or_si256(opaque, f.pad);
  f.steady = _mm256_cmpgt_epi16(zero, _mm256_xor_si256(_mm256_xor_si256(v, previous), Set16(0x8000)));
  f.blank = _mm256_cmpeq_epi16(_mm256_and_si256(v, Set16(0x7FFF)), zero);
  const __m256i low = _mm256_and_si256(v, Set16(0xFF)), high = _mm256_srli_epi16(v, 8);
  f.alike = _mm256_andnot_si256(f.blank, _mm256_cmpgt_epi16(Set16(8), _mm256_abs_epi16(_mm256_sub_epi16(low, high))));
  f.head = _mm256_xor_si256(_mm256_cmpeq_epi16(v, previous), Set16(0xFFFF));
  if constexpr (kAll) {
    const __m256i shifted = _mm256_sub_epi8(v, _mm256_set1_epi8(0x20));
    const __m256i printable = _mm256_cmpeq_epi8(_mm256_min_epu8(shifted, _mm256_set1_epi8(0x5E)), shifted);
    f.text = _mm256_cmpeq_epi16(printable, Set16(0xFFFF));
    f.small = _mm256_cmpeq_epi16(high, zero);
    const __m256i exponent = _mm256_sub_epi16(_mm256_and_si256(high, Set16(0x7F)), Set16(0x38));
    f.floats = _mm256_and_si256(_mm256_cmpgt_epi16(exponent, Set16(0xFFFF)), _mm256_cmpgt_epi16(Set16(15), exponent));
    __m256i distance = _mm256_and_si256(_mm256_xor_si256(opaque, _mm256_cmpgt_epi16(zero, previous)), Set16(0x80));
    for (const int shift : {0, 5, 10})
      distance = _mm256_add_epi16(distance, _mm256_abs_epi16(_mm256_sub_epi16(Widen(v, shift), Widen(previous, shift))));
    f.distance = distance;
  }
  return f;
}

struct Span16 {
  unsigned __int128 low = 0, steady = 0, head = 0, alike = 0, text = 0, blank = 0, pad = 0, small = 0, floats = 0;
  alignas(32) std::int32_t distance[80];
};

template <bool kAll>
RASTIK_AVX2 void Avx2Words16(std::span<const std::uint8_t> archive, std::size_t first, std::size_t count,
                             EntryMaskWords* words) {
  const std::uint8_t* entries = archive.data() + 2 * first;
  for (std::size_t k = 0; k < count; ++k, entries += 128) {
    EntryMaskWords& w = words[k];
    if constexpr (!kAll) {
      w.low = w.steady = w.alike = w.head = 0;
      __m256i low = _mm256_setzero_si256(), high = _mm256_setzero_si256();
      for (int v = 0; v < 4; ++v) {
        const Facts16 f = FactsOf16<false>(entries + 32 * v);
        w.low |= Bits16(f.low) << (16 * v);
        w.steady |= Bits16(f.steady) << (16 * v);
        w.alike |= Bits16(f.alike) << (16 * v);
        w.head |= Bits16(f.head) << (16 * v);
        AddHalves(Load(entries + 32 * v), low, high);
      }
      w.nibbles = HalvesOf(low, high);
      continue;
    }
    // Vectors of 16 from 16 entries before the word to 16 after: bit j is
    // entry j - 16 of the word.
    Span16 s;
    alignas(32) std::int16_t distance[96];
    __m256i least = Set16(0xFFFF), most = _mm256_setzero_si256();
    __m256i nibblesLow = _mm256_setzero_si256(), nibblesHigh = _mm256_setzero_si256();
    for (int v = 0; v < 6; ++v) {
      const std::uint8_t* at = entries + 32 * (v - 1);
      const Facts16 f = FactsOf16<true>(at);
      const int shift = 16 * v;
      const __m256i facts[9] = {f.low, f.steady, f.head, f.alike, f.text, f.blank, f.pad, f.small, f.floats};
      unsigned __int128* spans[9] = {&s.low, &s.steady, &s.head, &s.alike, &s.text, &s.blank, &s.pad, &s.small, &s.floats};
      for (int i = 0; i < 9; ++i) {
        *spans[i] |= static_cast<unsigned __int128>(Bits16(facts[i])) << shift;
      }
      _mm256_store_si256(reinterpret_cast<__m256i*>(distance + 16 * v), f.distance);
      if (v >= 1 && v <= 4) {
        const __m256i value = Load(at);
        least = _mm256_min_epu8(least, value);
        most = _mm256_max_epu8(most, value);
        AddHalves(value, nibblesLow, nibblesHigh);
      }
    }
    // Distances from entry -8 on, where the shared jump test reads them.
    for (int j = 0; j < 80; ++j) s.distance[j] = distance[j + 8];
    // Bit j of the span is entry j - 16: the word's entries from bit 16 on.
    w.low = Word(s.low, 16);
    w.steady = Word(s.steady, 16);
    w.same = w.steady;
    w.head = Word(s.head, 16);
    w.alike = Word(s.alike, 16);
    w.text = Word(s.text, 16);
    w.small = Word(s.small, 16);
    w.floats = Word(s.floats, 16);
    SetEnds(w, s, 16);
    alignas(32) std::uint16_t lanes[16], highLanes[16];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), least);
    _mm256_store_si256(reinterpret_cast<__m256i*>(highLanes), most);
    std::uint32_t low = 0xFFFFFFFF, high = 0;
    for (int i = 0; i < 16; ++i)
      for (int b = 0; b < 16; b += 8) {
        const std::uint32_t lane = 0xFFu << b;
        low = (low & ~lane) | std::min(low & lane, std::uint32_t{lanes[i]} & lane);
        high = (high & ~lane) | std::max(high & lane, std::uint32_t{highLanes[i]} & lane);
      }
    w.least = low;
    w.most = high;
    w.nibbles = HalvesOf(nibblesLow, nibblesHigh);
  }
}

// ---- the cheap pass with AVX-512: masks straight from the compares ----

// Per 16-bit lane, bit v of each half byte's value v of the lane's bytes.
RASTIK_AVX512 inline __m512i HalvesOf512(__m512i v) {
  const __m512i low = _mm512_and_si512(v, _mm512_set1_epi8(15));
  const __m512i high = _mm512_and_si512(_mm512_srli_epi16(v, 4), _mm512_set1_epi8(15));
  const __m512i one = _mm512_set1_epi16(1);
  const __m512i lanes = _mm512_set1_epi16(0x00FF);
  // Each half byte's value as a shift of 1 within its 16-bit lane.
  const auto bitsOf = [&](__m512i halves) RASTIK_AVX512 {
    return _mm512_or_si512(_mm512_sllv_epi16(one, _mm512_and_si512(halves, lanes)), _mm512_sllv_epi16(one, _mm512_srli_epi16(halves, 8)));
  };
  return _mm512_or_si512(bitsOf(low), bitsOf(high));
}

RASTIK_AVX512 inline std::uint32_t FoldHalves512(__m512i halves) {
  __m256i x = _mm256_or_si256(_mm512_castsi512_si256(halves), _mm512_extracti64x4_epi64(halves, 1));
  __m128i y = _mm_or_si128(_mm256_castsi256_si128(x), _mm256_extracti128_si256(x, 1));
  y = _mm_or_si128(y, _mm_shuffle_epi32(y, 0x4E));
  y = _mm_or_si128(y, _mm_shuffle_epi32(y, 0xB1));
  y = _mm_or_si128(y, _mm_srli_epi32(y, 16));
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(y)) & 0xFFFF;
}

RASTIK_AVX512 void Avx512Alpha32(std::span<const std::uint8_t> archive, std::size_t first, std::size_t count,
                                 EntryMaskWords* words) {
  const std::uint8_t* entries = archive.data() + 4 * first;
  const __m512i turnOne = _mm512_set4_epi32(0x0C0F0E0D, 0x080B0A09, 0x04070605, 0x00030201);
  const __m512i turnTwo = _mm512_set4_epi32(0x0D0C0F0E, 0x09080B0A, 0x05040706, 0x01000302);
  for (std::size_t k = 0; k < count; ++k, entries += 256) {
    EntryMaskWords& w = words[k];
    w.low = w.steady = w.alike = w.head = 0;
    __m512i halves = _mm512_setzero_si512();
    for (int q = 0; q < 4; ++q) {
      const __m512i v = _mm512_loadu_si512(entries + 64 * q);
      const __m512i previous = _mm512_loadu_si512(entries + 64 * q - 4);
      halves = _mm512_or_si512(halves, HalvesOf512(v));
      w.head |= std::uint64_t{_mm512_cmpneq_epi32_mask(v, previous)} << (16 * q);
      const __m512i alpha = _mm512_srli_epi32(v, 24);
      const __m512i apart = _mm512_abs_epi32(_mm512_sub_epi32(alpha, _mm512_srli_epi32(previous, 24)));
      const __mmask16 low = _mm512_cmple_epu32_mask(alpha, _mm512_set1_epi32(0x80)) |
                            _mm512_cmpeq_epi32_mask(alpha, _mm512_set1_epi32(0xFF));
      const __mmask16 steady = _mm512_cmple_epu32_mask(apart, _mm512_set1_epi32(0x20));
      const __mmask16 blank = _mm512_testn_epi32_mask(v, _mm512_set1_epi32(0xFFFFFF));
      const __mmask16 halvesEqual =
          _mm512_cmpeq_epi32_mask(_mm512_and_si512(v, _mm512_set1_epi32(0xFFFF)), _mm512_srli_epi32(v, 16));
      const __m512i mostOne = _mm512_max_epu8(v, _mm512_shuffle_epi8(v, turnOne));
      const __m512i leastOne = _mm512_min_epu8(v, _mm512_shuffle_epi8(v, turnOne));
      const __m512i range = _mm512_sub_epi8(_mm512_max_epu8(mostOne, _mm512_shuffle_epi8(mostOne, turnTwo)),
                                            _mm512_min_epu8(leastOne, _mm512_shuffle_epi8(leastOne, turnTwo)));
      const __mmask16 close = _mm512_testn_epi32_mask(range, _mm512_set1_epi32(0xE0));
      const unsigned shift = 16 * q;
      w.low |= std::uint64_t{low} << shift;
      w.steady |= std::uint64_t{steady} << shift;
      w.alike |= std::uint64_t(static_cast<__mmask16>(~blank & (halvesEqual | close))) << shift;
    }
    w.nibbles = FoldHalves512(halves);
  }
}

RASTIK_AVX512 void Avx512Alpha16(std::span<const std::uint8_t> archive, std::size_t first, std::size_t count,
                                 EntryMaskWords* words) {
  const std::uint8_t* entries = archive.data() + 2 * first;
  for (std::size_t k = 0; k < count; ++k, entries += 128) {
    EntryMaskWords& w = words[k];
    const __m512i zero = _mm512_setzero_si512();
    std::uint64_t low = 0, steady = 0, alike = 0, head = 0;
    __m512i halves = _mm512_setzero_si512();
    for (int q = 0; q < 2; ++q) {
      const __m512i v = _mm512_loadu_si512(entries + 64 * q);
      const __m512i previous = _mm512_loadu_si512(entries + 64 * q - 2);
      halves = _mm512_or_si512(halves, HalvesOf512(v));
      head |= std::uint64_t{static_cast<std::uint32_t>(_mm512_cmpneq_epi16_mask(v, previous))} << (32 * q);
      const __mmask32 pad = _mm512_cmpeq_epi16_mask(v, zero);
      const __mmask32 opaque = _mm512_movepi16_mask(v);
      const __mmask32 same = ~_mm512_movepi16_mask(_mm512_xor_si512(v, previous));
      const __mmask32 blank = _mm512_testn_epi16_mask(v, _mm512_set1_epi16(0x7FFF));
      const __m512i apart = _mm512_abs_epi16(
          _mm512_sub_epi16(_mm512_and_si512(v, _mm512_set1_epi16(0xFF)), _mm512_srli_epi16(v, 8)));
      const __mmask32 close = _mm512_cmplt_epu16_mask(apart, _mm512_set1_epi16(8));
      const unsigned shift = 32 * q;
      low |= std::uint64_t{static_cast<std::uint32_t>(opaque | pad)} << shift;
      steady |= std::uint64_t{static_cast<std::uint32_t>(same)} << shift;
      alike |= std::uint64_t{static_cast<std::uint32_t>(close & ~blank)} << shift;
    }
    w.low = low;
    w.steady = steady;
    w.alike = alike;
    w.head = head;
    w.nibbles = FoldHalves512(halves);
  }
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

bool HasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return has;
}

}  // namespace

// The AVX-512 path builds all bits with the AVX2 kernels, which its
// processors run too, and only the cheap pass with its own.
EntryMaskKernel X86EntryMaskKernel(MaskPath path, PaletteEntryForm form) {
  const bool runs = (path == MaskPath::kAvx2 && HasAvx2()) || (path == MaskPath::kAvx512 && HasAvx512() && HasAvx2());
  if (!runs) return nullptr;
  return form == PaletteEntryForm::k32 ? Avx2Words32<true> : Avx2Words16<true>;
}

EntryMaskKernel X86AlphaMaskKernel(MaskPath path, PaletteEntryForm form) {
  if (path == MaskPath::kAvx2 && HasAvx2()) return form == PaletteEntryForm::k32 ? Avx2Words32<false> : Avx2Words16<false>;
  if (path == MaskPath::kAvx512 && HasAvx512()) return form == PaletteEntryForm::k32 ? Avx512Alpha32 : Avx512Alpha16;
  return nullptr;
}

}  // namespace rastik
