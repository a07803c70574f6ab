#include "texture/texture_fit.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "texture/blank_bytes.h"
#include "texture/native4_map.h"
#include "texture/picture_measure.h"
#include "texture/tdib.h"
#include "texture/texture_codec.h"
#include "texture/view_state.h"

namespace rastik {
namespace {

// Heights go in bands of 8 rows: the block arrangement's own bands, in
// which rows trade places and groups of columns do in every other one.
constexpr std::int32_t kBandRows = 8;
// The cheap look decodes at least this many pixels below a start, in at
// most kMaxLookRows rows.
constexpr std::int32_t kLookPixels = 2048;
constexpr std::int32_t kMaxLookRows = 64;
// A band whose pairs score this little on average looks like noise (which
// scores about -1.4 a pair), and so does one where this share of its pairs
// lie far apart, as three in four of noise do: a wrong width that reads a
// texture and the filler after it into the same bands.
constexpr double kNoiseBand = -0.7;
constexpr double kFarShare = 0.4;

constexpr std::int32_t kCommonWidths[] = {16, 32, 48, 64, 96, 128, 160, 192, 256, 320, 384, 512, 640, 1024};

// A start moved on by `bytes` shows the same picture `rows` rows lower.
struct Period {
  std::int32_t rows;
  std::int64_t bytes;
};

Period PeriodOf(const FitSearch& s, std::int32_t w) {
  switch (EffectiveLayout(s.layout, s.bpp)) {
    case TextureLayout::kSwizzled:
      return {kBandRows, TextureByteCount({0, w, kBandRows, s.bpp, s.layout})};
    case TextureLayout::kNative4:
      return {kNative4PageSide, std::int64_t{kNative4PageBytes} * Native4PagesAcross(w)};
    default:
      return {1, TextureByteCount({0, w, 1, s.bpp, s.layout})};
  }
}

ViewState ViewAt(const FitSearch& s, std::int64_t offset, std::int32_t w, std::int32_t h) {
  return {static_cast<std::int32_t>(offset), w, h, s.bpp, s.layout};
}

// Where a texture that starts at `offset` must end by: the archive's end,
// the search's, or the first range passed over after it; `offset` itself
// when it starts inside one.
std::int64_t LimitFor(const FitSearch& s, std::int64_t archiveSize, std::int64_t offset) {
  std::int64_t limit = std::min(archiveSize, s.end);
  const auto after = std::lower_bound(s.passOver.begin(), s.passOver.end(), offset,
                                      [](const ByteRange& r, std::int64_t at) { return r.end <= at; });
  for (auto it = after; it != s.passOver.end() && it->begin < limit; ++it) {
    if (it->end <= offset) continue;
    return it->begin <= offset ? offset : std::min(limit, it->begin);
  }
  return limit;
}

// The most rows, in whole bands and at most maxHeight, of a texture at
// `offset` whose bytes end by `limit`.
std::int32_t RowsWithin(const FitSearch& s, std::int32_t w, std::int64_t offset, std::int64_t limit) {
  std::int32_t lo = 0, hi = std::max(0, s.maxHeight / kBandRows);
  while (lo < hi) {
    const std::int32_t mid = (lo + hi + 1) / 2;
    if (offset + TextureByteCount(ViewAt(s, offset, w, mid * kBandRows)) <= limit)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo * kBandRows;
}

std::int32_t MinBands(const FitSearch& s) { return std::max(1, (s.minHeight + kBandRows - 1) / kBandRows); }

const std::uint8_t* Top(const TDIB& grid) { return grid.Scanline(0); }
std::ptrdiff_t Stride(const TDIB& grid) { return -std::ptrdiff_t{grid.RowStride()}; }

// The whole measure over the starts of one alignment, which lie whole
// periods apart: the strip of rows from a band before the first start to
// the most rows past the last is decoded once, and each start takes the
// run of bands below it that scores best, less what its edges continue
// from the bands above and below it.
TextureFit BestOfAlignment(std::span<const std::uint8_t> archive, const FitSearch& s, const PictureMeasure& measure,
                           const BlankBytes& blanks, std::int32_t w, const std::vector<std::int64_t>& starts) {
  TextureFit best;
  if (starts.empty()) return best;
  const auto size = static_cast<std::int64_t>(archive.size());
  const Period period = PeriodOf(s, w);
  const std::int32_t leadPeriods = (kBandRows + period.rows - 1) / period.rows;
  std::int32_t leadRows = leadPeriods * period.rows;
  std::int64_t leadBytes = leadPeriods * period.bytes;
  if (starts.front() < leadBytes) leadRows = 0, leadBytes = 0;
  const std::int64_t stripStart = starts.front() - leadBytes;

  std::vector<std::int32_t> rowOf, bandsOf;
  std::int32_t stripRows = 0;
  for (std::int64_t start : starts) {
    const std::int32_t row = leadRows + static_cast<std::int32_t>((start - starts.front()) / period.bytes) * period.rows;
    const std::int32_t rows = RowsWithin(s, w, start, LimitFor(s, size, start));
    rowOf.push_back(row);
    bandsOf.push_back(rows / kBandRows);
    stripRows = std::max(stripRows, row + rows + kBandRows);  // a band more for the edge below
  }
  if (stripRows <= 0 || static_cast<std::int64_t>(w) * stripRows > INT32_MAX) return best;
  TDIB strip;
  strip.Resize(w, stripRows, 8);
  const ViewState stripView = ViewAt(s, stripStart, w, stripRows);
  DecodeView(archive, stripView, strip);
  TDIB blankStrip;
  const bool anyBlank = blanks.Decode(stripView, blankStrip);

  const std::uint8_t* top = Top(strip);
  const std::uint8_t* blankTop = anyBlank ? Top(blankStrip) : nullptr;
  const std::ptrdiff_t stride = Stride(strip);
  std::vector<PairTally> across(static_cast<std::size_t>(stripRows)), down(static_cast<std::size_t>(stripRows));
  for (std::int32_t y = 0; y < stripRows; ++y) {
    const std::uint8_t* row = top + y * stride;
    const std::uint8_t* blank = blankTop ? blankTop + y * stride : nullptr;
    measure.TallyAcross(row, blank, w, across[static_cast<std::size_t>(y)]);
    if (y + 1 < stripRows)
      measure.TallyDown(row, row + stride, blank, blank ? blank + stride : nullptr, w, down[static_cast<std::size_t>(y)]);
  }

  // The bands of each phase the starts need: inner[b] scores band b's own
  // pairs, between[b] the pairs from its last row to the next band's first.
  struct Bands {
    std::vector<double> inner, between;
    std::vector<std::int64_t> pairs;  // of each band, those not blank
    std::vector<std::int64_t> far;    // of those, the pairs farther apart than every step
  };
  std::map<std::int32_t, Bands> phases;
  for (std::int32_t row : rowOf) {
    const std::int32_t phase = row % kBandRows;
    if (phases.count(phase)) continue;
    Bands& bands = phases[phase];
    for (std::int32_t first = phase; first + kBandRows <= stripRows; first += kBandRows) {
      PairTally pairs;
      for (std::int32_t y = first; y < first + kBandRows; ++y) {
        pairs += across[static_cast<std::size_t>(y)];
        if (y + 1 < first + kBandRows) pairs += down[static_cast<std::size_t>(y)];
      }
      bands.inner.push_back(measure.Score(pairs));
      bands.pairs.push_back(pairs.pairs);
      bands.far.push_back(pairs.pairs - pairs.within[measure.StepCount() - 1]);
      if (first + kBandRows < stripRows)
        bands.between.push_back(measure.Score(down[static_cast<std::size_t>(first + kBandRows - 1)]));
    }
  }

  const std::int32_t minBands = MinBands(s);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::int32_t phase = rowOf[i] % kBandRows;
    const Bands& bands = phases[phase];
    const auto first = static_cast<std::size_t>(rowOf[i] / kBandRows);
    const std::size_t most = std::min<std::size_t>(static_cast<std::size_t>(bandsOf[i]), bands.inner.size() - std::min(first, bands.inner.size()));
    const double edgeAbove = first >= 1 && first - 1 < bands.between.size() ? bands.between[first - 1] : 0.0;
    double run = 0;
    for (std::size_t n = 1; n <= most; ++n) {
      const std::size_t last = first + n - 1;
      // A texture holds no band that looks like noise, nor one that is
      // wholly blank: there it has ended, whatever follows.
      const auto pairs = static_cast<double>(bands.pairs[last]);
      if (pairs == 0 || bands.inner[last] < kNoiseBand * pairs || static_cast<double>(bands.far[last]) > kFarShare * pairs) break;
      run += bands.inner[last] + (n > 1 ? bands.between[last - 1] : 0.0);
      if (static_cast<std::int32_t>(n) < minBands) continue;
      const double edgeBelow = last < bands.between.size() ? bands.between[last] : 0.0;
      const double score = run - edgeAbove - edgeBelow;
      if (score > best.score)
        best = {static_cast<std::int32_t>(starts[i]), w, static_cast<std::int32_t>(n) * kBandRows, score};
    }
  }
  return best;
}

// The console's 4-bit arrangement keeps 4 rows to a column and 16 to a
// block: a start some columns on still shows whole rows of pixels, in the
// wrong order only from one block row to the next.
std::int32_t LeastLookRows(const FitSearch& s) {
  return EffectiveLayout(s.layout, s.bpp) == TextureLayout::kNative4 ? 32 : kBandRows;
}

struct Look {
  double mean;
  std::int32_t width;
  std::int64_t offset;
};

}  // namespace

bool WidthFits(TextureLayout layout, std::int32_t bpp, std::int32_t width) {
  switch (EffectiveLayout(layout, bpp)) {
    case TextureLayout::kSwizzled: return bpp == 4 ? width >= 32 && width % 32 == 0 : width >= 16 && width % 16 == 0;
    case TextureLayout::kNative4: return width >= 32 && width % 32 == 0;
    default: return width >= 16 && width % 8 == 0;
  }
}

std::vector<std::int32_t> TextureWidths(TextureLayout layout, std::int32_t bpp, std::int32_t extra) {
  std::set<std::int32_t> widths;
  for (std::int32_t w : kCommonWidths)
    if (WidthFits(layout, bpp, w)) widths.insert(w);
  if (extra <= 4096 && WidthFits(layout, bpp, extra)) widths.insert(extra);
  return {widths.begin(), widths.end()};
}

std::vector<TextureFit> FitTextures(std::span<const std::uint8_t> archive, const FitSearch& s) {
  const auto size = static_cast<std::int64_t>(archive.size());
  const PictureMeasure measure(s.bpp);
  const std::int32_t step = std::max(1, s.step);
  const std::int64_t from = std::max<std::int64_t>(0, (std::max<std::int64_t>(s.first, 0) + step - 1) / step * step);
  const std::int64_t to = std::min<std::int64_t>({s.last, size - 1, INT32_MAX});
  const std::int32_t minRows = MinBands(s) * kBandRows;

  std::set<std::int32_t> widths;
  std::int64_t lead = 0, reach = 0;  // the most bytes a strip takes before its first start and past its last
  for (std::int32_t w : s.widths) {
    if (!WidthFits(s.layout, s.bpp, w) || !widths.insert(w).second) continue;
    lead = std::max(lead, PeriodOf(s, w).bytes * ((kBandRows + PeriodOf(s, w).rows - 1) / PeriodOf(s, w).rows));
    reach = std::max(reach, TextureByteCount(ViewAt(s, 0, w, s.maxHeight + kBandRows)));
  }
  const BlankBytes blanks(archive, from - lead, std::min(s.end, to + reach));

  // The cheap look at every start and width: a few bands spread over the
  // rows the texture may have, the first at its top, so that a texture
  // whose top is a plain ground still shows what its middle holds. In the
  // console's 4-bit arrangement rows a band apart lie in one block; there
  // the look takes the top rows.
  std::vector<Look> looks;
  TDIB band, blankBand;
  const bool spread = EffectiveLayout(s.layout, s.bpp) != TextureLayout::kNative4;
  for (std::int32_t w : widths) {
    const std::int32_t wanted = (kLookPixels / w + kBandRows - 1) / kBandRows * kBandRows;
    const std::int32_t least = std::max(LeastLookRows(s), minRows);
    const std::int32_t rows = std::clamp(wanted, least, std::max(kMaxLookRows, least));
    const std::int32_t pieces = spread ? rows / kBandRows : 1, pieceRows = rows / pieces;
    const std::int64_t bandBytes = TextureByteCount(ViewAt(s, 0, w, kBandRows));
    band.Resize(w, pieceRows, 8);
    for (std::int64_t o = from; o <= to; o += step) {
      const std::int32_t most = RowsWithin(s, w, o, LimitFor(s, size, o));
      if (most < minRows) continue;
      const std::int32_t apart = std::max(1, most / kBandRows / pieces);  // bands from one piece of the look to the next
      PairTally tally;
      for (std::int32_t k = 0; k < pieces; ++k) {
        const ViewState view = ViewAt(s, o + std::int64_t{k} * apart * bandBytes, w, pieceRows);
        DecodeView(archive, view, band);
        const bool anyBlank = blanks.Decode(view, blankBand);
        tally += measure.TallyGrid(Top(band), anyBlank ? Top(blankBand) : nullptr, Stride(band), w, pieceRows);
      }
      if (tally.pairs > 0) looks.push_back({measure.Score(tally) / static_cast<double>(tally.pairs), w, o});
    }
  }
  std::stable_sort(looks.begin(), looks.end(), [](const Look& a, const Look& b) { return a.mean > b.mean; });

  // The best-looking alignments, a width and a start with every start that
  // lies whole periods from it: those of each width that look best, where a
  // flat ground makes every width look alike, and the best of all the rest.
  std::vector<TextureFit> fits;
  std::set<std::pair<std::int32_t, std::int64_t>> taken;
  std::map<std::int32_t, std::size_t> ofWidth;
  auto take = [&](const Look& look) {
    const Period period = PeriodOf(s, look.width);
    if (!taken.emplace(look.width, look.offset % period.bytes).second) return false;
    std::vector<std::int64_t> starts;
    for (std::int64_t o = from + ((look.offset - from) % period.bytes); o <= to; o += period.bytes)
      if ((o - from) % step == 0 && RowsWithin(s, look.width, o, LimitFor(s, size, o)) >= minRows) starts.push_back(o);
    const TextureFit fit = BestOfAlignment(archive, s, measure, blanks, look.width, starts);
    if (fit.Found()) fits.push_back(fit);
    return true;
  };
  for (const Look& look : looks)
    if (ofWidth[look.width] < s.alignmentsOfEachWidth && take(look)) ++ofWidth[look.width];
  std::size_t more = 0;
  for (const Look& look : looks) {
    if (more >= s.alignments) break;
    if (take(look)) ++more;
  }
  std::stable_sort(fits.begin(), fits.end(), [](const TextureFit& a, const TextureFit& b) { return a.score > b.score; });
  return fits;
}

TextureFit FitAt(std::span<const std::uint8_t> archive, const FitSearch& s, std::int32_t offset, std::int32_t width) {
  const auto size = static_cast<std::int64_t>(archive.size());
  if (offset < 0 || offset >= size || !WidthFits(s.layout, s.bpp, width)) return {};
  if (RowsWithin(s, width, offset, LimitFor(s, size, offset)) < MinBands(s) * kBandRows) return {};
  const Period period = PeriodOf(s, width);
  const std::int64_t lead = period.bytes * ((kBandRows + period.rows - 1) / period.rows);
  const BlankBytes blanks(archive, offset - lead,
                          std::min(s.end, offset + TextureByteCount(ViewAt(s, 0, width, s.maxHeight + kBandRows))));
  return BestOfAlignment(archive, s, PictureMeasure(s.bpp), blanks, width, {offset});
}

}  // namespace rastik
