#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/scan_control.h"
#include "palette/palette_score.h"
#include "texture/colour_table.h"

namespace rastik {

struct PaletteCandidate {
  std::int32_t offset = 0;  // a multiple of 4
  double score = 0;         // above 0, at most 1; higher looks more like a palette
  PaletteEntryForm form = PaletteEntryForm::k32;
  std::int32_t entries = 16;  // 16 or 256
  PaletteScoreParts parts;    // what the score is made of

  bool operator==(const PaletteCandidate&) const = default;
};

struct PaletteScan {
  std::vector<PaletteCandidate> candidates;  // best first; of equal scores the lowest offset first
  bool complete = true;                      // false when stopped; `candidates` then ranks the part scanned
};

inline constexpr std::size_t kPaletteCandidatesKept = 200;

// Which scan runs. kBest is the fastest the processor runs; the others exist
// so that tests can hold each against kScalar, which they equal exactly.
// kScalar builds the entry masks in plain C++ and counts bits without the
// popcount instruction; kPopcnt (x86 only) takes the widest mask kernel
// and the popcount instruction. A path that does not run here falls back
// to kScalar.
enum class PaletteScanPath { kBest, kScalar, kPopcnt };

// Whether this build and processor run the path.
bool PaletteScanPathRuns(PaletteScanPath path);

// Places of the archive that look like the stored palette of a view of depth
// `viewBpp`: 16 entries at 4 bits and 256 at any other depth, of 4 bytes
// (as Get palette reads them) or of 2 (16-bit entries, as older files keep
// them), at every offset that is a multiple of 4. Each window is scored as
// palette_score.h says (ScorePaletteAt); below 0.45 at 16 entries and 0.2
// at 256 a place is no candidate.
// Of candidates that overlap only the best is kept (of equal ones the lowest
// offset, then 4 bytes an entry), and of those the best `maxResults`. Only
// the first 2 GiB - 1 bytes are searched, as far as a signed 32-bit offset
// reaches.
PaletteScan FindPaletteCandidates(std::span<const std::uint8_t> archive, std::int32_t viewBpp,
                                  const ScanControl& control = {},
                                  std::size_t maxResults = kPaletteCandidatesKept,
                                  PaletteScanPath path = PaletteScanPath::kBest);

// The colours a view of depth `viewBpp` takes from a candidate: what Get
// palette reads at its offset for 4-byte entries, the 2-byte entries widened
// (SixteenBitPaletteAt) for the others.
Palette CandidatePalette(std::span<const std::uint8_t> archive, const PaletteCandidate& candidate,
                         std::int32_t viewBpp);

}  // namespace rastik
