#include "pictures/png_reader.h"

#include <algorithm>
#include <cstring>

#include "common/error.h"
#include "common/file_io.h"
#include "pictures/qt_decode.h"

namespace rastik {
namespace {

// PNG layout: an 8-byte signature, then chunks of a big-endian data length,
// a 4-letter type, the data and a CRC, IHDR first and IEND last.
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kChunkFrame = 12;  // length, type, CRC
constexpr std::uint32_t kIhdrSize = 13;
constexpr std::uint8_t kPaletteColourType = 3;

[[noreturn]] void NotValid() { throw Error(kPngNotValid); }
[[noreturn]] void CutShort() { throw Error(kPngCutShort); }

std::uint32_t ReadBE32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

struct Header {
  std::uint8_t bitDepth;
  std::uint8_t colourType;
};

// Checks what Qt would leave to libpng, which reads a file's last chunks only
// after the pixels: that every chunk up to IEND is whole, so that a file still
// being written is told apart from a damaged one, and that the size is sane.
Header CheckLayout(std::span<const std::uint8_t> file) {
  const std::size_t size = file.size();
  if (size > 0 && std::memcmp(file.data(), kSignature, std::min(size, sizeof kSignature)) != 0) NotValid();

  // IHDR comes first: width, height, bit depth, colour type and three more bytes.
  constexpr std::size_t kIhdrAt = sizeof kSignature;
  if (size >= kIhdrAt + 8 && (ReadBE32(file.data() + kIhdrAt) != kIhdrSize ||
                              std::memcmp(file.data() + kIhdrAt + 4, "IHDR", 4) != 0))
    NotValid();
  if (size < kIhdrAt + kChunkFrame + kIhdrSize) CutShort();
  const std::uint8_t* ihdr = file.data() + kIhdrAt + 8;
  const std::int64_t width = ReadBE32(ihdr);
  const std::int64_t height = ReadBE32(ihdr + 4);
  const Header header{ihdr[8], ihdr[9]};
  const std::int64_t maxPixels = header.bitDepth == 16 ? kMaxPngPixels / 2 : kMaxPngPixels;
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF || width * height > maxPixels)
    NotValid();

  for (std::size_t at = kIhdrAt + kChunkFrame + kIhdrSize;;) {
    if (size - at < 8) CutShort();
    const std::uint32_t length = ReadBE32(file.data() + at);
    if (length > 0x7FFFFFFFu) NotValid();  // the format's own bound
    if (size - at - 8 < std::uint64_t{length} + 4) CutShort();
    if (std::memcmp(file.data() + at + 4, "IEND", 4) == 0) return header;
    at += kChunkFrame + length;
  }
}

}  // namespace

Picture DecodePng(std::span<const std::uint8_t> file) {
  const Header header = CheckLayout(file);
  // Qt gives grey files of 1 to 4 bits as indexed pictures too; only a
  // palette file's indices are the ones its maker chose.
  return DecodeWithQt(file, QtDecode{"png", kPngNotValid, header.colourType == kPaletteColourType});
}

Picture ReadPngFile(const std::string& path) {
  return DecodePng(ReadWholeFile(path));
}

}  // namespace rastik
