/*
 * Finds long zero runs in a stretch of an archive. The constructor scans once, leaving a mark per
 * byte and running totals. Count subtracts two totals; Decode asks it first, then sends the marks
 * through the texture codec in the archive's place.
 */
#include "texture/blank_bytes.h"

#include <algorithm>

#include "texture/texture_codec.h"

namespace rastik {

BlankBytes::BlankBytes(std::span<const std::uint8_t> archive, std::int64_t begin, std::int64_t end)
    : begin_(std::clamp<std::int64_t>(begin, 0, static_cast<std::int64_t>(archive.size()))) {
  const auto size = static_cast<std::int64_t>(archive.size());
  end = std::clamp<std::int64_t>(end, begin_, size);
  marks_.assign(static_cast<std::size_t>(end - begin_), 0);
  // A margin of kBlankRun is enough: a run crossing an edge reaches full length within it, while
  // one starting past the end stays under 128 and is never filled.
  const std::int64_t from = std::max<std::int64_t>(0, begin_ - kBlankRun);
  const std::int64_t to = std::min<std::int64_t>(size, end + kBlankRun);
  for (std::int64_t i = from; i < to;) {
    if (archive[static_cast<std::size_t>(i)] != 0) {
      ++i;
      continue;
    }
    std::int64_t j = i + 1;
    while (j < to && archive[static_cast<std::size_t>(j)] == 0) ++j;
    // 0xFF leaves both nibbles non-zero for 4-bit views.
    if (j - i >= kBlankRun)
      std::fill(marks_.begin() + (std::max(i, begin_) - begin_), marks_.begin() + (std::max(std::min(j, end), begin_) - begin_),
                std::uint8_t{0xFF});
    i = j;
  }
  before_.assign(marks_.size() + 1, 0);
  for (std::size_t k = 0; k < marks_.size(); ++k) before_[k + 1] = before_[k] + (marks_[k] != 0);
}

std::int64_t BlankBytes::Count(std::int64_t from, std::int64_t to) const {
  const auto n = static_cast<std::int64_t>(marks_.size());
  // Bytes outside the stretch count as not blank; a reversed range gives 0.
  from = std::clamp<std::int64_t>(from - begin_, 0, n);
  to = std::clamp<std::int64_t>(to - begin_, from, n);
  return before_[static_cast<std::size_t>(to)] - before_[static_cast<std::size_t>(from)];
}

bool BlankBytes::Decode(const ViewState& view, TDIB& grid) const {
  if (Count(view.offset, std::int64_t{view.offset} + TextureByteCount(view)) == 0) return false;
  ViewState at = view;
  // marks_[0] stands for archive byte begin_.
  at.offset = static_cast<std::int32_t>(view.offset - begin_);
  grid.Resize(view.width, view.height, 8);
  DecodeView(marks_, at, grid);
  return true;
}

}  // namespace rastik
