#include "pictures/bmp_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "common/error.h"
#include "common/file_io.h"
#include "common/little_endian.h"
#include "pictures/qt_decode.h"

namespace rastik {
namespace {

static_assert(kMaxBmpPixels * 4 <= kMaxQtPictureBytes, "Qt must be let to hold the largest BMP");

// BMP layout: a 14-byte file header ("BM", file size, two reserved words,
// offset of the pixel data), an info header whose first field is its own
// size, bit-field masks after a 40-byte header, a colour table, the pixels.
constexpr std::int64_t kFileHeaderSize = 14;
constexpr std::int32_t kCoreHeader = 12;  // OS/2 1.x: 16-bit width and height
constexpr std::int32_t kInfoHeader = 40;
constexpr std::int32_t kOs2Header = 64;
constexpr std::int32_t kV4Header = 108;
constexpr std::int32_t kV5Header = 124;

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;

[[noreturn]] void NotValid() { throw Error(kBitmapNotValid); }
[[noreturn]] void CutShort() { throw Error(kStreamReadError); }

// Whether RLE data holds the whole picture: it reaches the end-of-bitmap code,
// or its rows are all done, before the file ends. Every step eats at least
// two bytes, so this ends after at most half the file.
bool RunLengthDataComplete(std::span<const std::uint8_t> data, std::int64_t width,
                           std::int64_t height, bool fourBit) {
  std::size_t i = 0;
  std::int64_t x = 0;
  std::int64_t y = 0;
  while (y < height && !(y == height - 1 && x >= width)) {
    if (data.size() - i < 2) return false;
    const std::uint8_t count = data[i];
    const std::uint8_t code = data[i + 1];
    i += 2;
    if (count != 0) {  // a run of `count` pixels
      x += count;
      continue;
    }
    switch (code) {
      case 0:  // end of row
        x = 0;
        ++y;
        break;
      case 1:  // end of bitmap
        return true;
      case 2:  // move right and up; the decoder stops a move at the last row
        if (data.size() - i < 2) return false;
        x += data[i];
        y = std::min(y + data[i + 1], height - 1);
        i += 2;
        break;
      default: {  // `code` literal pixels, padded to a whole word
        std::size_t bytes = fourBit ? (code + 1u) / 2 : code;
        bytes += bytes & 1;
        if (data.size() - i < bytes) return false;
        i += bytes;
        x += code;
      }
    }
  }
  return true;
}

struct Layout {
  std::int32_t width;
  std::int32_t height;
  bool runLength;
  // A 1-bit picture with both colours in its table: where the first entry starts.
  std::optional<std::size_t> twoColourTable;
  std::size_t tableEntrySize;
};

// Checks everything Qt's decoder would take on trust: that the form is one it
// reads, that the size is sane, and that the file holds what the header
// promises. Qt would otherwise return a partly filled picture for a short file.
Layout CheckLayout(std::span<const std::uint8_t> file) {
  const std::int64_t size = static_cast<std::int64_t>(file.size());
  if (std::memcmp(file.data(), "BM", std::min<std::size_t>(file.size(), 2)) != 0) NotValid();
  if (size < kFileHeaderSize + 4) CutShort();
  const std::uint8_t* p = file.data();
  const std::uint32_t headerSize = ReadLE32(p + 14);
  if (headerSize != kCoreHeader && headerSize != kInfoHeader && headerSize != kOs2Header &&
      headerSize != kV4Header && headerSize != kV5Header)
    NotValid();
  if (size < kFileHeaderSize + headerSize) CutShort();

  const std::uint8_t* h = p + kFileHeaderSize;
  std::int64_t width, height;
  std::uint32_t planes, bits, compression = kRgb, coloursUsed = 0;
  if (headerSize == kCoreHeader) {
    width = static_cast<std::int16_t>(ReadLE16(h + 4));
    height = static_cast<std::int16_t>(ReadLE16(h + 6));
    planes = ReadLE16(h + 8);
    bits = ReadLE16(h + 10);
  } else {
    width = static_cast<std::int32_t>(ReadLE32(h + 4));
    height = static_cast<std::int32_t>(ReadLE32(h + 8));
    planes = ReadLE16(h + 12);
    bits = ReadLE16(h + 14);
    compression = ReadLE32(h + 16);
    coloursUsed = ReadLE32(h + 32);
  }
  if (planes != 1) NotValid();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) NotValid();
  const bool formOk = compression == kRgb || (compression == kRle4 && bits == 4) ||
                      (compression == kRle8 && bits == 8) ||
                      (compression == kBitFields && (bits == 16 || bits == 32));
  if (!formOk) NotValid();
  height = height < 0 ? -height : height;  // negative: rows top-down
  const bool runLength = compression == kRle4 || compression == kRle8;
  if (width <= 0 || height <= 0 ||
      width * height > (runLength ? kMaxRunLengthPixels : kMaxBmpPixels))
    NotValid();

  std::int64_t tableStart = kFileHeaderSize + headerSize;
  if (compression == kBitFields && headerSize < kV4Header) tableStart += 12;
  std::int64_t colours = 0;
  if (bits <= 8) {
    colours = coloursUsed ? coloursUsed : std::int64_t{1} << bits;
    if (colours > 256) NotValid();
  }
  const std::int64_t tableEnd = tableStart + colours * (headerSize == kCoreHeader ? 3 : 4);
  if (size < tableEnd) CutShort();

  // A pixel offset that points into the headers is ignored, as Qt does.
  const std::int64_t offset = static_cast<std::int32_t>(ReadLE32(p + 10));
  const std::int64_t dataStart = std::max(offset, tableEnd);
  if (size < dataStart) CutShort();
  if (runLength) {
    if (!RunLengthDataComplete(file.subspan(static_cast<std::size_t>(dataStart)), width, height,
                               compression == kRle4))
      CutShort();
  } else {
    const std::int64_t stride = ((width * bits + 31) / 32) * 4;
    if (size - dataStart < stride * height) CutShort();
  }
  std::optional<std::size_t> twoColourTable;
  if (bits == 1 && colours == 2) twoColourTable = static_cast<std::size_t>(tableStart);
  return {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), runLength, twoColourTable,
          headerSize == kCoreHeader ? 3u : 4u};
}

// Qt turns a two-colour picture around so that index 0 is the lighter colour;
// an import must see the indices the file holds.
void PutBackFileOrder(IndexedPicture& picture, std::span<const std::uint8_t> file, const Layout& layout) {
  const auto fileColour = [&](std::size_t i) {
    const std::uint8_t* e = file.data() + *layout.twoColourTable + i * layout.tableEntrySize;
    return static_cast<std::uint32_t>(e[2] << 16 | e[1] << 8 | e[0]);
  };
  auto& colours = picture.Colours();
  if (fileColour(0) == fileColour(1) || colours[0] != fileColour(1) || colours[1] != fileColour(0)) return;
  std::swap(colours[0], colours[1]);
  for (std::int32_t y = 0; y < picture.Height(); ++y) {
    std::uint8_t* row = picture.Row(y);
    for (std::int32_t x = 0; x < picture.Width(); ++x) row[x] ^= 1;
  }
}

}  // namespace

Picture DecodeBmp(std::span<const std::uint8_t> file) {
  if (file.empty()) return {};
  const Layout layout = CheckLayout(file);

  // RLE may skip pixels, which Qt leaves as it finds them; it decodes into
  // a picture of the right size and format that it is given.
  const QtDecode how{"bmp", kBitmapNotValid, true, layout.runLength ? layout.width : 0,
                     layout.runLength ? layout.height : 0};
  Picture picture = DecodeWithQt(file, how);
  if (IndexedPicture* indexed = picture.Indexed(); indexed && layout.twoColourTable)
    PutBackFileOrder(*indexed, file, layout);
  return picture;
}

Picture ReadBmpFile(const std::string& path) {
  return DecodeBmp(ReadWholeFile(path));
}

}  // namespace rastik
