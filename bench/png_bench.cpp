// Export PNG writes its own indexed file, since Qt's writer cannot keep 4-bit
// depth or the indices of a grey palette; it should cost no more than Qt's
// writer does for the same 8-bit picture.
#include <benchmark/benchmark.h>

#include <random>

#include "pictures/png_writer.h"
#include "qt_png.h"

namespace rastik {
namespace {

// A texture as games have them: smooth areas, edges and some noise, in
// colours that are not grey, with fourth bytes around 128.
TDIB Texture() {
  std::mt19937 rng(7);
  TDIB surface;
  surface.SetBitCount(8);
  surface.ChangeWidth(512);
  surface.ChangeHeight(512);
  for (int i = 0; i < 256; ++i) {
    surface.ColourTable()[4 * i + 0] = static_cast<std::uint8_t>(i);
    surface.ColourTable()[4 * i + 1] = static_cast<std::uint8_t>(255 - i);
    surface.ColourTable()[4 * i + 2] = static_cast<std::uint8_t>(i * 7);
    surface.ColourTable()[4 * i + 3] = static_cast<std::uint8_t>(i < 16 ? i * 8 : 128);
  }
  surface.ApplyPalette();
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      const int band = ((x / 64) ^ (y / 64)) & 1;
      const int noise = rng() % 8 == 0 ? static_cast<int>(rng() % 6) : 0;
      surface.WritePixel(x, y, static_cast<std::uint32_t>(band * 128 + (x + y) / 8 % 96 + noise));
    }
  return surface;
}

void BM_PngExport512(benchmark::State& state) {
  const TDIB surface = Texture();
  for (auto _ : state) benchmark::DoNotOptimize(PngFileBytes(surface, 8));
}
BENCHMARK(BM_PngExport512)->Unit(benchmark::kMicrosecond);

// The same picture as an Indexed8 QImage, with the same palette and alpha.
void BM_QtPngWrite512(benchmark::State& state) {
  const QImage image = IndexedQImage(Texture());
  for (auto _ : state) benchmark::DoNotOptimize(QtPngBytes(image).data());
}
BENCHMARK(BM_QtPngWrite512)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rastik
