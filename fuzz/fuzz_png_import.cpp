// Import PNG as a whole: the PNG reader through Qt, the index-exact import
// and the write-back into the archive, on a view of at most 64 x 64 pixels;
// then the view exported as PNG and as TIM2, which must read back to its
// pixels. The input starts with the view state (offset, width, height,
// depth), a byte that shapes the surface's palette, the archive's size in
// 16-byte steps and a byte whose bit 0 has every chunk's CRC made right, so
// that mutations get past libpng's checks to the pixel data; the rest is the
// PNG file.
#include <QtGlobal>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <variant>
#include <vector>

#include "common/error.h"
#include "export/tim2_writer.h"
#include "fuzz_input.h"
#include "import/tim2_reader.h"
#include "picture_import.h"
#include "pictures/png_reader.h"
#include "pictures/png_writer.h"

using namespace rastik;

namespace {

constexpr std::int32_t kSide = 64;

std::uint32_t BE32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// Pictures of millions of pixels are legal and are read, but only cost a
// fuzz run time: a few bytes of compressed data can announce them.
bool LargePicture(const std::vector<std::uint8_t>& f) {
  if (f.size() < 24) return false;
  return std::uint64_t{BE32(&f[16])} * BE32(&f[20]) > (1u << 16);
}

void FixCrcs(std::vector<std::uint8_t>& f) {
  for (std::size_t at = 8; at + 12 <= f.size();) {
    const std::uint32_t length = BE32(&f[at]);
    if (f.size() - at - 12 < length) break;
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, &f[at + 4], length + 4));
    for (int i = 0; i < 4; ++i) f[at + 8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    at += 12 + std::size_t{length};
  }
}

// What a view exports must come back as the texture holds it: at 4 bits the
// low nibble, and in TIM2 the last pixel of an odd row not at all.
void CheckExports(const TDIB& surface, std::int32_t bpp) {
  if (surface.IsEmpty()) return;
  const bool fourBit = bpp == 4;
  const std::uint32_t mask = fourBit ? 15 : 255;
  const Picture png = DecodePng(PngFileBytes(surface, bpp));
  if (!png.Indexed() || png.Width() != surface.Width() || png.Height() != surface.Height()) std::abort();
  const auto tim2 = ReadTim2(Tim2FileBytes(surface, bpp));
  const auto* picture = std::get_if<Tim2Picture>(&tim2);
  if (!picture || picture->width != surface.Width() || picture->height != surface.Height()) std::abort();
  for (std::int32_t y = 0; y < surface.Height(); ++y)
    for (std::int32_t x = 0; x < surface.Width(); ++x) {
      const std::uint32_t held = surface.ReadPixel(x, y) & mask;
      if (png.Indexed()->Index(x, y) != held) std::abort();
      const bool dropped = fourBit && surface.Width() % 2 == 1 && x == surface.Width() - 1;
      if (picture->pixels[static_cast<std::size_t>(y) * surface.Width() + x] != (dropped ? 0 : held)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // libpng's complaints about broken files would fill the log.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const auto [view, shape, archiveSize] = fuzz::TakeImportSetup(in, kSide);
  const bool fixCrcs = in.TakeByte() & 1;
  std::vector<std::uint8_t> file(in.Rest().begin(), in.Rest().end());
  if (LargePicture(file)) return 0;
  if (fixCrcs) FixCrcs(file);

  Picture picture;
  try {
    picture = DecodePng(file);
  } catch (const Error&) {
    return 0;
  }
  CheckExports(fuzz::CheckedImport(picture, view, shape, archiveSize), view.bpp);
  return 0;
}
