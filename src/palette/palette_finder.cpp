#include "palette/palette_finder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>
#include <span>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "common/little_endian.h"
#include "palette/entry_masks.h"

namespace rastik {
namespace {

// Window starts handed out at a time: 64 KiB of archive. Where every window
// is a candidate (a long smooth run of opaque entries) that is still under
// 10 ms of work, so a stop request is answered quickly.
constexpr std::size_t kPieceStarts = std::size_t{1} << 14;

// How far apart neighbouring entries may lie (mean of red + green + blue
// differences) before smoothness is halved; noise lies about 255 apart.
// 16-colour palettes are often picked by hand, colours far apart; 256-colour
// ones are mostly ramps.
constexpr double kFourBitStepScale = 512;
constexpr double kEightBitStepScale = 128;

// Windows that score less are no candidates: among them are the stretches of
// texture data whose few colours lie close together.
constexpr double kScoreFloor = 0.02;

struct Shape {
  std::size_t entries;     // n
  bool blockOrder;         // undone before the colours are compared
  std::size_t majority;    // entries whose fourth byte must be the same
  std::size_t minSame;     // neighbour pairs with equal fourth bytes that takes at least
  std::size_t minChanges;  // neighbour pairs that must differ
  double stepScale;
};

Shape ShapeFor(std::int32_t viewBpp) {
  Shape s;
  s.entries = viewBpp == 4 ? 16 : 256;
  s.blockOrder = viewBpp == 8;
  s.majority = s.entries - s.entries / 8;
  // m equal fourth bytes form at most n - m + 1 runs, so at least 2m - n - 1
  // neighbouring pairs share theirs: a count the masks give cheaply.
  s.minSame = 2 * s.majority - s.entries - 1;
  s.minChanges = s.entries / 8;
  s.stepScale = s.entries == 16 ? kFourBitStepScale : kEightBitStepScale;
  return s;
}

// std::popcount without the processor's instruction (the core is built for
// any x86-64) is a library call; this is a few instructions inline.
constexpr unsigned Ones(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555;
  x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<unsigned>((x * 0x0101010101010101) >> 56);
}

std::size_t Bit(const std::vector<std::uint64_t>& words, std::size_t bit) {
  return (words[bit / 64] >> (bit % 64)) & 1;
}

// Set bits of `words` among bits [from, to).
std::size_t CountBits(const std::vector<std::uint64_t>& words, const std::vector<std::uint32_t>& before,
                      std::size_t from, std::size_t to) {
  const auto below = [&](std::size_t bit) {
    const std::size_t k = bit / 64;
    const unsigned r = bit % 64;
    return before[k] + (r ? Ones(words[k] & ((std::uint64_t{1} << r) - 1)) : 0);
  };
  return below(to) - below(from);
}

// What the spread of any window within the words' entries can reach: a
// colour byte's deviation is at most half its range.
double RangeSpreadBound(std::span<const EntryMaskWords> words) {
#ifdef __SSE2__
  // All four bytes at once: the least and greatest of each, and the sum of
  // the colour bytes' ranges (none where a byte has no entries).
  __m128i low = _mm_set1_epi8(-1), high = _mm_setzero_si128();
  for (const EntryMaskWords& w : words) {
    low = _mm_min_epu8(low, _mm_cvtsi32_si128(static_cast<int>(w.low)));
    high = _mm_max_epu8(high, _mm_cvtsi32_si128(static_cast<int>(w.high)));
  }
  const __m128i ranges = _mm_and_si128(_mm_subs_epu8(high, low), _mm_cvtsi32_si128(0xFFFFFF));
  const auto range = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_sad_epu8(ranges, _mm_setzero_si128())));
#else
  std::uint32_t range = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    std::uint32_t low = 0xFF, high = 0;
    for (const EntryMaskWords& w : words) {
      low = std::min(low, (w.low >> shift) & 0xFF);
      high = std::max(high, (w.high >> shift) & 0xFF);
    }
    if (high > low) range += high - low;
  }
#endif
  return range / (2 * 3 * 127.5);
}

// Red + green + blue differences of two entries.
int Distance(std::uint32_t a, std::uint32_t b) {
#ifdef __SSE2__
  // One instruction sums the differences of all bytes.
  const __m128i sums = _mm_sad_epu8(_mm_cvtsi32_si128(static_cast<int>(a & 0xFFFFFF)),
                                    _mm_cvtsi32_si128(static_cast<int>(b & 0xFFFFFF)));
  return _mm_cvtsi128_si32(sums);
#else
  int sum = 0;
  for (int shift = 0; shift < 24; shift += 8)
    sum += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
  return sum;
#endif
}

// The statistics of one window, moved along the archive an entry at a time
// while the windows asked for lie close together.
class Window {
 public:
  Window(std::span<const std::uint8_t> archive, const Shape& shape)
      : bytes_(archive.data()), entries_(archive.size() / 4), shape_(shape) {}

  // The score of the window at `start`, with `changes` neighbours that
  // differ, or 0 when it scores below `floor`: when its fourth bytes do not
  // agree enough, or its colours do not spread.
  double Score(std::size_t start, std::size_t changes, double floor) {
    MoveTo(start);
    if (major_ < 0) return 0;
    const std::size_t n = shape_.entries;
    if (tracked_ != major_) Track(major_);
    // The spread is the mean deviation of the colour bytes of the entries
    // that share the fourth byte, so that a stray entry from outside a
    // palette does not widen it: the sum of the roots of m^2 times their
    // variances, over `scale`. That sum is at most the root of three times
    // their sum, and every other factor at most 1: most windows are left at
    // the floor before any division or root.
    const std::int64_t m = counts_[major_].count;
    const std::int64_t sums[3] = {static_cast<std::int64_t>(sums_ & kField),
                                  static_cast<std::int64_t>((sums_ >> 21) & kField),
                                  static_cast<std::int64_t>(sums_ >> 42)};
    const std::int64_t squares[3] = {static_cast<std::int64_t>(squaresRedGreen_ & 0xFFFFFFFF),
                                     static_cast<std::int64_t>(squaresRedGreen_ >> 32),
                                     static_cast<std::int64_t>(squaresBlue_)};
    std::int64_t scaled[3];
    for (int c = 0; c < 3; ++c) scaled[c] = m * squares[c] - sums[c] * sums[c];
    const double scale = static_cast<double>(m) * (3 * 127.5);
    const double widest = 3.0 * static_cast<double>(scaled[0] + scaled[1] + scaled[2]);
    if (widest <= 0 || widest < floor * floor * scale * scale) return 0;

    // A palette's fourth bytes are mostly all the same: each that is not
    // counts heavily against it.
    const double share = static_cast<double>(m) / static_cast<double>(n);
    const double agreement = share * share * share * share;
    const double variety = static_cast<double>(changes) / static_cast<double>(n - 1);
    const auto edge = [&](std::size_t e) { return e >= entries_ || static_cast<int>(At(e) >> 24) != major_; };
    const int edges = (start == 0 || edge(start - 1)) + edge(start + n);
    const double rest = agreement * variety * (1 + edges) / 3;
    if (widest * rest * rest < floor * floor * scale * scale) return 0;

    double roots = 0;
    for (const std::int64_t v : scaled) roots += std::sqrt(static_cast<double>(v));
    const double unsmoothed = rest * roots / scale;
    // Smoothness is at most 1 and the dearest part.
    if (unsmoothed < floor) return 0;
    const double meanStep = static_cast<double>(PlainPath(start)) / static_cast<double>(n - 1);
    return unsmoothed / (1 + meanStep / shape_.stepScale);
  }

 private:
  // How many entries of the window have one value of the fourth byte. A
  // count whose stamp is not the current one is 0: a new window needs no
  // clearing of all 256.
  struct Count {
    std::uint32_t stamp = 0;
    std::int32_t count = 0;
  };
  // Sums of colour bytes are packed side by side: 256 entries' worth fits 21
  // bits, of their squares 32.
  static constexpr std::uint64_t kField = (1 << 21) - 1;

  std::uint32_t At(std::size_t e) const { return ReadLE32(bytes_ + 4 * e); }

  void AddColour(std::uint32_t entry, int sign) {
    const std::uint64_t red = entry & 0xFF, green = (entry >> 8) & 0xFF, blue = (entry >> 16) & 0xFF;
    const std::uint64_t sums = red | green << 21 | blue << 42;
    const std::uint64_t squaresRedGreen = red * red | (green * green) << 32;
    if (sign > 0) {
      sums_ += sums;
      squaresRedGreen_ += squaresRedGreen;
      squaresBlue_ += blue * blue;
    } else {
      sums_ -= sums;
      squaresRedGreen_ -= squaresRedGreen;
      squaresBlue_ -= blue * blue;
    }
  }

  void Add(std::size_t e, int sign) {
    const std::uint32_t entry = At(e);
    const int alpha = static_cast<int>(entry >> 24);
    if (alpha == tracked_) AddColour(entry, sign);
    Count& b = counts_[alpha];
    if (b.stamp != stamp_) b = Count{stamp_};
    const auto majority = static_cast<std::int32_t>(shape_.majority);
    if (sign < 0 && alpha == major_ && b.count == majority) major_ = -1;
    b.count += sign;
    if (sign > 0 && b.count == majority) major_ = alpha;
  }

  // Colour sums are kept for the entries with one fourth byte only, the one
  // most recently shared: most windows share none, and the windows of one
  // palette share the same.
  void Track(int alpha) {
    tracked_ = alpha;
    sums_ = squaresRedGreen_ = squaresBlue_ = 0;
    for (std::size_t e = start_; e < start_ + shape_.entries; ++e)
      if (static_cast<int>(At(e) >> 24) == alpha) AddColour(At(e), +1);
  }

  void MoveTo(std::size_t start) {
    const std::size_t n = shape_.entries;
    if (valid_ && start >= start_ && start - start_ < n / 2) {
      for (; start_ < start; ++start_) {
        Add(start_, -1);
        path_ -= Distance(At(start_), At(start_ + 1));
        Add(start_ + n, +1);
        path_ += Distance(At(start_ + n - 1), At(start_ + n));
      }
      return;
    }
    ++stamp_;
    major_ = -1;
    tracked_ = -1;
    path_ = 0;
    for (std::size_t e = start; e < start + n; ++e) {
      Add(e, +1);
      if (e > start) path_ += Distance(At(e - 1), At(e));
    }
    start_ = start;
    valid_ = true;
  }

  // The colour path in the order Get palette gives the entries. In each group
  // of 32 the stored entries 8 to 15 and 16 to 23 trade places, so the plain
  // order runs 0-7, 16-23, 8-15, 24-31: three joins differ from the stored ones.
  std::int64_t PlainPath(std::size_t start) const {
    std::int64_t path = path_;
    if (!shape_.blockOrder) return path;
    for (std::size_t g = start; g < start + shape_.entries; g += 32) {
      const auto d = [&](std::size_t a, std::size_t b) { return Distance(At(g + a), At(g + b)); };
      path += d(7, 16) + d(23, 8) + d(15, 24) - d(7, 8) - d(15, 16) - d(23, 24);
    }
    return path;
  }

  const std::uint8_t* bytes_;
  std::size_t entries_;
  Shape shape_;
  bool valid_ = false;
  std::size_t start_ = 0;
  std::uint32_t stamp_ = 1;
  std::array<Count, 256> counts_{};
  int major_ = -1;                     // the fourth byte that at least `majority` entries share
  int tracked_ = -1;                   // the fourth byte whose entries the colour sums hold
  std::uint64_t sums_ = 0;             // red, green << 21, blue << 42
  std::uint64_t squaresRedGreen_ = 0;  // red, green << 32
  std::uint64_t squaresBlue_ = 0;
  std::int64_t path_ = 0;  // stored neighbours
};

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

// The starts of windows whose n entries all pass `ok`: the bit stream and'ed
// with itself shifted by 1, 2, 4, ... n / 2 entries. For 256 entries a start
// in word k needs words k + 1 to k + 3 whole, and then bits from the last
// failing one in word k to the first failing one in word k + 4.
void KeepWholeRuns(std::vector<std::uint64_t>& bits, std::size_t n) {
  const auto word = [&](std::size_t k) { return k < bits.size() ? bits[k] : 0; };
  if (n == 256) {
    for (std::size_t k = 0; k < bits.size(); ++k) {
      if (bits[k] == 0 || (word(k + 1) & word(k + 2) & word(k + 3)) != ~std::uint64_t{0}) {
        bits[k] = 0;
        continue;
      }
      const std::uint64_t failing = ~bits[k];
      const int from = failing ? 64 - std::countl_zero(failing) : 0;  // just after the last failing bit
      const int to = std::countr_one(word(k + 4));                    // starts below it reach no failure
      bits[k] = from > to || from == 64 ? 0
                                        : (~std::uint64_t{0} << from) &
                                              (to >= 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << to) - 1);
    }
    return;
  }
  // 16 entries: within words k and k + 1, whose low 15 bits are all a start
  // in word k can reach.
  for (std::size_t k = 0; k < bits.size(); ++k) {
    std::uint64_t here = bits[k];
    std::uint64_t next = word(k + 1);
    if (here == ~std::uint64_t{0} && (next & 0x7FFF) == 0x7FFF) continue;
    for (unsigned d = 1; d < 16; d *= 2) {
      here &= (here >> d) | (next << (64 - d));
      next &= next >> d;
    }
    bits[k] = here;
  }
}

class Scanner {
 public:
  Scanner(std::span<const std::uint8_t> archive, const Shape& shape, std::size_t kept)
      : archive_(archive), shape_(shape), window_(archive, shape), peaks_(shape.entries, kept) {}

  // Windows starting at entries [begin, end), a multiple of 64 apart.
  void Scan(std::size_t begin, std::size_t end) {
    const std::size_t n = shape_.entries;
    const std::size_t words = (end - begin + n + 63) / 64 + 1;
    masks_.resize(words);
    BuildEntryMasks(archive_, begin, masks_);
    starts_.resize(words);
    same_.resize(words);
    change_.resize(words);
    sameBefore_.resize(words + 1);
    changeBefore_.resize(words + 1);
    for (std::size_t k = 0; k < words; ++k) {
      starts_[k] = masks_[k].ok;
      same_[k] = masks_[k].same;
      change_[k] = masks_[k].change;
      sameBefore_[k + 1] = sameBefore_[k] + Ones(same_[k]);
      changeBefore_[k + 1] = changeBefore_[k] + Ones(change_[k]);
    }
    KeepWholeRuns(starts_, n);
    if (n == 16 && groups_.size() < 4 * words) groups_.resize(4 * words);
    ++piece_;

    // Bits are counted from `begin`; a window's neighbour pairs are its
    // entries 1 to n - 1, each with the one before.
    const std::size_t reach = (n + 63) / 64;
    // The next piece's bytes are fetched from memory while this one is
    // scored, a word's worth at each word, so that its masks find them in
    // the cache instead of waiting on memory.
    const std::uint8_t* const next = archive_.data() + 4 * end;
    const std::size_t nextBytes = archive_.size() - std::min(archive_.size(), 4 * end);
    for (std::size_t k = 0; 64 * k < end - begin; ++k) {
      for (std::size_t b = 256 * k; b < 256 * k + 256 && b < nextBytes; b += 64) __builtin_prefetch(next + b);
      if (!starts_[k]) continue;
      // No window here scores more than its variety times this.
      const double spreadBound = RangeSpreadBound(std::span(masks_).subspan(k, reach + 1));
      if (spreadBound < peaks_.Threshold()) continue;
      for (std::uint64_t group = 0; group < 4; ++group) {
        std::uint64_t starts = (starts_[k] >> (16 * group)) & 0xFFFF;
        if (!starts) continue;
        // Every window starting in this group of 16 lies within these pairs.
        const std::size_t first = 64 * k + 16 * group;
        if (!Enough(first + 1, first + 15 + n)) continue;
        if (n == 16 && GroupSpreadBound(begin, 4 * k + group) < peaks_.Threshold()) continue;
        // The counts of the first window, then moved along an entry at a time.
        std::size_t at = first + static_cast<std::size_t>(std::countr_zero(starts));
        std::size_t same = CountBits(same_, sameBefore_, at + 1, at + n);
        std::size_t changes = CountBits(change_, changeBefore_, at + 1, at + n);
        for (std::size_t counted = at; starts; starts &= starts - 1) {
          at = first + static_cast<std::size_t>(std::countr_zero(starts));
          if (begin + at >= end) break;
          for (; counted < at; ++counted) {
            same += Bit(same_, counted + n) - Bit(same_, counted + 1);
            changes += Bit(change_, counted + n) - Bit(change_, counted + 1);
          }
          if (changes < shape_.minChanges || same < shape_.minSame) continue;
          if (static_cast<double>(changes) * spreadBound < peaks_.Threshold() * static_cast<double>(n - 1))
            continue;
          const double score = window_.Score(begin + at, changes, peaks_.Threshold());
          if (score > 0) peaks_.Offer(begin + at, score);
        }
      }
    }
  }

  std::vector<PaletteCandidate> Finish() { return peaks_.Finish(); }

 private:
  // Colour sums of a group of 16 entries of this piece, made when first
  // asked for (a stamp of an earlier piece means not yet), packed as the
  // window's are.
  struct GroupSums {
    std::uint32_t piece = 0;
    std::uint32_t entries = 0;
    std::uint64_t sums = 0;
    std::uint64_t squaresRedGreen = 0;
    std::uint64_t squaresBlue = 0;
  };

  const GroupSums& Sums(std::size_t begin, std::size_t g) {
    GroupSums& s = groups_[g];
    if (s.piece == piece_) return s;
    s = GroupSums{piece_};
    const std::size_t last = std::min(begin + 16 * g + 16, archive_.size() / 4);
    for (std::size_t e = begin + 16 * g; e < last; ++e, ++s.entries) {
      const std::uint32_t entry = ReadLE32(archive_.data() + 4 * e);
      const std::uint64_t red = entry & 0xFF, green = (entry >> 8) & 0xFF, blue = (entry >> 16) & 0xFF;
      s.sums += red | green << 21 | blue << 42;
      s.squaresRedGreen += red * red | (green * green) << 32;
      s.squaresBlue += blue * blue;
    }
    return s;
  }

  // What the spread of a window of 16 starting in group g can reach. Its
  // m >= 14 entries that share the fourth byte lie among the two groups' N:
  // the squared deviations from their own mean are at most those from the
  // groups' mean, at most all N of those.
  double GroupSpreadBound(std::size_t begin, std::size_t g) {
    const GroupSums& a = Sums(begin, g);
    const GroupSums& b = Sums(begin, g + 1);
    const double entries = a.entries + b.entries;
    const std::uint64_t sums = a.sums + b.sums;
    const std::uint64_t squaresRedGreen = a.squaresRedGreen + b.squaresRedGreen;
    const double sum[3] = {static_cast<double>(sums & 0x1FFFFF), static_cast<double>((sums >> 21) & 0x1FFFFF),
                           static_cast<double>(sums >> 42)};
    const double squares[3] = {static_cast<double>(squaresRedGreen & 0xFFFFFFFF),
                               static_cast<double>(squaresRedGreen >> 32),
                               static_cast<double>(a.squaresBlue + b.squaresBlue)};
    double roots = 0;
    for (int c = 0; c < 3; ++c)
      roots += std::sqrt(std::max(0.0, squares[c] - sum[c] * sum[c] / entries) /
                         static_cast<double>(shape_.majority));
    return roots / (3 * 127.5);
  }

  bool Enough(std::size_t from, std::size_t to) const {
    return CountBits(same_, sameBefore_, from, to) >= shape_.minSame &&
           CountBits(change_, changeBefore_, from, to) >= shape_.minChanges;
  }

  std::span<const std::uint8_t> archive_;
  Shape shape_;
  Window window_;
  Peaks peaks_;
  std::vector<EntryMaskWords> masks_;
  std::vector<std::uint64_t> starts_, same_, change_;
  std::vector<std::uint32_t> sameBefore_, changeBefore_;
  std::vector<GroupSums> groups_;
  std::uint32_t piece_ = 0;
};

// The scan of a piece, compiled twice: once for processors with a popcount
// instruction, which the bit counts then use, and once for any x86-64; the
// program picks one when it starts.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("popcnt", "default"), flatten))
#endif
void ScanPiece(Scanner& scanner, std::size_t begin, std::size_t end) {
  scanner.Scan(begin, end);
}

}  // namespace

PaletteScan FindPaletteCandidates(std::span<const std::uint8_t> archive, std::int32_t viewBpp,
                                  const ScanControl& control, std::size_t maxResults) {
  archive = archive.first(std::min<std::size_t>(archive.size(), std::numeric_limits<std::int32_t>::max()));
  const Shape shape = ShapeFor(viewBpp);
  const std::size_t entries = archive.size() / 4;
  const std::size_t starts = entries >= shape.entries ? entries - shape.entries + 1 : 0;
  Scanner scanner(archive, shape, maxResults);
  PaletteScan scan;
  scan.complete = ScanInPieces(starts, kPieceStarts, control,
                               [&](std::size_t begin, std::size_t end) { ScanPiece(scanner, begin, end); });
  scan.candidates = scanner.Finish();
  return scan;
}

}  // namespace rastik
