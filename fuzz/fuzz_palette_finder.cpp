// The palette finder on any archive. The input starts with the depth (a
// byte: 4, 8 or 16) and how many candidates to keep (a byte); the rest is
// the archive. Every candidate must be what the finder promises, the
// ranking for a picture must keep them all, and the kernels that build the
// finder's masks, and its scans, must agree.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_input.h"
#include "palette/entry_masks.h"
#include "palette/palette_finder.h"
#include "palette/palette_ranking.h"

using namespace rastik;

namespace {

std::int64_t Span(const PaletteCandidate& c) { return std::int64_t{c.entries} * EntryBytes(c.form); }

void CheckMasks(std::span<const std::uint8_t> archive, PaletteEntryForm form) {
  const std::size_t words = archive.size() / static_cast<std::size_t>(EntryBytes(form)) / 64 + 1;
  std::vector<EntryMaskWords> scalar(words), best(words);
  BuildEntryMasks(archive, form, 0, scalar, MaskPath::kScalar);
  BuildEntryMasks(archive, form, 0, best, MaskPath::kBest);
  if (scalar != best) std::abort();
  std::vector<EntryMaskWords> alphaScalar(words), alphaBest(words);
  BuildAlphaMasks(archive, form, 0, alphaScalar, MaskPath::kScalar);
  BuildAlphaMasks(archive, form, 0, alphaBest, MaskPath::kBest);
  for (std::size_t k = 0; k < words; ++k) {
    const EntryMaskWords &a = alphaScalar[k], &b = alphaBest[k];
    if (a.low != b.low || a.steady != b.steady || a.head != b.head || a.nibbles != b.nibbles) std::abort();
    // The alpha kernels' `alike` bits are some of the full kernel's.
    if ((a.alike & ~scalar[k].alike) || (b.alike & ~scalar[k].alike)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::int32_t depths[] = {4, 8, 16};
  const std::int32_t bpp = depths[in.TakeByte() % 3];
  const std::size_t kept = in.TakeByte();
  const std::span<const std::uint8_t> archive = in.Rest();
  const std::int32_t entries = bpp == 4 ? 16 : 256;

  const PaletteScan scan = FindPaletteCandidates(archive, bpp, {}, kept);
  if (!scan.complete || scan.candidates.size() > kept) std::abort();
  for (std::size_t i = 0; i < scan.candidates.size(); ++i) {
    const PaletteCandidate& c = scan.candidates[i];
    if (c.entries != entries || c.offset < 0 || c.offset % 4 != 0 ||
        static_cast<std::size_t>(c.offset + Span(c)) > archive.size())
      std::abort();
    if (!(c.score > 0 && c.score <= 1) || c.parts.score != c.score) std::abort();
    // Each candidate is what scoring its window alone gives.
    const PaletteShape shape{c.entries, c.form};
    if (ScorePaletteAt(archive, static_cast<std::size_t>(c.offset), shape) != c.parts) std::abort();
    if (i > 0) {
      const PaletteCandidate& before = scan.candidates[i - 1];
      if (before.score < c.score || (before.score == c.score && before.offset > c.offset)) std::abort();
    }
    for (std::size_t j = 0; j < i; ++j) {
      const PaletteCandidate& other = scan.candidates[j];
      if (other.offset < c.offset + Span(c) && c.offset < other.offset + Span(other)) std::abort();
    }
    CandidatePalette(archive, c, bpp);
  }
  // Fewer kept: the best of the same list.
  const PaletteScan fewer = FindPaletteCandidates(archive, bpp, {}, kept / 2);
  if (!std::equal(fewer.candidates.begin(), fewer.candidates.end(), scan.candidates.begin(),
                  scan.candidates.begin() + static_cast<std::ptrdiff_t>(fewer.candidates.size())) ||
      fewer.candidates.size() != std::min(kept / 2, scan.candidates.size()))
    std::abort();

  if (FindPaletteCandidates(archive, bpp, {}, kept, PaletteScanPath::kScalar).candidates != scan.candidates)
    std::abort();

  // Ranked for a picture made of the archive's first bytes: the same
  // candidates, each once.
  const std::int32_t side = 16;
  std::vector<std::uint8_t> indices(side * side);
  for (std::size_t i = 0; i < indices.size() && i < archive.size(); ++i) indices[i] = archive[i];
  const PictureIndexPairs picture(indices, side, side, entries);
  const std::vector<RankedPalette> ranked = RankPalettesForPicture(archive, scan.candidates, picture, bpp);
  if (ranked.size() != scan.candidates.size()) std::abort();
  for (const RankedPalette& r : ranked) {
    if (!(r.picture >= 0 && r.picture <= 1) || std::count(scan.candidates.begin(), scan.candidates.end(), r.candidate) != 1)
      std::abort();
  }

  CheckMasks(archive, PaletteEntryForm::k32);
  CheckMasks(archive, PaletteEntryForm::k16);
  return 0;
}
