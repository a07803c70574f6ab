#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace rastik::testing {

// A TIM2 file built in the test: file header, the picture header at 16 (or
// 128 with a non-zero alignment byte), the pixel rows and the palette bytes.
struct Tim2Fixture {
  std::uint8_t version = 4;
  std::uint8_t alignment = 0;
  std::uint16_t pictures = 1;
  std::uint8_t imageType = 5;
  std::uint8_t paletteType = 3;
  std::uint16_t width = 16;
  std::uint16_t height = 4;
  std::uint16_t headerSize = 48;
  std::vector<std::uint8_t> pixelData;    // as the file holds it
  std::vector<std::uint8_t> paletteData;  // as the file holds it
  std::optional<std::int32_t> paletteSize;  // default: paletteData.size()
  std::optional<std::uint32_t> pixelDataSize;  // default: pixelData.size()

  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> f = {'T', 'I', 'M', '2', version, alignment,
                                   static_cast<std::uint8_t>(pictures),
                                   static_cast<std::uint8_t>(pictures >> 8)};
    f.resize(alignment != 0 ? 128 : 16, 0);
    const std::size_t p = f.size();
    f.resize(p + std::max<std::size_t>(headerSize, 24), 0);
    Put32(f, p + 4, static_cast<std::uint32_t>(paletteSize.value_or(static_cast<std::int32_t>(paletteData.size()))));
    Put32(f, p + 8, pixelDataSize.value_or(static_cast<std::uint32_t>(pixelData.size())));
    Put16(f, p + 12, headerSize);
    f[p + 18] = paletteType;
    f[p + 19] = imageType;
    Put16(f, p + 20, width);
    Put16(f, p + 22, height);
    f.insert(f.end(), pixelData.begin(), pixelData.end());
    f.insert(f.end(), paletteData.begin(), paletteData.end());
    return f;
  }

  static void Put16(std::vector<std::uint8_t>& f, std::size_t at, std::uint16_t v) {
    f[at] = static_cast<std::uint8_t>(v);
    f[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  static void Put32(std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
};

// Pixel rows in the file's form from one index per pixel, top row first: at
// 4 bits each byte holds a pair, the left pixel in the low nibble, and an odd
// last pixel is left out.
inline std::vector<std::uint8_t> Tim2Rows(const std::vector<std::uint8_t>& indices, int width, int height,
                                          int bits) {
  std::vector<std::uint8_t> rows;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = indices.data() + static_cast<std::size_t>(y) * width;
    if (bits == 8) {
      rows.insert(rows.end(), row, row + width);
      continue;
    }
    for (int j = 0; j < width / 2; ++j)
      rows.push_back(static_cast<std::uint8_t>((row[2 * j] & 15) | ((row[2 * j + 1] & 15) << 4)));
  }
  return rows;
}

}  // namespace rastik::testing
