#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/scan_control.h"

namespace rastik {

struct PaletteCandidate {
  std::int32_t offset = 0;  // a multiple of 4
  double score = 0;         // above 0, at most 1; higher looks more like a palette

  bool operator==(const PaletteCandidate&) const = default;
};

struct PaletteScan {
  std::vector<PaletteCandidate> candidates;  // best first; of equal scores the lowest offset first
  bool complete = true;                      // false when stopped; `candidates` then ranks the part scanned
};

inline constexpr std::size_t kPaletteCandidatesKept = 200;

// Which scan runs. kBest is the fastest the processor runs; the others exist
// so that tests can hold each against kScalar, which they equal exactly. The
// x86 scans exist only in a build for x86 (kPopcnt is SSE2 with the popcount
// instruction); a path that does not run here falls back to kScalar.
enum class PaletteScanPath { kBest, kScalar, kSse2, kPopcnt };

// Whether this build and processor run the path.
bool PaletteScanPathRuns(PaletteScanPath path);

// Places of the archive that look like the stored palette of a view of depth
// `viewBpp`: 16 entries (64 bytes) at 4 bits and 256 (1024 bytes) at any
// other depth, as Get palette reads them, at every offset that is a multiple
// of 4. A place is a candidate when the fourth byte of every entry is at most
// 128 and at least seven in eight of them are equal, and at least one entry
// in eight differs from the one before it. Its score grows with how many
// fourth bytes agree, how many entries differ from their neighbour, how
// widely the colours of the entries that share the fourth byte spread, how
// smoothly the colours run in the order Get palette puts them in (the block
// order undone at 8 bits), and whether the fourth bytes just outside it
// differ from its own, as at a palette's ends; below 0.02 a place is no
// candidate. Of candidates that overlap only the best is kept (of equal ones
// the lowest offset), and of those the best `maxResults`. Only the first
// 2 GiB - 1 bytes are searched, as far as a signed 32-bit offset reaches.
PaletteScan FindPaletteCandidates(std::span<const std::uint8_t> archive, std::int32_t viewBpp,
                                  const ScanControl& control = {},
                                  std::size_t maxResults = kPaletteCandidatesKept,
                                  PaletteScanPath path = PaletteScanPath::kBest);

}  // namespace rastik
