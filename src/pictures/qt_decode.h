#pragma once

#include <cstdint>
#include <span>

#include "import/picture.h"

namespace rastik {

// The most a picture decoded through Qt may take in memory, and so the
// allocation limit Qt's readers are given: 2^28 pixels of 4 bytes.
inline constexpr std::int64_t kMaxQtPictureBytes = std::int64_t{1} << 30;

struct QtDecode {
  const char* format;    // Qt's name of the reader: "bmp", "png"
  const char* notValid;  // the message for a file Qt cannot read
  // Whether an indexed result (Qt's Mono or Indexed8) keeps its indices and
  // colour table; otherwise it gives its colours, as every other result does.
  bool keepIndices = true;
  // When set, Qt decodes into an Indexed8 picture of this size that starts
  // all index 0: run-length data may skip pixels, which Qt leaves as it finds them.
  std::int32_t blankWidth = 0;
  std::int32_t blankHeight = 0;
};

// Decodes a whole file with one of Qt's readers, which is told the format and
// never guesses it. Throws Error how.notValid when Qt cannot read the file
// and "Out of memory" when the blank picture cannot be had. Alpha plays no
// part in the colours.
Picture DecodeWithQt(std::span<const std::uint8_t> file, const QtDecode& how);

}  // namespace rastik
