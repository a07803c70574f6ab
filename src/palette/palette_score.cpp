#include "palette/palette_score.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rastik {
namespace {

constexpr std::int32_t kLowAlpha = 0x80;
constexpr std::int32_t kSteadyStep = 0x20;

}  // namespace

namespace {

bool Blank(const EntryColour& e) { return e.red == 0 && e.green == 0 && e.blue == 0; }

// What a boundary between two stored neighbours looks like: `out` the
// entry outside the window, `in` the one inside, `steps` the distances of
// the two steps inside that follow (or precede) `in`.
bool Breaks(const std::uint8_t* out, const std::uint8_t* in, std::int32_t steps, PaletteEntryForm form) {
  const EntryColour o = ReadEntry(out, form), i = ReadEntry(in, form);
  return (EntryPadding(out, form) && !EntryPadding(in, form)) || (EntryAlike(out, form) && !EntryAlike(in, form)) ||
         (EntryText(out, form) && !EntryText(in, form)) || std::abs(o.alpha - i.alpha) > kSteadyStep ||
         EntryDistance(o, i) > 2 * steps + 64;
}

}  // namespace

bool StartBreaks(std::span<const std::uint8_t> archive, std::size_t e, PaletteEntryForm form) {
  const std::size_t bytes = static_cast<std::size_t>(EntryBytes(form));
  const std::uint8_t* at = archive.data() + bytes * e;
  if (e == 0) return true;
  // Black or clear, the last of a run of it: the run's others are padding.
  if (EntryBlank(at, form) &&
      (bytes * (e + 2) > archive.size() || RawEntry(at, form) != RawEntry(at + bytes, form)))
    return true;
  std::int32_t steps = 0;
  for (std::size_t k = 0; k < 2 && bytes * (e + k + 2) <= archive.size(); ++k)
    steps = std::max(steps, EntryDistance(ReadEntry(at + bytes * k, form), ReadEntry(at + bytes * (k + 1), form)));
  return Breaks(at - bytes, at, steps, form);
}

bool EndBreaks(std::span<const std::uint8_t> archive, std::size_t e, PaletteEntryForm form) {
  const std::size_t bytes = static_cast<std::size_t>(EntryBytes(form));
  if (e == 0 || bytes * (e + 1) > archive.size()) return true;
  const std::uint8_t* at = archive.data() + bytes * e;
  if (EntryPadding(at, form) || (EntryBlank(at, form) && !EntryBlank(at - bytes, form))) return true;
  std::int32_t steps = 0;
  for (std::size_t k = 1; k <= 2 && k + 1 <= e; ++k)
    steps = std::max(steps, EntryDistance(ReadEntry(at - bytes * (k + 1), form), ReadEntry(at - bytes * k, form)));
  return Breaks(at, at - bytes, steps, form);
}

// Of the 16 values half a byte takes: 8 or more as a palette's colours
// bring, 2 or fewer as 4-bit pixels of one or two indices.
double NibbleShare(std::int32_t nibbles) { return std::clamp((nibbles - 2) / 6.0, 0.0, 1.0); }

bool PassesGates(const PaletteShape& shape, const PaletteWindowStats& s) {
  const std::int32_t n = shape.entries;
  const bool alpha = s.low >= LowEntriesNeeded(shape) || (shape.form == PaletteEntryForm::k32 && s.steady >= n - 1 - n / 8);
  return alpha && 2 * s.alikeEntries <= n && s.startBreaks && s.heads >= std::max(4, n / 8) && 2 * s.alike <= s.heads && 2 * s.text <= s.heads;
}

namespace {

// The means and deviations of a window's heads: red, green, blue, fourth byte.
struct Lanes {
  double mean[4];
  double deviation[4];
  double colourTie;  // how the colour channels rise and fall together, -1 to 1 (1 if one is steady)
  double alphaTie;   // how closely the fourth byte follows the brightness, 0 to 1
};

Lanes LanesOf(const PaletteWindowStats& s) {
  Lanes l;
  const double h = s.heads;
  for (int c = 0; c < 4; ++c) {
    l.mean[c] = static_cast<double>(s.sum[c]) / h;
    const std::int64_t spread = s.heads * s.squares[c] - s.sum[c] * s.sum[c];
    l.deviation[c] = std::sqrt(static_cast<double>(std::max<std::int64_t>(spread, 0))) / h;
  }
  const auto covariance = [&](std::int64_t cross, std::int64_t a, std::int64_t b) {
    return static_cast<double>(s.heads * cross - a * b) / (h * h);
  };
  l.colourTie = 0;
  for (int c = 0; c < 3; ++c) {
    const double apart = l.deviation[c] * l.deviation[(c + 1) % 3];
    l.colourTie += apart > 0 ? covariance(s.cross[c], s.sum[c], s.sum[(c + 1) % 3]) / apart / 3 : 1.0 / 3;
  }
  const std::int64_t brightness = s.sum[0] + s.sum[1] + s.sum[2];
  const std::int64_t brightnessSquares = s.squares[0] + s.squares[1] + s.squares[2] + 2 * (s.cross[0] + s.cross[1] + s.cross[2]);
  const double brightnessDeviation =
      std::sqrt(static_cast<double>(std::max<std::int64_t>(s.heads * brightnessSquares - brightness * brightness, 0))) / h;
  const double apart = l.deviation[3] * brightnessDeviation;
  l.alphaTie = apart > 0 ? std::min(1.0, std::abs(covariance(s.cross[3], s.sum[3], brightness)) / apart) : 0;
  return l;
}

bool FullRange(const PaletteShape& shape, const PaletteWindowStats& s) {
  return s.high > shape.entries / 16;
}

// Repeated entries take no step.
double Steps(const PaletteWindowStats& s) { return std::max(1, s.heads - 1); }

// How far the fourth byte moves beyond one jump or one ramp (a clear first
// entry, a font's ramp), over the most it could.
double Roughness(const PaletteShape& shape, const PaletteWindowStats& s) {
  const double scale = FullRange(shape, s) ? 255 : 128;
  return static_cast<double>(std::max<std::int64_t>(0, s.alphaPath - 128)) / (Steps(s) * scale);
}

// A palette keeps its fourth byte steady or lets it ramp, or has it follow
// the colours' brightness (a glow's colours in any order); using values
// above 0x80 freely is a rarer kind. A fourth byte that jumps about on its
// own, as random bytes do, or wanders a few steps up and down within a
// narrow band, as the exponents of floating-point numbers do, is no
// palette's.
double AlphaPart(const PaletteShape& shape, const PaletteWindowStats& s, const Lanes& l) {
  const double rough = Roughness(shape, s) * (1 + 3 * (1 - l.alphaTie * l.alphaTie));
  const double part = (FullRange(shape, s) ? 0.85 : 1.0) / (1 + rough);
  const double bends = static_cast<double>(s.alphaBends) / (static_cast<double>(s.alphaPath) + 1);
  const double meanChange = static_cast<double>(s.alphaPath) / std::max(1, s.alphaChanges);
  const double wander = std::min(1.0, bends / 1.5) * (1 - std::min(1.0, meanChange / 12)) *
                        (1 - std::min(1.0, l.deviation[3] / 16));
  return part * (1 - 0.8 * wander);
}

// How much better the colours join across the block order's moved joins
// once it is undone, -1 to 1.
double BlockGain(const PaletteShape& shape, const PaletteWindowStats& s) {
  if (!shape.blockOrder()) return 0;
  return static_cast<double>(s.storedJoins - s.plainJoins) / static_cast<double>(s.storedJoins + s.plainJoins + 1);
}

// In pixels and text all four bytes are drawn alike, or at least the
// fourth like one of the others; in a palette the fourth byte keeps to
// itself: spread or placed otherwise than every colour channel, or
// stepping far less (or far more) than each does. At 256 entries the block
// order speaks for itself.
double UnlikePart(const PaletteShape& shape, const PaletteWindowStats& s, const Lanes& l) {
  double byValues = 1e9, bySteps = 1e9;
  for (int c = 0; c < 3; ++c) {
    const double apart = std::abs(l.deviation[3] - l.deviation[c]) + 0.5 * std::abs(l.mean[3] - l.mean[c]);
    byValues = std::min(byValues, apart / std::max({l.deviation[3], l.deviation[c], 12.0}));
    const double steps = (static_cast<double>(s.lanePath[c]) + 8) / (static_cast<double>(s.alphaPath) + 8);
    bySteps = std::min(bySteps, std::abs(std::log2(steps)) / 1.5);
  }
  const double byOrder = 3 * (BlockGain(shape, s) - 0.15);
  return std::min(1.0, std::max({byValues, bySteps, byOrder}));
}

// Colours that vary in more than one channel, and are not mostly zero bytes
// as headers are (a palette's black entries count once); or one colour
// under a smooth ramp of the fourth byte, as fonts and shadows are.
double ContentPart(const PaletteShape& shape, const PaletteWindowStats& s, const Lanes& l) {
  double d[3] = {l.deviation[0], l.deviation[1], l.deviation[2]};
  std::sort(d, d + 3);
  const double zeroShare = s.zeros / (3.0 * s.heads);
  const double spread = std::max((d[2] + 2 * d[1]) / (3 * 16), static_cast<double>(s.colourPath) / (3 * 32));
  const double colourVariety = std::min(1.0, spread) * (1 - std::clamp((zeroShare - 0.3) / 0.5, 0.0, 0.9));
  const double alphaVariety = l.deviation[3] / 30 * std::max(0.0, 1 - 3 * Roughness(shape, s));
  double part = std::min(1.0, std::max(colourVariety, alphaVariety));
  // Sixteen 16-bit entries have but one bit of fourth byte each to show
  // what they are; their colours must show it too: a picture's shades rise
  // and fall together in all three channels, random bytes' do not.
  if (shape.form == PaletteEntryForm::k16 && !shape.blockOrder())
    part *= std::clamp(0.35 + 2 * l.colourTie, 0.3, 1.0);
  return part;
}

// Smooth runs of colour help: 256-colour palettes are mostly ramps, 16
// colours are often picked by hand. At 256 entries a clear gain across the
// block order's joins helps, a clear loss (as in pixels of direct colour)
// counts against; joins of colours in no order differ by chance.
double OrderPart(const PaletteShape& shape, const PaletteWindowStats& s) {
  const double step = static_cast<double>(s.colourPath) / (3 * Steps(s));
  double part = 1 / (1 + step / (shape.blockOrder() ? 160.0 : 256.0));
  if (shape.blockOrder()) {
    const double gain = BlockGain(shape, s);
    part *= 0.75 + 0.25 * std::tanh(4 * std::copysign(std::max(0.0, std::abs(gain) - 0.15), gain));
  }
  return part;
}

// An edge entry, decoded, and what its bytes say.
struct Edge {
  std::uint32_t raw;
  EntryColour colour;
  bool alike;
};

Edge EdgeOf(std::uint32_t raw, PaletteEntryForm form) {
  std::uint8_t bytes[4];
  for (int b = 0; b < 4; ++b) bytes[b] = static_cast<std::uint8_t>(raw >> (8 * b));
  return {raw, ReadEntry(bytes, form), EntryAlike(bytes, form)};
}

// A palette's ends: its own first and last entries fit its fourth bytes
// (or are black or clear, as first and unused entries often are), and the
// entries just outside break off: by their fourth byte, by a step larger
// than the window's own, or as padding.
double EdgesPart(const PaletteShape& shape, const PaletteWindowStats& s, const Lanes& l) {
  const bool fullRange = FullRange(shape, s);
  const Edge first = EdgeOf(s.first, shape.form), second = EdgeOf(s.second, shape.form);
  const Edge last = EdgeOf(s.last, shape.form);
  const auto fits = [&](const Edge& e) {
    const EntryColour& c = e.colour;
    return (fullRange || c.alpha <= kLowAlpha) && std::abs(c.alpha - l.mean[3]) <= 2 * l.deviation[3] + 16;
  };
  const auto blank = [](const Edge& e) { return Blank(e.colour); };
  const auto padding = [&](const Edge& e) { return shape.form == PaletteEntryForm::k32 ? e.raw < 0x10000 : e.raw == 0; };
  // Padding before an opaque black first entry, or before more padding, is
  // not the palette's.
  const bool paddingFirst = padding(first) && (padding(second) || (blank(second) && second.colour.alpha >= 0x40));
  const bool startOk = (fits(first) || blank(first)) && !paddingFirst;
  const bool endOk = fits(last) || blank(last);
  double part = (startOk ? 1.0 : 0.35) * (endOk && s.endBreaks ? 1.0 : 0.7);
  // A window that cuts a run of one entry repeated: of a clear entry
  // between zeros, too, the palette more likely starts with it than ends
  // with it.
  if (s.hasNext && s.last == s.next) part *= 0.9;
  if (s.hasPrevious && s.previous == s.first && !blank(first)) part *= 0.9;
  return part;
}

// Few entries that look like pixels or text: 4-bit pixels of a few indices,
// seen as entries, are made of a few values of half a byte, and pixels of
// either depth take few values in each byte, where a palette's colours
// bring values of their own. Of windows alike otherwise, the one of more
// entries of its own wins: a palette's unused entries are mostly fewer than
// its used ones, and come at its end, so that a window that begins with one
// entry repeated began too early.
double Fill(const PaletteShape& shape, const PaletteWindowStats& s) { return 0.6 + 0.4 * s.heads / shape.entries; }

bool LeadsWithRepeats(const PaletteShape& shape, std::int32_t leadingHeads) {
  return shape.entries == 16 ? leadingHeads <= 1 : 4 * leadingHeads < shape.entries / 8;
}

double PlainPart(const PaletteShape& shape, const PaletteWindowStats& s) {
  const double h = s.heads;
  const double fill = Fill(shape, s);
  // Pixels of 8 bits read as 16-bit entries pair few values.
  const double valueShare = shape.form == PaletteEntryForm::k32 ? 2.5 : shape.entries == 16 ? 1.0 : 2.0;
  double part = fill * (1 - s.alike / h) * (1 - s.text / h) * NibbleShare(s.nibbles) *
                std::min(1.0, valueShare * s.values / h);
  if (LeadsWithRepeats(shape, s.leadingHeads)) part *= 0.5;
  // Headers are made of small numbers; arrays of floats keep their exponents
  // in the fourth byte, a narrow band of values that changes all the time.
  part *= 1 - std::clamp((s.small / h - 0.2) / 0.4, 0.0, 0.95);
  if (shape.form == PaletteEntryForm::k16 || 4 * s.alphaChanges >= s.heads)
    part *= 1 - 0.9 * std::clamp((s.floats / h - 0.3) / 0.4, 0.0, 1.0);
  // Pixels of 8 bits paired take their values from one set in both bytes;
  // a 16-bit entry's two bytes hold different parts of its colour.
  if (shape.form == PaletteEntryForm::k16)
    part *= 1 - 0.9 * std::clamp((s.shared / h - 0.15) / 0.35, 0.0, 1.0);
  return part;
}

}  // namespace

PaletteScoreParts ScorePaletteWindow(const PaletteShape& shape, const PaletteWindowStats& s) {
  PaletteScoreParts p;
  if (!PassesGates(shape, s)) return p;
  const Lanes lanes = LanesOf(s);
  p.alpha = AlphaPart(shape, s, lanes);
  p.unlike = UnlikePart(shape, s, lanes);
  p.content = ContentPart(shape, s, lanes);
  p.order = OrderPart(shape, s);
  p.edges = EdgesPart(shape, s, lanes);
  p.plain = PlainPart(shape, s);
  p.translucent = lanes.deviation[3] > 0;
  p.score = p.alpha * p.unlike * p.content * p.order * p.edges * p.plain;
  return p;
}

namespace {

// The entries of a window, each read once.
struct WindowEntries {
  EntryColour colour[256];
  std::uint32_t raw[256];
};

// Everything but the paths and joins, and the breaks at the window's ends.
void MeasureEntries(std::span<const std::uint8_t> archive, std::size_t offset, const PaletteShape& shape,
                    WindowEntries& w, PaletteWindowStats& s) {
  const PaletteEntryForm form = shape.form;
  const std::size_t bytes = static_cast<std::size_t>(EntryBytes(form));
  const std::size_t n = static_cast<std::size_t>(shape.entries);
  const std::uint8_t* first = archive.data() + offset;
  EntryColour* colour = w.colour;
  std::uint32_t* raw = w.raw;
  for (std::size_t i = 0; i < n; ++i) {
    colour[i] = ReadEntry(first + bytes * i, form);
    raw[i] = RawEntry(first + bytes * i, form);
  }
  s.entries = shape.entries;
  std::uint32_t nibbles = 0;
  std::uint64_t seen[4][4] = {};
  const std::size_t lead = n == 16 ? 4 : n / 8;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* at = first + bytes * i;
    const EntryColour& e = colour[i];
    if (i == 0 || raw[i] != raw[i - 1]) {
      ++s.heads;
      s.leadingHeads += i < lead;
      for (std::size_t b = 0; b < bytes; ++b) {
        seen[b][at[b] >> 6] |= std::uint64_t{1} << (at[b] & 63);
        nibbles |= 1u << (at[b] & 15) | 1u << (at[b] >> 4);
      }
      s.alike += EntryAlike(at, form);
      s.text += EntryText(at, form);
      s.zeros += (e.red == 0) + (e.green == 0) + (e.blue == 0);
      s.small += EntrySmall(at, form);
      s.floats += EntryFloat(at, form);
      const std::int32_t lanes[4] = {e.red, e.green, e.blue, e.alpha};
      for (int c = 0; c < 4; ++c) {
        s.sum[c] += lanes[c];
        s.squares[c] += std::int64_t{lanes[c]} * lanes[c];
      }
      for (int c = 0; c < 3; ++c) s.cross[c] += std::int64_t{lanes[c]} * lanes[(c + 1) % 3];
      s.cross[3] += std::int64_t{e.alpha} * (e.red + e.green + e.blue);
    }
    s.low += EntryLow(at, form);
    s.high += e.alpha > kLowAlpha;
    s.alikeEntries += EntryAlike(at, form);
    if (i > 0) {
      const std::int32_t step = e.alpha - colour[i - 1].alpha;
      s.steady += std::abs(step) <= kSteadyStep;
      s.alphaChanges += step != 0;
      if (i > 1) s.alphaBends += std::abs(step - (colour[i - 1].alpha - colour[i - 2].alpha));
    }
  }
  s.nibbles = __builtin_popcount(nibbles);
  for (std::size_t b = 0; b < bytes; ++b) {
    std::int32_t distinct = 0;
    for (const std::uint64_t word : seen[b]) distinct += __builtin_popcountll(word);
    s.values = std::max(s.values, distinct);
  }
  if (form == PaletteEntryForm::k16)
    for (int k = 0; k < 4; ++k) s.shared += __builtin_popcountll(seen[0][k] & seen[1][k]);
  s.first = raw[0];
  s.second = raw[1];
  s.last = raw[n - 1];
  s.hasPrevious = offset >= bytes;
  if (s.hasPrevious) s.previous = RawEntry(first - bytes, form);
  s.hasNext = offset + bytes * (n + 1) <= archive.size();
  if (s.hasNext) s.next = RawEntry(first + bytes * n, form);
  s.startBreaks = StartBreaks(archive, offset / bytes, form);
  s.endBreaks = EndBreaks(archive, offset / bytes + n, form);
}

// The colour and fourth-byte paths in the order Get palette gives, and at
// 256 entries the joins the block order moves.
void MeasurePaths(const PaletteShape& shape, const WindowEntries& w, PaletteWindowStats& s) {
  const std::size_t n = static_cast<std::size_t>(shape.entries);
  const EntryColour* colour = w.colour;
  const auto stored = [&](std::size_t plain) { return shape.blockOrder() ? BlockOrderIndex(plain) : plain; };
  for (std::size_t i = 1; i < n; ++i) {
    const EntryColour &a = colour[stored(i - 1)], &b = colour[stored(i)];
    const std::int32_t alpha = std::abs(a.alpha - b.alpha);
    s.alphaPath += alpha;
    const std::int32_t lanes[3] = {std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)};
    for (int c = 0; c < 3; ++c) s.lanePath[c] += lanes[c];
    s.colourPath += lanes[0] + lanes[1] + lanes[2];
  }
  if (shape.blockOrder())
    for (std::size_t g = 0; g < n; g += 32) {
      const auto d = [&](std::size_t x, std::size_t y) { return EntryDistance(colour[g + x], colour[g + y]); };
      s.storedJoins += d(7, 8) + d(15, 16) + d(23, 24);
      s.plainJoins += d(7, 16) + d(23, 8) + d(15, 24);
    }
}

}  // namespace

PaletteWindowStats MeasurePaletteWindow(std::span<const std::uint8_t> archive, std::size_t offset,
                                        const PaletteShape& shape) {
  WindowEntries entries;
  PaletteWindowStats s;
  MeasureEntries(archive, offset, shape, entries, s);
  MeasurePaths(shape, entries, s);
  return s;
}

double PaletteScoreBound(const PaletteShape& shape, const PaletteWindowStats& counts) {
  if (!PassesGates(shape, counts)) return 0;
  // Of the same factors taken in another order the last bits may differ.
  return PlainPart(shape, counts) * (counts.endBreaks ? 1.0 : 0.7) * (1 + 1e-9);
}

PaletteScoreParts ScorePaletteAt(std::span<const std::uint8_t> archive, std::size_t offset,
                                 const PaletteShape& shape, double atLeast) {
  WindowEntries entries;
  PaletteWindowStats stats;
  MeasureEntries(archive, offset, shape, entries, stats);
  // The paths only where the rest leaves room for the score asked for.
  if (atLeast > 0 && PaletteScoreBound(shape, stats) < atLeast) return {};
  MeasurePaths(shape, entries, stats);
  PaletteScoreParts parts = ScorePaletteWindow(shape, stats);
  if (parts.score <= 0 || shape.entries != 16) return parts;
  // How palette-like the window k windows on from it is beside this one:
  // its entries as a palette's (the fourth bytes, unlike the colours, not
  // pixels or text), whatever their colours and ends; half of this
  // window's or less counts as none.
  const std::size_t span = 16 * static_cast<std::size_t>(EntryBytes(shape.form));
  const auto entriesLike = [](const PaletteScoreParts& p) { return p.alpha * p.unlike * p.plain; };
  const double own = entriesLike(parts);
  const auto continued = [&](int k) {
    const std::int64_t at = static_cast<std::int64_t>(offset) + k * static_cast<std::int64_t>(span);
    if (at < 0 || static_cast<std::size_t>(at) + span > archive.size()) return 0.0;
    PaletteWindowStats stats = MeasurePaletteWindow(archive, static_cast<std::size_t>(at), shape);
    stats.startBreaks = true;
    return std::clamp((entriesLike(ScorePaletteWindow(shape, stats)) / own - 0.5) / 0.5, 0.0, 1.0);
  };
  const double before = continued(-1), after = continued(1);
  double inside = before * after;
  if (before > 0) inside = std::max(inside, before * continued(-2));
  if (after > 0) inside = std::max(inside, after * continued(2));
  parts.alone = 1 - 0.85 * inside;
  parts.score *= parts.alone;
  return parts;
}

}  // namespace rastik
