#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "texture/colour_table.h"
#include "texture/view_state.h"

namespace rastik {

// A remembered place in the archive and the way to look at it. No field is
// checked: a bookmark holds whatever the view held, or a file said.
struct TBookmarkNode {
  TBookmarkNode() = default;
  // The palette is copied in after construction.
  TBookmarkNode(std::string name, std::int32_t offset, std::int32_t width, std::int32_t height,
                std::int32_t bpp)
      : Name(std::move(name)), Offset(offset), Width(width), Height(height), Bpp(bpp) {}

  std::string Name;  // 8-bit text in Windows-1252, as the list files store it
  std::int32_t Offset = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Bpp = 0;
  rastik::Palette Palette{};
  TextureLayout Layout = TextureLayout::kSwizzled;  // kept beside the records of a list file
  // The size the texture is stored at when larger than Width x Height, as
  // ViewState has it; kept beside the records too.
  std::int32_t StoredWidth = 0;
  std::int32_t StoredHeight = 0;

  bool operator==(const TBookmarkNode&) const = default;
};

// The place a bookmark puts the view at.
inline ViewState ViewOf(const TBookmarkNode& bookmark) {
  return {bookmark.Offset,        bookmark.Width,       bookmark.Height,      bookmark.Bpp,
          bookmark.Layout,        bookmark.StoredWidth, bookmark.StoredHeight};
}

}  // namespace rastik
