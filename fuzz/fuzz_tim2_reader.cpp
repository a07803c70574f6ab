// The TIM2 reader on any file.
#include <cstdint>
#include <cstdlib>
#include <variant>

#include "import/tim2_reader.h"

using namespace rastik;

// Input the reader refuses ends the run normally; a picture it accepts must pass each check, or
// the abort reports a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto read = ReadTim2({data, size});
  const auto* picture = std::get_if<Tim2Picture>(&read);
  if (!picture) return 0;
  if (picture->bitCount != 4 && picture->bitCount != 8) std::abort();
  if (picture->width < 1 || picture->height < 1) std::abort();
  // One byte per pixel at either depth: a 4-bit 16 x 4 picture needs 64 bytes here, not 32.
  if (picture->pixels.size() != static_cast<std::size_t>(picture->width) * picture->height) std::abort();
  if (picture->bitCount == 4)
    for (std::uint8_t p : picture->pixels)
      if (p > 15) std::abort();
  return 0;
}
