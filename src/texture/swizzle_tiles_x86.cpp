// The x86 kernels: SSSE3, AVX2 and AVX-512 byte shuffles. The build compiles
// this file only for x86 and then defines RASTIK_X86_KERNELS, so that the
// choice in swizzle_tiles.cpp offers these paths. Each kernel carries the
// target of its instruction set, and so do its steps; it runs only where the
// processor has that set.
#include "common/x86_intrinsics.h"
#include "texture/swizzle_kernels.h"
#include "texture/swizzle_tables.h"

namespace rastik::swizzle {
namespace {

// The target attribute lets one function use an instruction set that the rest of the build need
// not assume. X86Kernels carries none of these, so the processor is asked before any such code
// runs.
#define RASTIK_SSSE3 __attribute__((target("ssse3")))
#define RASTIK_AVX2 __attribute__((target("avx2")))
// This list, the one in the kernel macro below and the check in X86Kernels must name the same
// extensions. A step that needs a further one needs it in all three, or a processor without it is
// handed the kernel and stops at an illegal instruction.
#define RASTIK_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// A kernel: ForEachPiece and the steps are compiled into it, for its target.
#define RASTIK_SSSE3_KERNEL __attribute__((target("ssse3"), flatten))
#define RASTIK_AVX2_KERNEL __attribute__((target("avx2"), flatten))
#define RASTIK_AVX512_KERNEL __attribute__((target("avx512f,avx512bw,avx512vbmi"), flatten))

// Loads and stores are the unaligned forms throughout, because the byte tables, the picture rows
// and the texture bytes promise no 16-byte alignment.
RASTIK_SSSE3 inline __m128i Load16(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
RASTIK_SSSE3 inline void Store16(std::uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// One 16-byte piece to 16 pixels of each row. The same bytes are shuffled twice, as each byte
// holds an even entry low and an odd entry high. In an unswapped band, column 0 of the even row is
// the low nibble of byte 0, and column 0 of the odd row is the high nibble of byte 8.
RASTIK_SSSE3 inline void Decode4Piece(const std::uint8_t* bytes, __m128i even, __m128i odd,
                                      std::uint8_t* evenRow, std::uint8_t* oddRow) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i v = Load16(bytes);
  Store16(evenRow, _mm_and_si128(_mm_shuffle_epi8(v, even), nibble));
  // There is no 8-bit shift, so the 16-bit one pulls the upper byte's low nibble into the lower
  // byte; the mask drops it again.
  Store16(oddRow, _mm_and_si128(_mm_srli_epi16(_mm_shuffle_epi8(v, odd), 4), nibble));
}

// The inverse of Decode4Piece, using the inverse orders. The even pixels are deliberately not
// masked: a value above 15 spills into the high nibble as the scalar kernel has it, so even 0x12
// with odd 0x03 gives 0x12 | 0x30 = 0x32. Odd pixels lose their upper bits.
RASTIK_SSSE3 inline void Encode4Piece(const std::uint8_t* evenRow, const std::uint8_t* oddRow, __m128i even,
                                      __m128i odd, std::uint8_t* bytes) {
  const __m128i highNibble = _mm_set1_epi8(static_cast<char>(0xF0));
  const __m128i evens = _mm_shuffle_epi8(Load16(evenRow), even);
  const __m128i odds = _mm_shuffle_epi8(Load16(oddRow), odd);
  // A 16-bit shift carries bits across bytes; only the high nibbles are kept.
  Store16(bytes, _mm_or_si128(evens, _mm_and_si128(_mm_slli_epi16(odds, 4), highNibble)));
}

// With 16-byte registers a piece of 32 entries takes two loads. The even and odd entries are first
// separated into a register each, and then one shuffle per row puts them in column order.
RASTIK_SSSE3_KERNEL void Decode8Ssse3(const std::uint8_t* bytes, Tiles<std::uint8_t> t) {
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  ForEachPiece<32, 1>(bytes, t, [&](bool swapped) RASTIK_SSSE3 {
    const __m128i even = Load16(kOrders.even[swapped].data());
    const __m128i odd = Load16(kOrders.odd[swapped].data());
    return [=](auto, auto in, auto evenRow, auto oddRow) RASTIK_SSSE3 {
      const __m128i a = Load16(in);
      const __m128i b = Load16(in + 16);
      // In little-endian 16-bit lanes the even entries are the low bytes and the odd ones the high
      // bytes. The pack saturates, so each lane must already be within 0 to 255: the mask ensures
      // it here, the zero-filling shift below. Entry 2k lands in byte k, which is how kOrders
      // counts.
      const __m128i evens = _mm_packus_epi16(_mm_and_si128(a, lowBytes), _mm_and_si128(b, lowBytes));
      const __m128i odds = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
      Store16(evenRow, _mm_shuffle_epi8(evens, even));
      Store16(oddRow, _mm_shuffle_epi8(odds, odd));
    };
  });
}

RASTIK_SSSE3_KERNEL void Decode4Ssse3(const std::uint8_t* bytes, Tiles<std::uint8_t> t) {
  ForEachPiece<16, 1>(bytes, t, [](bool swapped) RASTIK_SSSE3 {
    const __m128i even = Load16(kOrders.even[swapped].data());
    const __m128i odd = Load16(kOrders.odd[swapped].data());
    return [=](auto, auto in, auto evenRow, auto oddRow) RASTIK_SSSE3 {
      Decode4Piece(in, even, odd, evenRow, oddRow);
    };
  });
}

RASTIK_SSSE3_KERNEL void Encode8Ssse3(Tiles<const std::uint8_t> t, std::uint8_t* bytes) {
  ForEachPiece<32, 1>(bytes, t, [](bool swapped) RASTIK_SSSE3 {
    const __m128i even = Load16(kOrders.evenInverse[swapped].data());
    const __m128i odd = Load16(kOrders.oddInverse[swapped].data());
    return [=](auto, auto out, auto evenRow, auto oddRow) RASTIK_SSSE3 {
      // Each shuffle leaves byte k holding the pixel for entry 2k or 2k + 1, so interleaving the
      // two registers restores entry order: the low halves give entries 0 to 15, the high halves
      // 16 to 31.
      const __m128i evens = _mm_shuffle_epi8(Load16(evenRow), even);
      const __m128i odds = _mm_shuffle_epi8(Load16(oddRow), odd);
      Store16(out, _mm_unpacklo_epi8(evens, odds));
      Store16(out + 16, _mm_unpackhi_epi8(evens, odds));
    };
  });
}

RASTIK_SSSE3_KERNEL void Encode4Ssse3(Tiles<const std::uint8_t> t, std::uint8_t* bytes) {
  ForEachPiece<16, 1>(bytes, t, [](bool swapped) RASTIK_SSSE3 {
    const __m128i even = Load16(kOrders.evenInverse[swapped].data());
    const __m128i odd = Load16(kOrders.oddInverse[swapped].data());
    return [=](auto, auto out, auto evenRow, auto oddRow) RASTIK_SSSE3 {
      Encode4Piece(evenRow, oddRow, even, odd, out);
    };
  });
}

RASTIK_AVX2 inline __m256i Load32(const void* p) {
  return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}
RASTIK_AVX2 inline void Store32(std::uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// The byte shuffle cannot cross the 16-byte halves, so it only collects each column group into a
// word, and the permutation then moves whole words. For an unswapped band gather is {0, 4, 1, 5,
// 6, 2, 7, 3}: columns 4 to 7 of the even row come from word 4, which holds entries 16, 20, 24 and
// 28. The result has the even row low and the odd row high.
RASTIK_AVX2 inline __m256i SplitPiece(const std::uint8_t* bytes, __m256i split, __m256i gather) {
  return _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(Load32(bytes), split), gather);
}

RASTIK_AVX2 inline void Decode8Piece(const std::uint8_t* bytes, __m256i split, __m256i gather,
                                     std::uint8_t* evenRow, std::uint8_t* oddRow) {
  const __m256i rows = SplitPiece(bytes, split, gather);
  Store16(evenRow, _mm256_castsi256_si128(rows));
  Store16(oddRow, _mm256_extracti128_si256(rows, 1));
}

// SplitPiece backwards, so the steps trade order: words go to their halves first, then bytes to
// their entries. In an unswapped band entry 1 takes byte 8, the start of word 2, which scatter
// filled from row word 5, so it gets column 4 of the odd row.
RASTIK_AVX2 inline void Encode8Piece(const std::uint8_t* evenRow, const std::uint8_t* oddRow, __m256i scatter,
                                     __m256i join, std::uint8_t* bytes) {
  // The cast leaves the upper half undefined; the insert fills it with the odd row before anything
  // reads it.
  const __m256i both = _mm256_inserti128_si256(_mm256_castsi128_si256(Load16(evenRow)), Load16(oddRow), 1);
  Store32(bytes, _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(both, scatter), join));
}

// Two pieces at a time, so that each row gets whole 32-byte stores.
RASTIK_AVX2_KERNEL void Decode8Avx2(const std::uint8_t* bytes, Tiles<std::uint8_t> t) {
  const __m256i split = Load32(kWide.split.data());
  ForEachPiece<32, 2, 1>(bytes, t, [&](bool swapped) RASTIK_AVX2 {
    const __m256i gather = Load32(kWide.gather[swapped].data());
    return [=](auto pieces, auto in, auto evenRow, auto oddRow) RASTIK_AVX2 {
      // The number of pieces is known from the parameter's type, so the choice is made at compile
      // time and each step size gets its own body.
      if constexpr (pieces == 2) {
        const __m256i first = SplitPiece(in, split, gather);
        const __m256i second = SplitPiece(in + 32, split, gather);
        // Each split piece has its even row in the low half and its odd row in the high one. 0x20
        // joins the two low halves, 0x31 the two high ones, with the first piece's 16 columns on
        // the left.
        Store32(evenRow, _mm256_permute2x128_si256(first, second, 0x20));
        Store32(oddRow, _mm256_permute2x128_si256(first, second, 0x31));
      } else {
        Decode8Piece(in, split, gather, evenRow, oddRow);
      }
    };
  });
}

// Two pieces at a time, one in each half.
RASTIK_AVX2_KERNEL void Decode4Avx2(const std::uint8_t* bytes, Tiles<std::uint8_t> t) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  ForEachPiece<16, 2, 1>(bytes, t, [&](bool swapped) RASTIK_AVX2 {
    const __m256i even = Load32(kDoubled.even[swapped].data());
    const __m256i odd = Load32(kDoubled.odd[swapped].data());
    return [=](auto pieces, auto in, auto evenRow, auto oddRow) RASTIK_AVX2 {
      if constexpr (pieces == 2) {
        // Two 4-bit pieces are 32 bytes, one in each half, so a shuffle confined to its half is
        // all that is needed; the doubled orders give both halves the same pattern.
        const __m256i v = Load32(in);
        Store32(evenRow, _mm256_and_si256(_mm256_shuffle_epi8(v, even), nibble));
        Store32(oddRow, _mm256_and_si256(_mm256_srli_epi16(_mm256_shuffle_epi8(v, odd), 4), nibble));
      } else {
        // Both halves of a doubled order are equal, so the low one serves as the plain 16-byte
        // order.
        Decode4Piece(in, _mm256_castsi256_si128(even), _mm256_castsi256_si128(odd), evenRow, oddRow);
      }
    };
  });
}

RASTIK_AVX2_KERNEL void Encode8Avx2(Tiles<const std::uint8_t> t, std::uint8_t* bytes) {
  const __m256i join = Load32(kWide.join.data());
  ForEachPiece<32, 1>(bytes, t, [&](bool swapped) RASTIK_AVX2 {
    const __m256i scatter = Load32(kWide.scatter[swapped].data());
    // A single piece already fills the register: 16 pixels from each row make its 32 entries.
    return [=](auto, auto out, auto evenRow, auto oddRow) RASTIK_AVX2 {
      Encode8Piece(evenRow, oddRow, scatter, join, out);
    };
  });
}

RASTIK_AVX2_KERNEL void Encode4Avx2(Tiles<const std::uint8_t> t, std::uint8_t* bytes) {
  const __m256i highNibble = _mm256_set1_epi8(static_cast<char>(0xF0));
  ForEachPiece<16, 2, 1>(bytes, t, [&](bool swapped) RASTIK_AVX2 {
    const __m256i even = Load32(kDoubled.evenInverse[swapped].data());
    const __m256i odd = Load32(kDoubled.oddInverse[swapped].data());
    return [=](auto pieces, auto out, auto evenRow, auto oddRow) RASTIK_AVX2 {
      if constexpr (pieces == 2) {
        const __m256i evens = _mm256_shuffle_epi8(Load32(evenRow), even);
        const __m256i odds = _mm256_shuffle_epi8(Load32(oddRow), odd);
        Store32(out, _mm256_or_si256(evens, _mm256_and_si256(_mm256_slli_epi16(odds, 4), highNibble)));
      } else {
        Encode4Piece(evenRow, oddRow, _mm256_castsi256_si128(even), _mm256_castsi256_si128(odd), out);
      }
    };
  });
}

// AVX-512 with its any-to-any byte permutation takes two pieces at 8 bits
// and four at 4 bits in one register; the last few pieces of a row pair
// go the narrower ways.
RASTIK_AVX512 inline __m512i Load64(const void* p) { return _mm512_loadu_si512(p); }
RASTIK_AVX512 inline void Store64(std::uint8_t* p, __m512i v) { _mm512_storeu_si512(p, v); }

RASTIK_AVX512_KERNEL void Decode8Avx512(const std::uint8_t* bytes, Tiles<std::uint8_t> t) {
  const __m256i split = Load32(kWide.split.data());
  ForEachPiece<32, 4, 2, 1>(bytes, t, [&](bool swapped) RASTIK_AVX512 {
    const __m512i order = Load64(kPermute.decode[swapped].data());
    return [=](auto pieces, auto in, auto evenRow, auto oddRow) RASTIK_AVX512 {
      if constexpr (pieces == 4) {
        // Whole 64-byte rows: the even halves of both, then the odd.
        const __m512i first = _mm512_permutexvar_epi8(order, Load64(in));
        const __m512i second = _mm512_permutexvar_epi8(order, Load64(in + 64));
        // The selector takes two 16-byte lanes from each operand: lanes 0 and 1 are the even rows
        // of two pieces, lanes 2 and 3 the odd rows.
        Store64(evenRow, _mm512_shuffle_i64x2(first, second, _MM_SHUFFLE(1, 0, 1, 0)));
        Store64(oddRow, _mm512_shuffle_i64x2(first, second, _MM_SHUFFLE(3, 2, 3, 2)));
      } else if constexpr (pieces == 2) {
        const __m512i both = _mm512_permutexvar_epi8(order, Load64(in));
        Store32(evenRow, _mm512_castsi512_si256(both));
        Store32(oddRow, _mm512_extracti64x4_epi64(both, 1));
      } else {
        Decode8Piece(in, split, Load32(kWide.gather[swapped].data()), evenRow, oddRow);
      }
    };
  });
}

// At 4 bits the odd walk row shows, in each column, the other nibble of the
// byte the even row shows four columns away: the other half of the same 8
// bytes. So one byte shuffle serves both rows, and rotating each 8-byte lane
// by 36 bits moves each byte's partner nibble into place.
RASTIK_AVX512_KERNEL void Decode4Avx512(const std::uint8_t* bytes, Tiles<std::uint8_t> t) {
  const __m512i nibble = _mm512_set1_epi8(0x0F);
  ForEachPiece<16, 4, 1>(bytes, t, [&](bool swapped) RASTIK_AVX512 {
    const __m512i even = Load64(kQuadrupled.even[swapped].data());
    const __m512i odd = Load64(kQuadrupled.odd[swapped].data());
    return [=](auto pieces, auto in, auto evenRow, auto oddRow) RASTIK_AVX512 {
      if constexpr (pieces == 4) {
        const __m512i shown = _mm512_shuffle_epi8(Load64(in), even);
        Store64(evenRow, _mm512_and_si512(shown, nibble));
        // The high nibble of byte j ^ 4 goes low in byte j.
        Store64(oddRow, _mm512_and_si512(_mm512_ror_epi64(shown, 36), nibble));
      } else {
        Decode4Piece(in, _mm512_castsi512_si128(even), _mm512_castsi512_si128(odd), evenRow, oddRow);
      }
    };
  });
}

RASTIK_AVX512_KERNEL void Encode8Avx512(Tiles<const std::uint8_t> t, std::uint8_t* bytes) {
  const __m256i join = Load32(kWide.join.data());
  ForEachPiece<32, 2, 1>(bytes, t, [&](bool swapped) RASTIK_AVX512 {
    const __m512i order = Load64(kPermute.encode[swapped].data());
    return [=](auto pieces, auto out, auto evenRow, auto oddRow) RASTIK_AVX512 {
      if constexpr (pieces == 2) {
        const __m512i both = _mm512_inserti64x4(_mm512_castsi256_si512(Load32(evenRow)), Load32(oddRow), 1);
        // The register holds 32 even-row pixels, then 32 odd-row pixels, and the order gives each
        // entry its source. In an unswapped band entry 1 takes byte 36, which is column 4 of the
        // odd row.
        Store64(out, _mm512_permutexvar_epi8(order, both));
      } else {
        Encode8Piece(evenRow, oddRow, Load32(kWide.scatter[swapped].data()), join, out);
      }
    };
  });
}

RASTIK_AVX512_KERNEL void Encode4Avx512(Tiles<const std::uint8_t> t, std::uint8_t* bytes) {
  const __m512i highNibble = _mm512_set1_epi8(static_cast<char>(0xF0));
  ForEachPiece<16, 4, 1>(bytes, t, [&](bool swapped) RASTIK_AVX512 {
    const __m512i even = Load64(kQuadrupled.evenInverse[swapped].data());
    const __m512i odd = Load64(kQuadrupled.oddInverse[swapped].data());
    return [=](auto pieces, auto out, auto evenRow, auto oddRow) RASTIK_AVX512 {
      if constexpr (pieces == 4) {
        // Each even pixel with its odd partner's low nibble above it, then
        // in byte order. The low nibble of byte j goes high in byte j ^ 4;
        // the other bits the rotation moves are masked away.
        const __m512i odds = _mm512_rol_epi64(Load64(oddRow), 36);
        // 0xF8 is the truth table of a | (b & c): the even pixels whole, so values above 15 spill
        // as in Encode4Piece, and only the high nibbles of the rotated odd ones.
        const __m512i pairs = _mm512_ternarylogic_epi32(Load64(evenRow), odds, highNibble, 0xF8);
        // The even inverse order is enough, since the odd partner of each column was already
        // brought beside it.
        Store64(out, _mm512_shuffle_epi8(pairs, even));
      } else {
        Encode4Piece(evenRow, oddRow, _mm512_castsi512_si128(even), _mm512_castsi512_si128(odd), out);
      }
    };
  });
}

// The fields are filled by position: decode at 8 and 4 bits, then encode at 8 and 4. Kernels of
// one direction share a signature, so the compiler would not notice two exchanged.
constexpr TileKernels kSsse3{Decode8Ssse3, Decode4Ssse3, Encode8Ssse3, Encode4Ssse3};
constexpr TileKernels kAvx2{Decode8Avx2, Decode4Avx2, Encode8Avx2, Encode4Avx2};
constexpr TileKernels kAvx512{Decode8Avx512, Decode4Avx512, Encode8Avx512, Encode4Avx512};

}  // namespace

// Null means that the processor lacks the set or the path is not an x86 one; no narrower set is
// substituted here. KernelsFor then tries the next narrower path for kBest, and falls back to the
// scalar kernels for a path asked for by name. The pointers refer to constants that live as long
// as the program.
const TileKernels* X86Kernels(CodecPath path) {
  switch (path) {
    case CodecPath::kSsse3Tiles: {
      // Each answer is kept in a static, so the processor is asked once, on the first request for
      // that path.
      static const bool has = __builtin_cpu_supports("ssse3");
      return has ? &kSsse3 : nullptr;
    }
    case CodecPath::kAvx2Tiles: {
      static const bool has = __builtin_cpu_supports("avx2");
      return has ? &kAvx2 : nullptr;
    }
    case CodecPath::kAvx512Tiles: {
      // All three are required, as the byte permutation belongs to VBMI and the 64-byte shuffle to
      // BW. A processor with AVX-512F alone gets null here, and kBest goes on to AVX2.
      static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                              __builtin_cpu_supports("avx512vbmi");
      return has ? &kAvx512 : nullptr;
    }
    default:
      return nullptr;
  }
}

}  // namespace rastik::swizzle
