#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "bookmarks/bookmark_node.h"
#include "common/scan_control.h"

namespace rastik {

// One palette of a 4- or 8-bit picture of a TIM2 file stored inside the archive.
struct FoundTim2 {
  std::int32_t offset = 0;        // where its file's "TIM2" starts
  std::int32_t picture = 1;       // which picture of the file, from 1
  std::int32_t palette = 1;       // which palette of the picture, from 1
  bool severalPictures = false;   // whether the file holds more than one picture
  // Named after the file's offset, "TIM2 at h1A40", with ", picture 2" when
  // the file holds several and ", palette 3" past the first palette. It
  // points at the picture's pixel rows, in plain order (TextureLayout::kLinear),
  // with the picture's width, height and depth (4 or 8), and holds the colour
  // table a surface of that depth takes from that palette on import.
  TBookmarkNode bookmark;
};

struct Tim2Scan {
  // Lowest offset first; those of one file in its order of pictures, and
  // those of one picture in its order of palettes.
  std::vector<FoundTim2> pictures;
  bool complete = true;  // false when stopped; `pictures` then holds those found before
};

// Every 4- and 8-bit picture, with each of its palettes, of every TIM2 file
// that starts in the archive: the magic, a version Open TM2 reads, at least
// one picture. Its pictures are walked by their total sizes, on from a
// picture only when its total size holds its header, pixel data and palette
// data inside the archive; a later picture that fails this ends the walk
// unlisted, while the first is listed whenever Open TM2 takes it. A picture
// of another depth, or whose pixel rows or first palette's entries do not lie
// inside the archive, is passed over; a palette whose entries do not, ends
// its picture's list. The palettes past the first come only from a picture
// whose total size holds its parts inside the archive, and a file that
// starts inside the pictures of one listed before it gives its first row
// alone. Nothing past the archive's end is read. Only the first 2 GiB - 1
// bytes are searched, as far as a signed 32-bit offset reaches.
Tim2Scan FindTim2Pictures(std::span<const std::uint8_t> archive, const ScanControl& control = {});

}  // namespace rastik
