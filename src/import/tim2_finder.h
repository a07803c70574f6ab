#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "bookmarks/bookmark_node.h"
#include "common/scan_control.h"

namespace rastik {

// A TIM2 picture stored inside the archive.
struct FoundTim2 {
  std::int32_t offset = 0;  // where its "TIM2" starts
  // Named "TIM2 at h1A40" after that offset; it points at the picture's pixel
  // rows with the picture's width, height and depth (4 or 8), and holds the
  // colour table a surface of that depth takes from the picture on import.
  TBookmarkNode bookmark;
};

struct Tim2Scan {
  std::vector<FoundTim2> pictures;  // lowest offset first
  bool complete = true;             // false when stopped; `pictures` then holds those found before
};

// Every place of the archive where a TIM2 file starts that Open TM2 would
// take: the magic, a version it reads, and a first picture whose headers,
// pixel rows and palette entries lie inside the archive. Anything else is
// passed over; nothing past the archive's end is read. Only the first 2 GiB
// - 1 bytes are searched, as far as a signed 32-bit offset reaches.
Tim2Scan FindTim2Pictures(std::span<const std::uint8_t> archive, const ScanControl& control = {});

}  // namespace rastik
