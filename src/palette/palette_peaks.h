#pragma once

// The palette finder's candidates: of windows that overlap only the best,
// and of those the best few.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "palette/palette_finder.h"

namespace rastik::palette_scan {

// Windows that score less are no candidates: 16 entries say less of
// themselves than 256, and pixels pass for them more often.
inline constexpr double ScoreFloor(std::int32_t entries) { return entries == 16 ? 0.45 : 0.2; }

// Which of two candidates goes first: the higher score, then the lower
// offset, then 4 bytes an entry before 2.
inline bool Before(const PaletteCandidate& a, const PaletteCandidate& b) {
  if (a.score != b.score) return a.score > b.score;
  if (a.offset != b.offset) return a.offset < b.offset;
  return a.form < b.form;
}

inline std::size_t ByteLength(const PaletteCandidate& c) {
  return static_cast<std::size_t>(c.entries) * static_cast<std::size_t>(EntryBytes(c.form));
}

// Keeps the windows that no overlapping window goes before, and of those the
// best few. Windows come in order of their first byte; each is settled once
// the windows arriving start past its end.
class Peaks {
 public:
  Peaks(std::size_t kept, double floor) : kept_(kept), floor_(floor) {}

  void Offer(const PaletteCandidate& c) {
    const std::size_t begin = static_cast<std::size_t>(c.offset);
    while (!open_.empty() && open_.front().end <= begin) Close();
    Open window{c, begin + ByteLength(c), false};
    for (Open& o : open_) {
      if (o.end <= begin) continue;
      if (Before(o.candidate, c))
        window.beaten = true;
      else
        o.beaten = true;
    }
    // Kept in order of their ends, so that the front closes first.
    const auto at = std::upper_bound(open_.begin(), open_.end(), window.end,
                                     [](std::size_t end, const Open& o) { return end < o.end; });
    open_.insert(at, window);
  }

  // What a window must score to matter: the floor, or once the best are
  // full the worst of them, which only rises. A window below it can neither
  // join the best nor beat one that could.
  double Threshold() const {
    return kept_ > 0 && best_.size() == kept_ ? std::max(floor_, best_.front().score) : floor_;
  }

  std::vector<PaletteCandidate> Finish() {
    while (!open_.empty()) Close();
    std::vector<PaletteCandidate> out = best_;
    std::sort(out.begin(), out.end(), Before);
    return out;
  }

 private:
  struct Open {
    PaletteCandidate candidate;
    std::size_t end;
    bool beaten;
  };

  void Close() {
    if (!open_.front().beaten) Keep(open_.front().candidate);
    open_.pop_front();
  }

  // Worse first: the heap's top is the one to drop.
  void Keep(const PaletteCandidate& c) {
    if (kept_ == 0) return;
    if (best_.size() == kept_) {
      if (!Before(c, best_.front())) return;
      std::pop_heap(best_.begin(), best_.end(), Before);
      best_.pop_back();
    }
    best_.push_back(c);
    std::push_heap(best_.begin(), best_.end(), Before);
  }

  std::size_t kept_;
  double floor_;
  std::deque<Open> open_;             // windows a later one may still overlap
  std::vector<PaletteCandidate> best_;  // a heap
};

}  // namespace rastik::palette_scan
