// The portable scan of the palette finder, and the choice of the scan that runs.
#include "palette/palette_finder.h"

#include <algorithm>
#include <limits>

#include "palette/archive_palette.h"
#include "palette/palette_scan.h"

namespace rastik {
namespace {

using palette_scan::Scanner;
using palette_scan::ScanKernel;

struct PortableCounting {
  static unsigned Ones(std::uint64_t x) { return palette_scan::PortableOnes(x); }
};

void ScanScalarPiece(Scanner<PortableCounting>& scanner, std::size_t begin, std::size_t end) {
  scanner.Scan(begin, end);
}

PaletteScan ScanScalar(std::span<const std::uint8_t> archive, std::int32_t entries, const ScanControl& control,
                       std::size_t kept) {
  return palette_scan::ScanArchive<PortableCounting>(archive, entries, control, kept, MaskPath::kScalar,
                                                     ScanScalarPiece);
}

// Never returns null: kScalar, and a path the processor lacks, get null from X86ScanKernel and
// drop through to ScanScalar, so callers may call the result at once. The choice for kBest is made
// on the first call and kept in a static.
ScanKernel KernelOf(PaletteScanPath path) {
#ifdef RASTIK_X86_KERNELS
  if (path == PaletteScanPath::kBest) {
    static const ScanKernel best = [] {
      if (ScanKernel kernel = palette_scan::X86ScanKernel(PaletteScanPath::kPopcnt)) return kernel;
      return ScanKernel{ScanScalar};
    }();
    return best;
  }
  if (ScanKernel kernel = palette_scan::X86ScanKernel(path)) return kernel;
#else
  (void)path;
#endif
  return ScanScalar;
}

}  // namespace

bool PaletteScanPathRuns(PaletteScanPath path) {
  if (path == PaletteScanPath::kBest || path == PaletteScanPath::kScalar) return true;
#ifdef RASTIK_X86_KERNELS
  // Asks the same function as KernelOf, so the answer is true exactly when the path would not fall
  // back to the scalar scan.
  return palette_scan::X86ScanKernel(path) != nullptr;
#else
  return false;
#endif
}

PaletteScan FindPaletteCandidates(std::span<const std::uint8_t> archive, std::int32_t viewBpp,
                                  const ScanControl& control, std::size_t maxResults, PaletteScanPath path) {
  // Candidates hold their offset as a signed 32-bit number, so the cut must come before the scan;
  // the scan then treats the cut as the archive's end.
  archive = archive.first(std::min<std::size_t>(archive.size(), std::numeric_limits<std::int32_t>::max()));
  return KernelOf(path)(archive, viewBpp == 4 ? 16 : 256, control, maxResults);
}

Palette CandidatePalette(std::span<const std::uint8_t> archive, const PaletteCandidate& candidate,
                         std::int32_t viewBpp) {
  // The candidate's offset is used as it stands, so `archive` has to be the one that was searched.
  // Only the 2-byte form passes on its entry count.
  if (candidate.form == PaletteEntryForm::k32) return ArchivePaletteAt(archive, candidate.offset, viewBpp);
  return SixteenBitPaletteAt(archive, candidate.offset, candidate.entries, viewBpp);
}

}  // namespace rastik
