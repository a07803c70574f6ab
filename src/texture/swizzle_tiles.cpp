#include "texture/swizzle_tiles.h"

#include <array>

#include "texture/swizzle_map.h"

#if defined(__x86_64__) || defined(__i386__)
// GCC 12's AVX-512 headers start results from deliberately undefined
// registers, which -Wmaybe-uninitialized takes for a fault (GCC bug 105593).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#define RASTIK_HAVE_X86 1
#else
#define RASTIK_HAVE_X86 0
#endif

namespace rastik {
namespace {

using Order = std::array<std::uint8_t, 16>;

// For each picture column of a piece, k for the entry 2k (even walk row) or
// 2k + 1 (odd walk row) of the piece that it shows: its place among the
// piece's even or odd entries, and at 4 bits the texture byte that holds it
// (entry 2k is the low, entry 2k + 1 the high nibble of byte k). Taken from
// the map itself, so there is still one definition of the arrangement.
struct TileOrders {
  Order even[2];  // [swapped]: even walk row, column -> even entry / 2
  Order odd[2];   // [swapped]: odd walk row, column -> (odd entry - 1) / 2
  Order evenInverse[2];
  Order oddInverse[2];
};

constexpr TileOrders MakeTileOrders() {
  TileOrders t{};
  for (int swapped = 0; swapped < 2; ++swapped) {
    const std::int32_t evenY = 4 * swapped;  // walk rows 0 and 1, or 4 and 5
    for (std::int32_t x = 0; x < 16; ++x) {
      const SwizzlePlace e = SwizzleMap(16, x, evenY);
      const SwizzlePlace o = SwizzleMap(16, x, evenY + 1);
      const std::int64_t ei = e.index - 16 * evenY;
      const std::int64_t oi = o.index - 16 * evenY;
      t.even[swapped][e.x] = static_cast<std::uint8_t>(ei / 2);
      t.odd[swapped][o.x] = static_cast<std::uint8_t>(oi / 2);
      t.evenInverse[swapped][ei / 2] = static_cast<std::uint8_t>(e.x);
      t.oddInverse[swapped][oi / 2] = static_cast<std::uint8_t>(o.x);
    }
  }
  return t;
}

// The split into even and odd entries is only right if the even walk row
// takes exactly the even entries of its piece and the odd row the odd ones,
// each entry once.
constexpr bool OrdersSplitEvenAndOdd() {
  for (int swapped = 0; swapped < 2; ++swapped) {
    bool evenSeen[32] = {}, oddSeen[32] = {};
    for (std::int32_t x = 0; x < 16; ++x) {
      const SwizzlePlace e = SwizzleMap(16, x, 4 * swapped);
      const SwizzlePlace o = SwizzleMap(16, x, 4 * swapped + 1);
      const std::int64_t ei = e.index - 64 * swapped;
      const std::int64_t oi = o.index - 64 * swapped;
      if (ei < 0 || ei >= 32 || ei % 2 != 0 || evenSeen[ei]) return false;
      if (oi < 0 || oi >= 32 || oi % 2 != 1 || oddSeen[oi]) return false;
      if (e.x < 0 || e.x >= 16 || o.x < 0 || o.x >= 16) return false;
      evenSeen[ei] = oddSeen[oi] = true;
    }
  }
  return true;
}
static_assert(OrdersSplitEvenAndOdd());

constexpr TileOrders kOrders = MakeTileOrders();

// Buffer row pair k holds walk rows 2k and 2k + 1. Through the row step,
// walk rows y, y + 1 of a band of four fill picture rows y, y + 2 and walk
// rows y + 2, y + 3 fill picture rows y + 1, y + 3.
struct PairRows {
  std::int32_t even;  // picture row of the even walk row
  std::int32_t odd;   // picture row of the odd walk row
  bool swapped;       // walk rows 4 to 7 of a band of eight
};

constexpr PairRows RowsOfPair(std::int32_t pair) {
  const std::int32_t band = pair >> 1;
  const std::int32_t y = 4 * band + (pair & 1);
  return {y, y + 2, (band & 1) != 0};
}

// The shape every kernel walks: `pairs` buffer row pairs of `pieces` pieces.
// A piece is 32 entries of a row pair: 16 columns of two picture rows.
template <typename Byte>
struct Tiles {
  std::int32_t pieces;
  std::int32_t pairs;
  Byte* top;
  std::ptrdiff_t stride;
  Byte* Row(std::int32_t y) const { return top + y * stride; }
};

using DecodeKernel = void (*)(const std::uint8_t*, Tiles<std::uint8_t>);
using EncodeKernel = void (*)(Tiles<const std::uint8_t>, std::uint8_t*);

void Decode8Scalar(const std::uint8_t* bytes, Tiles<std::uint8_t> t) {
  for (std::int32_t pair = 0; pair < t.pairs; ++pair) {
    const PairRows rows = RowsOfPair(pair);
    const Order& even = kOrders.even[rows.swapped];
    const Order& odd = kOrders.odd[rows.swapped];
    std::uint8_t* evenRow = t.Row(rows.even);
    std::uint8_t* oddRow = t.Row(rows.odd);
    for (std::int32_t piece = 0; piece < t.pieces; ++piece, bytes += 32, evenRow += 16, oddRow += 16) {
      for (int c = 0; c < 16; ++c) {
        evenRow[c] = bytes[2 * even[c]];
        oddRow[c] = bytes[2 * odd[c] + 1];
      }
    }
  }
}

void Decode4Scalar(const std::uint8_t* bytes, Tiles<std::uint8_t> t) {
  for (std::int32_t pair = 0; pair < t.pairs; ++pair) {
    const PairRows rows = RowsOfPair(pair);
    const Order& even = kOrders.even[rows.swapped];
    const Order& odd = kOrders.odd[rows.swapped];
    std::uint8_t* evenRow = t.Row(rows.even);
    std::uint8_t* oddRow = t.Row(rows.odd);
    for (std::int32_t piece = 0; piece < t.pieces; ++piece, bytes += 16, evenRow += 16, oddRow += 16) {
      for (int c = 0; c < 16; ++c) {
        evenRow[c] = bytes[even[c]] & 0x0F;
        oddRow[c] = bytes[odd[c]] >> 4;
      }
    }
  }
}

void Encode8Scalar(Tiles<const std::uint8_t> t, std::uint8_t* bytes) {
  for (std::int32_t pair = 0; pair < t.pairs; ++pair) {
    const PairRows rows = RowsOfPair(pair);
    const Order& even = kOrders.evenInverse[rows.swapped];
    const Order& odd = kOrders.oddInverse[rows.swapped];
    const std::uint8_t* evenRow = t.Row(rows.even);
    const std::uint8_t* oddRow = t.Row(rows.odd);
    for (std::int32_t piece = 0; piece < t.pieces; ++piece, bytes += 32, evenRow += 16, oddRow += 16) {
      for (int k = 0; k < 16; ++k) {
        bytes[2 * k] = evenRow[even[k]];
        bytes[2 * k + 1] = oddRow[odd[k]];
      }
    }
  }
}

void Encode4Scalar(Tiles<const std::uint8_t> t, std::uint8_t* bytes) {
  for (std::int32_t pair = 0; pair < t.pairs; ++pair) {
    const PairRows rows = RowsOfPair(pair);
    const Order& even = kOrders.evenInverse[rows.swapped];
    const Order& odd = kOrders.oddInverse[rows.swapped];
    const std::uint8_t* evenRow = t.Row(rows.even);
    const std::uint8_t* oddRow = t.Row(rows.odd);
    for (std::int32_t piece = 0; piece < t.pieces; ++piece, bytes += 16, evenRow += 16, oddRow += 16) {
      for (int k = 0; k < 16; ++k)
        bytes[k] = static_cast<std::uint8_t>(evenRow[even[k]] | (oddRow[odd[k]] << 4));
    }
  }
}

#if RASTIK_HAVE_X86

#define RASTIK_SSSE3 __attribute__((target("ssse3")))
#define RASTIK_AVX2 __attribute__((target("avx2")))

RASTIK_SSSE3 inline __m128i Load16(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
RASTIK_SSSE3 inline void Store16(std::uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

RASTIK_SSSE3 inline void Decode4Piece(const std::uint8_t* bytes, __m128i even, __m128i odd,
                                      std::uint8_t* evenRow, std::uint8_t* oddRow) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i v = Load16(bytes);
  Store16(evenRow, _mm_and_si128(_mm_shuffle_epi8(v, even), nibble));
  Store16(oddRow, _mm_and_si128(_mm_srli_epi16(_mm_shuffle_epi8(v, odd), 4), nibble));
}

RASTIK_SSSE3 inline void Encode4Piece(const std::uint8_t* evenRow, const std::uint8_t* oddRow, __m128i even,
                                      __m128i odd, std::uint8_t* bytes) {
  const __m128i highNibble = _mm_set1_epi8(static_cast<char>(0xF0));
  const __m128i evens = _mm_shuffle_epi8(Load16(evenRow), even);
  const __m128i odds = _mm_shuffle_epi8(Load16(oddRow), odd);
  // A 16-bit shift carries bits across bytes; only the high nibbles are kept.
  Store16(bytes, _mm_or_si128(evens, _mm_and_si128(_mm_slli_epi16(odds, 4), highNibble)));
}

RASTIK_SSSE3 void Decode8Ssse3(const std::uint8_t* bytes, Tiles<std::uint8_t> t) {
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  for (std::int32_t pair = 0; pair < t.pairs; ++pair) {
    const PairRows rows = RowsOfPair(pair);
    const __m128i even = Load16(kOrders.even[rows.swapped].data());
    const __m128i odd = Load16(kOrders.odd[rows.swapped].data());
    std::uint8_t* evenRow = t.Row(rows.even);
    std::uint8_t* oddRow = t.Row(rows.odd);
    for (std::int32_t piece = 0; piece < t.pieces; ++piece, bytes += 32, evenRow += 16, oddRow += 16) {
      const __m128i a = Load16(bytes);
      const __m128i b = Load16(bytes + 16);
      const __m128i evens = _mm_packus_epi16(_mm_and_si128(a, lowBytes), _mm_and_si128(b, lowBytes));
      const __m128i odds = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
      Store16(evenRow, _mm_shuffle_epi8(evens, even));
      Store16(oddRow, _mm_shuffle_epi8(odds, odd));
    }
  }
}

RASTIK_SSSE3 void Decode4Ssse3(const std::uint8_t* bytes, Tiles<std::uint8_t> t) {
  for (std::int32_t pair = 0; pair < t.pairs; ++pair) {
    const PairRows rows = RowsOfPair(pair);
    const __m128i even = Load16(kOrders.even[rows.swapped].data());
    const __m128i odd = Load16(kOrders.odd[rows.swapped].data());
    std::uint8_t* evenRow = t.Row(rows.even);
    std::uint8_t* oddRow = t.Row(rows.odd);
    for (std::int32_t piece = 0; piece < t.pieces; ++piece, bytes += 16, evenRow += 16, oddRow += 16)
      Decode4Piece(bytes, even, odd, evenRow, oddRow);
  }
}

RASTIK_SSSE3 void Encode8Ssse3(Tiles<const std::uint8_t> t, std::uint8_t* bytes) {
  for (std::int32_t pair = 0; pair < t.pairs; ++pair) {
    const PairRows rows = RowsOfPair(pair);
    const __m128i even = Load16(kOrders.evenInverse[rows.swapped].data());
    const __m128i odd = Load16(kOrders.oddInverse[rows.swapped].data());
    const std::uint8_t* evenRow = t.Row(rows.even);
    const std::uint8_t* oddRow = t.Row(rows.odd);
    for (std::int32_t piece = 0; piece < t.pieces; ++piece, bytes += 32, evenRow += 16, oddRow += 16) {
      const __m128i evens = _mm_shuffle_epi8(Load16(evenRow), even);
      const __m128i odds = _mm_shuffle_epi8(Load16(oddRow), odd);
      Store16(bytes, _mm_unpacklo_epi8(evens, odds));
      Store16(bytes + 16, _mm_unpackhi_epi8(evens, odds));
    }
  }
}

RASTIK_SSSE3 void Encode4Ssse3(Tiles<const std::uint8_t> t, std::uint8_t* bytes) {
  for (std::int32_t pair = 0; pair < t.pairs; ++pair) {
    const PairRows rows = RowsOfPair(pair);
    const __m128i even = Load16(kOrders.evenInverse[rows.swapped].data());
    const __m128i odd = Load16(kOrders.oddInverse[rows.swapped].data());
    const std::uint8_t* evenRow = t.Row(rows.even);
    const std::uint8_t* oddRow = t.Row(rows.odd);
    for (std::int32_t piece = 0; piece < t.pieces; ++piece, bytes += 16, evenRow += 16, oddRow += 16)
      Encode4Piece(evenRow, oddRow, even, odd, bytes);
  }
}

// AVX2 handles a whole piece at 8 bits in one register: a byte shuffle
// within each 16-entry half gathers the entries of every four-column group
// into one 4-byte word, and a word permutation across the halves puts the
// words in column order, the even row in the low half and the odd row in
// the high half.
struct WideOrders {
  std::array<std::uint8_t, 32> split;      // within each half: entry -> group word
  std::array<std::uint8_t, 32> join;       // its inverse
  std::array<std::int32_t, 8> gather[2];   // [swapped]: row word -> split word
  std::array<std::int32_t, 8> scatter[2];  // its inverse
};

// Entries of one half in the order the split leaves them: each group of
// four columns takes entries o, o + 4, o + 8, o + 12 of a half.
constexpr Order kHalfSplit = {0, 4, 8, 12, 2, 6, 10, 14, 1, 5, 9, 13, 3, 7, 11, 15};

constexpr int SplitPosition(int entry) {
  int at = 0;
  while (kHalfSplit[at] != entry % 16) ++at;
  return 16 * (entry / 16) + at;
}

constexpr int EvenEntry(int swapped, int column) { return 2 * kOrders.even[swapped][column]; }
constexpr int OddEntry(int swapped, int column) { return 2 * kOrders.odd[swapped][column] + 1; }

constexpr WideOrders MakeWideOrders() {
  WideOrders w{};
  for (int half = 0; half < 2; ++half)
    for (int i = 0; i < 16; ++i) {
      w.split[16 * half + i] = kHalfSplit[i];
      w.join[16 * half + kHalfSplit[i]] = static_cast<std::uint8_t>(i);
    }
  for (int swapped = 0; swapped < 2; ++swapped)
    for (int group = 0; group < 4; ++group) {
      const int even = SplitPosition(EvenEntry(swapped, 4 * group)) / 4;
      const int odd = SplitPosition(OddEntry(swapped, 4 * group)) / 4;
      w.gather[swapped][group] = even;
      w.gather[swapped][4 + group] = odd;
      w.scatter[swapped][even] = group;
      w.scatter[swapped][odd] = 4 + group;
    }
  return w;
}

// Every group of four columns must find its four entries in one word, in order.
constexpr bool GroupsFillWords() {
  for (int swapped = 0; swapped < 2; ++swapped)
    for (int group = 0; group < 4; ++group) {
      const int even = SplitPosition(EvenEntry(swapped, 4 * group));
      const int odd = SplitPosition(OddEntry(swapped, 4 * group));
      if (even % 4 != 0 || odd % 4 != 0) return false;
      for (int j = 1; j < 4; ++j)
        if (SplitPosition(EvenEntry(swapped, 4 * group + j)) != even + j ||
            SplitPosition(OddEntry(swapped, 4 * group + j)) != odd + j)
          return false;
    }
  return true;
}
static_assert(GroupsFillWords());

constexpr WideOrders kWide = MakeWideOrders();

// The 16-byte orders repeated across a wider register, one copy per lane.
template <std::size_t Copies>
struct RepeatedOrders {
  std::array<std::uint8_t, 16 * Copies> even[2], odd[2], evenInverse[2], oddInverse[2];
};

template <std::size_t Copies>
constexpr RepeatedOrders<Copies> RepeatOrders() {
  RepeatedOrders<Copies> r{};
  for (int swapped = 0; swapped < 2; ++swapped)
    for (std::size_t copy = 0; copy < Copies; ++copy)
      for (std::size_t i = 0; i < 16; ++i) {
        r.even[swapped][16 * copy + i] = kOrders.even[swapped][i];
        r.odd[swapped][16 * copy + i] = kOrders.odd[swapped][i];
        r.evenInverse[swapped][16 * copy + i] = kOrders.evenInverse[swapped][i];
        r.oddInverse[swapped][16 * copy + i] = kOrders.oddInverse[swapped][i];
      }
  return r;
}

constexpr RepeatedOrders<2> kDoubled = RepeatOrders<2>();

RASTIK_AVX2 inline __m256i Load32(const void* p) {
  return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}
RASTIK_AVX2 inline void Store32(std::uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

RASTIK_AVX2 inline __m256i SplitPiece(const std::uint8_t* bytes, __m256i split, __m256i gather) {
  return _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(Load32(bytes), split), gather);
}

// Two pieces at a time, so that each row gets whole 32-byte stores.
RASTIK_AVX2 void Decode8Avx2(const std::uint8_t* bytes, Tiles<std::uint8_t> t) {
  const __m256i split = Load32(kWide.split.data());
  for (std::int32_t pair = 0; pair < t.pairs; ++pair) {
    const PairRows rows = RowsOfPair(pair);
    const __m256i gather = Load32(kWide.gather[rows.swapped].data());
    std::uint8_t* evenRow = t.Row(rows.even);
    std::uint8_t* oddRow = t.Row(rows.odd);
    std::int32_t piece = 0;
    for (; piece + 2 <= t.pieces; piece += 2, bytes += 64, evenRow += 32, oddRow += 32) {
      const __m256i first = SplitPiece(bytes, split, gather);
      const __m256i second = SplitPiece(bytes + 32, split, gather);
      Store32(evenRow, _mm256_permute2x128_si256(first, second, 0x20));
      Store32(oddRow, _mm256_permute2x128_si256(first, second, 0x31));
    }
    if (piece < t.pieces) {
      const __m256i last = SplitPiece(bytes, split, gather);
      Store16(evenRow, _mm256_castsi256_si128(last));
      Store16(oddRow, _mm256_extracti128_si256(last, 1));
      bytes += 32;
    }
  }
}

// Two pieces at a time, one in each half; an odd last piece goes alone.
RASTIK_AVX2 void Decode4Avx2(const std::uint8_t* bytes, Tiles<std::uint8_t> t) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  for (std::int32_t pair = 0; pair < t.pairs; ++pair) {
    const PairRows rows = RowsOfPair(pair);
    const __m256i even = Load32(kDoubled.even[rows.swapped].data());
    const __m256i odd = Load32(kDoubled.odd[rows.swapped].data());
    std::uint8_t* evenRow = t.Row(rows.even);
    std::uint8_t* oddRow = t.Row(rows.odd);
    std::int32_t piece = 0;
    for (; piece + 2 <= t.pieces; piece += 2, bytes += 32, evenRow += 32, oddRow += 32) {
      const __m256i v = Load32(bytes);
      Store32(evenRow, _mm256_and_si256(_mm256_shuffle_epi8(v, even), nibble));
      Store32(oddRow, _mm256_and_si256(_mm256_srli_epi16(_mm256_shuffle_epi8(v, odd), 4), nibble));
    }
    if (piece < t.pieces) {
      Decode4Piece(bytes, _mm256_castsi256_si128(even), _mm256_castsi256_si128(odd), evenRow, oddRow);
      bytes += 16;
    }
  }
}

RASTIK_AVX2 void Encode8Avx2(Tiles<const std::uint8_t> t, std::uint8_t* bytes) {
  const __m256i join = Load32(kWide.join.data());
  for (std::int32_t pair = 0; pair < t.pairs; ++pair) {
    const PairRows rows = RowsOfPair(pair);
    const __m256i scatter = Load32(kWide.scatter[rows.swapped].data());
    const std::uint8_t* evenRow = t.Row(rows.even);
    const std::uint8_t* oddRow = t.Row(rows.odd);
    for (std::int32_t piece = 0; piece < t.pieces; ++piece, bytes += 32, evenRow += 16, oddRow += 16) {
      const __m256i both =
          _mm256_inserti128_si256(_mm256_castsi128_si256(Load16(evenRow)), Load16(oddRow), 1);
      Store32(bytes, _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(both, scatter), join));
    }
  }
}

RASTIK_AVX2 void Encode4Avx2(Tiles<const std::uint8_t> t, std::uint8_t* bytes) {
  const __m256i highNibble = _mm256_set1_epi8(static_cast<char>(0xF0));
  for (std::int32_t pair = 0; pair < t.pairs; ++pair) {
    const PairRows rows = RowsOfPair(pair);
    const __m256i even = Load32(kDoubled.evenInverse[rows.swapped].data());
    const __m256i odd = Load32(kDoubled.oddInverse[rows.swapped].data());
    const std::uint8_t* evenRow = t.Row(rows.even);
    const std::uint8_t* oddRow = t.Row(rows.odd);
    std::int32_t piece = 0;
    for (; piece + 2 <= t.pieces; piece += 2, bytes += 32, evenRow += 32, oddRow += 32) {
      const __m256i evens = _mm256_shuffle_epi8(Load32(evenRow), even);
      const __m256i odds = _mm256_shuffle_epi8(Load32(oddRow), odd);
      Store32(bytes, _mm256_or_si256(evens, _mm256_and_si256(_mm256_slli_epi16(odds, 4), highNibble)));
    }
    if (piece < t.pieces) {
      Encode4Piece(evenRow, oddRow, _mm256_castsi256_si128(even), _mm256_castsi256_si128(odd), bytes);
      bytes += 16;
    }
  }
}

// AVX-512 with its any-to-any byte permutation takes two pieces at 8 bits
// and four at 4 bits in one register; the last few pieces of a row pair
// go the narrower ways.
struct PermuteOrders {
  std::array<std::uint8_t, 64> decode[2];  // [swapped]: two pieces -> two even rows, two odd rows
  std::array<std::uint8_t, 64> encode[2];  // the inverse
};

constexpr PermuteOrders MakePermuteOrders() {
  PermuteOrders p{};
  for (int swapped = 0; swapped < 2; ++swapped) {
    for (int piece = 0; piece < 2; ++piece)
      for (int c = 0; c < 16; ++c) {
        const int even = 32 * piece + EvenEntry(swapped, c);
        const int odd = 32 * piece + OddEntry(swapped, c);
        p.decode[swapped][16 * piece + c] = static_cast<std::uint8_t>(even);
        p.decode[swapped][32 + 16 * piece + c] = static_cast<std::uint8_t>(odd);
        p.encode[swapped][even] = static_cast<std::uint8_t>(16 * piece + c);
        p.encode[swapped][odd] = static_cast<std::uint8_t>(32 + 16 * piece + c);
      }
  }
  return p;
}

constexpr PermuteOrders kPermute = MakePermuteOrders();
constexpr RepeatedOrders<4> kQuadrupled = RepeatOrders<4>();

// The odd walk row shows, in each column, the other nibble of the byte the
// even row shows four columns away (the other half of the same 8 bytes).
// So at 4 bits one byte shuffle serves both rows, and AVX-512's bit-field
// gather within 8-byte lanes brings each byte's partner nibble into place.
constexpr bool OddRowIsEvenRowHalvesSwapped() {
  for (int swapped = 0; swapped < 2; ++swapped)
    for (int c = 0; c < 16; ++c)
      if (kOrders.odd[swapped][c] != kOrders.even[swapped][c ^ 4]) return false;
  return true;
}
static_assert(OddRowIsEvenRowHalvesSwapped());

// Bit offsets within each 8-byte lane: byte j takes the 8 bits that put the
// high nibble of byte j ^ 4 low (decode), or its low nibble high (encode).
struct NibbleFields {
  std::array<std::uint8_t, 64> highToLow, lowToHigh;
};

constexpr NibbleFields MakeNibbleFields() {
  NibbleFields f{};
  for (int i = 0; i < 64; ++i) {
    const int partner = (i % 8) ^ 4;
    f.highToLow[i] = static_cast<std::uint8_t>((8 * partner + 4) % 64);
    f.lowToHigh[i] = static_cast<std::uint8_t>((8 * partner + 60) % 64);
  }
  return f;
}

constexpr NibbleFields kNibbleFields = MakeNibbleFields();

#define RASTIK_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

RASTIK_AVX512 inline __m512i Load64(const void* p) { return _mm512_loadu_si512(p); }
RASTIK_AVX512 inline void Store64(std::uint8_t* p, __m512i v) { _mm512_storeu_si512(p, v); }

RASTIK_AVX512 void Decode8Avx512(const std::uint8_t* bytes, Tiles<std::uint8_t> t) {
  const __m256i split = Load32(kWide.split.data());
  for (std::int32_t pair = 0; pair < t.pairs; ++pair) {
    const PairRows rows = RowsOfPair(pair);
    const __m512i order = Load64(kPermute.decode[rows.swapped].data());
    std::uint8_t* evenRow = t.Row(rows.even);
    std::uint8_t* oddRow = t.Row(rows.odd);
    std::int32_t piece = 0;
    // Four pieces make whole 64-byte rows: the even halves of both, then the odd.
    for (; piece + 4 <= t.pieces; piece += 4, bytes += 128, evenRow += 64, oddRow += 64) {
      const __m512i first = _mm512_permutexvar_epi8(order, Load64(bytes));
      const __m512i second = _mm512_permutexvar_epi8(order, Load64(bytes + 64));
      Store64(evenRow, _mm512_shuffle_i64x2(first, second, _MM_SHUFFLE(1, 0, 1, 0)));
      Store64(oddRow, _mm512_shuffle_i64x2(first, second, _MM_SHUFFLE(3, 2, 3, 2)));
    }
    for (; piece + 2 <= t.pieces; piece += 2, bytes += 64, evenRow += 32, oddRow += 32) {
      const __m512i both = _mm512_permutexvar_epi8(order, Load64(bytes));
      Store32(evenRow, _mm512_castsi512_si256(both));
      Store32(oddRow, _mm512_extracti64x4_epi64(both, 1));
    }
    if (piece < t.pieces) {
      const __m256i last = SplitPiece(bytes, split, Load32(kWide.gather[rows.swapped].data()));
      Store16(evenRow, _mm256_castsi256_si128(last));
      Store16(oddRow, _mm256_extracti128_si256(last, 1));
      bytes += 32;
    }
  }
}

RASTIK_AVX512 void Decode4Avx512(const std::uint8_t* bytes, Tiles<std::uint8_t> t) {
  const __m512i nibble = _mm512_set1_epi8(0x0F);
  const __m512i highToLow = Load64(kNibbleFields.highToLow.data());
  for (std::int32_t pair = 0; pair < t.pairs; ++pair) {
    const PairRows rows = RowsOfPair(pair);
    const __m512i even = Load64(kQuadrupled.even[rows.swapped].data());
    const __m512i odd = Load64(kQuadrupled.odd[rows.swapped].data());
    std::uint8_t* evenRow = t.Row(rows.even);
    std::uint8_t* oddRow = t.Row(rows.odd);
    std::int32_t piece = 0;
    for (; piece + 4 <= t.pieces; piece += 4, bytes += 64, evenRow += 64, oddRow += 64) {
      const __m512i shown = _mm512_shuffle_epi8(Load64(bytes), even);
      Store64(evenRow, _mm512_and_si512(shown, nibble));
      Store64(oddRow, _mm512_and_si512(_mm512_multishift_epi64_epi8(highToLow, shown), nibble));
    }
    for (; piece < t.pieces; ++piece, bytes += 16, evenRow += 16, oddRow += 16)
      Decode4Piece(bytes, _mm512_castsi512_si128(even), _mm512_castsi512_si128(odd), evenRow, oddRow);
  }
}

RASTIK_AVX512 void Encode8Avx512(Tiles<const std::uint8_t> t, std::uint8_t* bytes) {
  const __m256i join = Load32(kWide.join.data());
  for (std::int32_t pair = 0; pair < t.pairs; ++pair) {
    const PairRows rows = RowsOfPair(pair);
    const __m512i order = Load64(kPermute.encode[rows.swapped].data());
    const std::uint8_t* evenRow = t.Row(rows.even);
    const std::uint8_t* oddRow = t.Row(rows.odd);
    std::int32_t piece = 0;
    for (; piece + 2 <= t.pieces; piece += 2, bytes += 64, evenRow += 32, oddRow += 32) {
      const __m512i both = _mm512_inserti64x4(_mm512_castsi256_si512(Load32(evenRow)), Load32(oddRow), 1);
      Store64(bytes, _mm512_permutexvar_epi8(order, both));
    }
    if (piece < t.pieces) {
      const __m256i both =
          _mm256_inserti128_si256(_mm256_castsi128_si256(Load16(evenRow)), Load16(oddRow), 1);
      const __m256i scatter = Load32(kWide.scatter[rows.swapped].data());
      Store32(bytes, _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(both, scatter), join));
      bytes += 32;
    }
  }
}

RASTIK_AVX512 void Encode4Avx512(Tiles<const std::uint8_t> t, std::uint8_t* bytes) {
  const __m512i highNibble = _mm512_set1_epi8(static_cast<char>(0xF0));
  const __m512i lowToHigh = Load64(kNibbleFields.lowToHigh.data());
  for (std::int32_t pair = 0; pair < t.pairs; ++pair) {
    const PairRows rows = RowsOfPair(pair);
    const __m512i even = Load64(kQuadrupled.evenInverse[rows.swapped].data());
    const __m512i odd = Load64(kQuadrupled.oddInverse[rows.swapped].data());
    const std::uint8_t* evenRow = t.Row(rows.even);
    const std::uint8_t* oddRow = t.Row(rows.odd);
    std::int32_t piece = 0;
    for (; piece + 4 <= t.pieces; piece += 4, bytes += 64, evenRow += 64, oddRow += 64) {
      // Each even pixel with its odd partner's low nibble above it, then in byte order.
      const __m512i odds = _mm512_multishift_epi64_epi8(lowToHigh, Load64(oddRow));
      const __m512i pairs = _mm512_ternarylogic_epi32(Load64(evenRow), odds, highNibble, 0xF8);
      Store64(bytes, _mm512_shuffle_epi8(pairs, even));
    }
    for (; piece < t.pieces; ++piece, bytes += 16, evenRow += 16, oddRow += 16)
      Encode4Piece(evenRow, oddRow, _mm512_castsi512_si128(even), _mm512_castsi512_si128(odd), bytes);
  }
}

bool Runs(CodecPath path) {
  switch (path) {
    case CodecPath::kSsse3Tiles: {
      static const bool has = __builtin_cpu_supports("ssse3");
      return has;
    }
    case CodecPath::kAvx2Tiles: {
      static const bool has = __builtin_cpu_supports("avx2");
      return has;
    }
    case CodecPath::kAvx512Tiles: {
      static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                              __builtin_cpu_supports("avx512vbmi");
      return has;
    }
    default:
      return true;
  }
}

#else

bool Runs(CodecPath path) {
  return path == CodecPath::kBest || path == CodecPath::kPerPixel || path == CodecPath::kScalarTiles;
}

#endif

struct Kernels {
  DecodeKernel decode8, decode4;
  EncodeKernel encode8, encode4;
};

constexpr Kernels kScalar{Decode8Scalar, Decode4Scalar, Encode8Scalar, Encode4Scalar};
#if RASTIK_HAVE_X86
constexpr Kernels kSsse3{Decode8Ssse3, Decode4Ssse3, Encode8Ssse3, Encode4Ssse3};
constexpr Kernels kAvx2{Decode8Avx2, Decode4Avx2, Encode8Avx2, Encode4Avx2};
constexpr Kernels kAvx512{Decode8Avx512, Decode4Avx512, Encode8Avx512, Encode4Avx512};
#endif

CodecPath g_path = CodecPath::kBest;

const Kernels& KernelsFor(CodecPath path) {
#if RASTIK_HAVE_X86
  if (path == CodecPath::kBest) {
    for (CodecPath widest : {CodecPath::kAvx512Tiles, CodecPath::kAvx2Tiles, CodecPath::kSsse3Tiles})
      if (Runs(widest)) return KernelsFor(widest);
  }
  if (path == CodecPath::kAvx512Tiles && Runs(path)) return kAvx512;
  if (path == CodecPath::kAvx2Tiles && Runs(path)) return kAvx2;
  if (path == CodecPath::kSsse3Tiles && Runs(path)) return kSsse3;
#endif
  (void)path;
  return kScalar;
}

}  // namespace

void DecodeTiles(const std::uint8_t* bytes, bool fourBit, std::int32_t w, std::int32_t h, std::uint8_t* top,
                 std::ptrdiff_t stride) {
  const Kernels& k = KernelsFor(g_path);
  (fourBit ? k.decode4 : k.decode8)(bytes, Tiles<std::uint8_t>{w / 16, h / 2, top, stride});
}

void EncodeTiles(const std::uint8_t* top, std::ptrdiff_t stride, std::int32_t w, std::int32_t h, bool fourBit,
                 std::uint8_t* bytes) {
  const Kernels& k = KernelsFor(g_path);
  (fourBit ? k.encode4 : k.encode8)(Tiles<const std::uint8_t>{w / 16, h / 2, top, stride}, bytes);
}

void SetCodecPath(CodecPath path) { g_path = path; }

CodecPath ChosenCodecPath() { return g_path; }

bool CodecPathRuns(CodecPath path) { return Runs(path); }

}  // namespace rastik
