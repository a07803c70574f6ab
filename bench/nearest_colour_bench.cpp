// Matching every pixel of a large picture to a 256-entry palette, against a
// scan of all entries per pixel.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "import/colour_matcher.h"

namespace rastik {
namespace {

constexpr std::int32_t kSide = 1024;

Palette RandomPalette() {
  std::mt19937 rng(5);
  Palette p;
  for (auto& v : p) v = static_cast<std::uint8_t>(rng());
  return p;
}

std::uint32_t EntryColour(const Palette& p, std::uint32_t i) {
  return (p[4 * i + 2] << 16) | (p[4 * i + 1] << 8) | p[4 * i];
}

// 0: the palette's own colours, as a picture exported and edited elsewhere
// comes back; 1: smooth shading with noise, as a photo; 2: any colour at all.
std::vector<std::uint32_t> Picture(int kind, const Palette& palette) {
  std::mt19937 rng(6);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kSide) * kSide);
  for (std::int32_t y = 0; y < kSide; ++y)
    for (std::int32_t x = 0; x < kSide; ++x) {
      std::uint32_t& c = pixels[static_cast<std::size_t>(y) * kSide + x];
      if (kind == 0) {
        c = EntryColour(palette, rng() % 256);
      } else if (kind == 1) {
        const auto level = [&](std::int32_t v) {
          return static_cast<std::uint32_t>(
              std::clamp(v + static_cast<std::int32_t>(rng() % 17) - 8, 0, 255));
        };
        c = (level(x / 4) << 16) | (level(y / 4) << 8) | level((x + y) / 8);
      } else {
        c = rng() & 0xFFFFFF;
      }
    }
  return pixels;
}

// The definition: every entry in turn, a strictly nearer one replaces the best.
std::uint8_t NaiveNearest(const Palette& p, std::uint32_t rgb) {
  const std::int32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  std::int32_t best = INT32_MAX;
  std::uint8_t bestIndex = 0;
  for (std::int32_t i = 0; i < 256; ++i) {
    const std::int32_t dr = p[4 * i + 2] - r, dg = p[4 * i + 1] - g, db = p[4 * i] - b;
    const std::int32_t d = dr * dr + dg * dg + db * db;
    if (d < best) {
      best = d;
      bestIndex = static_cast<std::uint8_t>(i);
    }
  }
  return bestIndex;
}

void BM_NearestNaive(benchmark::State& state) {
  const Palette palette = RandomPalette();
  const std::vector<std::uint32_t> picture = Picture(static_cast<int>(state.range(0)), palette);
  std::vector<std::uint8_t> out(picture.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < picture.size(); ++i) out[i] = NaiveNearest(palette, picture[i]);
    benchmark::DoNotOptimize(out.data());
  }
}
// A third of a second each time: ten repetitions are enough.
BENCHMARK(BM_NearestNaive)->Arg(0)->Arg(1)->Arg(2)->Repetitions(10)->Unit(benchmark::kMillisecond);

// A new matcher each time, as each import makes one.
void BM_NearestMatcher(benchmark::State& state) {
  const Palette palette = RandomPalette();
  const std::vector<std::uint32_t> picture = Picture(static_cast<int>(state.range(0)), palette);
  std::vector<std::uint8_t> out(picture.size());
  for (auto _ : state) {
    ColourMatcher matcher(palette);
    for (std::size_t i = 0; i < picture.size(); ++i) out[i] = matcher.Match(picture[i]);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_NearestMatcher)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rastik
