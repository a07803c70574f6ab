#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "import/tim2_reader.h"
#include "texture/tdib.h"
#include "texture/texture_buffer.h"
#include "texture/view_state.h"

namespace rastik {

struct Tim2ImportResult {
  // Where the archive's copy of the surface's palette was found and replaced
  // by the picture's; none when it was not found or the view is neither
  // 4 nor 8 bits deep (the surface's palette is then unchanged too).
  std::optional<std::int32_t> palettePosition;
};

// The colour table a surface takes from the picture when the import finds
// its palette in the archive: at an 8-bit view the entries in plain order
// (a file that keeps the block order has it undone), at any other depth the
// entries as the file gives them.
Palette SurfacePalette(const Tim2Header& picture, std::int32_t viewBpp);

// Puts a TIM2 picture over the texture the view points at. The picture is
// fitted to the view by keeping its bottom-left corner (cut or filled with 0,
// never scaled), swizzled and written at the view's offset. When the
// surface's palette is found in the archive (16 entries in plain order for a
// 4-bit view, 256 in block order for an 8-bit one) the picture's palette
// replaces it there, in place, and becomes the surface's palette.
// The caller shows the result by decoding the view again.
//
// Throws rastik::Error (a surface that cannot be made, no memory for the
// index buffer or for growing the archive) with the archive and the surface
// left as they were.
Tim2ImportResult ImportTim2(const Tim2Picture& picture, const ViewState& view, TDIB& surface,
                            TextureBuffer& buffer);

// The same for the bytes of a whole TIM2 file: ReadTim2, then ImportTim2. A
// file that gives no picture throws Refusal with the reader's message (empty
// for a file that is dropped without a word) and changes nothing.
Tim2ImportResult ImportTim2Data(std::span<const std::uint8_t> file, const ViewState& view, TDIB& surface,
                                TextureBuffer& buffer);

// Open TM2: the file at `path`, read whole, then ImportTim2Data. A file that
// cannot be read throws its error and changes nothing.
Tim2ImportResult ImportTim2File(const std::string& path, const ViewState& view, TDIB& surface,
                                TextureBuffer& buffer);

}  // namespace rastik
