// The .act loader on any bytes.
#include <cstdint>
#include <cstdlib>

#include "palette/act_file.h"

using namespace rastik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Palette p = ActPaletteFromBytes({data, size});
  for (std::size_t i = 0; i < kPaletteEntries; ++i) {
    if (p[4 * i + 3] != 0) std::abort();
    for (std::size_t c = 0; c < 3; ++c) {
      const std::size_t at = 3 * i + c;
      // Input that ends early must give 0 for the missing bytes; bytes from kActFileBytes on must
      // have no effect.
      const std::uint8_t want = at < size && at < kActFileBytes ? data[at] : 0;
      // Channel order flips: for entry 1, data[3] belongs in p[6].
      if (p[4 * i + 2 - c] != want) std::abort();
    }
  }
  return 0;
}
