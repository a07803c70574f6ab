/*
 * Checks TIM2 data and turns its indexed pictures into a colour table and one byte per pixel.
 * ReadTim2 goes through ReadTim2Header, which takes the first picture's start from the file header
 * and hands it to ReadTim2PictureHeader; that one does the bounds checks and reads the palette,
 * and the unpacking relies on them. NextTim2Picture gives the start for a further
 * ReadTim2PictureHeader call. Refusals come back as values, and nothing is kept between calls.
 */
#include "import/tim2_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/error.h"
#include "common/little_endian.h"
#include "import/tim2_format.h"
#include "palette/stored_palette.h"

namespace rastik {
namespace {

using namespace tim2;

// What this reader looks at: the file header up to the picture count, the
// picture header up to the height.
constexpr std::size_t kFileHeaderRead = kPictureCountAt + 2;
constexpr std::size_t kPictureHeaderRead = kHeightAt + 2;

Tim2Refusal Silent() { return {}; }
Tim2Refusal NotFound() { return {kGraphicDataNotFound}; }

// Bytes per palette entry for the low nibble of the palette type; 0 for none.
std::uint64_t PaletteEntrySize(std::uint8_t paletteType) {
  switch (paletteType & 0x0F) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    default: return 0;
  }
}

// Palettes keep four bytes an entry with blue first, so red and blue change places from the file's
// order: file bytes 10, 20, 30 are stored as 30, 20, 10 and then the fourth byte.
void SetEntry(Palette& p, std::size_t i, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
              std::uint8_t reserved) {
  p[4 * i + 0] = blue;
  p[4 * i + 1] = green;
  p[4 * i + 2] = red;
  p[4 * i + 3] = reserved;
}

// `entries` entries of `entrySize` bytes that the caller has checked lie in `data`.
void ReadPaletteEntries(std::span<const std::uint8_t> data, std::uint64_t entrySize,
                        std::size_t entries, Palette& palette) {
  for (std::size_t i = 0; i < entries; ++i) {
    const std::uint8_t* e = data.data() + i * entrySize;
    switch (entrySize) {
      case 2: {
        // 5 bits a component, red lowest; the top bit is not used.
        const std::uint16_t v = static_cast<std::uint16_t>(e[0] | (e[1] << 8));
        // The five bits go to the top of the byte and the low three stay 0, so a full 31 becomes
        // 248, not 255: 0x001F gives red 248, green 0, blue 0.
        const auto c = [v](int shift) { return static_cast<std::uint8_t>(((v >> shift) & 31) << 3); };
        SetEntry(palette, i, c(0), c(5), c(10), 128);
        break;
      }
      case 3: SetEntry(palette, i, e[0], e[1], e[2], 128); break;
      default: SetEntry(palette, i, e[0], e[1], e[2], e[3]); break;
    }
  }
}

}  // namespace

std::variant<Tim2FileHeader, Tim2Refusal> ReadTim2FileHeader(std::span<const std::uint8_t> file) {
  const std::uint64_t size = file.size();
  // The size is tested first, so the magic and the version byte lie in the file when they are
  // read.
  if (size <= kVersionAt || std::memcmp(file.data(), "TIM2", 4) != 0) return Silent();
  if (file[kVersionAt] != 3 && file[kVersionAt] != 4) return Silent();
  if (size < kFileHeaderRead) return NotFound();

  Tim2FileHeader header;
  header.firstPicture = file[kAlignmentAt] != 0 ? 128 : 16;
  header.pictures = ReadLE16(file.data() + kPictureCountAt);
  if (header.pictures == 0) return NotFound();
  return header;
}

std::variant<Tim2Header, Tim2Refusal> ReadTim2PictureHeader(std::span<const std::uint8_t> file,
                                                            std::uint64_t start, std::int32_t palette) {
  const std::uint64_t size = file.size();
  // The start is compared before the subtraction, which is unsigned and would wrap to a huge
  // remainder.
  if (start >= size || size - start <= kImageTypeAt) return NotFound();
  const std::uint8_t imageType = file[start + kImageTypeAt];
  // Judged before the length of the whole header, so a picture of another depth gets the depth
  // message even when its header is cut short.
  if (imageType != kImageType4Bit && imageType != kImageType8Bit) return Tim2Refusal{kGraphicDataDepth};
  if (size - start < kPictureHeaderRead) return NotFound();

  const std::uint8_t* header = file.data() + start;
  // Taken as signed: a size of 0x80000000 or more turns negative and then counts as no palette
  // data.
  const std::int32_t paletteSize = static_cast<std::int32_t>(ReadLE32(header + kPaletteSizeAt));
  const std::uint64_t pixelDataSize = ReadLE32(header + kPixelDataSizeAt);
  const std::uint64_t headerSize = ReadLE16(header + kHeaderSizeAt);
  const std::uint64_t colours = ReadLE16(header + kPaletteEntriesAt);
  const std::uint8_t paletteType = header[kPaletteTypeAt];
  const std::uint64_t width = ReadLE16(header + kWidthAt);
  const std::uint64_t height = ReadLE16(header + kHeightAt);
  if (width == 0 || height == 0) return NotFound();

  // Every sum below stays far inside 64 bits: the terms are at most 32 bits,
  // or the file's size.
  const bool fourBit = imageType == kImageType4Bit;
  const std::uint64_t pixelStart = start + headerSize;
  // Rounds down for an odd width: a 4-bit row of 5 pixels takes 2 bytes, which hold its first 4
  // pixels.
  const std::uint64_t rowBytes = fourBit ? width / 2 : width;
  if (pixelStart + rowBytes * height > size) return NotFound();

  // The entries of the palette data, and the first of the palette asked for.
  const std::uint64_t paletteStart = pixelStart + pixelDataSize;
  const std::uint64_t entrySize = PaletteEntrySize(paletteType);
  // Whole entries only: 50 bytes of 3-byte entries count as 16. The test on entrySize also keeps
  // the division from dividing by 0.
  const std::uint64_t dataEntries =
      entrySize != 0 && paletteSize > 0 ? static_cast<std::uint64_t>(paletteSize) / entrySize : 0;
  const std::uint64_t setSize = fourBit ? kFourBitPaletteEntries : kPaletteEntries;
  const std::uint64_t first = static_cast<std::uint64_t>(std::max(palette, 0)) * setSize;
  // With 64 entries at 4 bits, palette 1 starts at entry 16 and takes the 48 that remain, not just
  // its own 16. A start at or past the end gives 0 instead of wrapping the subtraction.
  const std::size_t entries =
      first < dataEntries ? static_cast<std::size_t>(std::min<std::uint64_t>(dataEntries - first, kPaletteEntries)) : 0;
  // With no entries to read, the palette's place does not matter and cannot cause a refusal.
  if (entries > 0 && paletteStart + (first + entries) * entrySize > size) return NotFound();

  Tim2Header picture;
  picture.bitCount = fourBit ? 4 : 8;
  picture.width = static_cast<std::int32_t>(width);
  picture.height = static_cast<std::int32_t>(height);
  picture.plainOrder = (paletteType & 0xF0) == kPlainOrderFlag || fourBit;
  picture.pixelStart = static_cast<std::uint32_t>(pixelStart);
  // Rounded up to whole sets: 40 colours at 4 bits, all present in the data, give (40 + 15) / 16 =
  // 3.
  const std::uint64_t sets = (std::min(colours, dataEntries) + setSize - 1) / setSize;
  picture.palettes = static_cast<std::int32_t>(std::max<std::uint64_t>(sets, 1));
  if (entries > 0)
    ReadPaletteEntries(file.subspan(static_cast<std::size_t>(paletteStart + first * entrySize)), entrySize, entries,
                       picture.palette);
  return picture;
}

std::variant<Tim2Header, Tim2Refusal> ReadTim2Header(std::span<const std::uint8_t> file) {
  const auto read = ReadTim2FileHeader(file);
  if (const auto* refusal = std::get_if<Tim2Refusal>(&read)) return *refusal;
  return ReadTim2PictureHeader(file, std::get<Tim2FileHeader>(read).firstPicture);
}

std::optional<std::uint64_t> NextTim2Picture(std::span<const std::uint8_t> file, std::uint64_t start) {
  const std::uint64_t size = file.size();
  if (start >= size || size - start < kPictureHeaderRead) return std::nullopt;
  const std::uint8_t* header = file.data() + start;
  const std::uint64_t total = ReadLE32(header + kTotalSizeAt);
  // The first operand is widened so that the sum is done in 64 bits; sizes near the 32-bit limit
  // would otherwise wrap to a small sum and pass the test below.
  const std::uint64_t parts = std::uint64_t{ReadLE16(header + kHeaderSizeAt)} + ReadLE32(header + kPixelDataSizeAt) +
                              ReadLE32(header + kPaletteSizeAt);
  // At least a header read long, so that a walk always moves on.
  if (total < std::max<std::uint64_t>(parts, kPictureHeaderRead) || total > size - start) return std::nullopt;
  return start + total;
}

std::variant<Tim2Picture, Tim2Refusal> ReadTim2(std::span<const std::uint8_t> file) {
  auto read = ReadTim2Header(file);
  if (auto* refusal = std::get_if<Tim2Refusal>(&read)) return *refusal;
  Tim2Picture picture;
  static_cast<Tim2Header&>(picture) = std::get<Tim2Header>(read);

  const std::size_t width = static_cast<std::size_t>(picture.width);
  const std::size_t height = static_cast<std::size_t>(picture.height);
  const bool fourBit = picture.bitCount == 4;
  const std::size_t rowBytes = fourBit ? width / 2 : width;
  try {
    picture.pixels.assign(width * height, 0);
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemory);
  }
  for (std::size_t y = 0; y < height; ++y) {
    // Needs no bounds check of its own: ReadTim2PictureHeader has refused rows that pass the
    // file's end. It works out rowBytes by the same rule, and the two must stay in step.
    const std::uint8_t* in = file.data() + picture.pixelStart + y * rowBytes;
    std::uint8_t* out = picture.pixels.data() + y * width;
    if (!fourBit) {
      std::memcpy(out, in, width);
      continue;
    }
    // Left pixel in the low nibble; an odd last pixel has no byte and stays 0.
    for (std::size_t j = 0; j < rowBytes; ++j) {
      out[2 * j] = in[j] & 0x0F;
      out[2 * j + 1] = in[j] >> 4;
    }
  }
  return picture;
}

}  // namespace rastik
