#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <stop_token>

namespace rastik {

// How a scan of the whole archive, run on a worker thread, talks to the
// thread that started it: `progress` (may be empty) is called on the worker
// with the fraction done, 0 to 1; a stop requested through `stop` ends the
// scan at the next piece, within milliseconds even on a large archive.
struct ScanControl {
  std::stop_token stop;
  std::function<void(double)> progress;
};

// Hands [0, total) to `scan(begin, end)` in pieces of at most `piece`,
// reporting progress after each and looking for a stop request before each.
// True when every piece was scanned, false when the scan was stopped.
template <typename Scan>
bool ScanInPieces(std::size_t total, std::size_t piece, const ScanControl& control, Scan&& scan) {
  for (std::size_t begin = 0; begin < total; begin += piece) {
    if (control.stop.stop_requested()) return false;
    const std::size_t end = begin + std::min(piece, total - begin);
    scan(begin, end);
    if (control.progress) control.progress(static_cast<double>(end) / static_cast<double>(total));
  }
  if (control.progress) control.progress(1.0);
  return true;
}

}  // namespace rastik
