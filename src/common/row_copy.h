#pragma once

#include <cstddef>
#include <cstdint>

namespace rastik {

// Copies `rows` rows of `bytes` bytes each, row y from from + y * fromStride
// to to + y * toStride; strides may be negative, rows must not overlap. Rows
// of a few hundred bytes are copied with vector moves of the processor's
// width: a library memcpy call per row costs some processors several times
// the moves themselves.
void CopyRows(std::uint8_t* to, std::ptrdiff_t toStride, const std::uint8_t* from, std::ptrdiff_t fromStride,
              std::int64_t bytes, std::int64_t rows);

}  // namespace rastik
