#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rastik::demo {

// PS2 texture dictionaries written from the chunk format's public layout (see
// src/import/txd_dictionary.h), for the demo files, the tests, the fuzz
// seeds and the benchmarks. Every field a reader checks can be set to lie.

// Version stamps: 3.1.0.0 written the old way, 3.1.0.1, 3.3.0.2 and 3.6.0.3.
inline constexpr std::uint32_t kStamp310 = 0x00000310;
inline constexpr std::uint32_t kStamp3101 = 0x0401FFFF;
inline constexpr std::uint32_t kStamp3302 = 0x0C02FFFF;
inline constexpr std::uint32_t kStamp3603 = 0x1803FFFF;

// Raster formats: palette flags, mipmaps, entry formats.
inline constexpr std::uint16_t kPalette8 = 0x2000;
inline constexpr std::uint16_t kPalette4 = 0x4000;
inline constexpr std::uint16_t kMipmaps = 0x8000;
inline constexpr std::uint16_t kEntries8888 = 0x0500;
inline constexpr std::uint16_t kEntries1555 = 0x0100;

struct BuiltTexture {
  std::string name = "texture";
  std::string mask;
  std::array<std::uint8_t, 4> platform = {'P', 'S', '2', 0};
  std::int32_t width = 16;
  std::int32_t height = 4;
  std::int32_t depth = 8;
  std::uint16_t rasterFormat = kPalette8 | kEntries8888;
  std::uint16_t rasterVersion = 2;
  // The bytes of each level as stored; their number goes into TEX1 unless
  // `mipLevels` says otherwise.
  std::vector<std::vector<std::uint8_t>> levels;
  std::optional<std::int32_t> mipLevels;
  std::uint32_t spareLevelBytes = 0;  // room declared past the levels, as one real file has
  std::vector<std::uint8_t> palette;  // its stored entries; none for direct colour
  std::optional<std::uint32_t> pixelSize;    // declared, when not what is written
  std::optional<std::uint32_t> paletteSize;  // declared, when not what is written
};

struct BuiltDictionary {
  std::uint32_t stamp = kStamp3603;
  std::uint16_t device = 6;
  std::optional<std::uint16_t> count;  // when not the number of textures
  std::vector<BuiltTexture> textures;
};

// The bytes, and where their pieces lie, for tests that change them.
struct DictionaryBytes {
  std::vector<std::uint8_t> bytes;
  std::vector<std::size_t> textureAt;       // each texture chunk's header
  std::vector<std::size_t> rasterHeaderAt;  // each raster header's 64 bytes
  std::vector<std::size_t> dataAt;          // each data payload
  std::vector<std::vector<std::size_t>> levelAt;  // each level's first pixel byte
  std::vector<std::size_t> paletteAt;       // each palette's first entry (its data's end without one)
};

// The dictionary chunk: its struct, a texture chunk each (struct, name, mask,
// raster with its header and data, extension), an extension. From raster
// version 2 on, each level and the palette follow a 0x50-byte transfer
// header and levels are padded to 16 bytes.
DictionaryBytes BuildDictionary(const BuiltDictionary& dictionary);

}  // namespace rastik::demo
