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

// Windows that score less are no candidates: among them are the stretches of
// texture data whose few colours lie close together.
inline constexpr double kScoreFloor = 0.02;

// Keeps the windows whose score no overlapping window beats, and of those the
// best few. Windows come in order of their start.
class Peaks {
 public:
  Peaks(std::size_t n, std::size_t kept) : n_(n), kept_(kept) {}

  void Offer(std::size_t start, double score) {
    // A waiting window is beaten by a later overlapping one that scores
    // higher; the waiting ones score higher the later they start.
    while (!waiting_.empty() && start - waiting_.front().start >= n_) {
      Keep(waiting_.front());
      waiting_.pop_front();
    }
    while (!waiting_.empty() && waiting_.front().score < score) waiting_.pop_front();

    while (!left_.empty() && start - left_.front().start >= n_) left_.pop_front();
    const bool beatsLeft = left_.empty() || left_.front().score < score;
    while (!left_.empty() && left_.back().score <= score) left_.pop_back();
    left_.push_back({start, score});
    if (beatsLeft) waiting_.push_back({start, score});
  }

  // What a window must score to matter: the floor, or once the best are
  // full the worst of them, which only rises. A window below it can neither
  // join the best nor beat one that could.
  double Threshold() const {
    return kept_ > 0 && best_.size() == kept_ ? std::max(kScoreFloor, best_.front().score) : kScoreFloor;
  }

  std::vector<PaletteCandidate> Finish() {
    for (const Peak& p : waiting_) Keep(p);
    waiting_.clear();
    std::vector<PaletteCandidate> out;
    out.reserve(best_.size());
    for (const Peak& p : best_) out.push_back({static_cast<std::int32_t>(4 * p.start), p.score});
    std::sort(out.begin(), out.end(), [](const PaletteCandidate& a, const PaletteCandidate& b) {
      return a.score != b.score ? a.score > b.score : a.offset < b.offset;
    });
    return out;
  }

 private:
  struct Peak {
    std::size_t start;
    double score;
  };

  // Worse first: the heap's top is the one to drop.
  static bool Better(const Peak& a, const Peak& b) {
    return a.score != b.score ? a.score > b.score : a.start < b.start;
  }

  void Keep(const Peak& p) {
    if (kept_ == 0) return;
    if (best_.size() == kept_) {
      if (!Better(p, best_.front())) return;
      std::pop_heap(best_.begin(), best_.end(), Better);
      best_.pop_back();
    }
    best_.push_back(p);
    std::push_heap(best_.begin(), best_.end(), Better);
  }

  std::size_t n_;
  std::size_t kept_;
  std::deque<Peak> left_;     // recent windows, falling scores: the best within reach first
  std::deque<Peak> waiting_;  // windows that beat all before them, until all after them are seen
  std::vector<Peak> best_;    // a heap
};

}  // namespace rastik::palette_scan
