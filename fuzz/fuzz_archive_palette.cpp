// Get palette at any offset of any archive, with any depth, and the palette
// search on what it read. The input starts with the offset and the depth;
// the rest is the archive.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_input.h"
#include "palette/archive_palette.h"
#include "palette/find_palette.h"

using namespace rastik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::int32_t offset = in.TakeInt32();
  const std::int32_t bpp = in.TakeInt32();
  TextureBuffer buffer;
  buffer.Assign(std::vector<std::uint8_t>(in.Rest().begin(), in.Rest().end()));

  const Palette palette = ReadArchivePalette(buffer, offset, bpp);
  const int entries = bpp == 4 ? 16 : kPaletteEntries;
  for (std::size_t i = 4 * static_cast<std::size_t>(entries); i < palette.size(); ++i)
    if (palette[i] != 0) std::abort();

  // A palette read whole from the archive is found there, at its place or earlier.
  const std::optional<std::int32_t> at = FindPalette(buffer, palette, entries, bpp);
  const bool whole = offset >= 0 && std::int64_t{offset} + 4 * entries <= buffer.Size();
  if (whole && (!at || *at > offset)) std::abort();
  if (at && (*at < 0 || std::int64_t{*at} + 4 * entries > buffer.Size())) std::abort();
  return 0;
}
