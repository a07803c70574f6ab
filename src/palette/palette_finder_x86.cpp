// The x86 scan of the palette finder: the widest mask kernel the processor
// runs and the popcount instruction for the bit counts. The build compiles
// this file only for x86; the scan carries its target and runs only where
// the processor has the instruction.
#include "common/x86_intrinsics.h"
#include "palette/palette_scan.h"

namespace rastik::palette_scan {
namespace {

// A scan: the whole of Scanner::Scan is compiled into it, for its target.
#define RASTIK_POPCNT_SCAN __attribute__((target("popcnt"), flatten))

struct PopcntCounting {
  __attribute__((target("popcnt"))) static unsigned Ones(std::uint64_t x) {
    return static_cast<unsigned>(__builtin_popcountll(x));
  }
};

RASTIK_POPCNT_SCAN void ScanPopcntPiece(Scanner<PopcntCounting>& scanner, std::size_t begin, std::size_t end) {
  scanner.Scan(begin, end);
}

PaletteScan ScanPopcnt(std::span<const std::uint8_t> archive, std::int32_t entries, const ScanControl& control,
                       std::size_t kept) {
  return ScanArchive<PopcntCounting>(archive, entries, control, kept, MaskPath::kBest, ScanPopcntPiece);
}

}  // namespace

ScanKernel X86ScanKernel(PaletteScanPath path) {
  if (path != PaletteScanPath::kPopcnt) return nullptr;
  static const bool has = __builtin_cpu_supports("popcnt");
  return has ? ScanPopcnt : nullptr;
}

}  // namespace rastik::palette_scan
