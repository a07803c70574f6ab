#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "texture/tdib.h"
#include "texture/view_state.h"

namespace rastik {

// Runs of kBlankRun zero bytes or more are blank, as the padding between the
// records of an archive is. What a texture decodes from them looks alike at
// every start and width and says nothing of where a picture lies, so the
// measure of how picture-like a place is passes over it.
inline constexpr std::int64_t kBlankRun = 128;

// The blank bytes of a stretch of the archive.
class BlankBytes {
 public:
  // Marks the blank bytes of [begin, end), clipped to the archive; a run
  // that the stretch cuts counts whole.
  BlankBytes(std::span<const std::uint8_t> archive, std::int64_t begin, std::int64_t end);

  // How many of the bytes [from, to) are blank.
  std::int64_t Count(std::int64_t from, std::int64_t to) const;

  // Decodes the marks under the view into `grid`, sized as the view: not 0
  // where a pixel comes from a blank byte. False, and nothing decoded, when
  // none of the view's bytes is.
  bool Decode(const ViewState& view, TDIB& grid) const;

 private:
  std::int64_t begin_;
  std::vector<std::uint8_t> marks_;      // 0xFF for a blank byte of the stretch
  std::vector<std::int64_t> before_;     // blank bytes before each byte of the stretch, and the end
};

}  // namespace rastik
