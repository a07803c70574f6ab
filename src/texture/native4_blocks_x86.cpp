// The x86 block kernels of the console's 4-bit arrangement. A column's 64
// bytes are four 16-byte chunks; pixel pair k of every group of eight (x / 2
// % 4) of a row comes from chunk k, or from chunk k ^ 2 where the column
// swaps its halves (rows 2 and 3 of an even column, rows 0 and 1 of an odd
// one). Within a chunk, rows 0 and 1 of the pair are bytes 8 * row + group
// (the even pixel) and 8 * row + 4 + group (the odd one), the low nibbles,
// and rows 2 and 3 the high nibbles of the same bytes. So one shuffle puts a
// chunk's pairs in row and group order, and two rounds of interleaving, of
// pairs and then of pairs of pairs, give the rows.
#include "common/x86_intrinsics.h"
#include "texture/native4_blocks.h"

#include <array>

#include "texture/native4_map.h"

namespace rastik::native4 {
namespace {

#define RASTIK_SSSE3 __attribute__((target("ssse3")))
#define RASTIK_AVX2 __attribute__((target("avx2")))
// A kernel: its steps are compiled into it, so that its vectors stay in registers.
#define RASTIK_SSSE3_KERNEL __attribute__((target("ssse3"), flatten))
#define RASTIK_AVX2_KERNEL __attribute__((target("avx2"), flatten))

// ---- SSSE3: one column at a time ----

// A chunk's pairs in row and group order: pair j (row j / 4, group j % 4).
RASTIK_SSSE3 inline __m128i PairsOfChunk() { return _mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15); }
// Its inverse: chunk byte b from pair (b / 8) * 4 + b % 4, its odd pixel when b & 4.
RASTIK_SSSE3 inline __m128i ChunkOfPairs() { return _mm_setr_epi8(0, 2, 4, 6, 1, 3, 5, 7, 8, 10, 12, 14, 9, 11, 13, 15); }
// A row's 16 pixels (groups g, g + 1) with their pairs by slot k: pairs
// (k, g) and (k, g + 1) side by side.
RASTIK_SSSE3 inline __m128i SlotsOfRowOrder() { return _mm_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15); }

RASTIK_SSSE3 inline __m128i Load16(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
RASTIK_SSSE3 inline void Store16(std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Two rows of 32 pixels from the four slots' pairs in row and group order.
RASTIK_SSSE3 inline void StoreRows(const __m128i (&t)[4], std::uint8_t* first, std::uint8_t* second) {
  const __m128i u01 = _mm_unpacklo_epi16(t[0], t[1]), u23 = _mm_unpacklo_epi16(t[2], t[3]);
  Store16(first, _mm_unpacklo_epi32(u01, u23));
  Store16(first + 16, _mm_unpackhi_epi32(u01, u23));
  const __m128i v01 = _mm_unpackhi_epi16(t[0], t[1]), v23 = _mm_unpackhi_epi16(t[2], t[3]);
  Store16(second, _mm_unpacklo_epi32(v01, v23));
  Store16(second + 16, _mm_unpackhi_epi32(v01, v23));
}

RASTIK_SSSE3 inline void DecodeColumn(const std::uint8_t* column, bool odd, std::uint8_t* top, std::ptrdiff_t stride) {
  const __m128i nibble = _mm_set1_epi8(0x0F), pairs = PairsOfChunk();
  const __m128i chunk[4] = {Load16(column), Load16(column + 16), Load16(column + 32), Load16(column + 48)};
  const int lowSwap = odd ? 2 : 0, highSwap = odd ? 0 : 2;
  __m128i low[4], high[4];
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {
    low[k] = _mm_shuffle_epi8(_mm_and_si128(chunk[k ^ lowSwap], nibble), pairs);
    high[k] = _mm_shuffle_epi8(_mm_and_si128(_mm_srli_epi16(chunk[k ^ highSwap], 4), nibble), pairs);
  }
  StoreRows(low, top, top + stride);
  StoreRows(high, top + 2 * stride, top + 3 * stride);
}

// A row's pairs by slot: slots 0 and 1 in `slots01`, 2 and 3 in `slots23`,
// each as its groups 0 to 3.
RASTIK_SSSE3 inline void SlotsOfRow(const std::uint8_t* row, __m128i& slots01, __m128i& slots23) {
  const __m128i nibble = _mm_set1_epi8(0x0F), slots = SlotsOfRowOrder();
  const __m128i a = _mm_shuffle_epi8(_mm_and_si128(Load16(row), nibble), slots);
  const __m128i b = _mm_shuffle_epi8(_mm_and_si128(Load16(row + 16), nibble), slots);
  slots01 = _mm_unpacklo_epi32(a, b);
  slots23 = _mm_unpackhi_epi32(a, b);
}

// The four slots' pairs, in row and group order, of two rows.
RASTIK_SSSE3 inline void SlotsOfRows(const std::uint8_t* first, const std::uint8_t* second, __m128i (&t)[4]) {
  const __m128i chunk = ChunkOfPairs();
  __m128i p0, q0, p1, q1;
  SlotsOfRow(first, p0, q0);
  SlotsOfRow(second, p1, q1);
  t[0] = _mm_shuffle_epi8(_mm_unpacklo_epi64(p0, p1), chunk);
  t[1] = _mm_shuffle_epi8(_mm_unpackhi_epi64(p0, p1), chunk);
  t[2] = _mm_shuffle_epi8(_mm_unpacklo_epi64(q0, q1), chunk);
  t[3] = _mm_shuffle_epi8(_mm_unpackhi_epi64(q0, q1), chunk);
}

RASTIK_SSSE3 inline void EncodeColumn(const std::uint8_t* top, std::ptrdiff_t stride, bool odd, std::uint8_t* column) {
  __m128i low[4], high[4];
  SlotsOfRows(top, top + stride, low);
  SlotsOfRows(top + 2 * stride, top + 3 * stride, high);
  const int lowSwap = odd ? 2 : 0, highSwap = odd ? 0 : 2;
#pragma GCC unroll 4
  for (int q = 0; q < 4; ++q)
    Store16(column + 16 * q, _mm_or_si128(low[q ^ lowSwap], _mm_slli_epi16(high[q ^ highSwap], 4)));
}

RASTIK_SSSE3_KERNEL void DecodeSsse3(const std::uint8_t* pages, std::uint8_t* top, std::ptrdiff_t stride,
                                     std::int32_t across, std::int32_t blockRow) {
  ForEachNative4BlockOfRow(across, blockRow, [=](std::int64_t bytes, std::int32_t x) RASTIK_SSSE3 {
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c) DecodeColumn(pages + bytes + 64 * c, c & 1, top + x + 4 * c * stride, stride);
  });
}

RASTIK_SSSE3_KERNEL void EncodeSsse3(const std::uint8_t* top, std::ptrdiff_t stride, std::int32_t across,
                                     std::int32_t blockRow, std::uint8_t* pages) {
  ForEachNative4BlockOfRow(across, blockRow, [=](std::int64_t bytes, std::int32_t x) RASTIK_SSSE3 {
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c) EncodeColumn(top + x + 4 * c * stride, stride, c & 1, pages + bytes + 64 * c);
  });
}

// ---- AVX2: a column at a time, chunks 0 and 2 in one register and 1 and 3
// in the other. A transpose of each chunk's 4 x 4 bytes makes its dword g
// hold group g of its pairs, row 0's pair in the low word and row 1's in the
// high one; words of the two registers then make each row's dwords, which
// hold the pixels of one group and one half of the row (slots 0 and 1, or 2
// and 3), and a dword permutation puts them in the row's order.

RASTIK_AVX2 inline __m256i Load32(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
RASTIK_AVX2 inline void Store32(std::uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
RASTIK_AVX2 inline __m256i Transpose4x4() {
  return _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
}
// Row dwords from (group, half) dwords, where the first lane holds slots 0
// and 1, or (crossed) slots 2 and 3; and back.
RASTIK_AVX2 inline __m256i RowOrder(bool crossed) {
  return crossed ? _mm256_setr_epi32(4, 0, 5, 1, 6, 2, 7, 3) : _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
}
RASTIK_AVX2 inline __m256i GroupOrder(bool crossed) {
  return crossed ? _mm256_setr_epi32(1, 3, 5, 7, 0, 2, 4, 6) : _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
}

// Pixel x ^ 4 for every x: dwords swapped in pairs. The byte that holds
// pixel x of row 0 (or 1) in its low nibble holds pixel x ^ 4 of row 2 (or
// 3) in its high one: the two rows' words differ in their halves, and x's
// bit 2 picks the half.
RASTIK_AVX2 inline __m256i OtherHalf(__m256i v) { return _mm256_shuffle_epi32(v, 0xB1); }

// Rows r and r + 2 from the bytes of row r, in the row's order.
RASTIK_AVX2 inline void StoreRowAndItsPair(__m256i bytes, std::uint8_t* row, std::ptrdiff_t stride) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  Store32(row, _mm256_and_si256(bytes, nibble));
  Store32(row + 2 * stride, OtherHalf(_mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble)));
}

RASTIK_AVX2 inline void DecodeColumnAvx2(const std::uint8_t* column, bool odd, std::uint8_t* top, std::ptrdiff_t stride) {
  const __m256i transpose = Transpose4x4(), lowWords = _mm256_set1_epi32(0xFFFF), order = RowOrder(odd);
  // Chunks 0 and 2, and 1 and 3, each as (group, row) words of pairs.
  const __m256i a = _mm256_shuffle_epi8(
      _mm256_inserti128_si256(_mm256_castsi128_si256(Load16(column)), Load16(column + 32), 1), transpose);
  const __m256i b = _mm256_shuffle_epi8(
      _mm256_inserti128_si256(_mm256_castsi128_si256(Load16(column + 16)), Load16(column + 48), 1), transpose);
  StoreRowAndItsPair(
      _mm256_permutevar8x32_epi32(_mm256_or_si256(_mm256_and_si256(a, lowWords), _mm256_slli_epi32(b, 16)), order),
      top, stride);
  StoreRowAndItsPair(
      _mm256_permutevar8x32_epi32(_mm256_or_si256(_mm256_srli_epi32(a, 16), _mm256_andnot_si256(lowWords, b)), order),
      top + stride, stride);
}

// The bytes of row r: its pixels in the low nibbles, those of row r + 2
// in the high ones; dwords as (group, half).
RASTIK_AVX2 inline __m256i BytesOfRowAndItsPair(const std::uint8_t* row, std::ptrdiff_t stride, __m256i order) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i low = _mm256_and_si256(Load32(row), nibble);
  const __m256i high = OtherHalf(_mm256_and_si256(Load32(row + 2 * stride), nibble));
  return _mm256_permutevar8x32_epi32(_mm256_or_si256(low, _mm256_slli_epi16(high, 4)), order);
}

RASTIK_AVX2 inline void EncodeColumnAvx2(const std::uint8_t* top, std::ptrdiff_t stride, bool odd, std::uint8_t* column) {
  const __m256i transpose = Transpose4x4(), lowWords = _mm256_set1_epi32(0xFFFF), order = GroupOrder(odd);
  const __m256i p0 = BytesOfRowAndItsPair(top, stride, order), p1 = BytesOfRowAndItsPair(top + stride, stride, order);
  const __m256i a = _mm256_shuffle_epi8(_mm256_or_si256(_mm256_and_si256(p0, lowWords), _mm256_slli_epi32(p1, 16)), transpose);
  const __m256i b = _mm256_shuffle_epi8(_mm256_or_si256(_mm256_srli_epi32(p0, 16), _mm256_andnot_si256(lowWords, p1)), transpose);
  Store32(column, _mm256_permute2x128_si256(a, b, 0x20));
  Store32(column + 32, _mm256_permute2x128_si256(a, b, 0x31));
}

RASTIK_AVX2_KERNEL void DecodeAvx2(const std::uint8_t* pages, std::uint8_t* top, std::ptrdiff_t stride,
                                   std::int32_t across, std::int32_t blockRow) {
  ForEachNative4BlockOfRow(across, blockRow, [=](std::int64_t bytes, std::int32_t x) RASTIK_AVX2 {
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c) DecodeColumnAvx2(pages + bytes + 64 * c, c & 1, top + x + 4 * c * stride, stride);
  });
}

RASTIK_AVX2_KERNEL void EncodeAvx2(const std::uint8_t* top, std::ptrdiff_t stride, std::int32_t across,
                                   std::int32_t blockRow, std::uint8_t* pages) {
  ForEachNative4BlockOfRow(across, blockRow, [=](std::int64_t bytes, std::int32_t x) RASTIK_AVX2 {
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c) EncodeColumnAvx2(top + x + 4 * c * stride, stride, c & 1, pages + bytes + 64 * c);
  });
}

// ---- AVX-512 (VBMI): a column of two blocks side by side at a time. The
// byte that holds pixel x of row 0 (or 1) in its low nibble holds pixel
// x ^ 4 of row 2 (or 3) in its high one: the two rows' words differ in
// their halves, and x's bit 2 picks the half. So one two-source byte
// permutation of the two columns makes row 0 of both in the low nibbles and
// row 2 with its pixels' dwords swapped in pairs in the high ones; the same
// for rows 1 and 3; and back. The tables come from the map.

#define RASTIK_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#define RASTIK_AVX512_KERNEL __attribute__((target("avx512f,avx512bw,avx512vbmi"), flatten))

using ByteTable = std::array<std::uint8_t, 64>;

// The place in its column of pixel x of row r (0 to 3) of a column of parity p.
constexpr Native4Place InColumn(int p, int x, int r) {
  const Native4Place at = Native4Map(1, x, 4 * p + r);
  return {at.byte - 64 * p, at.high};
}

// Decoding: the byte of pixel x of row r (0 or 1) of two blocks' columns of
// parity p, from the first block's column (0 to 63) or the second's (64 to 127).
constexpr std::array<std::array<ByteTable, 2>, 2> kRowTables = [] {
  std::array<std::array<ByteTable, 2>, 2> t{};
  for (int p = 0; p < 2; ++p)
    for (int r = 0; r < 2; ++r)
      for (int x = 0; x < 64; ++x)
        t[p][r][x] = static_cast<std::uint8_t>(InColumn(p, x % 32, r).byte | (x / 32) << 6);
  return t;
}();

// Encoding: byte j of the column of parity p of the first or second block,
// from the row (0: first, 1: second) whose pixel it holds in its low nibble.
constexpr std::array<std::array<ByteTable, 2>, 2> kColumnTables = [] {
  std::array<std::array<ByteTable, 2>, 2> t{};  // [p][block]
  for (int p = 0; p < 2; ++p)
    for (int r = 0; r < 2; ++r)
      for (int x = 0; x < 32; ++x)
        for (int block = 0; block < 2; ++block)
          t[p][block][static_cast<std::size_t>(InColumn(p, x, r).byte)] = static_cast<std::uint8_t>(x + 32 * block + 64 * r);
  return t;
}();

RASTIK_AVX512 inline __m512i Table(const ByteTable& t) { return _mm512_loadu_si512(t.data()); }

// Pixel x ^ 4 for every x, as in AVX2's OtherHalf.
RASTIK_AVX512 inline __m512i OtherHalf(__m512i v) { return _mm512_shuffle_epi32(v, _MM_PERM_CDAB); }

// The byte offset of block bx of a block row of pages.
constexpr std::int64_t BlockBytes(std::int32_t bx, std::int32_t blockRow) {
  return (bx / 4) * kNative4PageBytes + kNative4BlockBytes * Native4Block(bx % 4, blockRow);
}

// A block's bytes wherever they start in a cache line: a 64-byte load that
// straddles two lines costs as much as two, and every column of a block
// whose bytes do not start on a line straddles two. So a column is put
// together from the two lines it spans, the block's first and last line
// read only as far as they hold its bytes.
struct BlockLines {
  std::uintptr_t shift;  // the block's start within its first line
  __m512i pick;          // bytes shift to shift + 63 of two lines
  __mmask64 head, tail;  // the block's bytes in its first and last line
};

RASTIK_AVX512 inline BlockLines LinesOf(const std::uint8_t* pages) {
  const auto shift = reinterpret_cast<std::uintptr_t>(pages) & 63;
  const __m512i bytes = _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45,
                                        44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26,
                                        25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5,
                                        4, 3, 2, 1, 0);
  const __mmask64 tail = (std::uint64_t{1} << shift) - 1;
  return {shift, _mm512_add_epi8(bytes, _mm512_set1_epi8(static_cast<char>(shift))), ~tail, tail};
}

// Column c of the block at `block`, whose start lies `lines.shift` bytes into
// a line (0 when `aligned`).
template <bool aligned>
RASTIK_AVX512 inline __m512i LoadColumn(const std::uint8_t* block, int c, const BlockLines& lines) {
  if (aligned) return _mm512_loadu_si512(block + 64 * c);
  // From the address rather than the pointer, which may not point before the bytes.
  const auto* line =
      reinterpret_cast<const std::uint8_t*>(reinterpret_cast<std::uintptr_t>(block) - lines.shift) + 64 * c;
  const __m512i first = c == 0 ? _mm512_maskz_loadu_epi8(lines.head, line) : _mm512_load_si512(line);
  const __m512i second = c == 3 ? _mm512_maskz_loadu_epi8(lines.tail, line + 64) : _mm512_load_si512(line + 64);
  return _mm512_permutex2var_epi8(first, lines.pick, second);
}

// Calls pairs.template operator()<n>(bx) for runs of n = 8, 4, 2 and 1
// pairs of blocks from block bx on, each run starting at block column 0 of
// a page, through the first `across` blocks but an odd one out; then odd(bx)
// for that one.
template <typename Pairs, typename Odd>
inline void ForEachRunOfPairs(std::int32_t across, Pairs pairs, Odd odd) {
  std::int32_t bx = 0;
  for (; bx + 16 <= across; bx += 16) pairs.template operator()<8>(bx);
  if (bx + 8 <= across) {
    pairs.template operator()<4>(bx);
    bx += 8;
  }
  if (bx + 4 <= across) {
    pairs.template operator()<2>(bx);
    bx += 4;
  }
  if (bx + 2 <= across) {
    pairs.template operator()<1>(bx);
    bx += 2;
  }
  if (bx < across) odd(bx);
}

// Column c of `pairs` pairs of blocks side by side, the first at block
// column 0 of `row` (a block row of a page, and of the pages after it):
// pixel rows 4c to 4c + 3, each written whole before the next. Stores along
// a pixel row cost less, and vary much less from run to run, than the same
// stores down the 16 rows of one pair after another; that outweighs reading
// one column of every block before the next column of each.
template <int pairs, bool aligned>
RASTIK_AVX512 inline void DecodeColumnOfPairs(const std::uint8_t* row, int c, const BlockLines& lines,
                                              std::uint8_t* top, std::ptrdiff_t stride) {
  const __m512i nibble = _mm512_set1_epi8(0x0F);
  const auto& tables = kRowTables[static_cast<std::size_t>(c & 1)];
  const __m512i firstTable = Table(tables[0]), secondTable = Table(tables[1]);
  __m512i first[pairs], second[pairs];  // rows 0 and 1, and 2 and 3 in the high nibbles
#pragma GCC unroll 8
  for (int p = 0; p < pairs; ++p) {
    const __m512i left = LoadColumn<aligned>(row + BlockBytes(2 * p, 0), c, lines);
    const __m512i right = LoadColumn<aligned>(row + BlockBytes(2 * p + 1, 0), c, lines);
    first[p] = _mm512_permutex2var_epi8(left, firstTable, right);
    second[p] = _mm512_permutex2var_epi8(left, secondTable, right);
  }
  const auto storeRow = [&](int r, const __m512i (&bytes)[pairs], bool high) RASTIK_AVX512 {
#pragma GCC unroll 8
    for (int p = 0; p < pairs; ++p)
      _mm512_storeu_si512(top + r * stride + 64 * p,
                          high ? OtherHalf(_mm512_and_si512(_mm512_srli_epi16(bytes[p], 4), nibble))
                               : _mm512_and_si512(bytes[p], nibble));
  };
  storeRow(0, first, false);
  storeRow(1, second, false);
  storeRow(2, first, true);
  storeRow(3, second, true);
}

template <bool aligned>
RASTIK_AVX512 inline void DecodeBlockRowAvx512(const std::uint8_t* pages, std::uint8_t* top, std::ptrdiff_t stride,
                                               std::int32_t across, std::int32_t blockRow) {
  const BlockLines lines = LinesOf(pages);
#pragma GCC unroll 4
  for (int c = 0; c < 4; ++c) {
    std::uint8_t* rows = top + 4 * c * stride;
    ForEachRunOfPairs(
        across,
        [&]<int pairs>(std::int32_t bx) RASTIK_AVX512 {
          DecodeColumnOfPairs<pairs, aligned>(pages + (bx / 4) * kNative4PageBytes + BlockBytes(0, blockRow), c,
                                              lines, rows + bx * kNative4BlockWidth, stride);
        },
        [&](std::int32_t bx) RASTIK_AVX512 {
          DecodeColumnAvx2(pages + BlockBytes(bx, blockRow) + 64 * c, c & 1, rows + bx * kNative4BlockWidth, stride);
        });
  }
}

RASTIK_AVX512_KERNEL void DecodeAvx512(const std::uint8_t* pages, std::uint8_t* top, std::ptrdiff_t stride,
                                       std::int32_t across, std::int32_t blockRow) {
  if (reinterpret_cast<std::uintptr_t>(pages) % 64 == 0)
    DecodeBlockRowAvx512<true>(pages, top, stride, across, blockRow);
  else
    DecodeBlockRowAvx512<false>(pages, top, stride, across, blockRow);
}

// Column c of `pairs` pairs of blocks side by side, as decoding writes it:
// from pixel rows 4c to 4c + 3, each read whole. The stores may straddle
// cache lines: putting the columns together into whole lines first costs
// more than it saves.
template <int pairs>
RASTIK_AVX512 inline void EncodeColumnOfPairs(const std::uint8_t* top, std::ptrdiff_t stride, int c,
                                              std::uint8_t* row) {
  const __m512i nibble = _mm512_set1_epi8(0x0F);
  __m512i bytes[2][pairs];  // rows 0 and 1 in the low nibbles, 2 and 3 in the high ones
#pragma GCC unroll 2
  for (int r = 0; r < 2; ++r) {
    __m512i low[pairs];
#pragma GCC unroll 8
    for (int p = 0; p < pairs; ++p) low[p] = _mm512_and_si512(_mm512_loadu_si512(top + r * stride + 64 * p), nibble);
#pragma GCC unroll 8
    for (int p = 0; p < pairs; ++p) {
      const __m512i high =
          OtherHalf(_mm512_and_si512(_mm512_loadu_si512(top + (r + 2) * stride + 64 * p), nibble));
      bytes[r][p] = _mm512_or_si512(low[p], _mm512_slli_epi16(high, 4));
    }
  }
  const auto& tables = kColumnTables[static_cast<std::size_t>(c & 1)];
  const __m512i leftTable = Table(tables[0]), rightTable = Table(tables[1]);
#pragma GCC unroll 8
  for (int p = 0; p < pairs; ++p) {
    _mm512_storeu_si512(row + BlockBytes(2 * p, 0) + 64 * c,
                        _mm512_permutex2var_epi8(bytes[0][p], leftTable, bytes[1][p]));
    _mm512_storeu_si512(row + BlockBytes(2 * p + 1, 0) + 64 * c,
                        _mm512_permutex2var_epi8(bytes[0][p], rightTable, bytes[1][p]));
  }
}

RASTIK_AVX512_KERNEL void EncodeAvx512(const std::uint8_t* top, std::ptrdiff_t stride, std::int32_t across,
                                       std::int32_t blockRow, std::uint8_t* pages) {
#pragma GCC unroll 4
  for (int c = 0; c < 4; ++c) {
    const std::uint8_t* rows = top + 4 * c * stride;
    ForEachRunOfPairs(
        across,
        [&]<int pairs>(std::int32_t bx) RASTIK_AVX512 {
          EncodeColumnOfPairs<pairs>(rows + bx * kNative4BlockWidth, stride, c,
                                     pages + (bx / 4) * kNative4PageBytes + BlockBytes(0, blockRow));
        },
        [&](std::int32_t bx) RASTIK_AVX512 {
          EncodeColumnAvx2(rows + bx * kNative4BlockWidth, stride, c & 1, pages + BlockBytes(bx, blockRow) + 64 * c);
        });
  }
}

constexpr Native4BlockKernels kSsse3{DecodeSsse3, EncodeSsse3};
constexpr Native4BlockKernels kAvx2{DecodeAvx2, EncodeAvx2};
constexpr Native4BlockKernels kAvx512{DecodeAvx512, EncodeAvx512};

}  // namespace

// The block swizzle's kernels of a path run exactly where these do.
const Native4BlockKernels* X86Kernels(CodecPath path) {
  if (!CodecPathRuns(path)) return nullptr;
  switch (path) {
    case CodecPath::kSsse3Tiles:
      return &kSsse3;
    case CodecPath::kAvx2Tiles:
      return &kAvx2;
    case CodecPath::kAvx512Tiles:
      return &kAvx512;
    default:
      return nullptr;
  }
}

}  // namespace rastik::native4
