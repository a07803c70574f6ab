#pragma once

#include <cstddef>
#include <cstdint>

namespace rastik::tim2 {

// TIM2 layout, little-endian throughout. File header: the magic "TIM2",
// version, alignment (0: the first picture header follows at 16, otherwise
// at 128), picture count, 8 bytes not used.
inline constexpr std::size_t kVersionAt = 4;
inline constexpr std::size_t kAlignmentAt = 5;
inline constexpr std::size_t kPictureCountAt = 6;
inline constexpr std::size_t kFileHeaderSize = 16;

// Picture header, from its start: total size, palette size, pixel data size,
// header size, palette entries, picture format, mipmap count, palette type,
// image type, width, height; then the console's register values up to 48.
// The pixels follow the header, the palette follows the pixels.
inline constexpr std::size_t kTotalSizeAt = 0;
inline constexpr std::size_t kPaletteSizeAt = 4;
inline constexpr std::size_t kPixelDataSizeAt = 8;
inline constexpr std::size_t kHeaderSizeAt = 12;
inline constexpr std::size_t kPaletteEntriesAt = 14;
inline constexpr std::size_t kMipmapCountAt = 17;
inline constexpr std::size_t kPaletteTypeAt = 18;
inline constexpr std::size_t kImageTypeAt = 19;
inline constexpr std::size_t kWidthAt = 20;
inline constexpr std::size_t kHeightAt = 22;
inline constexpr std::size_t kPictureHeaderSize = 48;

inline constexpr std::uint8_t kImageType4Bit = 4;
inline constexpr std::uint8_t kImageType8Bit = 5;

// Palette type: the low nibble is the entry format (1: 16-bit, 2: 24-bit,
// 3: 32-bit); 8 in the high nibble says the entries are in plain order
// rather than the console's block order.
inline constexpr std::uint8_t kPalette32Bit = 3;
inline constexpr std::uint8_t kPlainOrderFlag = 0x80;

}  // namespace rastik::tim2
