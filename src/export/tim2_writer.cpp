/*
 * Builds a one-picture TIM2 image wholly in memory, then hands it to the file layer. The bytes run
 * in four consecutive parts: file header, picture header, pixel rows, palette. All sizes are
 * worked out first, because the buffer is allocated once and the header fields repeat the same
 * numbers. Both refusals come before the allocation, so a rejected surface never reaches the path.
 */
#include "export/tim2_writer.h"

#include <algorithm>
#include <new>

#include "common/error.h"
#include "common/file_io.h"
#include "common/little_endian.h"
#include "export/picture_export.h"
#include "import/tim2_format.h"
#include "palette/stored_palette.h"

namespace rastik {

using namespace tim2;

std::vector<std::uint8_t> Tim2FileBytes(const TDIB& surface, std::int32_t viewBpp) {
  if (surface.IsEmpty()) throw Refusal(kNothingToExport);
  const std::int32_t width = surface.Width();
  const std::int32_t height = surface.Height();
  // The header keeps each side in 16 bits. The limit also keeps the 32-bit sizes in range: 65535 x
  // 65535 is 4294836225 bytes, which leaves 131070 below the 32-bit maximum for header and
  // palette.
  if (width > 0xFFFF || height > 0xFFFF) throw Refusal(kTim2TooLarge);

  const bool fourBit = viewBpp == 4;
  const std::size_t rowBytes = fourBit ? static_cast<std::size_t>(width) / 2 : static_cast<std::size_t>(width);
  const std::size_t pixelBytes = rowBytes * static_cast<std::size_t>(height);
  const std::size_t entries = fourBit ? kFourBitPaletteEntries : kPaletteEntries;
  const std::size_t paletteBytes = 4 * entries;
  const std::size_t pixelStart = kFileHeaderSize + kPictureHeaderSize;

  std::vector<std::uint8_t> file;
  try {
    file.assign(pixelStart + pixelBytes + paletteBytes, 0);
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemory);
  }
  std::copy_n("TIM2", 4, file.begin());
  file[kVersionAt] = 4;
  file[kAlignmentAt] = 0;
  WriteLE16(&file[kPictureCountAt], 1);

  // The console's register values stay 0: readers take the picture from the
  // fields before them.
  std::uint8_t* header = &file[kFileHeaderSize];
  WriteLE32(header + kTotalSizeAt, static_cast<std::uint32_t>(kPictureHeaderSize + pixelBytes + paletteBytes));
  WriteLE32(header + kPaletteSizeAt, static_cast<std::uint32_t>(paletteBytes));
  WriteLE32(header + kPixelDataSizeAt, static_cast<std::uint32_t>(pixelBytes));
  WriteLE16(header + kHeaderSizeAt, static_cast<std::uint16_t>(kPictureHeaderSize));
  WriteLE16(header + kPaletteEntriesAt, static_cast<std::uint16_t>(entries));
  header[kMipmapCountAt] = 1;
  header[kPaletteTypeAt] = kPalette32Bit;  // 8-bit: block order, as the console keeps it
  header[kImageTypeAt] = fourBit ? kImageType4Bit : kImageType8Bit;
  WriteLE16(header + kWidthAt, static_cast<std::uint16_t>(width));
  WriteLE16(header + kHeightAt, static_cast<std::uint16_t>(height));

  // 8-bit rows one byte a pixel; 4-bit rows two pixels a byte, the left one
  // in the low nibble. A 4-bit texture holds only the low nibble of a value.
  std::uint8_t* out = &file[pixelStart];
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::size_t j = 0; j < rowBytes; ++j) {
      // Halving the width rounds down, so x + 1 stays inside the row: width 5 gives j 0 and 1,
      // reading pixels 0 to 3. Left 3 and right 10 pack to 0xA3.
      const auto x = static_cast<std::int32_t>(fourBit ? 2 * j : j);
      if (fourBit)
        out[j] = static_cast<std::uint8_t>((surface.ReadPixel(x, y) & 0x0F) | (surface.ReadPixel(x + 1, y) & 0x0F) << 4);
      else
        out[j] = static_cast<std::uint8_t>(surface.ReadPixel(x, y));
    }
    out += rowBytes;
  }

  StoredPalette stored = ToStoredForm(surface.AppliedTable());
  if (!fourBit) SwapPaletteBlocks(stored);
  // The row loop has left out just past the last pixel, where the palette belongs. At 4 bits only
  // the first entries are copied, as many as the header announces.
  std::copy_n(stored.begin(), paletteBytes, out);
  return file;
}

void WriteTim2File(const std::string& path, const TDIB& surface, std::int32_t viewBpp, WriteLimit limit) {
  WriteWholeFile(path, Tim2FileBytes(surface, viewBpp), limit);
}

}  // namespace rastik
