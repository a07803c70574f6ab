/*
 * Builds the entry masks and byte ranges, 64 entries a word. BuildEntryMasks hands the run of
 * words that have an entry before them and 64 of their own to the kernel KernelOf picks, and the
 * remaining ones to EdgeWord, which checks its bounds entry by entry.
 */
#include "palette/entry_masks.h"

#include <algorithm>

#include "common/little_endian.h"

namespace rastik {
namespace {

constexpr std::uint32_t kFourthByteMax = 128;

// Masked bytes keep their place, so comparing two lanes compares two bytes: low 0x10203040 with
// entry 0x20103050 becomes 0x10103040. The initial low and high give way to the first entry.
void Widen(EntryMaskWords& w, std::uint32_t entry) {
  std::uint32_t low = 0, high = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t lane = std::uint32_t{0xFF} << shift;
    low |= std::min(w.low & lane, entry & lane);
    high |= std::max(w.high & lane, entry & lane);
  }
  w.low = low;
  w.high = high;
}

void ScalarWords(const std::uint8_t* entries, std::size_t count, EntryMaskWords* words) {
  // Reads the 4 bytes before the run, so the archive's entry 0 must not start one.
  std::uint32_t previous = ReadLE32(entries - 4);
  for (std::size_t k = 0; k < count; ++k) {
    EntryMaskWords w;
    for (unsigned i = 0; i < 64; ++i, entries += 4) {
      const std::uint32_t entry = ReadLE32(entries);
      const std::uint32_t diff = entry ^ previous;
      w.ok |= std::uint64_t{(entry >> 24) <= kFourthByteMax} << i;
      w.same |= std::uint64_t{(diff >> 24) == 0} << i;
      w.change |= std::uint64_t{diff != 0} << i;
      Widen(w, entry);
      previous = entry;
    }
    words[k] = w;
  }
}

// A word that holds the archive's first entry or runs past its last.
EntryMaskWords EdgeWord(std::span<const std::uint8_t> archive, std::size_t first) {
  const std::size_t entries = archive.size() / 4;
  EntryMaskWords w;
  for (unsigned i = 0; i < 64 && first + i < entries; ++i) {
    const std::size_t e = first + i;
    const std::uint32_t entry = ReadLE32(archive.data() + 4 * e);
    w.ok |= std::uint64_t{(entry >> 24) <= kFourthByteMax} << i;
    Widen(w, entry);
    // Entry 0 still counts in ok and in the range.
    if (e == 0) continue;
    const std::uint32_t diff = entry ^ ReadLE32(archive.data() + 4 * e - 4);
    w.same |= std::uint64_t{(diff >> 24) == 0} << i;
    w.change |= std::uint64_t{diff != 0} << i;
  }
  return w;
}

EntryMaskKernel KernelOf(MaskPath path) {
#ifdef RASTIK_X86_KERNELS
  if (path == MaskPath::kBest) {
    // The processor is asked once, at the first call, and the widest kernel it has is kept.
    static const EntryMaskKernel best = [] {
      for (MaskPath wide : {MaskPath::kAvx512, MaskPath::kAvx2})
        if (EntryMaskKernel kernel = X86EntryMaskKernel(wide)) return kernel;
      return EntryMaskKernel{ScalarWords};
    }();
    return best;
  }
  if (EntryMaskKernel kernel = X86EntryMaskKernel(path)) return kernel;
#else
  (void)path;
#endif
  return ScalarWords;
}

}  // namespace

bool MaskPathRuns(MaskPath path) {
  if (path == MaskPath::kBest || path == MaskPath::kScalar) return true;
#ifdef RASTIK_X86_KERNELS
  return X86EntryMaskKernel(path) != nullptr;
#else
  return false;
#endif
}

void BuildEntryMasks(std::span<const std::uint8_t> archive, std::size_t first,
                     std::span<EntryMaskWords> words, MaskPath path) {
  const std::size_t entries = archive.size() / 4;
  const EntryMaskKernel kernel = KernelOf(path);
  std::size_t k = 0;
  // Whole words have an entry before them and 64 after.
  if (first == 0 && !words.empty()) {
    words[0] = EdgeWord(archive, 0);
    k = 1;
  }
  // With 200 entries, first 0 and 4 words, word 0 is an edge, words 1 and 2 go to the kernel (192
  // <= 200), and word 3 is an edge holding 8 entries.
  std::size_t whole = k;
  while (whole < words.size() && first + 64 * (whole + 1) <= entries) ++whole;
  if (whole > k) kernel(archive.data() + 4 * (first + 64 * k), whole - k, words.data() + k);
  // A word wholly past the last entry keeps its initial values: no bits, low above high.
  for (k = whole; k < words.size(); ++k) words[k] = EdgeWord(archive, first + 64 * k);
}

}  // namespace rastik
