// The palette finder on any archive. The input starts with the depth (a
// byte: 4, 8 or 16) and how many candidates to keep (a byte); the rest is
// the archive. Every candidate must be what the finder promises, and the
// kernels that build its masks, and its scans, must agree.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_input.h"
#include "palette/archive_palette.h"
#include "palette/entry_masks.h"
#include "palette/palette_finder.h"

using namespace rastik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::int32_t depths[] = {4, 8, 16};
  const std::int32_t bpp = depths[in.TakeByte() % 3];
  const std::size_t kept = in.TakeByte();
  const std::span<const std::uint8_t> archive = in.Rest();
  const std::size_t n = bpp == 4 ? 16 : 256;

  const PaletteScan scan = FindPaletteCandidates(archive, bpp, {}, kept);
  if (!scan.complete || scan.candidates.size() > kept) std::abort();
  for (std::size_t i = 0; i < scan.candidates.size(); ++i) {
    const PaletteCandidate& c = scan.candidates[i];
    if (c.offset < 0 || c.offset % 4 != 0 || static_cast<std::size_t>(c.offset) + 4 * n > archive.size())
      std::abort();
    if (!(c.score > 0 && c.score <= 1)) std::abort();
    if (i > 0) {
      const PaletteCandidate& before = scan.candidates[i - 1];
      if (before.score < c.score || (before.score == c.score && before.offset > c.offset)) std::abort();
    }
    for (std::size_t j = 0; j < i; ++j)
      if (static_cast<std::size_t>(std::abs(scan.candidates[j].offset - c.offset)) < 4 * n) std::abort();
    // Fourth bytes at most 128, seven in eight of them the same.
    std::array<std::size_t, 256> counts{};
    for (std::size_t e = 0; e < n; ++e) ++counts[archive[static_cast<std::size_t>(c.offset) + 4 * e + 3]];
    if (std::any_of(counts.begin() + 129, counts.end(), [](std::size_t k) { return k != 0; })) std::abort();
    if (*std::max_element(counts.begin(), counts.end()) < n - n / 8) std::abort();
    ArchivePaletteAt(archive, c.offset, bpp);
  }
  // Fewer kept: the best of the same list.
  const PaletteScan fewer = FindPaletteCandidates(archive, bpp, {}, kept / 2);
  if (!std::equal(fewer.candidates.begin(), fewer.candidates.end(), scan.candidates.begin(),
                  scan.candidates.begin() + static_cast<std::ptrdiff_t>(fewer.candidates.size())) ||
      fewer.candidates.size() != std::min(kept / 2, scan.candidates.size()))
    std::abort();

  if (FindPaletteCandidates(archive, bpp, {}, kept, PaletteScanPath::kScalar).candidates != scan.candidates)
    std::abort();

  const std::size_t words = (archive.size() / 4 + 63) / 64 + 1;
  std::vector<EntryMaskWords> scalar(words), best(words);
  BuildEntryMasks(archive, 0, scalar, MaskPath::kScalar);
  BuildEntryMasks(archive, 0, best, MaskPath::kBest);
  for (std::size_t k = 0; k < words; ++k)
    if (scalar[k].ok != best[k].ok || scalar[k].same != best[k].same || scalar[k].change != best[k].change ||
        scalar[k].low != best[k].low || scalar[k].high != best[k].high)
      std::abort();
  return 0;
}
