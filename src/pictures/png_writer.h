#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/write_limit.h"
#include "texture/tdib.h"

namespace rastik {

// Export PNG: the surface as an indexed PNG that a paint program keeping
// indexed mode hands back index for index. A 4-bit view gives 4 bits a pixel
// and 16 palette entries (a texture holds the low nibble of each value), any
// other view 8 bits and 256 entries. PLTE is the surface's applied table;
// tRNS its fourth bytes as the console reads them, 128 being opaque: a byte b
// gives alpha round(b * 255 / 128), 255 from 128 on. Opaque entries at the
// end of the table are left out of tRNS, and so is tRNS when all are opaque.
// Throws Refusal kNothingToExport for an empty surface, Error "Out of memory".
std::vector<std::uint8_t> PngFileBytes(const TDIB& surface, std::int32_t viewBpp);

// Writes PngFileBytes to path with a safe replace: a failure leaves the file
// that was there. Throws as PngFileBytes, or the file layer's WriteError.
void WritePngFile(const std::string& path, const TDIB& surface, std::int32_t viewBpp, WriteLimit limit = {});

}  // namespace rastik
