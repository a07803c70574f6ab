// The palette finder and the TIM2 finder over a 64 MiB archive, against one
// pass of the C library over the same bytes: memchr for a byte that is not
// there, and memmem for "TIM2"; the TIM2 finder also over 64 MiB holding
// 1,000 pictures in files of several pictures and palettes. The listing of
// texture dictionaries over 64 MiB holding 3,000 of them, against memmem for
// the dictionary's first word.
#include <benchmark/benchmark.h>
#include <string.h>  // memmem

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "demo/dictionary_builder.h"
#include "demo/palette_fixtures.h"
#include "import/raw_textures.h"
#include "import/tim2_finder.h"
#include "import/txd_dictionary.h"
#include "palette/palette_finder.h"
#include "palette/stored_palette.h"

namespace rastik {
namespace {

constexpr std::size_t kArchiveBytes = std::size_t{64} << 20;

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A ramp palette of `entries` opaque colours in stored form, block order at 256.
void PutPalette(Bytes& out, int entries, std::mt19937& rng) {
  Palette p{};
  int from[3], to[3];
  for (int c = 0; c < 3; ++c) from[c] = static_cast<int>(rng() % 256), to[c] = static_cast<int>(rng() % 256);
  for (int i = 0; i < entries; ++i) {
    for (int c = 0; c < 3; ++c)
      p[4 * i + 2 - c] = static_cast<std::uint8_t>(from[c] + (to[c] - from[c]) * i / entries);
    p[4 * i + 3] = 0x80;
  }
  StoredPalette stored = ToStoredForm(p);
  if (entries == 256) SwapPaletteBlocks(stored);
  out.insert(out.end(), stored.begin(), stored.begin() + 4 * entries);
}

// Pixel indices of a picture: a slanted ramp through part of the palette,
// with a little noise, one byte a pixel at 8 bits and two at 4.
void PutPixels(Bytes& out, int bits, int w, int h, std::mt19937& rng) {
  const int levels = bits == 8 ? 256 : 16;
  const int low = static_cast<int>(rng() % levels);
  const int span = 1 + static_cast<int>(rng() % (levels - low));
  const int ax = static_cast<int>(rng() % 5), ay = static_cast<int>(rng() % 5);
  const auto index = [&](int x, int y) {
    return low + ((x * ax + y * ay) / 8 + static_cast<int>(rng() % 3)) % span;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; x += bits == 8 ? 1 : 2)
      out.push_back(
          static_cast<std::uint8_t>(bits == 8 ? index(x, y) : index(x, y) | (index(x + 1, y) << 4)));
}

// A one-picture TIM2 file, 8-bit with a 32-bit palette of 256 entries.
void PutTim2(Bytes& out, int w, int h, std::mt19937& rng) {
  const Bytes head = {'T', 'I', 'M', '2', 4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  out.insert(out.end(), head.begin(), head.end());
  Put32(out, static_cast<std::uint32_t>(48 + w * h + 1024));
  Put32(out, 1024);
  Put32(out, static_cast<std::uint32_t>(w * h));
  Put32(out, 48 | (256 << 16));
  Put32(out, 0x0501'0000 | (3 << 8) | 1);  // one mipmap level, 32-bit palette, 8 bits a pixel
  Put32(out, static_cast<std::uint32_t>(w | (h << 16)));
  out.resize(out.size() + 24, 0);
  PutPixels(out, 8, w, h, rng);
  PutPalette(out, 256, rng);
}

// A TIM2 file of `pictures` pictures, each aligned to 16 bytes: by turns
// 4-bit with 16-bit entries in one to four palettes of 16, and 8-bit with
// 32-bit entries in one or two palettes of 256, in block order.
void PutTim2OfSeveral(Bytes& out, int pictures, std::mt19937& rng) {
  const Bytes head = {'T', 'I', 'M', '2', 4, 0, static_cast<std::uint8_t>(pictures), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  out.insert(out.end(), head.begin(), head.end());
  for (int i = 0; i < pictures; ++i) {
    const int bits = i % 2 == 0 ? 4 : 8;
    const int w = 32 << (rng() % 3), h = 32 << (rng() % 3);
    const int palettes = bits == 4 ? 1 + static_cast<int>(rng() % 4) : 1 + static_cast<int>(rng() % 2);
    const int colours = palettes * (bits == 4 ? 16 : 256);
    const std::uint32_t clutBytes = static_cast<std::uint32_t>(colours * (bits == 4 ? 2 : 4));
    const std::uint32_t imageBytes = static_cast<std::uint32_t>(bits == 4 ? w * h / 2 : w * h);
    const std::uint32_t total = (48 + imageBytes + clutBytes + 15) / 16 * 16;
    const std::size_t start = out.size();
    Put32(out, total);
    Put32(out, clutBytes);
    Put32(out, imageBytes);
    Put32(out, 48 | static_cast<std::uint32_t>(colours << 16));
    // One mipmap level; 16-bit entries in plain order, or 32-bit ones.
    Put32(out, (bits == 4 ? 0x0481'0000u : 0x0503'0000u) | (1 << 8));
    Put32(out, static_cast<std::uint32_t>(w | (h << 16)));
    out.resize(out.size() + 24, 0);
    PutPixels(out, bits, w, h, rng);
    for (int p = 0; p < palettes; ++p) {
      if (bits == 8) {
        PutPalette(out, 256, rng);
        continue;
      }
      for (int e = 0; e < 16; ++e) {
        const std::uint32_t v = rng() & 0x7FFF;
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
      }
    }
    out.resize(start + total, 0);
  }
}

// One record of an archive as games have them: a texture with its palette
// and record header, or a stretch of packed (noise-like) data, then zero
// padding. `tim2` puts a TIM2 file in one record of 32.
template <typename PutTim2File>
void PutRecord(Bytes& out, std::mt19937& rng, PutTim2File tim2) {
  const unsigned kind = rng() % 32;
  if (kind == 0) {
    tim2(out);
  } else if (kind < 4) {
    const std::size_t run = 1024 + rng() % 65536;
    for (std::size_t i = 0; i < run; ++i) out.push_back(static_cast<std::uint8_t>(rng()));
  } else {
    const int bits = rng() % 2 ? 8 : 4;
    const int w = 32 << (rng() % 4), h = 32 << (rng() % 4);
    for (std::uint32_t v : {0x30u, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                            static_cast<std::uint32_t>(bits)})
      Put32(out, v);
    PutPixels(out, bits, w, h, rng);
    PutPalette(out, bits == 8 ? 256 : 16, rng);
  }
  out.resize((out.size() + 63) / 64 * 64 + (rng() % 4 == 0 ? 2048 : 0), 0);
}

// An archive as games have them, now and then a one-picture TIM2 file.
const Bytes& Archive() {
  static const Bytes archive = [] {
    std::mt19937 rng(11);
    Bytes out;
    out.reserve(kArchiveBytes + (1 << 20));
    while (out.size() < kArchiveBytes)
      PutRecord(out, rng, [&](Bytes& to) { PutTim2(to, 64 << (rng() % 3), 64 << (rng() % 3), rng); });
    out.resize(kArchiveBytes);
    return out;
  }();
  return archive;
}

// The same kind of archive holding 1,000 pictures in 250 TIM2 files of four
// pictures each, spread evenly over it, and no other TIM2 file.
constexpr int kTim2Files = 250;
const Bytes& ArchiveOfThousandPictures() {
  static const Bytes archive = [] {
    std::mt19937 rng(12);
    Bytes out;
    out.reserve(kArchiveBytes + (1 << 20));
    // The last file 2 MiB before the end, well inside the archive.
    const std::size_t spacing = (kArchiveBytes - (2 << 20)) / kTim2Files;
    int files = 0;
    while (out.size() < kArchiveBytes) {
      if (files < kTim2Files && out.size() >= static_cast<std::size_t>(files) * spacing) {
        PutTim2OfSeveral(out, 4, rng);
        ++files;
      }
      PutRecord(out, rng, [](Bytes&) {});
    }
    out.resize(kArchiveBytes);
    return out;
  }();
  return archive;
}

// Places where `next(from, length)` finds something, from the archive's
// start on: one pass over all of it.
template <typename Next>
std::size_t CountAll(const Bytes& archive, Next next) {
  std::size_t found = 0;
  const std::uint8_t* at = archive.data();
  const std::uint8_t* const end = at + archive.size();
  while (const void* hit = next(at, static_cast<std::size_t>(end - at))) {
    ++found;
    at = static_cast<const std::uint8_t*>(hit) + 1;
  }
  return found;
}

void BM_MemchrArchive(benchmark::State& state) {
  const Bytes& archive = Archive();
  std::array<std::size_t, 256> counts{};
  for (std::uint8_t b : archive) ++counts[b];
  const int rarest = static_cast<int>(std::min_element(counts.begin(), counts.end()) - counts.begin());
  for (auto _ : state)
    benchmark::DoNotOptimize(CountAll(
        archive, [&](const void* at, std::size_t length) { return std::memchr(at, rarest, length); }));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * archive.size()));
}
BENCHMARK(BM_MemchrArchive)->Unit(benchmark::kMillisecond);

void BM_PaletteFinder(benchmark::State& state) {
  const Bytes& archive = Archive();
  const auto bpp = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(FindPaletteCandidates(archive, bpp));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * archive.size()));
}
BENCHMARK(BM_PaletteFinder)->Arg(8)->Arg(4)->Unit(benchmark::kMillisecond);

// The finder on the fixtures the tests hold it to, every kind of them, as
// counters: the share of their palettes of the depth it lists, and the share
// of its candidates that lie on one. The time is that of one mixed fixture.
void BM_PaletteFinderFixtures(benchmark::State& state) {
  const auto bpp = static_cast<std::int32_t>(state.range(0));
  static const auto measure = [](std::int32_t depth) {
    demo::FinderMeasure sum;
    for (int kind = 0; kind <= static_cast<int>(demo::FixtureKind::kZeros); ++kind) {
      const demo::FinderMeasure m =
          demo::MeasurePaletteFinder(demo::MakePaletteFixture(1, 24, static_cast<demo::FixtureKind>(kind)), depth);
      sum.palettes += m.palettes;
      sum.listed += m.listed;
      sum.candidates += m.candidates;
      sum.wrong += m.wrong;
      sum.textures += m.textures;
      sum.ownAmongThree += m.ownAmongThree;
    }
    return sum;
  };
  static const demo::FinderMeasure measures[2] = {measure(4), measure(8)};
  const demo::FinderMeasure& m = measures[bpp == 8];
  const Bytes fixture = demo::MakePaletteFixture(1, 24).bytes;
  for (auto _ : state) benchmark::DoNotOptimize(FindPaletteCandidates(fixture, bpp));
  state.counters["recall"] = m.Recall();
  state.counters["precision"] = m.Precision();
  state.counters["own among three"] = m.textures ? static_cast<double>(m.ownAmongThree) / m.textures : 1;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fixture.size()));
}
BENCHMARK(BM_PaletteFinderFixtures)->Arg(8)->Arg(4)->Unit(benchmark::kMillisecond);

// Every occurrence, as the finder visits them all.
void BM_MemmemTim2(benchmark::State& state) {
  const Bytes& archive = Archive();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        CountAll(archive, [](const void* at, std::size_t length) { return memmem(at, length, "TIM2", 4); }));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * archive.size()));
}
BENCHMARK(BM_MemmemTim2)->Unit(benchmark::kMillisecond);

void BM_Tim2Finder(benchmark::State& state) {
  const Bytes& archive = Archive();
  for (auto _ : state) benchmark::DoNotOptimize(FindTim2Pictures(archive));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * archive.size()));
}
BENCHMARK(BM_Tim2Finder)->Unit(benchmark::kMillisecond);

void BM_MemmemTim2ThousandPictures(benchmark::State& state) {
  const Bytes& archive = ArchiveOfThousandPictures();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        CountAll(archive, [](const void* at, std::size_t length) { return memmem(at, length, "TIM2", 4); }));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * archive.size()));
}
BENCHMARK(BM_MemmemTim2ThousandPictures)->Unit(benchmark::kMillisecond);

// Every picture and palette of them.
void BM_Tim2FinderThousandPictures(benchmark::State& state) {
  const Bytes& archive = ArchiveOfThousandPictures();
  const Tim2Scan scan = FindTim2Pictures(archive);
  std::set<std::pair<std::int32_t, std::int32_t>> pictures;
  for (const FoundTim2& f : scan.pictures) pictures.emplace(f.offset, f.picture);
  if (pictures.size() != 4 * kTim2Files) state.SkipWithError("the archive does not hold 1,000 pictures");
  for (auto _ : state) benchmark::DoNotOptimize(FindTim2Pictures(archive));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * archive.size()));
}
BENCHMARK(BM_Tim2FinderThousandPictures)->Unit(benchmark::kMillisecond);

// A dictionary as games have them: one to four textures of 32 to 128 pixels
// a side, by turns 8-bit with a 32-bit palette and mipmaps, and 4-bit.
void PutDictionary(Bytes& out, std::mt19937& rng) {
  demo::BuiltDictionary dictionary;
  dictionary.stamp = demo::kStamp3603;
  const int textures = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < textures; ++i) {
    demo::BuiltTexture t;
    t.name = "texture" + std::to_string(i);
    t.width = 32 << (rng() % 3);
    t.height = 32 << (rng() % 3);
    t.depth = i % 2 == 0 ? 8 : 4;
    t.rasterFormat = static_cast<std::uint16_t>((t.depth == 8 ? demo::kPalette8 : demo::kPalette4) |
                                                demo::kEntries8888 | demo::kMipmaps);
    // Levels are stored at least 16 (8-bit) or 32 (4-bit) pixels wide.
    for (int level = 0; level < 2; ++level) {
      Bytes pixels;
      PutPixels(pixels, t.depth, std::max(t.width >> level, t.depth == 8 ? 16 : 32), t.height >> level, rng);
      t.levels.push_back(std::move(pixels));
    }
    PutPalette(t.palette, t.depth == 8 ? 256 : 16, rng);
    if (t.depth == 4) t.palette.resize(24 * 4, 0);
    dictionary.textures.push_back(std::move(t));
  }
  const Bytes bytes = demo::BuildDictionary(dictionary).bytes;
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// The same kind of archive holding 3,000 dictionaries spread evenly over it.
constexpr int kDictionaries = 3000;
const Bytes& ArchiveOfDictionaries() {
  static const Bytes archive = [] {
    std::mt19937 rng(13);
    Bytes out;
    out.reserve(kArchiveBytes + (1 << 20));
    // The last one 2 MiB before the end; records keep their starts 64-aligned.
    const std::size_t spacing = (kArchiveBytes - (2 << 20)) / kDictionaries;
    int placed = 0;
    while (out.size() < kArchiveBytes) {
      // Several at once where the records ran ahead of them.
      for (; placed < kDictionaries && out.size() >= static_cast<std::size_t>(placed) * spacing; ++placed)
        PutDictionary(out, rng);
      PutRecord(out, rng, [](Bytes&) {});
    }
    out.resize(kArchiveBytes);
    return out;
  }();
  return archive;
}

void BM_MemmemDictionaries(benchmark::State& state) {
  const Bytes& archive = ArchiveOfDictionaries();
  for (auto _ : state)
    benchmark::DoNotOptimize(CountAll(
        archive, [](const void* at, std::size_t length) { return memmem(at, length, "\x16\0\0\0", 4); }));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * archive.size()));
}
BENCHMARK(BM_MemmemDictionaries)->Unit(benchmark::kMillisecond);

// Every texture of them.
void BM_DictionaryListing(benchmark::State& state) {
  const Bytes& archive = ArchiveOfDictionaries();
  const TxdScan scan = FindTextureDictionaries(archive);
  std::size_t skipped = scan.skipped.size();
  for (const TxdDictionary& d : scan.dictionaries) skipped += d.skipped.size();
  if (scan.dictionaries.size() != kDictionaries || skipped != 0)
    state.SkipWithError("the archive does not hold 3,000 sound dictionaries");
  for (auto _ : state) benchmark::DoNotOptimize(FindTextureDictionaries(archive));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * archive.size()));
}
BENCHMARK(BM_DictionaryListing)->Unit(benchmark::kMillisecond);

// Find textures at 8 and 4 bits in the block arrangement, over the archive
// as games have them: one run of the whole scan (regions, palettes, fits)
// takes seconds, so it runs three times, once each.
void BM_RawTextureFinder(benchmark::State& state) {
  const Bytes& archive = Archive();
  const auto bpp = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(FindRawTextures(archive, bpp, TextureLayout::kSwizzled));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * archive.size()));
}
BENCHMARK(BM_RawTextureFinder)->Arg(8)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
}  // namespace rastik
