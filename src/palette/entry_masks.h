#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace rastik {

// What the palette finder asks of each 4-byte entry of the archive (entry e
// is bytes 4e to 4e + 3, the fourth byte last), as bits: 64 entries a word,
// entry first + 64k + i at bit i of word k.
struct EntryMaskWords {
  std::uint64_t ok = 0;      // the fourth byte is at most 128
  std::uint64_t same = 0;    // the fourth byte equals the previous entry's
  std::uint64_t change = 0;  // the 4 bytes differ from the previous entry's
  // Each byte the least and the greatest of that byte over the word's
  // entries: the range of their colours, cheap to widen to many words.
  std::uint32_t low = 0xFFFFFFFF;
  std::uint32_t high = 0;
};

// Which kernel builds the words. kBest is the widest the processor runs;
// the others exist so that tests can hold each against kScalar. The x86
// kernels exist only in a build for x86; a path that does not run here
// falls back to kScalar.
enum class MaskPath { kBest, kScalar, kAvx2, kAvx512 };

// Fills `words` for the entries from `first` on (a multiple of 64). Entries
// past the archive's last whole entry have no bits set and count in no
// range, and the archive's first entry, with none before it, has neither
// `same` nor `change`.
void BuildEntryMasks(std::span<const std::uint8_t> archive, std::size_t first,
                     std::span<EntryMaskWords> words, MaskPath path = MaskPath::kBest);

// Whole words of 64 entries at `entries`, whose 4 bytes before are readable.
using EntryMaskKernel = void (*)(const std::uint8_t* entries, std::size_t count, EntryMaskWords* words);

// Whether this build and processor run the path.
bool MaskPathRuns(MaskPath path);

// The x86 kernel of the path, or null where the processor lacks its instructions.
EntryMaskKernel X86EntryMaskKernel(MaskPath path);

}  // namespace rastik
