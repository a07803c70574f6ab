// Undo puts back the bytes an import replaced; it never encodes again, so
// it must cost a fraction of the import.
#include <benchmark/benchmark.h>

#include <random>

#include "history/archive_change.h"
#include "import/bmp_import.h"

namespace rastik {
namespace {

// Both benchmarks build this same fixed-seed state, so the import and its undo are timed on equal
// data: 512 * 512 = 262,144 one-byte pixels at offset 0 of a 1 MiB archive.
struct ImportSetup {
  ViewState view{0, 512, 512, 8};
  TrueColourPicture picture{512, 512};
  TDIB surface;
  TextureBuffer archive;

  ImportSetup() {
    std::mt19937 rng(5);
    for (std::int32_t y = 0; y < 512; ++y)
      for (std::int32_t x = 0; x < 512; ++x) picture.SetPixel(x, y, rng());
    surface.SetBitCount(8);
    surface.ChangeWidth(512);
    surface.ChangeHeight(512);
    for (auto& v : surface.ColourTable()) v = static_cast<std::uint8_t>(rng());
    surface.ApplyPalette();
    archive.Assign(std::vector<std::uint8_t>(1 << 20, 7));
  }
};

void BM_ImportPicture512EightBit(benchmark::State& state) {
  ImportSetup s;
  // From the second pass on, the import writes over the result of the one before.
  for (auto _ : state) {
    ImportPicture(s.picture, s.view, s.surface, s.archive);
    benchmark::DoNotOptimize(s.archive.Data());
  }
}
BENCHMARK(BM_ImportPicture512EightBit)->Unit(benchmark::kMicrosecond);

void BM_UndoImport512EightBit(benchmark::State& state) {
  ImportSetup s;
  // The import runs once, inside Record and outside the timed loop, leaving the archive in its
  // imported state; the first timed step must therefore be an undo.
  const ArchiveChange change =
      ArchiveChange::Record(s.archive, [&] { ImportPicture(s.picture, s.view, s.surface, s.archive); });
  bool undo = true;
  for (auto _ : state) {
    // Undo and redo alternate so that each finds the bytes the other left; the reported time
    // averages both.
    undo ? change.Undo(s.archive) : change.Redo(s.archive);
    undo = !undo;
    benchmark::DoNotOptimize(s.archive.Data());
  }
}
BENCHMARK(BM_UndoImport512EightBit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rastik
