/*
 * Turns layout codes into text and back; a word is looked up by comparing it with LayoutWord's
 * answer for each entry of kLayouts, so both directions share one table.
 */
#include "texture/texture_layout.h"

namespace rastik {

std::string_view LayoutName(TextureLayout layout) {
  switch (layout) {
    case TextureLayout::kSwizzled: return "swizzled";
    case TextureLayout::kLinear: return "linear";
    case TextureLayout::kLinearHighFirst: return "linear, high nibble first";
    case TextureLayout::kNative4: return "native 4-bit";
  }
  // Reached only by a value that is none of the four enumerators.
  return "swizzled";
}

std::string_view LayoutWord(TextureLayout layout) {
  switch (layout) {
    case TextureLayout::kSwizzled: return "swizzled";
    case TextureLayout::kLinear: return "linear";
    case TextureLayout::kLinearHighFirst: return "linear-high";
    case TextureLayout::kNative4: return "native4";
  }
  return "swizzled";
}

std::optional<TextureLayout> LayoutOfWord(std::string_view word) {
  for (TextureLayout layout : kLayouts)
    if (LayoutWord(layout) == word) return layout;
  return std::nullopt;
}

std::optional<TextureLayout> LayoutOfCode(std::uint8_t code) {
  // kNative4 has the highest value, so 3 converts and 4 gives nullopt.
  if (code > static_cast<std::uint8_t>(TextureLayout::kNative4)) return std::nullopt;
  return static_cast<TextureLayout>(code);
}

}  // namespace rastik
