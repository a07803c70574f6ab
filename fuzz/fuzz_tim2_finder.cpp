// The TIM2 finder on any archive: every row it reports lies at a magic, in
// order, with its pixel rows inside the archive, and every place where the
// TIM2 reader takes a picture has that picture as its first row.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <variant>

#include "common/hex_unit.h"
#include "import/tim2_finder.h"
#include "import/tim2_import.h"
#include "import/tim2_reader.h"

using namespace rastik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> archive(data, size);
  const Tim2Scan scan = FindTim2Pictures(archive);
  if (!scan.complete) std::abort();
  std::size_t next = 0;
  for (std::size_t at = 0; at + 4 <= size; ++at) {
    if (std::memcmp(data + at, "TIM2", 4) != 0) continue;
    const std::string name = "TIM2 at " + FormatHexOffset(static_cast<std::int32_t>(at));
    // The rows of the file at this place, all of them after those before it.
    const std::size_t first = next;
    for (; next < scan.pictures.size() && scan.pictures[next].offset == static_cast<std::int32_t>(at); ++next) {
      const TBookmarkNode& b = scan.pictures[next].bookmark;
      if (b.Name.rfind(name, 0) != 0 || b.Layout != TextureLayout::kLinear) std::abort();
      if (b.Bpp != 4 && b.Bpp != 8) std::abort();
      const std::size_t rowBytes = static_cast<std::size_t>(b.Bpp == 4 ? b.Width / 2 : b.Width);
      if (b.Offset < static_cast<std::int32_t>(at) ||
          static_cast<std::size_t>(b.Offset) + rowBytes * static_cast<std::size_t>(b.Height) > size)
        std::abort();
    }
    const auto read = ReadTim2(archive.subspan(at));
    const auto* picture = std::get_if<Tim2Picture>(&read);
    if (!picture) continue;
    // What Open TM2 takes is the first row of its file.
    if (first == next) std::abort();
    const FoundTim2& found = scan.pictures[first];
    const TBookmarkNode& b = found.bookmark;
    if (found.picture != 1 || found.palette != 1) std::abort();
    if (b.Name != name + (found.severalPictures ? ", picture 1" : "")) std::abort();
    if (b.Width != picture->width || b.Height != picture->height || b.Bpp != picture->bitCount) std::abort();
    if (b.Offset != static_cast<std::int32_t>(at + picture->pixelStart)) std::abort();
    if (b.Palette != SurfacePalette(*picture, b.Bpp)) std::abort();
  }
  if (next != scan.pictures.size()) std::abort();
  return 0;
}
