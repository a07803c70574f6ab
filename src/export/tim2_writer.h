#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/write_limit.h"
#include "texture/tdib.h"

namespace rastik {

inline constexpr const char* kTim2TooLarge = "TIM2 pictures are at most 65535 x 65535 pixels.";

// Export TM2: the surface as a TIM2 file of one picture, which Open TM2 puts
// back unchanged, pixels and palette alike. A 4-bit view gives image type 4
// with 16 palette entries in plain order (the left pixel of each pair in the
// low nibble, so an odd width drops the last pixel of each row as the reader
// does); any other view gives image type 5 with 256 entries in the console's
// block order. Entries are 32 bits: red, green, blue and the fourth byte of
// the surface's applied table, unchanged.
// Throws Refusal kNothingToExport for an empty surface and kTim2TooLarge for
// a side above 65535 pixels.
std::vector<std::uint8_t> Tim2FileBytes(const TDIB& surface, std::int32_t viewBpp);

// Writes Tim2FileBytes to path with a safe replace: a failure leaves the
// file that was there. Throws the refusals above or the file layer's WriteError.
void WriteTim2File(const std::string& path, const TDIB& surface, std::int32_t viewBpp, WriteLimit limit = {});

}  // namespace rastik
