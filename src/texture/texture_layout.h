#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace rastik {

// How a texture's pixels lie in the archive's bytes.
//  - kSwizzled: the console's 8-bit block arrangement (swizzle_map.h); 4-bit
//    textures as nibbles of it, the earlier entry in the low nibble.
//  - kLinear: rows in plain order, top row first; at 4 bits the earlier
//    pixel in the low nibble, as TIM2 pictures keep them.
//  - kLinearHighFirst: the same with the earlier pixel in the high nibble.
//  - kNative4: the console's own 4-bit arrangement in graphics memory
//    (native4_map.h).
enum class TextureLayout : std::uint8_t { kSwizzled = 0, kLinear = 1, kLinearHighFirst = 2, kNative4 = 3 };

inline constexpr TextureLayout kLayouts[] = {TextureLayout::kSwizzled, TextureLayout::kLinear,
                                             TextureLayout::kLinearHighFirst, TextureLayout::kNative4};

// Whether a texture of this depth can lie that way: the nibble orders and
// the console's 4-bit arrangement are for 4 bits alone.
constexpr bool LayoutFits(TextureLayout layout, std::int32_t bpp) {
  return layout == TextureLayout::kSwizzled || layout == TextureLayout::kLinear || bpp == 4;
}

// The layout a view is read and written in: its own where it fits the
// depth, the block arrangement where it does not.
constexpr TextureLayout EffectiveLayout(TextureLayout layout, std::int32_t bpp) {
  return LayoutFits(layout, bpp) ? layout : TextureLayout::kSwizzled;
}

// "swizzled", "linear", "linear, high nibble first", "native 4-bit".
std::string_view LayoutName(TextureLayout layout);
// The command line's words: "swizzled", "linear", "linear-high", "native4".
std::string_view LayoutWord(TextureLayout layout);
std::optional<TextureLayout> LayoutOfWord(std::string_view word);
// A stored code (0 to 3), as bookmark lists keep it; none for another.
std::optional<TextureLayout> LayoutOfCode(std::uint8_t code);

}  // namespace rastik
