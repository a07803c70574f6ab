// The portable kernels of the palette finder's scan, in plain C++ for every
// processor, and the choice of the scan that runs.
#include "palette/palette_finder.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "palette/palette_scan.h"

namespace rastik {
namespace {

using palette_scan::Scanner;
using palette_scan::ScanKernel;
using palette_scan::Shape;

// How far apart neighbouring entries may lie (mean of red + green + blue
// differences) before smoothness is halved; noise lies about 255 apart.
// 16-colour palettes are often picked by hand, colours far apart; 256-colour
// ones are mostly ramps.
constexpr double kFourBitStepScale = 512;
constexpr double kEightBitStepScale = 128;

Shape ShapeFor(std::int32_t viewBpp) {
  Shape s;
  s.entries = viewBpp == 4 ? 16 : 256;
  s.blockOrder = viewBpp == 8;
  s.majority = s.entries - s.entries / 8;
  // m equal fourth bytes form at most n - m + 1 runs, so at least 2m - n - 1
  // neighbouring pairs share theirs: a count the masks give cheaply.
  s.minSame = 2 * s.majority - s.entries - 1;
  s.minChanges = s.entries / 8;
  s.stepScale = s.entries == 16 ? kFourBitStepScale : kEightBitStepScale;
  return s;
}

struct ScalarKernels {
  static int Distance(std::uint32_t a, std::uint32_t b) {
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8)
      sum += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    return sum;
  }

  // A colour byte's deviation is at most half its range; a byte with no
  // entries has none.
  static double RangeSpreadBound(std::span<const EntryMaskWords> words) {
    std::uint32_t range = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      std::uint32_t low = 0xFF, high = 0;
      for (const EntryMaskWords& w : words) {
        low = std::min(low, (w.low >> shift) & 0xFF);
        high = std::max(high, (w.high >> shift) & 0xFF);
      }
      if (high > low) range += high - low;
    }
    return range / (2 * 3 * 127.5);
  }
};

void ScanScalarPiece(Scanner<ScalarKernels>& scanner, std::size_t begin, std::size_t end) {
  scanner.Scan(begin, end);
}

PaletteScan ScanScalar(std::span<const std::uint8_t> archive, const Shape& shape, const ScanControl& control,
                       std::size_t kept) {
  return palette_scan::ScanArchive<ScalarKernels>(archive, shape, control, kept, ScanScalarPiece);
}

ScanKernel KernelOf(PaletteScanPath path) {
#ifdef RASTIK_X86_KERNELS
  if (path == PaletteScanPath::kBest) {
    static const ScanKernel best = [] {
      for (PaletteScanPath fast : {PaletteScanPath::kPopcnt, PaletteScanPath::kSse2})
        if (ScanKernel kernel = palette_scan::X86ScanKernel(fast)) return kernel;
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
  return palette_scan::X86ScanKernel(path) != nullptr;
#else
  return false;
#endif
}

PaletteScan FindPaletteCandidates(std::span<const std::uint8_t> archive, std::int32_t viewBpp,
                                  const ScanControl& control, std::size_t maxResults, PaletteScanPath path) {
  archive = archive.first(std::min<std::size_t>(archive.size(), std::numeric_limits<std::int32_t>::max()));
  return KernelOf(path)(archive, ShapeFor(viewBpp), control, maxResults);
}

}  // namespace rastik
