/*
 * Turns red, green, blue triples into the palette's blue, green, red, reserved entries, from bytes
 * in memory or from the start of a file.
 */
#include "palette/act_file.h"

#include <algorithm>

#include "common/file_io.h"

namespace rastik {

Palette ActPaletteFromBytes(std::span<const std::uint8_t> bytes) {
  std::array<std::uint8_t, kActFileBytes> act{};
  std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), act.size()), act.begin());
  Palette palette{};
  for (int i = 0; i < kPaletteEntries; ++i) {
    // Entry 1, file bytes 3, 4 and 5, lands at palette bytes 6, 5 and 4.
    palette[4 * i + 0] = act[3 * i + 2];
    palette[4 * i + 1] = act[3 * i + 1];
    palette[4 * i + 2] = act[3 * i + 0];
    palette[4 * i + 3] = 0;
  }
  return palette;
}

Palette LoadActPalette(const std::string& path) {
  return ActPaletteFromBytes(ReadFileStart(path, kActFileBytes));
}

}  // namespace rastik
