#pragma once

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <span>

namespace rastik {

// How the entries of a palette are stored.
enum class PaletteEntryForm : std::uint8_t {
  k32,  // 4 bytes: red, green, blue and a fourth byte
  k16,  // 2 bytes, least significant first: 5 bits each of red, green and blue, red lowest, and a top bit
};

inline constexpr std::int32_t EntryBytes(PaletteEntryForm form) { return form == PaletteEntryForm::k32 ? 4 : 2; }

// One entry as the finder weighs it: 8-bit colours, and the fourth byte (a
// 16-bit entry's top bit reads as 0x80, as Get palette's fourth byte would).
struct EntryColour {
  std::int32_t red = 0, green = 0, blue = 0, alpha = 0;
};

// What the finder asks of a window: where a palette of `entries` entries of
// `form` would lie, read in block order at 256 entries.
struct PaletteShape {
  std::int32_t entries = 16;
  PaletteEntryForm form = PaletteEntryForm::k32;
  bool blockOrder() const { return entries == 256; }
};

// The counts and sums of a window of entries that its score is made of: all
// of them integers, so that every way of reaching them reaches the same.
// "Heads" are the entries that differ from the one stored before them (and
// the window's first): a run of one entry repeated, as palettes repeat
// black or a fully transparent entry, counts once in the colour sums.
struct PaletteWindowStats {
  std::int32_t entries = 0;
  std::int32_t heads = 0;
  std::int64_t sum[4] = {};      // over heads: red, green, blue, fourth byte
  std::int64_t squares[4] = {};  // of the same
  std::int64_t cross[4] = {};    // over heads: red x green, green x blue, blue x red, fourth byte x (red + green + blue)
  std::int32_t low = 0;          // EntryLow entries
  std::int32_t high = 0;         // entries whose fourth byte is above 0x80
  std::int32_t steady = 0;       // stored neighbours whose fourth bytes differ by at most 0x20
  std::int32_t alphaChanges = 0; // stored neighbours whose fourth bytes differ
  std::int64_t alphaBends = 0;   // fourth-byte second differences of stored neighbours
  std::int32_t alike = 0;        // heads whose bytes all lie close together, as pixels of a smooth picture do
  std::int32_t alikeEntries = 0; // entries so, repeated or not
  std::int32_t text = 0;         // heads of printable characters only
  std::int32_t nibbles = 0;      // distinct values of the halves of the heads' bytes: 4-bit pixels have few
  std::int32_t values = 0;       // distinct values of the heads' byte that has the most of them
  std::int32_t shared = 0;       // at 16 bits, values that both bytes of the heads take
  std::int32_t leadingHeads = 0; // heads among the first eighth of the window (a quarter at 16 entries)
  std::int32_t zeros = 0;        // zero colour channels among the heads
  std::int32_t small = 0;        // heads that read as numbers below 65536 (as counts and sizes in headers do)
  std::int32_t floats = 0;       // heads whose fourth byte is one of a float's of magnitude 2^-15 to 2^15
  std::int64_t colourPath = 0;   // red + green + blue differences of neighbours, in the order Get palette gives
  std::int64_t lanePath[3] = {}; // the same of red, of green and of blue
  std::int64_t alphaPath = 0;    // fourth-byte differences of the same neighbours
  std::int64_t storedJoins = 0;  // at 256 entries: the distances across the joins the block order moves,
  std::int64_t plainJoins = 0;   //   as stored and as Get palette puts them
  // The window's first two and last entries, and the entries just outside
  // it where the archive has them, as stored (2 bytes in the low half at
  // 16 bits).
  std::uint32_t first = 0, second = 0, last = 0, previous = 0, next = 0;
  bool hasPrevious = false, hasNext = false;
  bool startBreaks = false;  // StartBreaks at the window's first entry
  bool endBreaks = false;    // EndBreaks at the entry after it
};

// The parts of a window's score, each at most 1, and the score: their product.
struct PaletteScoreParts {
  double alpha = 0;    // the fourth bytes behave as a palette's do: few values or a smooth ramp
  double unlike = 0;   // and unlike the colour bytes, as they would be in pixels or text
  double content = 0;  // the colours (or a ramp of the fourth byte) vary
  double order = 0;    // the colours run smoothly in the order Get palette gives
  double edges = 0;    // the entries just outside break off, as at a palette's ends
  double plain = 0;    // few entries look like pixels or text
  double alone = 1;    // at 16 entries: not inside a longer run of palette-like entries
  double score = 0;    // 0 when a window is no candidate at all
  bool translucent = false;  // the fourth bytes vary

  bool operator==(const PaletteScoreParts&) const = default;
};

// Colour distance of two entries: red, green, blue and fourth byte.
inline std::int32_t EntryDistance(const EntryColour& a, const EntryColour& b) {
  const auto d = [](std::int32_t x, std::int32_t y) { return x > y ? x - y : y - x; };
  return d(a.red, b.red) + d(a.green, b.green) + d(a.blue, b.blue) + d(a.alpha, b.alpha);
}

// How many of a window's entries must have a low fourth byte: all but one
// in 16 at 32 bits; at 16 bits, where one bit is all the fourth byte there
// is and random bytes would pass half the time, all but one in 64.
inline std::int32_t LowEntriesNeeded(const PaletteShape& shape) {
  return shape.entries - shape.entries / (shape.form == PaletteEntryForm::k32 ? 16 : 64);
}

// Whether a window's counts make it a candidate at all: enough fourth bytes
// at most 0x80 or 0xFF (at 16 bits the top bit set or the entry zero), or at 32 bits steady (all but one pair in 8 within 0x20, as
// where a game ramps them up to 0xFF); its start breaking off; enough
// entries differing from their neighbours; and not mostly pixels or text,
// of its entries and of its heads.
bool PassesGates(const PaletteShape& shape, const PaletteWindowStats& stats);

// The score of a window from its counts.
PaletteScoreParts ScorePaletteWindow(const PaletteShape& shape, const PaletteWindowStats& stats);

// The most a window can score (whole, ScorePaletteAt) whose counts `low`,
// `alphaChanges`, `heads`, `leadingHeads`, `alike`, `text`,
// `small`, `floats` and `endBreaks` are those given, and whose `nibbles`
// and `values` are at most those given: what the finder knows of a window
// from its entry masks.
double PaletteScoreBound(const PaletteShape& shape, const PaletteWindowStats& counts);

// What the number of distinct values half a byte takes among a window's
// heads leaves of its score at most.
double NibbleShare(std::int32_t nibbles);

// What the finder reads of the entry at byte `at` (which must leave room for it).
inline EntryColour ReadEntry(const std::uint8_t* at, PaletteEntryForm form) {
  if (form == PaletteEntryForm::k32) return {at[0], at[1], at[2], at[3]};
  const std::uint32_t e = at[0] | std::uint32_t{at[1]} << 8;
  const auto widen = [](std::uint32_t five) { return static_cast<std::int32_t>(five << 3 | five >> 2); };
  return {widen(e & 31), widen((e >> 5) & 31), widen((e >> 10) & 31), e & 0x8000 ? 0x80 : 0};
}

// An entry's stored bytes as a number, least significant first.
inline std::uint32_t RawEntry(const std::uint8_t* at, PaletteEntryForm form) {
  return form == PaletteEntryForm::k32
             ? at[0] | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24
             : at[0] | std::uint32_t{at[1]} << 8;
}

// Black or clear: no colour, whatever the fourth byte.
inline bool EntryBlank(const std::uint8_t* at, PaletteEntryForm form) {
  return form == PaletteEntryForm::k32 ? (at[0] | at[1] | at[2]) == 0 : at[0] == 0 && (at[1] & 0x7F) == 0;
}

// Whether an entry's bytes lie close together, as pixels of a smooth
// picture do, or repeat, as pixels of a flat area do (two pixels of 8 bits
// or four of 4 twice, or the fourth byte the same as two of the others; a
// grey's three equal colour bytes are no pixels). Black and clear entries
// are a palette's own.
inline bool EntryAlike(const std::uint8_t* at, PaletteEntryForm form) {
  if (EntryBlank(at, form)) return false;
  const auto apart = [](int a, int b) { return a > b ? a - b : b - a; };
  if (form == PaletteEntryForm::k16) return apart(at[0], at[1]) < 0x08;
  if (at[0] == at[2] && at[1] == at[3]) return true;
  if ((at[3] == at[0]) + (at[3] == at[1]) + (at[3] == at[2]) >= 2) return true;
  const int low = std::min(std::min(at[0], at[1]), std::min(at[2], at[3]));
  const int high = std::max(std::max(at[0], at[1]), std::max(at[2], at[3]));
  return high - low < 0x20;
}

// Whether all of an entry's bytes are printable characters.
inline bool EntryText(const std::uint8_t* at, PaletteEntryForm form) {
  const auto printable = [](std::uint8_t b) { return b >= 0x20 && b <= 0x7E; };
  return printable(at[0]) && printable(at[1]) &&
         (form == PaletteEntryForm::k16 || (printable(at[2]) && printable(at[3])));
}

// Whether an entry reads as a number below 65536 (at 16 bits below 256),
// as counts and sizes in headers do.
inline bool EntrySmall(const std::uint8_t* at, PaletteEntryForm form) {
  return form == PaletteEntryForm::k32 ? (at[2] | at[3]) == 0 : at[1] == 0;
}

// Whether its fourth byte (at 16 bits its high byte, which every other
// entry of an array of floats holds) is a float's exponent of magnitude
// 2^-15 to 2^15.
inline bool EntryFloat(const std::uint8_t* at, PaletteEntryForm form) {
  const int exponent = at[EntryBytes(form) - 1] & 0x7F;
  return exponent >= 0x38 && exponent <= 0x46;
}

// Whether an entry's fourth byte is one a palette keeps: at most 0x80, as
// consoles keep them, or 0xFF, as some games do; at 16 bits the top bit
// set (opaque), or the entry zero (clear).
inline bool EntryLow(const std::uint8_t* at, PaletteEntryForm form) {
  if (form == PaletteEntryForm::k32) return at[3] <= 0x80 || at[3] == 0xFF;
  return (at[1] & 0x80) != 0 || (at[0] | at[1]) == 0;
}

// Padding, as palettes follow: a number below 65536 at 32 bits, a zero at 16.
inline bool EntryPadding(const std::uint8_t* at, PaletteEntryForm form) {
  return form == PaletteEntryForm::k32 ? (at[2] | at[3]) == 0 : (at[0] | at[1]) == 0;
}

// Whether the entries around a window's start (the window's first entry is
// entry `e` of the archive, counted in entries of `form`) break off as a
// palette's start does: no entry before it, a black or clear first entry
// that ends a run of itself, padding or a small number before it, pixels or
// text before it and none in it, a jump of the fourth byte, or a step into
// it larger than twice the steps that follow. A window without one is no
// candidate.
bool StartBreaks(std::span<const std::uint8_t> archive, std::size_t e, PaletteEntryForm form);
// The same at an end: entry `e` is the first after the window, which ends
// well where it is missing (or is the archive's first, which no window
// ends before), padding, black after colour, pixels or text after neither,
// a jump of the fourth byte, or a step out larger than twice the steps
// before.
bool EndBreaks(std::span<const std::uint8_t> archive, std::size_t e, PaletteEntryForm form);

// The counts of the window at byte `offset` of the archive, computed
// directly: what the finder's scan reaches a window at a time. The window
// must lie inside the archive.
PaletteWindowStats MeasurePaletteWindow(std::span<const std::uint8_t> archive, std::size_t offset,
                                        const PaletteShape& shape);

// The whole score of the window at byte `offset` of the archive (which it
// must lie in): its counts measured and scored, and at 16 entries weighed
// against its neighbours, as the finder lists it. Sixteen entries inside a
// longer run of entries that look like a palette's (a piece of a 256-entry
// palette, one of several palettes in a row) count for less; a window that
// starts a run or ends one, as each of two palettes in a row does, keeps
// its score.
// With `atLeast` above 0 a window that cannot reach it may come back with
// score 0 sooner.
PaletteScoreParts ScorePaletteAt(std::span<const std::uint8_t> archive, std::size_t offset,
                                 const PaletteShape& shape, double atLeast = 0);

// Stored entry index of the entry Get palette puts at `plain` (its own
// inverse): in each group of 32, entries 8 to 15 and 16 to 23 trade places.
inline std::size_t BlockOrderIndex(std::size_t plain) {
  const std::size_t within = plain % 32;
  if (within >= 8 && within < 16) return plain + 8;
  if (within >= 16 && within < 24) return plain - 8;
  return plain;
}

}  // namespace rastik
