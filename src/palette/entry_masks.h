#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "palette/palette_score.h"

namespace rastik {

// What the palette finder asks of each entry of the archive (entry e of
// form k32 is bytes 4e to 4e + 3, of form k16 bytes 2e and 2e + 1), as bits:
// 64 entries a word, entry first + 64k + i at bit i of word k. Each bit is
// the definition's in palette_score.h, so that a window's counts can be
// taken from the bits.
struct EntryMaskWords {
  std::uint64_t low = 0;     // EntryLow
  std::uint64_t steady = 0;  // the fourth byte lies within 0x20 of the previous entry's
  std::uint64_t head = 0;    // the entry differs from the previous one
  std::uint64_t same = 0;    // its fourth byte equals the previous entry's
  std::uint64_t alike = 0;   // EntryAlike
  std::uint64_t text = 0;    // EntryText
  std::uint64_t start = 0;   // StartBreaks: a window may start here
  std::uint64_t end = 0;     // EndBreaks: a window may end just before here
  std::uint64_t small = 0;   // EntrySmall
  std::uint64_t floats = 0;  // EntryFloat
  // Of the word's entries together: the values their halves of bytes take
  // (bit v for value v), and each byte's least and greatest value (a byte a
  // 16-bit entry lacks is 0xFF and 0): enough to bound how many distinct
  // values a window of them takes.
  std::uint32_t nibbles = 0;
  std::uint32_t least = 0xFFFFFFFF;
  std::uint32_t most = 0;

  bool operator==(const EntryMaskWords&) const = default;
};

// Which kernel builds the words. kBest is the widest the processor runs;
// the others exist so that tests can hold each against kScalar. The x86
// kernels exist only in a build for x86; a path that does not run here
// falls back to kScalar.
enum class MaskPath { kBest, kScalar, kAvx2, kAvx512 };

// Fills `words` for the entries of `form` from `first` on (a multiple of
// 64). Entries past the archive's last whole entry have no bits set, and
// the archive's first entry, with none before it, has neither `steady`,
// `head` nor `same`.
void BuildEntryMasks(std::span<const std::uint8_t> archive, PaletteEntryForm form, std::size_t first,
                     std::span<EntryMaskWords> words, MaskPath path = MaskPath::kBest);

// Only `low`, `steady`, `head` and `nibbles`, and of `alike` some of its
// bits (at least those of entries whose bytes repeat in halves or lie
// within 0x20), the rest left as they are: the cheap bits that rule most of
// an archive out.
void BuildAlphaMasks(std::span<const std::uint8_t> archive, PaletteEntryForm form, std::size_t first,
                     std::span<EntryMaskWords> words, MaskPath path = MaskPath::kBest);

// Whole words of 64 entries from entry `first`, whose 16 entries before and
// 16 after lie inside `archive`.
using EntryMaskKernel = void (*)(std::span<const std::uint8_t> archive, std::size_t first, std::size_t count,
                                 EntryMaskWords* words);

// Whether this build and processor run the path.
bool MaskPathRuns(MaskPath path);

// The x86 kernels of the path and form, all bits or only `low` and
// `steady`, or null where the processor lacks their instructions.
EntryMaskKernel X86EntryMaskKernel(MaskPath path, PaletteEntryForm form);
EntryMaskKernel X86AlphaMaskKernel(MaskPath path, PaletteEntryForm form);

}  // namespace rastik
