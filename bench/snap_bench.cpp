// Snap to the texture from 4 KiB before a 512 x 512 8-bit texture of value
// noise stored among random filler, from a view of the same size.
#include <benchmark/benchmark.h>

#include <random>

#include "demo/smooth_textures.h"
#include "texture/texture_snap.h"

namespace rastik {
namespace {

void BM_SnapView512EightBit(benchmark::State& state) {
  std::mt19937 rng(5);
  const demo::RawTextureArchive archive =
      demo::MakeRawTextureArchive({{0, 512, 512, 8, TextureLayout::kSwizzled}}, 16384, 16384, rng);
  const ViewState truth = archive.textures[0].view;
  ViewState start = truth;
  start.offset -= kSnapReach;
  const SnapOutcome outcome = SnapView(archive.bytes, start);
  if (outcome.view != truth) state.SkipWithError("the snap does not find the texture");
  for (auto _ : state) benchmark::DoNotOptimize(SnapView(archive.bytes, start));
}
BENCHMARK(BM_SnapView512EightBit)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rastik
