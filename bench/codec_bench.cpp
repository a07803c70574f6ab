// Decoding and encoding a view against the floor (copying the texture's
// bytes) and against the plain walk that defines them.
#include <benchmark/benchmark.h>

#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <random>
#include <vector>

#include "texture/swizzle_map.h"
#include "texture/texture_codec.h"

namespace rastik {
namespace {

TDIB ViewSurface(std::int32_t w, std::int32_t h) {
  TDIB d;
  d.SetBitCount(8);
  d.ChangeWidth(w);
  d.ChangeHeight(h);
  return d;
}

TextureBuffer RandomArchive(std::size_t bytes) {
  std::mt19937 rng(1);
  std::vector<std::uint8_t> b(bytes);
  for (auto& v : b) v = static_cast<std::uint8_t>(rng());
  TextureBuffer buffer;
  buffer.Assign(std::move(b));
  return buffer;
}

// Arguments: width, height, bits.
ViewState View(const benchmark::State& state) {
  return {0, static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)),
          static_cast<std::int32_t>(state.range(2))};
}

// The square sizes, then sizes of whole 16 x 4 tiles and, after each, the
// sizes whose tiles it encloses: ragged widths and heights that users meet
// while searching, each against its width rounded up to 16 and its height to 4.
void Sizes(benchmark::internal::Benchmark* b) {
  const std::int64_t sizes[][2] = {{512, 512}, {1024, 1024}, {512, 300}, {500, 300}, {528, 512},
                                   {520, 512}, {512, 510},   {2048, 2048}, {2047, 2048}};
  for (std::int64_t bits : {8, 4})
    for (const auto& size : sizes) b->Args({size[0], size[1], bits});
}

void BM_Memcpy(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  std::vector<std::uint8_t> from(bytes, 1), to(bytes, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Memcpy)->Arg(256 << 10)->Arg(128 << 10);

// What a 512 x 512 4-bit encode moves, with no work on it: 256 KiB of
// pixels read and 128 KiB of texture written, both in straight lines, in
// the widest steps the processor has (64 bytes with AVX-512, 32 with AVX2,
// 8 elsewhere). memcpy writes its 128 KiB without first reading the lines it
// fills (fast strings); stores from a loop cannot, so this is the floor under
// any encode, well above memcpy.
#if defined(__x86_64__)
__attribute__((target("avx512f"), noinline)) void ReadTwoWriteOneAvx512(const std::uint8_t* from, std::uint8_t* to,
                                                                         std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; i += 64)
    _mm512_storeu_si512(to + i, _mm512_or_si512(_mm512_loadu_si512(from + 2 * i),
                                                _mm512_loadu_si512(from + 2 * i + 64)));
}

__attribute__((target("avx2"), noinline)) void ReadTwoWriteOneAvx2(const std::uint8_t* from, std::uint8_t* to,
                                                                   std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; i += 32) {
    const auto* in = reinterpret_cast<const __m256i*>(from + 2 * i);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i),
                        _mm256_or_si256(_mm256_loadu_si256(in), _mm256_loadu_si256(in + 1)));
  }
}
#endif

__attribute__((noinline)) void ReadTwoWriteOneWords(const std::uint8_t* from, std::uint8_t* to, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; i += 8) {
    std::uint64_t a, b;
    std::memcpy(&a, from + 2 * i, 8);
    std::memcpy(&b, from + 2 * i + 8, 8);
    a |= b;
    std::memcpy(to + i, &a, 8);
  }
}

void BM_ReadTwoWriteOne(benchmark::State& state) {
  const std::size_t bytes = 128 << 10;
  std::vector<std::uint8_t> from(2 * bytes, 1), to(bytes, 0);
  auto pass = ReadTwoWriteOneWords;
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx512f"))
    pass = ReadTwoWriteOneAvx512;
  else if (__builtin_cpu_supports("avx2"))
    pass = ReadTwoWriteOneAvx2;
#endif
  for (auto _ : state) {
    pass(from.data(), to.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ReadTwoWriteOne);

// The definition word for word: the index buffer first, then one map
// evaluation and one bounds-checked pixel write per walk position.
void LiteralDecode(TextureBuffer& buffer, const ViewState& view, TDIB& surface) {
  const std::int32_t w = view.width, h = view.height;
  std::vector<std::uint8_t> entries(static_cast<std::size_t>(w) * h, 0);
  buffer.SetPosition(view.offset);
  if (view.bpp == 4) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w / 2) * h, 0);
    buffer.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      entries[2 * k] = bytes[k] & 0x0F;
      entries[2 * k + 1] = bytes[k] >> 4;
    }
  } else {
    buffer.Read(entries.data(), static_cast<std::int32_t>(entries.size()));
  }
  surface.FillPixels(0);
  for (std::int32_t y = 0; y < surface.Height(); ++y)
    for (std::int32_t x = 0; x < surface.Width(); ++x) {
      const SwizzlePlace p = SwizzleMap(surface.Width(), x, y);
      if (p.index < static_cast<std::int64_t>(entries.size()))
        surface.WritePixel(p.x, p.y, entries[static_cast<std::size_t>(p.index)]);
    }
}

std::vector<std::uint8_t> LiteralEncode(const TDIB& picture, const ViewState& view) {
  std::vector<std::uint8_t> entries(static_cast<std::size_t>(view.width) * view.height, 0);
  for (std::int32_t y = 0; y < picture.Height(); ++y)
    for (std::int32_t x = 0; x < picture.Width(); ++x) {
      const SwizzlePlace p = SwizzleMap(picture.Width(), x, y);
      if (p.index < static_cast<std::int64_t>(entries.size()))
        entries[static_cast<std::size_t>(p.index)] = static_cast<std::uint8_t>(picture.ReadPixel(p.x, p.y));
    }
  if (view.bpp != 4) return entries;
  const std::size_t bytes = static_cast<std::size_t>(view.width / 2) * view.height;
  for (std::size_t k = 0; k < bytes; ++k)
    entries[k] = static_cast<std::uint8_t>(entries[2 * k] | (entries[2 * k + 1] << 4));
  entries.resize(bytes);
  return entries;
}

void BM_DecodeLiteral(benchmark::State& state) {
  const ViewState view = View(state);
  TextureBuffer archive = RandomArchive(static_cast<std::size_t>(TextureByteCount(view)));
  TDIB surface = ViewSurface(view.width, view.height);
  for (auto _ : state) {
    LiteralDecode(archive, view, surface);
    benchmark::DoNotOptimize(surface.Bits());
  }
}
BENCHMARK(BM_DecodeLiteral)->Args({512, 512, 8})->Args({512, 512, 4})->Unit(benchmark::kMicrosecond);

void BM_Decode(benchmark::State& state) {
  const ViewState view = View(state);
  const TextureBuffer archive = RandomArchive(static_cast<std::size_t>(TextureByteCount(view)));
  TDIB surface = ViewSurface(view.width, view.height);
  for (auto _ : state) {
    DecodeView(archive, view, surface);
    benchmark::DoNotOptimize(surface.Bits());
  }
  state.SetBytesProcessed(state.iterations() * TextureByteCount(view));
}
BENCHMARK(BM_Decode)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

TDIB RandomPicture(std::int32_t w, std::int32_t h) {
  TDIB picture = ViewSurface(w, h);
  std::mt19937 rng(2);
  for (std::size_t i = 0; i < picture.StoreSize(); ++i)
    picture.Bits()[i] = static_cast<std::uint8_t>(rng() & 15);
  return picture;
}

void BM_EncodeLiteral(benchmark::State& state) {
  const ViewState view = View(state);
  const TDIB picture = RandomPicture(view.width, view.height);
  for (auto _ : state) benchmark::DoNotOptimize(LiteralEncode(picture, view));
}
BENCHMARK(BM_EncodeLiteral)->Args({512, 512, 8})->Args({512, 512, 4})->Unit(benchmark::kMicrosecond);

// Straight into the texture's bytes, as import does when the texture lies
// inside the archive.
void BM_Encode(benchmark::State& state) {
  const ViewState view = View(state);
  const TDIB picture = RandomPicture(view.width, view.height);
  std::vector<std::uint8_t> texture(static_cast<std::size_t>(TextureByteCount(view)));
  for (auto _ : state) {
    EncodeViewInto(picture, view, texture);
    benchmark::DoNotOptimize(texture.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * TextureByteCount(view));
}
BENCHMARK(BM_Encode)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

// Into new bytes, which are zeroed first.
void BM_EncodeView(benchmark::State& state) {
  const ViewState view = View(state);
  const TDIB picture = RandomPicture(view.width, view.height);
  for (auto _ : state) benchmark::DoNotOptimize(EncodeView(picture, view));
  state.SetBytesProcessed(state.iterations() * TextureByteCount(view));
}
BENCHMARK(BM_EncodeView)->Args({512, 512, 8})->Args({512, 512, 4})->Unit(benchmark::kMicrosecond);

// The layouts beside the block arrangement: args width, height, depth and
// the layout's code.
ViewState LayoutView(const benchmark::State& state) {
  ViewState view = View(state);
  view.layout = static_cast<TextureLayout>(state.range(3));
  return view;
}

void BM_DecodeLayout(benchmark::State& state) {
  const ViewState view = LayoutView(state);
  const TextureBuffer archive = RandomArchive(static_cast<std::size_t>(TextureByteCount(view)));
  TDIB surface = ViewSurface(view.width, view.height);
  for (auto _ : state) {
    DecodeView(archive, view, surface);
    benchmark::DoNotOptimize(surface.Bits());
  }
  state.SetBytesProcessed(state.iterations() * TextureByteCount(view));
}
BENCHMARK(BM_DecodeLayout)->Args({512, 512, 8, 1})->Args({512, 512, 4, 1})->Args({512, 512, 4, 3})
    ->Unit(benchmark::kMicrosecond);

void BM_EncodeLayout(benchmark::State& state) {
  const ViewState view = LayoutView(state);
  const TDIB picture = RandomPicture(view.width, view.height);
  std::vector<std::uint8_t> texture(static_cast<std::size_t>(TextureByteCount(view)));
  for (auto _ : state) {
    EncodeViewInto(picture, view, texture);
    benchmark::DoNotOptimize(texture.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * TextureByteCount(view));
}
BENCHMARK(BM_EncodeLayout)->Args({512, 512, 8, 1})->Args({512, 512, 4, 3})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rastik
