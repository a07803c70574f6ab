#pragma once

#include <cstdint>

namespace rastik {

// Where the shown texture lies in the archive and what shape it has. Nothing
// limits the values: every user of them copes with sizes of zero or less,
// negative offsets and depths other than 4 or 8 (decoded as 8).
struct ViewState {
  std::int32_t offset = 0;
  std::int32_t width = 512;
  std::int32_t height = 512;
  std::int32_t bpp = 4;

  bool operator==(const ViewState&) const = default;
};

}  // namespace rastik
