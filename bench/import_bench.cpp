// Open BMP should feel instant: a large picture into the default view, an
// indexed picture coming back index for index, and the colour matcher on its
// own for pictures with many colours.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "import/bmp_import.h"
#include "import/colour_matcher.h"
#include "import/stretch_draw.h"
#include "texture/texture_codec.h"

namespace rastik {
namespace {

Palette RandomPalette(std::mt19937& rng) {
  Palette p;
  for (auto& v : p) v = static_cast<std::uint8_t>(rng());
  return p;
}

TrueColourPicture NoisePicture(std::int32_t w, std::int32_t h) {
  std::mt19937 rng(1);
  TrueColourPicture picture(w, h);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) picture.SetPixel(x, y, rng());
  return picture;
}

TDIB ViewSurface(const ViewState& view) {
  TDIB d;
  d.SetBitCount(8);
  d.ChangeWidth(view.width);
  d.ChangeHeight(view.height);
  return d;
}

void BM_StretchDraw2048To512(benchmark::State& state) {
  const TrueColourPicture picture = NoisePicture(2048, 2048);
  std::mt19937 rng(2);
  TDIB surface = ViewSurface(ViewState{});
  surface.ColourTable() = RandomPalette(rng);
  surface.ApplyPalette();
  for (auto _ : state) {
    StretchDraw(picture, surface);
    benchmark::DoNotOptimize(surface.Bits());
  }
}
BENCHMARK(BM_StretchDraw2048To512)->Unit(benchmark::kMillisecond);

void BM_ImportPicture512FourBit(benchmark::State& state) {
  const TrueColourPicture picture = NoisePicture(512, 512);
  std::mt19937 rng(3);
  const ViewState view{0, 512, 512, 4};
  TDIB surface = ViewSurface(view);
  surface.ColourTable() = RandomPalette(rng);
  surface.ApplyPalette();
  TextureBuffer archive;
  for (auto _ : state) {
    ImportPicture(picture, view, surface, archive);
    benchmark::DoNotOptimize(archive.Data());
  }
}
BENCHMARK(BM_ImportPicture512FourBit)->Unit(benchmark::kMillisecond);

// An indexed picture exported from the view, palette and all, coming back:
// every index keeps its place, those whose colour another entry repeats too
// (0); and one whose palette is another, so that every index is matched (1).
void BM_ImportIndexed512(benchmark::State& state) {
  const bool otherPalette = state.range(0) == 1;
  std::mt19937 rng(5);
  const ViewState view{0, 512, 512, 8};
  TDIB surface = ViewSurface(view);
  Palette palette = RandomPalette(rng);
  for (int i = 1; i < kPaletteEntries; i += 2) std::copy_n(palette.begin() + 4 * (i - 1), 3, palette.begin() + 4 * i);
  surface.ColourTable() = palette;
  surface.ApplyPalette();
  IndexedPicture picture(view.width, view.height);
  for (int i = 0; i < kPaletteEntries; ++i)
    picture.Colours()[static_cast<std::size_t>(i)] =
        otherPalette ? rng() & 0xFFFFFF
                     : static_cast<std::uint32_t>(palette[4 * i + 2] << 16 | palette[4 * i + 1] << 8 | palette[4 * i]);
  for (std::int32_t y = 0; y < view.height; ++y)
    for (std::int32_t x = 0; x < view.width; ++x) picture.SetIndex(x, y, static_cast<std::uint8_t>(rng()));
  TextureBuffer archive;
  archive.Assign(std::vector<std::uint8_t>(static_cast<std::size_t>(TextureByteCount(view))));
  for (auto _ : state) {
    ImportPicture(picture, view, surface, archive);
    benchmark::DoNotOptimize(archive.Data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ImportIndexed512)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ColourMatcherRandomColours(benchmark::State& state) {
  std::mt19937 rng(4);
  const Palette palette = RandomPalette(rng);
  std::vector<std::uint32_t> colours(1 << 16);
  for (auto& c : colours) c = rng();
  for (auto _ : state) {
    ColourMatcher matcher(palette);
    std::uint32_t sum = 0;
    for (std::uint32_t c : colours) sum += matcher.Match(c);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(colours.size()));
}
BENCHMARK(BM_ColourMatcherRandomColours)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rastik

