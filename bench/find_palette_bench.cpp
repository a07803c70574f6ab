#include <benchmark/benchmark.h>

#include <string.h>  // memmem

#include <algorithm>
#include <optional>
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
  std::copy_n(stored.begin(), 64, archive.Overwrite(kArchiveBytes - 1000, 64).begin());
  for (auto _ : state) benchmark::DoNotOptimize(FindPalette(archive, palette, 16, 4));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kArchiveBytes);
}
BENCHMARK(BM_FindPaletteNearTheEnd)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rastik

// The search against the definition (every position compared in turn) and
// against the C library's memmem.
namespace rastik {
namespace {

constexpr std::size_t kArchiveLikeBytes = std::size_t{64} << 20;
constexpr std::size_t kZeroBytes = std::size_t{8} << 20;

// A palette as textures have them: black first, opaque (0x80) colours after.
// The other kind has no zero byte anywhere.
Palette TexturePalette(bool withZeros) {
  std::mt19937 rng(7);
  Palette p;
  for (int i = 0; i < kPaletteEntries; ++i) {
    for (int c = 0; c < 3; ++c)
      p[4 * i + c] = static_cast<std::uint8_t>(withZeros ? rng() % 256 : 1 + rng() % 255);
    p[4 * i + 3] = 0x80;
  }
  if (withZeros) std::fill_n(p.begin(), 3, 0);
  return p;
}

StoredPalette BlockOrderForm(const Palette& palette) {
  StoredPalette stored = ToStoredForm(palette);
  SwapPaletteBlocks(stored);
  return stored;
}

// Runs of zeros, texture-like runs of small values, noise, and near-copies
// of the palette (one byte off), with the palette itself near the end at an
// odd position.
std::vector<std::uint8_t> ArchiveLike(const StoredPalette& stored) {
  std::mt19937 rng(8);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kArchiveLikeBytes);
  while (bytes.size() < kArchiveLikeBytes - 16384) {
    const std::size_t run = 1 + rng() % 65536;
    switch (rng() % 8) {
      case 0: case 1: case 2: bytes.insert(bytes.end(), run, 0); break;
      case 3: case 4: for (std::size_t i = 0; i < run; ++i) bytes.push_back(static_cast<std::uint8_t>(rng())); break;
      case 5: case 6: for (std::size_t i = 0; i < run; ++i) bytes.push_back(static_cast<std::uint8_t>(rng() % 16)); break;
      default: {
        const std::size_t at = bytes.size();
        bytes.insert(bytes.end(), stored.begin(), stored.end());
        bytes[at + rng() % stored.size()] ^= static_cast<std::uint8_t>(1 + rng() % 255);
      }
    }
  }
  bytes.push_back(0x55);
  bytes.insert(bytes.end(), stored.begin(), stored.end());
  while (bytes.size() < kArchiveLikeBytes) bytes.push_back(static_cast<std::uint8_t>(rng()));
  return bytes;
}

struct SearchCase {
  TextureBuffer archive;
  Palette palette;
  StoredPalette stored;
};

// 0: the archive-like buffer; 1: zeros, with the palette that holds zeros;
// 2: zeros, with the palette that holds none. Built once for all benchmarks.
const SearchCase& Case(std::int64_t kind) {
  static SearchCase cases[3];
  SearchCase& c = cases[kind];
  if (c.archive.Size() == 0) {
    c.palette = TexturePalette(kind != 2);
    c.stored = BlockOrderForm(c.palette);
    c.archive.Assign(kind == 0 ? ArchiveLike(c.stored) : std::vector<std::uint8_t>(kZeroBytes, 0));
  }
  return c;
}

std::optional<std::size_t> NaiveFind(const std::uint8_t* h, std::size_t n, const std::uint8_t* needle,
                                     std::size_t m) {
  for (std::size_t p = 0; p + m <= n; ++p) {
    std::size_t j = 0;
    while (j < m && h[p + j] == needle[j]) ++j;
    if (j == m) return p;
  }
  return std::nullopt;
}

void BM_SearchFindPalette(benchmark::State& state) {
  const SearchCase& c = Case(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(FindPalette(c.archive, c.palette, 256, 8));
  state.SetBytesProcessed(state.iterations() * c.archive.Size());
}
BENCHMARK(BM_SearchFindPalette)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_SearchNaive(benchmark::State& state) {
  const SearchCase& c = Case(state.range(0));
  const auto size = static_cast<std::size_t>(c.archive.Size());
  for (auto _ : state)
    benchmark::DoNotOptimize(NaiveFind(c.archive.Data(), size, c.stored.data(), c.stored.size()));
  state.SetBytesProcessed(state.iterations() * c.archive.Size());
}
BENCHMARK(BM_SearchNaive)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_SearchMemmem(benchmark::State& state) {
  const SearchCase& c = Case(state.range(0));
  const auto size = static_cast<std::size_t>(c.archive.Size());
  for (auto _ : state)
    benchmark::DoNotOptimize(memmem(c.archive.Data(), size, c.stored.data(), c.stored.size()));
  state.SetBytesProcessed(state.iterations() * c.archive.Size());
}
BENCHMARK(BM_SearchMemmem)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rastik
