// Open BMP as a whole: the BMP reader, the import with its colour matching
// (index for index for indexed files) and the write-back into the archive,
// on a view of at most 64 x 64 pixels. The input starts with the view state (offset, width, height,
// depth), then a byte that shapes the surface's palette and the archive's
// size in 16-byte steps; the rest is the BMP file.
#include <cstdint>
#include <cstdlib>

#include "common/error.h"
#include "fuzz_input.h"
#include "picture_import.h"
#include "pictures/bmp_reader.h"

using namespace rastik;

namespace {

constexpr std::int32_t kSide = 64;

std::int64_t LE(std::span<const std::uint8_t> f, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(f[at + i]) << (8 * i);
  return bytes == 2 ? std::int64_t{static_cast<std::int16_t>(v)} : std::int64_t{static_cast<std::int32_t>(v)};
}

// Pictures of millions of pixels are legal and are read, but only cost a
// fuzz run time: a few bytes of run-length data can announce them.
bool LargePicture(std::span<const std::uint8_t> f) {
  if (f.size() < 26) return false;
  const bool core = LE(f, 14, 4) == 12;
  const std::int64_t w = core ? LE(f, 18, 2) : LE(f, 18, 4);
  const std::int64_t h = core ? LE(f, 20, 2) : LE(f, 22, 4);
  return std::abs(w) * std::abs(h) > (1 << 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const auto [view, shape, archiveSize] = fuzz::TakeImportSetup(in, kSide);
  const auto file = in.Rest();
  if (LargePicture(file)) return 0;

  Picture picture;
  try {
    picture = DecodeBmp(file);
  } catch (const Error&) {
    return 0;
  }
  fuzz::CheckedImport(picture, view, shape, archiveSize);
  return 0;
}
