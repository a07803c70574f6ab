#pragma once

// The palette finder's scan, written once over a way of counting bits: the
// archive a piece at a time, both entry forms, the windows that may start a
// palette found from the entry masks, their counts taken from the masks,
// and only those that may still matter scored in full. The portable scan
// lives in palette_finder.cpp, the x86 one in palette_finder_x86.cpp.
//
// A counting policy is a struct with
//   static unsigned Ones(std::uint64_t x);   // set bits of x

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/scan_control.h"
#include "palette/entry_masks.h"
#include "palette/palette_finder.h"
#include "palette/palette_peaks.h"
#include "palette/palette_score.h"
#include "palette/window_bits.h"

namespace rastik::palette_scan {

// Window starts handed out at a time: 64 KiB of archive, so that a stop
// request is answered within milliseconds.
inline constexpr std::size_t kPieceBytes = std::size_t{1} << 16;

// std::popcount without the processor's instruction (the core is built for
// any x86-64) is a library call; this is a few instructions inline, and a
// scan compiled for the popcount instruction turns it into that.
constexpr unsigned PortableOnes(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555;
  x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<unsigned>((x * 0x0101010101010101) >> 56);
}

// Set bits of one mask over a piece, counted from the piece's first entry.
template <typename Counting>
class BitCounts {
 public:
  // Of the words where `needed` is set (all when it is null); the others
  // count as none, so that counts over needed words alone are right.
  void Fill(const std::vector<EntryMaskWords>& masks, std::uint64_t EntryMaskWords::*bits,
            const std::uint64_t* also = nullptr, const std::uint8_t* needed = nullptr) {
    words_.resize(masks.size());
    before_.resize(masks.size() + 1);
    before_[0] = 0;
    for (std::size_t k = 0; k < masks.size(); ++k) {
      words_[k] = needed && !needed[k] ? 0 : masks[k].*bits & (also ? also[k] : ~std::uint64_t{0});
      before_[k + 1] = before_[k] + Counting::Ones(words_[k]);
    }
  }
  bool Bit(std::size_t i) const { return (words_[i / 64] >> (i % 64)) & 1; }
  // Set bits among [from, to).
  std::size_t Count(std::size_t from, std::size_t to) const { return Below(to) - Below(from); }

 private:
  std::size_t Below(std::size_t bit) const {
    const std::size_t k = bit / 64;
    const unsigned r = bit % 64;
    return before_[k] + (r ? Counting::Ones(words_[k] & ((std::uint64_t{1} << r) - 1)) : 0);
  }

  std::vector<std::uint64_t> words_;
  std::vector<std::uint32_t> before_;
};

template <typename Counting>
class Scanner {
 public:
  Scanner(std::span<const std::uint8_t> archive, std::int32_t entries, std::size_t kept, MaskPath masks)
      : archive_(archive),
        peaks_(kept, ScoreFloor(entries)),
        maskPath_(masks) {
    forms_[0].shape = {entries, PaletteEntryForm::k32};
    forms_[1].shape = {entries, PaletteEntryForm::k16};
  }

  // Windows starting at bytes [begin, end), multiples of 4.
  void Scan(std::size_t begin, std::size_t end) {
    offers_.clear();
    for (Form& f : forms_) ScanForm(f, begin, end);
    std::sort(offers_.begin(), offers_.end(), [](const PaletteCandidate& a, const PaletteCandidate& b) {
      return a.offset != b.offset ? a.offset < b.offset : a.form < b.form;
    });
    for (const PaletteCandidate& c : offers_) peaks_.Offer(c);
  }

  std::vector<PaletteCandidate> Finish() { return peaks_.Finish(); }

 private:
  struct Form {
    PaletteShape shape;
    std::vector<EntryMaskWords> masks;
    std::vector<std::uint64_t> heads;
    std::vector<std::uint64_t> alpha;   // of each word, the starts AlphaMayPass
    std::vector<std::uint8_t> needed;   // whether a word's full masks are needed
    BitCounts<Counting> low, steady, alike, same, head, alikeHeads, text, small, floats;
  };

  void ScanForm(Form& f, std::size_t beginByte, std::size_t endByte) {
    const std::size_t bytes = static_cast<std::size_t>(EntryBytes(f.shape.form));
    const std::size_t n = static_cast<std::size_t>(f.shape.entries);
    const std::size_t entries = archive_.size() / bytes;
    if (entries < n) return;
    // Window starts in entries, and the masks from the first (a multiple
    // of 64) on to the entry after the last window's end.
    const std::size_t first = beginByte / bytes / 64 * 64;
    const std::size_t begin = beginByte / bytes;
    const std::size_t end = std::min(endByte / bytes, entries - n + 1);
    if (begin >= end) return;
    const std::size_t words = (end + n - first) / 64 + 2;
    // The alpha masks write their bits of every word, the full masks all
    // bits of the words they are built for; only those are read.
    f.masks.resize(words);
    BuildAlphaMasks(archive_, f.shape.form, first, f.masks, maskPath_);
    f.low.Fill(f.masks, &EntryMaskWords::low);
    f.steady.Fill(f.masks, &EntryMaskWords::steady);
    f.alike.Fill(f.masks, &EntryMaskWords::alike);
    f.head.Fill(f.masks, &EntryMaskWords::head);
    const double threshold = peaks_.Threshold();
    // The rest of the bits only for the words that windows which may pass
    // the gate of the fourth bytes start in or reach.
    const std::size_t firstWord = (begin - first) / 64, lastWord = (end - 1 - first) / 64;
    f.alpha.assign(words, 0);
    f.needed.assign(words + 1, 0);
    const std::size_t reach = (n + 63) / 64 + 1;
    for (std::size_t k = firstWord; k <= lastWord; ++k) {
      f.alpha[k] = AlphaMayPass(f, k, threshold);
      if (f.alpha[k]) std::fill(f.needed.begin() + k, f.needed.begin() + std::min(words, k + reach + 1), 1);
    }
    for (std::size_t k = 0; k < words;) {
      if (!f.needed[k]) {
        ++k;
        continue;
      }
      std::size_t run = k;
      while (run < words && f.needed[run]) ++run;
      BuildEntryMasks(archive_, f.shape.form, first + 64 * k, std::span(f.masks).subspan(k, run - k), maskPath_);
      k = run;
    }
    f.heads.resize(words);
    for (std::size_t k = 0; k < words; ++k) f.heads[k] = f.masks[k].head;
    const std::uint8_t* needed = f.needed.data();
    f.alike.Fill(f.masks, &EntryMaskWords::alike, nullptr, needed);
    f.same.Fill(f.masks, &EntryMaskWords::same, nullptr, needed);
    f.head.Fill(f.masks, &EntryMaskWords::head, nullptr, needed);
    f.alikeHeads.Fill(f.masks, &EntryMaskWords::alike, f.heads.data(), needed);
    f.text.Fill(f.masks, &EntryMaskWords::text, f.heads.data(), needed);
    f.small.Fill(f.masks, &EntryMaskWords::small, f.heads.data(), needed);
    f.floats.Fill(f.masks, &EntryMaskWords::floats, f.heads.data(), needed);
    // 2-byte entries start windows only at every other entry.
    const std::uint64_t starts = bytes == 2 ? 0x5555555555555555 : ~std::uint64_t{0};
    for (std::size_t k = firstWord; k <= lastWord; ++k) {
      std::uint64_t candidates = f.masks[k].start & starts & f.alpha[k];
      while (candidates) {
        const std::size_t i = 64 * k + static_cast<std::size_t>(__builtin_ctzll(candidates));
        candidates &= candidates - 1;
        const std::size_t s = first + i;
        if (s < begin || s >= end) continue;
        Try(f, i, s);
      }
    }
  }

  // Starts in word k whose windows may pass the gates and may still reach
  // `threshold`, from the cheap bits: the fourth bytes, entries alike,
  // enough heads, and the most the values of their half bytes and their
  // fill of heads allow them. At 256 entries none when the bits near the
  // word cannot add up to it, else all; at 16 exactly where the bits allow.
  std::uint64_t AlphaMayPass(const Form& f, std::size_t k, double threshold) const {
    const std::size_t n = static_cast<std::size_t>(f.shape.entries);
    const std::int32_t entries = f.shape.entries;
    const bool wide = f.shape.form == PaletteEntryForm::k32;
    std::uint32_t nibbles = 0;
    for (std::size_t w = k; w <= k + (n == 16 ? 1 : 4); ++w) nibbles |= f.masks[w].nibbles;
    if (NibbleShare(static_cast<std::int32_t>(Counting::Ones(nibbles))) * (1 + 1e-9) < threshold) return 0;
    if (n == 256) {
      // Every window starting in word k holds words k + 1 to k + 3 whole.
      const std::size_t from = 64 * k, to = 64 * k + 64 + n;
      if (2 * f.alike.Count(from + 64, from + 256) > n) return 0;
      const std::size_t heads = 1 + f.head.Count(from + 1, to);
      if (heads < n / 8 || (0.6 + 0.4 * static_cast<double>(heads) / entries) * (1 + 1e-9) < threshold) return 0;
      const bool low = f.low.Count(from, to) >= static_cast<std::size_t>(LowEntriesNeeded(f.shape));
      const bool steady = wide && f.steady.Count(from + 1, to) >= n - 1 - n / 8;
      return low || steady ? ~std::uint64_t{0} : 0;
    }
    const EntryMaskWords &here = f.masks[k], &next = f.masks[k + 1];
    std::uint64_t alpha = 0;
    if (wide) {
      // All but one of 16 low holds 8 low in a row, all but two of 15
      // steady 5 steady in a row: without either no window passes.
      if (!AnyRun(here.low, next.low, 8, 72) && !AnyRun(here.steady, next.steady, 5, 80)) return 0;
      alpha = ~MoreThan(~here.low, ~next.low, 0, 16, static_cast<unsigned>(16 - LowEntriesNeeded(f.shape))) |
              ~MoreThan(~here.steady, ~next.steady, 1, 15, 2);
    } else if (LowEntriesNeeded(f.shape) == 16) {
      alpha = static_cast<std::uint64_t>(Runs(here.low, next.low, 16));  // every entry low
    } else {
      alpha = ~MoreThan(~here.low, ~next.low, 0, 16, static_cast<unsigned>(16 - LowEntriesNeeded(f.shape)));
    }
    // The first entry and at least 3 that differ from the one before.
    alpha &= MoreThan(here.head, next.head, 1, 15, 2);
    if (!alpha) return 0;
    return alpha & ~MoreThan(here.alike, next.alike, 0, 16, 8);
  }

  // The window at entry `s` (bit `i` of the masks): its counts from the
  // masks, cheapest and most telling first, the most they let it score,
  // and only if that may matter its score in full.
  void Try(const Form& f, std::size_t i, std::size_t s) {
    const PaletteShape& shape = f.shape;
    const std::size_t n = static_cast<std::size_t>(shape.entries);
    const std::int32_t entries = shape.entries;
    const auto bit = [&](std::uint64_t EntryMaskWords::*bits, std::size_t at) {
      return static_cast<std::int32_t>(f.masks[at / 64].*bits >> (at % 64) & 1);
    };
    const auto count = [](const BitCounts<Counting>& c, std::size_t from, std::size_t to) {
      return static_cast<std::int32_t>(c.Count(from, to));
    };
    PaletteWindowStats counts;
    counts.entries = entries;
    counts.startBreaks = true;
    counts.low = count(f.low, i, i + n);
    if (counts.low < LowEntriesNeeded(shape)) {
      if (shape.form != PaletteEntryForm::k32) return;
      counts.steady = count(f.steady, i + 1, i + n);
      if (counts.steady < entries - 1 - entries / 8) return;
    } else {
      counts.steady = count(f.steady, i + 1, i + n);
    }
    counts.alikeEntries = count(f.alike, i, i + n);
    if (2 * counts.alikeEntries > entries) return;
    // Heads: the window's first entry, and those that differ from the one before.
    counts.heads = 1 + count(f.head, i + 1, i + n);
    const double threshold = peaks_.Threshold();
    if (counts.heads < std::max(4, entries / 8) || 0.6 + 0.4 * counts.heads / entries < threshold) return;
    counts.text = bit(&EntryMaskWords::text, i) + count(f.text, i + 1, i + n);
    counts.alike = bit(&EntryMaskWords::alike, i) + count(f.alikeHeads, i + 1, i + n);
    counts.alphaChanges = entries - 1 - count(f.same, i + 1, i + n);
    if (!PassesGates(shape, counts)) return;
    counts.small = bit(&EntryMaskWords::small, i) + count(f.small, i + 1, i + n);
    counts.floats = bit(&EntryMaskWords::floats, i) + count(f.floats, i + 1, i + n);
    counts.leadingHeads = 1 + count(f.head, i + 1, i + (n == 16 ? 4 : n / 8));
    const std::size_t archiveEntries = archive_.size() / static_cast<std::size_t>(EntryBytes(shape.form));
    counts.endBreaks = s + n >= archiveEntries || bit(&EntryMaskWords::end, i + n);
    // Distinct values: at most those of the words the window lies in.
    std::uint32_t nibbles = 0, least = 0xFFFFFFFF, most = 0;
    for (std::size_t k = i / 64; k <= (i + n - 1) / 64; ++k) {
      const EntryMaskWords& w = f.masks[k];
      nibbles |= w.nibbles;
      for (unsigned b = 0; b < 32; b += 8) {
        const std::uint32_t lane = 0xFFu << b;
        least = (least & ~lane) | std::min(least & lane, w.least & lane);
        most = (most & ~lane) | std::max(most & lane, w.most & lane);
      }
    }
    counts.nibbles = static_cast<std::int32_t>(Counting::Ones(nibbles));
    for (unsigned b = 0; b < 32; b += 8) {
      const std::int32_t low = static_cast<std::int32_t>(least >> b & 0xFF);
      const std::int32_t high = static_cast<std::int32_t>(most >> b & 0xFF);
      counts.values = std::max(counts.values, high >= low ? high - low + 1 : 0);
    }
    if (PaletteScoreBound(shape, counts) < threshold) return;
    const std::size_t offset = s * static_cast<std::size_t>(EntryBytes(shape.form));
    const PaletteScoreParts parts = ScorePaletteAt(archive_, offset, shape, threshold);
    if (parts.score < ScoreFloor(shape.entries)) return;
    offers_.push_back({static_cast<std::int32_t>(offset), parts.score, shape.form, shape.entries, parts});
  }

  std::span<const std::uint8_t> archive_;
  Peaks peaks_;
  MaskPath maskPath_;
  Form forms_[2];
  std::vector<PaletteCandidate> offers_;  // of the piece, to go to the peaks in order of their place
};

// The scan of the whole archive, each piece handed to `scanPiece`: the
// function a path compiles with its counting and target.
template <typename Counting>
PaletteScan ScanArchive(std::span<const std::uint8_t> archive, std::int32_t entries, const ScanControl& control,
                        std::size_t kept, MaskPath masks,
                        void (*scanPiece)(Scanner<Counting>&, std::size_t, std::size_t)) {
  Scanner<Counting> scanner(archive, entries, kept, masks);
  const std::size_t starts = (archive.size() + 3) / 4;
  PaletteScan scan;
  scan.complete = ScanInPieces(starts, kPieceBytes / 4, control, [&](std::size_t begin, std::size_t end) {
    scanPiece(scanner, 4 * begin, 4 * end);
  });
  scan.candidates = scanner.Finish();
  return scan;
}

// The whole scan of one path.
using ScanKernel = PaletteScan (*)(std::span<const std::uint8_t> archive, std::int32_t entries,
                                   const ScanControl& control, std::size_t kept);

#ifdef RASTIK_X86_KERNELS
// The scan of an x86 path, or null where the processor cannot run it.
ScanKernel X86ScanKernel(PaletteScanPath path);
#endif

}  // namespace rastik::palette_scan
