#include <benchmark/benchmark.h>

#include <random>

#include "palette/find_palette.h"
#include "palette/stored_palette.h"

namespace rastik {
namespace {

constexpr std::int32_t kArchiveBytes = 32 << 20;

enum class Archive { kRandom, kMostlyZero, kZeroRuns };

// Archives the search meets: noise, sparse small values (what texture data
// looks like), and zero runs just short of an all-black palette, where every
// byte is a candidate.
TextureBuffer MakeArchive(Archive kind) {
  std::mt19937 rng(1);
  std::vector<std::uint8_t> bytes(kArchiveBytes);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    switch (kind) {
      case Archive::kRandom: bytes[i] = static_cast<std::uint8_t>(rng()); break;
      case Archive::kMostlyZero: bytes[i] = rng() % 4 == 0 ? static_cast<std::uint8_t>(rng() % 16) : 0; break;
      case Archive::kZeroRuns: bytes[i] = i % 1024 == 1023 ? 1 : 0; break;
    }
  }
  TextureBuffer b;
  b.Assign(std::move(bytes));
  return b;
}

void BM_FindPaletteAbsent(benchmark::State& state) {
  const auto kind = static_cast<Archive>(state.range(0));
  const TextureBuffer archive = MakeArchive(kind);
  Palette palette{};
  if (kind != Archive::kZeroRuns) {
    std::mt19937 rng(2);
    for (auto& b : palette) b = static_cast<std::uint8_t>(rng() % 16);
  }
  for (auto _ : state) benchmark::DoNotOptimize(FindPalette(archive, palette, 256, 8));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kArchiveBytes);
}
BENCHMARK(BM_FindPaletteAbsent)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_FindPaletteNearTheEnd(benchmark::State& state) {
  TextureBuffer archive = MakeArchive(Archive::kMostlyZero);
  std::mt19937 rng(3);
  Palette palette;
  for (auto& b : palette) b = static_cast<std::uint8_t>(rng());
  StoredPalette stored = ToStoredForm(palette);
  std::copy_n(stored.begin(), 64, archive.Data() + kArchiveBytes - 1000);
  for (auto _ : state) benchmark::DoNotOptimize(FindPalette(archive, palette, 16, 4));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kArchiveBytes);
}
BENCHMARK(BM_FindPaletteNearTheEnd)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rastik

