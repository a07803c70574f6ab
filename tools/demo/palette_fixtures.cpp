/*
 * Builds archives in memory from a seed, with textures and their palettes hidden among filler, and
 * scores the palette finder and the ranking against the places it recorded. MakePaletteFixture
 * picks a palette style for each texture, makes its colours, draws a picture that uses them, and
 * appends filler, headers, pixels and stored palette to one growing byte buffer. Offsets are read
 * from that buffer's size at the moment of writing, so the order of the appends decides what is
 * recorded. MeasurePaletteFinder then runs the finder over the bytes and compares its candidates
 * with the records.
 */
#include "palette_fixtures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string_view>

#include "font5x7.h"
#include "palette/stored_palette.h"
#include "texture/tdib.h"
#include "palette/palette_finder.h"
#include "palette/palette_ranking.h"
#include "texture/texture_buffer.h"
#include "texture/texture_codec.h"

namespace rastik::demo {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Rng = std::mt19937;

// Channels are ints, so sums and differences may leave 0 to 255 before Clamp brings them back. The
// fourth byte counts as opaque at 0x80, hence the default.
struct Rgba {
  int r = 0, g = 0, b = 0, a = 0x80;
};

// Both ends are included, so callers pass the last index and not the count. The standard fixes the
// output of mt19937 but not of the distributions, so one seed can give other fixtures under
// another standard library.
int Uniform(Rng& rng, int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }
bool Chance(Rng& rng, double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
int Clamp(int v) { return std::clamp(v, 0, 255); }

// A braced list is evaluated left to right, so the three draws have a fixed order. The same
// expressions as function arguments would not.
Rgba RandomColour(Rng& rng) { return {Uniform(rng, 0, 255), Uniform(rng, 0, 255), Uniform(rng, 0, 255), 0x80}; }

// At t = 0 the result is x and at 1 it is y; t is not clamped here, so callers keep it within that
// range. Rounding goes to the nearest: halfway from 0 to 255 is 127.5 and gives 128.
Rgba Mix(const Rgba& x, const Rgba& y, double t) {
  const auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
  return {mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b), mix(x.a, y.a)};
}

// The colours a picture of a few materials holds, as a quantiser finds
// them: runs from dark to light through a few hues.
std::vector<Rgba> ImageColours(Rng& rng, int count) {
  std::vector<Rgba> out;
  const int ramps = Uniform(rng, 2, 5);
  for (int k = 0; k < ramps; ++k) {
    const Rgba hue = RandomColour(rng);
    // Each channel gets its own divisor, so the dark end shifts in hue as well as in brightness.
    const Rgba dark{hue.r / Uniform(rng, 3, 8), hue.g / Uniform(rng, 3, 8), hue.b / Uniform(rng, 3, 8), 0x80};
    const Rgba light{Clamp(hue.r + 90), Clamp(hue.g + 90), Clamp(hue.b + 90), 0x80};
    // The last ramp takes what the division left over, so exactly `count` colours come out: 256 in
    // 3 ramps is 85, 85 and 86, and 15 in 4 is 3, 3, 3 and 6.
    const int share = k + 1 == ramps ? count - int(out.size()) : count / ramps;
    for (int i = 0; i < share; ++i) {
      // Samples sit mid-step: a share of 4 gives 0.125, 0.375, 0.625 and 0.875. The first half
      // then runs from dark to hue and the second from hue to light, each stretched to 0 to 1, so
      // 0.75 lies halfway between hue and light.
      const double t = (i + 0.5) / share;
      Rgba c = t < 0.5 ? Mix(dark, hue, 2 * t) : Mix(hue, light, 2 * t - 1);
      // A little noise keeps the ramp from being perfectly even. The fourth byte gets none and
      // stays 0x80.
      c.r = Clamp(c.r + Uniform(rng, -6, 6));
      c.g = Clamp(c.g + Uniform(rng, -6, 6));
      c.b = Clamp(c.b + Uniform(rng, -6, 6));
      out.push_back(c);
    }
  }
  return out;
}

// The weights add up to 100, so white gives 25500. It serves only to compare colours, and the
// fourth byte plays no part.
int Luma(const Rgba& c) { return 30 * c.r + 59 * c.g + 11 * c.b; }

// How a palette is made and stored.
enum class Style {
  kSorted8,       // 256 opaque colours sorted from dark to light
  kPopular8,      // 256 opaque colours in the order a quantiser counted them
  kGlow8,         // translucent ramps: the fourth byte rises with the light
  kFew8,          // 40 colours, the rest black and fully transparent
  kFullAlpha8,    // fourth bytes up to 0xFF, as some games have them
  kSixteenBit8,   // 256 entries of 2 bytes
  kOpaque4,       // 16 colours a quantiser picked
  kRamp4,         // a ramp between two colours
  kFont4,         // one colour, the fourth byte a ramp from 0 to 0x80
  kShadow4,       // black, the fourth byte a ramp
  kClear4,        // entry 0 fully transparent black, the rest opaque
  kStored24,      // 16 entries stored as 24
  kFullAlpha4,    // a ramp of the fourth byte up to 0xFF
  kSixteenBit4,   // 16 entries of 2 bytes
  kTwoPalettes4,  // two palettes of 16 one after the other
};

// Styles of 256 and of 16 entries take turns, so a fixture that walks this list gets both sizes
// even when it holds few textures. Every style appears, three of the 256-entry ones twice, 18
// places in all.
constexpr Style kAllStyles[] = {Style::kSorted8,   Style::kOpaque4,   Style::kPopular8,    Style::kFont4,
                             Style::kGlow8,     Style::kRamp4,     Style::kFew8,        Style::kShadow4,
                             Style::kFullAlpha8, Style::kClear4,   Style::kSixteenBit8, Style::kStored24,
                             Style::kSorted8,   Style::kFullAlpha4, Style::kPopular8,   Style::kSixteenBit4,
                             Style::kGlow8,     Style::kTwoPalettes4};

// The text ends up in FixturePalette::kind and from there in the list of missed palettes. Both
// 16-bit styles share one text.
const char* KindName(Style s) {
  switch (s) {
    case Style::kSorted8: return "opaque, sorted";
    case Style::kPopular8: return "opaque, quantiser order";
    case Style::kGlow8: return "translucent ramps";
    case Style::kFew8: return "repeated black and transparent";
    case Style::kFullAlpha8: return "fourth byte up to 0xFF";
    case Style::kSixteenBit8: return "16-bit entries";
    case Style::kOpaque4: return "opaque, 16 shades";
    case Style::kRamp4: return "opaque ramp";
    case Style::kFont4: return "font: fourth byte a ramp";
    case Style::kShadow4: return "shadow: black, fourth byte a ramp";
    case Style::kClear4: return "entry 0 transparent";
    case Style::kStored24: return "stored as 24 entries";
    case Style::kFullAlpha4: return "fourth byte ramp up to 0xFF";
    case Style::kSixteenBit4: return "16-bit entries";
    case Style::kTwoPalettes4: return "two palettes";
  }
  return "";
}

// Relies on the order of the enum: the 16-entry styles must all stand from kOpaque4 on, and a new
// 256-entry style must go before it.
bool FourBit(Style s) { return s >= Style::kOpaque4; }
bool SixteenBit(Style s) { return s == Style::kSixteenBit8 || s == Style::kSixteenBit4; }

// Returns 256 colours for the 8-bit styles and 16 for the others, in plain order. kStored24 gets
// 16 here too; StoredForm adds the other 8.
std::vector<Rgba> PaletteColours(Style style, Rng& rng) {
  std::vector<Rgba> p;
  switch (style) {
    case Style::kSorted8:
    case Style::kSixteenBit8:
      p = ImageColours(rng, 256);
      std::sort(p.begin(), p.end(), [](const Rgba& a, const Rgba& b) { return Luma(a) < Luma(b); });
      break;
    case Style::kPopular8:
      p = ImageColours(rng, 256);
      std::shuffle(p.begin(), p.end(), rng);
      break;
    case Style::kGlow8:
    case Style::kFullAlpha8: {
      const int top = style == Style::kGlow8 ? 0x80 : 0xFF;
      p = ImageColours(rng, 256);
      for (std::size_t i = 0; i < p.size(); ++i) {
        // Four ramps of 64 entries. With a top of 0x80 the last entry gets 63 * 129 / 64 = 126
        // plus up to 2, which just reaches 0x80; with 0xFF it gets 252 to 254.
        const int within = int(i % 64);
        p[i].a = std::min(top, within * (top + 1) / 64 + Uniform(rng, 0, 2));
      }
      // Half of these palettes lose the ramp and become opaque throughout at 0xFF. The style is
      // tested first, so kGlow8 uses up no random number here.
      if (style == Style::kFullAlpha8 && Chance(rng, 0.5))
        for (Rgba& c : p) c.a = 0xFF;
      break;
    }
    case Style::kFew8: {
      p = ImageColours(rng, 40);
      std::sort(p.begin(), p.end(), [](const Rgba& a, const Rgba& b) { return Luma(a) < Luma(b); });
      // Entry 0 becomes clear, the 40 sorted colours follow at 1 to 40, and the resize fills 41 to
      // 255 with the same clear black.
      p.insert(p.begin(), Rgba{0, 0, 0, 0});
      p.resize(256, Rgba{0, 0, 0, 0});
      break;
    }
    case Style::kOpaque4:
    case Style::kStored24:
    case Style::kSixteenBit4:
    case Style::kTwoPalettes4:
      // As a quantiser picks them: shades of a few hues, black first.
      p = ImageColours(rng, 15);
      std::shuffle(p.begin(), p.end(), rng);
      p.insert(p.begin(), Rgba{0, 0, 0, 0x80});
      // Black has the lowest luma there is, so entry 0 is black whether or not the palette is
      // sorted.
      if (Chance(rng, 0.4)) std::sort(p.begin(), p.end(), [](const Rgba& a, const Rgba& b) { return Luma(a) < Luma(b); });
      break;
    case Style::kRamp4: {
      const Rgba from = RandomColour(rng), to = RandomColour(rng);
      // Dividing by 15 and not 16 makes entry 0 exactly `from` and entry 15 exactly `to`.
      for (int i = 0; i < 16; ++i) p.push_back(Mix(from, to, i / 15.0));
      break;
    }
    case Style::kFont4:
    case Style::kShadow4:
    case Style::kFullAlpha4: {
      // Only the colour of the ink counts; the loop below sets the fourth byte of each entry.
      const Rgba ink = style == Style::kShadow4 ? Rgba{0, 0, 0, 0} : Chance(rng, 0.5) ? Rgba{255, 255, 255, 0} : RandomColour(rng);
      const int top = style == Style::kFullAlpha4 ? 0xFF : 0x80;
      // Adding 7 before dividing by 15 rounds to the nearest. Entry 0 gets 0, entry 8 gets (8 *
      // 128 + 7) / 15 = 68 and entry 15 gets the full top; with 0xFF the steps are exactly 17.
      for (int i = 0; i < 16; ++i) p.push_back({ink.r, ink.g, ink.b, (i * top + 7) / 15});
      break;
    }
    case Style::kClear4:
      p = ImageColours(rng, 15);
      std::shuffle(p.begin(), p.end(), rng);
      p.insert(p.begin(), Rgba{0, 0, 0, 0});
      break;
  }
  return p;
}

// 5 bits each of red, green and blue and the top bit, red lowest; read back
// as the finder reads such entries.
std::uint16_t SixteenBitEntry(const Rgba& c) {
  // The fourth byte shrinks to one bit, set from 0x40 up. For example (200, 100, 50, 0x80) becomes
  // 25, 12 and 6 with the top bit, which is 0x9999.
  return std::uint16_t(c.r >> 3 | (c.g >> 3) << 5 | (c.b >> 3) << 10 | (c.a >= 0x40 ? 0x8000 : 0));
}

Rgba FromSixteenBit(std::uint16_t e) {
  // Repeating the top bits at the bottom maps 31 to 255 and 0 to 0; 25 becomes 206. Packing the
  // result again gives the same entry, so colours that went through both functions once no longer
  // change.
  const auto widen = [](int v) { return v << 3 | v >> 2; };
  return {widen(e & 31), widen((e >> 5) & 31), widen((e >> 10) & 31), e & 0x8000 ? 0x80 : 0};
}

// Turns red, green, blue into the blue, green, red order of a Palette. Entries past the given
// colours stay zero, as with a palette of 16.
Palette AsPalette(const std::vector<Rgba>& colours) {
  Palette p{};
  for (std::size_t i = 0; i < colours.size() && i < 256; ++i) {
    p[4 * i + 0] = std::uint8_t(colours[i].b);
    p[4 * i + 1] = std::uint8_t(colours[i].g);
    p[4 * i + 2] = std::uint8_t(colours[i].r);
    p[4 * i + 3] = std::uint8_t(colours[i].a);
  }
  return p;
}

// The stored bytes: in block order at 256 entries.
Bytes StoredForm(const std::vector<Rgba>& colours, bool sixteenBit, int storedEntries, Rng& rng) {
  // Works on a copy, because the caller still needs the plain order for the picture and the
  // recorded palette.
  std::vector<Rgba> stored = colours;
  // In each block of 32, entries 8 to 15 trade places with 16 to 23: entry 8 is stored at 16 and
  // entry 40 at 48. Doing it twice restores the plain order. Palettes of 16 are stored as they
  // are.
  if (stored.size() == 256)
    for (int g = 0; g < 256; g += 32)
      for (int j = 0; j < 8; ++j) std::swap(stored[g + 8 + j], stored[g + 16 + j]);
  Bytes out;
  for (const Rgba& c : stored) {
    if (sixteenBit) {
      const std::uint16_t e = SixteenBitEntry(c);
      out.insert(out.end(), {std::uint8_t(e), std::uint8_t(e >> 8)});
    } else {
      out.insert(out.end(), {std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b), std::uint8_t(c.a)});
    }
  }
  // The 8 entries past the 16 that count: zeros, or the first ones again.
  const bool copies = Chance(rng, 0.5);
  // Runs only when more entries are stored than there are colours: 16 to 23 for kStored24, where
  // copies repeat entries 0 to 7. It writes 4 bytes an entry, so it goes with 32-bit palettes
  // only.
  for (int i = int(stored.size()); i < storedEntries; ++i) {
    const Rgba c = copies ? stored[std::size_t(i) % 8] : Rgba{0, 0, 0, 0};
    out.insert(out.end(), {std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b), std::uint8_t(c.a)});
  }
  return out;
}

// Squared distance in which a difference in the fourth byte counts double, since 4 is 2 squared;
// its usual range up to 0x80 is half that of a colour channel. Zero means that all four bytes are
// equal.
long Distance(const Rgba& a, const Rgba& b) {
  return long(a.r - b.r) * (a.r - b.r) + long(a.g - b.g) * (a.g - b.g) + long(a.b - b.b) * (a.b - b.b) +
         4L * (a.a - b.a) * (a.a - b.a);
}

// Entries of the palette in a smooth run of colour: from one entry on, each
// time the nearest entry of a colour not yet taken, as shading runs through
// a texture.
std::vector<int> Shading(const std::vector<Rgba>& colours, int entries, int length, Rng& rng) {
  // The run holds at least this one entry, so Picture can index it even when no second colour
  // exists.
  std::vector<int> run = {Uniform(rng, 0, entries - 1)};
  std::vector<bool> taken(std::size_t(entries), false);
  taken[std::size_t(run[0])] = true;
  while (int(run.size()) < length) {
    int best = -1;
    // A candidate must differ from every colour in the run, not just be untaken, or the many equal
    // clear entries of kFew8 would fill it. On a tie the lower index wins.
    for (int i = 0; i < entries; ++i)
      if (!taken[std::size_t(i)] &&
          std::none_of(run.begin(), run.end(),
                       [&](int t) { return Distance(colours[std::size_t(t)], colours[std::size_t(i)]) == 0; }) &&
          (best < 0 || Distance(colours[std::size_t(i)], colours[std::size_t(run.back())]) <
                           Distance(colours[std::size_t(best)], colours[std::size_t(run.back())])))
        best = i;
    // No colour is left, so the run stays shorter than asked: kFew8 has at most 41 different
    // colours where 64 are wanted.
    if (best < 0) break;
    taken[std::size_t(best)] = true;
    run.push_back(best);
  }
  return run;
}

// A picture that uses the palette as games' pictures do: smooth shading
// through runs of similar entries, two of them on either side of a soft
// edge; or glyphs, their edges shaded from the clearest entry to the most
// opaque.
std::vector<std::uint8_t> Picture(const std::vector<Rgba>& colours, int entries, int w, int h, Rng& rng,
                                  bool glyphs) {
  std::vector<std::uint8_t> out(std::size_t(w) * h);
  if (glyphs) {
    // Orders the entries by fourth byte, so that coverage can pick from clear to opaque even where
    // the palette isn't a ramp. The stable sort keeps equal entries in index order.
    std::vector<int> byAlpha(static_cast<std::size_t>(entries));
    for (int i = 0; i < entries; ++i) byAlpha[std::size_t(i)] = i;
    std::stable_sort(byAlpha.begin(), byAlpha.end(),
                     [&](int a, int b) { return colours[std::size_t(a)].a < colours[std::size_t(b)].a; });
    std::vector<std::uint8_t> coverage(std::size_t(w) * h, 0);
    const char* words[] = {"SCORE 1200", "PAUSE", "GAME OVER", "LAP 3", "READY"};
    const std::string_view text = words[Uniform(rng, 0, 4)];
    // At scale 2 the letters are 14 pixels high, so starting 7 above the middle centres them. Long
    // words run past a width of 64, and the bounds test cuts them off there and keeps the writes
    // inside `coverage`.
    DrawText(text, 2, h / 2 - 7, 2, [&](int x, int y) {
      if (x >= 0 && y >= 0 && x < w && y < h) coverage[std::size_t(y) * w + x] = 255;
    });
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Averages the 3 x 3 pixels around this one, with border pixels repeated at the rim. The
        // sum reaches 9 * 255 = 2295 at most, so with 16 entries three lit pixels give 765 * 15 /
        // 2295 = 5 and nine give 15.
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int xx = std::clamp(x + dx, 0, w - 1), yy = std::clamp(y + dy, 0, h - 1);
            sum += coverage[std::size_t(yy) * w + xx];
          }
        out[std::size_t(y) * w + x] = std::uint8_t(byAlpha[std::size_t(sum * (entries - 1) / (9 * 255))]);
      }
    return out;
  }
  // Asks for 64 entries out of 256, or 8 out of 16.
  const int length = std::max(4, entries / (entries == 256 ? 4 : 2));
  const std::vector<int> runs[2] = {Shading(colours, entries, length, rng), Shading(colours, entries, length, rng)};
  // Smooth fields of a few bumps: the shading, and where the edge runs.
  struct Bump {
    // Centre, radius and sign of one bump.
    double x, y, r, weight;
  };
  // The radius is at least a quarter of the width, so it isn't zero when `value` divides by its
  // square.
  const auto field = [&](int bumps) {
    std::vector<Bump> b;
    for (int i = 0; i < bumps; ++i)
      b.push_back({double(Uniform(rng, 0, w)), double(Uniform(rng, 0, h)), double(Uniform(rng, w / 4, w)),
                   Uniform(rng, 0, 1) ? 1.0 : -1.0});
    return b;
  };
  const std::vector<Bump> shade = field(Uniform(rng, 3, 5)), edge = field(2);
  // A sum of bell curves: each bump adds its full weight at its centre and about 0.37 of it one
  // radius away.
  const auto value = [](const std::vector<Bump>& bumps, int x, int y) {
    double v = 0;
    for (const Bump& b : bumps) v += b.weight * std::exp(-((x - b.x) * (x - b.x) + (y - b.y) * (y - b.y)) / (b.r * b.r));
    return v;
  };
  // The field has no fixed range, so a first pass over the whole picture finds its extremes and
  // the second scales it to 0 to 1.
  double low = 1e9, high = -1e9;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) low = std::min(low, value(shade, x, y)), high = std::max(high, value(shade, x, y));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The sign of the edge field picks the run. When its two bumps have the same sign, a single
      // run covers the whole picture.
      const std::vector<int>& run = runs[value(edge, x, y) > 0 ? 0 : 1];
      const double t = high > low ? (value(shade, x, y) - low) / (high - low) : 0;
      // At t = 1 the product equals the run's size, one past its last entry, hence the clamp.
      // Around one pixel in ten may also shift by a step, as noise.
      const int step = std::clamp(int(t * double(run.size())) + Uniform(rng, -1, 1) * Chance(rng, 0.1), 0,
                                  int(run.size()) - 1);
      out[std::size_t(y) * w + x] = std::uint8_t(run[std::size_t(step)]);
    }
  return out;
}

// Low byte first, whatever the byte order of the machine that builds the fixture.
void Put32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}
void Put64(Bytes& out, std::uint64_t v) {
  Put32(out, std::uint32_t(v));
  Put32(out, std::uint32_t(v >> 32));
}
void PutFloat(Bytes& out, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, sizeof v);
  Put32(out, v);
}
// Pads with zeros up to the next multiple of `to`, counted from the start of the archive; an
// aligned buffer stays as it is. The 41 bytes of the title grow to 64.
void Align(Bytes& out, std::size_t to) { out.resize((out.size() + to - 1) / to * to, 0); }

// What a transfer of an image to the console's video memory is sent with:
// a tag and the registers of the transfer, 16 bytes each.
void PutTransferHeader(Bytes& out, int w, int h, int bpp, Rng& rng) {
  // The pairs of 64-bit values below make 96 bytes, and only this call puts them on a 16-byte
  // boundary.
  Align(out, 16);
  Put64(out, 0x1000000000008004ull);
  Put64(out, 0x0E);
  Put64(out, std::uint64_t(Uniform(rng, 0, 0x3FFF)) << 32 | std::uint64_t(w / 64 + 1) << 48 |
                 std::uint64_t(bpp == 4 ? 0x14 : 0x13) << 56);
  Put64(out, 0x50);
  Put64(out, 0);
  Put64(out, 0x51);
  Put64(out, std::uint64_t(w) | std::uint64_t(h) << 32);
  Put64(out, 0x52);
  Put64(out, 0);
  Put64(out, 0x53);
  // The low part is the size of the image in units of 16 bytes: 64 x 64 at 8 bits gives 256, for
  // 4096 bytes.
  Put64(out, 0x0800000000008000ull | std::uint64_t(w * h * bpp / 128));
  Put64(out, 0);
}

// A record header of a game's own: sizes, counts and offsets.
void PutRecordHeader(Bytes& out, int w, int h, int bpp, Rng& rng) {
  // Eight values, 32 bytes in all, and the seventh is the size of the pixels in bytes.
  for (std::uint32_t v : {std::uint32_t(Uniform(rng, 1, 40)), std::uint32_t(w), std::uint32_t(h), std::uint32_t(bpp),
                          std::uint32_t(Uniform(rng, 0, 0x40000)), 0u, std::uint32_t(w * h * bpp / 8), 1u})
    Put32(out, v);
}

void PutName(Bytes& out, Rng& rng) {
  const char* names[] = {"wall_brick03", "tex/hud/font_big", "env_sky_dusk", "char_face_a", "shadow_blob",
                         "particles/smoke01", "road_lines", "menu_button_hi", "glass_window2", "tree_leaves"};
  const std::string_view name = names[Uniform(rng, 0, 9)];
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(0);
  Align(out, 4);
}

// Vertices of a model: place, normal and texture place as 32-bit floats.
void PutVertices(Bytes& out, Rng& rng) {
  std::uniform_real_distribution<float> place(-40, 40), unit(-1, 1), uv(0, 1);
  // A vertex takes 32 bytes, so the block is 640 to 3840 bytes long.
  const int count = Uniform(rng, 20, 120);
  for (int i = 0; i < count; ++i) {
    for (int k = 0; k < 3; ++k) PutFloat(out, place(rng));
    for (int k = 0; k < 3; ++k) PutFloat(out, unit(rng));
    PutFloat(out, uv(rng));
    PutFloat(out, uv(rng));
  }
}

// Evenly spread random bytes, as compressed data looks.
void PutPacked(Bytes& out, Rng& rng) {
  const int count = Uniform(rng, 256, 4096);
  for (int i = 0; i < count; ++i) out.push_back(std::uint8_t(rng()));
}

// A picture in 32-bit colour: a sky, smooth rows of opaque entries.
void PutDirectColour(Bytes& out, Rng& rng) {
  // Opaque entries in smooth order look much like a stored palette. Even the smallest picture, 32
  // x 8, takes 1024 bytes, as much as a palette of 256 entries, which makes this a hard case for
  // the finder.
  const Rgba top = RandomColour(rng), bottom = RandomColour(rng);
  const int w = 32, h = Uniform(rng, 8, 32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Moving right adds up to 31/64 of a row, so the colour keeps changing along each row too
      // and the factor stays below 1.
      const Rgba c = Mix(top, bottom, (y + x / 64.0) / h);
      out.insert(out.end(), {std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b), 0x80});
    }
}

// Pixels of a dithered area: two indices in turn.
void PutDither(Bytes& out, Rng& rng) {
  const std::uint8_t a = std::uint8_t(rng()), b = std::uint8_t(rng());
  const int count = Uniform(rng, 64, 1024);
  for (int i = 0; i < count; ++i) out.push_back(i % 2 ? a : b);
}

// Writes the filler before a texture and at the end of the archive. Except for kNearPixels, which
// gets none, it leaves the buffer at a multiple of 4, which the kAligned4 padding in
// MakePaletteFixture counts on.
void PutBetween(Bytes& out, Rng& rng, FixtureKind kind) {
  if (kind == FixtureKind::kNearPixels) return;
  if (kind == FixtureKind::kText) {
    PutName(out, rng);
    return;
  }
  if (kind == FixtureKind::kZeros) {
    out.resize(out.size() + 4 * std::size_t(Uniform(rng, 4, 150)), 0);
    if (Chance(rng, 0.3)) Align(out, 2048);
    return;
  }
  // Three draws in ten add nothing but the alignment below.
  switch (Uniform(rng, 0, 9)) {
    case 0: Align(out, 2048); break;
    case 1: PutName(out, rng); break;
    case 2: PutVertices(out, rng); break;
    case 3: PutPacked(out, rng); break;
    case 4: PutDirectColour(out, rng); break;
    case 5: PutDither(out, rng); break;
    case 6: out.resize(out.size() + std::size_t(Uniform(rng, 16, 600)), 0); break;
    default: break;
  }
  Align(out, 4);
}

// The palettes each kind of fixture holds.
std::vector<Style> StylesOf(FixtureKind kind) {
  switch (kind) {
    case FixtureKind::kTranslucent:
      return {Style::kGlow8, Style::kFont4, Style::kFullAlpha8, Style::kShadow4, Style::kFullAlpha4, Style::kClear4};
    case FixtureKind::kRepeated: return {Style::kFew8, Style::kClear4, Style::kShadow4};
    case FixtureKind::kStored24: return {Style::kStored24};
    case FixtureKind::kSixteenBit: return {Style::kSixteenBit8, Style::kSixteenBit4};
    case FixtureKind::kNearPixels: {
      std::vector<Style> styles;
      for (const Style s : kAllStyles)
        if (!SixteenBit(s)) styles.push_back(s);
      return styles;
    }
    // The other kinds differ in what lies around the palettes, not in the palettes, so they get
    // the full list.
    default: return {std::begin(kAllStyles), std::end(kAllStyles)};
  }
}

}  // namespace

// Each round of the loop makes one texture in full before it writes anything, then records the
// texture and its palettes in the same order as their bytes. With no textures the result is the
// title and some filler.
PaletteFixture MakePaletteFixture(std::uint32_t seed, int textures, FixtureKind kind) {
  // A single generator feeds everything, so adding, removing or moving one draw changes all that
  // comes after it for the same seed.
  Rng rng(seed);
  const std::vector<Style> styles = StylesOf(kind);
  PaletteFixture f;
  Bytes& out = f.bytes;
  const std::string_view title = "ARCHIVE 2.0 - textures, models and sounds";
  out.assign(title.begin(), title.end());
  Align(out, 64);
  for (int t = 0; t < textures; ++t) {
    // Takes the styles in turn, so a kind with the full list needs 18 textures to show them all.
    const Style style = styles[std::size_t(t) % styles.size()];
    const bool four = FourBit(style), sixteen = SixteenBit(style);
    const int entries = four ? 16 : 256;
    const int w = 64 << Uniform(rng, 0, 1);
    const int h = four ? 32 << Uniform(rng, 0, 1) : 64 << Uniform(rng, 0, 1);
    std::vector<std::vector<Rgba>> palettes = {PaletteColours(style, rng)};
    // The picture is drawn with the first palette only; the second is there to be found.
    if (style == Style::kTwoPalettes4) palettes.push_back(PaletteColours(Style::kOpaque4, rng));
    // What the view shows: 16-bit entries as they are read back.
    if (sixteen)
      for (Rgba& c : palettes[0]) c = FromSixteenBit(SixteenBitEntry(c));

    FixtureTexture texture;
    texture.width = w;
    texture.height = h;
    texture.bpp = four ? 4 : 8;
    // Only 4-bit textures can be linear, a quarter of them; 8-bit ones are swizzled.
    texture.layout = four && Chance(rng, 0.25) ? TextureLayout::kLinear : TextureLayout::kSwizzled;
    const bool glyphs = style == Style::kFont4 || style == Style::kShadow4 || style == Style::kFullAlpha4;
    texture.pixels = Picture(palettes[0], entries, w, h, rng, glyphs);
    // The index its first palette will have, so this must be read before the palettes are added
    // below.
    texture.palette = f.palettes.size();
    TDIB picture;
    // The picture holds one index a byte even for 4-bit textures; EncodeView gets the real depth
    // and layout and returns the stored bytes.
    picture.SetBitCount(8);
    picture.ChangeWidth(w);
    picture.ChangeHeight(h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) picture.WritePixel(x, y, texture.pixels[std::size_t(y) * w + x]);
    const Bytes pixels = EncodeView(picture, {0, w, h, texture.bpp, texture.layout});

    Bytes stored;
    std::vector<std::int32_t> within;  // each palette's place in `stored`
    const int storedEntries = style == Style::kStored24 ? 24 : entries;
    for (const std::vector<Rgba>& p : palettes) {
      // Taken before the bytes are added: for two palettes of 16 the places are 0 and 64.
      within.push_back(std::int32_t(stored.size()));
      const Bytes bytes = StoredForm(p, sixteen, storedEntries, rng);
      stored.insert(stored.end(), bytes.begin(), bytes.end());
    }

    PutBetween(out, rng, kind);
    const bool headers = kind == FixtureKind::kHeaders;
    if (kind != FixtureKind::kNearPixels && (headers || Chance(rng, 0.5))) PutTransferHeader(out, w, h, texture.bpp, rng);
    if (kind != FixtureKind::kNearPixels && (headers || Chance(rng, 0.3))) PutRecordHeader(out, w, h, texture.bpp, rng);
    // Next to pixels, each palette follows its own texture's and comes
    // right before the next texture's: two palettes side by side would be
    // another case.
    const bool paletteFirst = Chance(rng, 0.3) && kind != FixtureKind::kNearPixels;
    // putPalette sets this, and the records below read it, so they must come after whichever of
    // the two calls runs.
    std::int32_t paletteAt = 0;
    const auto putPalette = [&] {
      // Short headers before a palette put it at any multiple of 4.
      if (kind == FixtureKind::kText) PutName(out, rng);
      int words = kind == FixtureKind::kNearPixels ? 0 : Uniform(rng, 0, 3);
      // Adds a word when the palette would land on a multiple of 16: from 36 bytes, 3 words reach
      // 48, so a fourth moves it to 52. The size is a multiple of 4 here, so one more word is
      // enough.
      if (kind == FixtureKind::kAligned4)
        for (words = Uniform(rng, 1, 3); (out.size() + 4 * std::size_t(words)) % 16 == 0;) ++words;
      for (int i = 0; i < words; ++i) Put32(out, i == 0 ? std::uint32_t(storedEntries) : 0u);
      // Taken after the name and the words, so the offset points at the first entry and not at
      // what precedes it.
      paletteAt = std::int32_t(out.size());
      out.insert(out.end(), stored.begin(), stored.end());
    };
    if (paletteFirst) putPalette();
    // Pixels start at a multiple of 16. For kNearPixels the stored palettes of 64, 96 or 1024
    // bytes are multiples of 16 as well and bring in no padding of their own.
    Align(out, 16);
    texture.offset = std::int32_t(out.size());
    out.insert(out.end(), pixels.begin(), pixels.end());
    if (!paletteFirst) putPalette();
    for (std::size_t i = 0; i < palettes.size(); ++i) {
      FixturePalette p;
      p.offset = paletteAt + within[i];
      // The entries that count, 16 even where 24 are stored; the measure uses storedEntries for
      // the space taken up.
      p.entries = entries;
      p.entryBytes = sixteen ? 2 : 4;
      p.storedEntries = storedEntries;
      p.kind = KindName(style);
      p.colours = AsPalette(palettes[i]);
      f.palettes.push_back(p);
    }
    f.textures.push_back(std::move(texture));
  }
  PutBetween(out, rng, kind);
  Align(out, 2048);
  return f;
}

// Looks at one depth at a time: palettes and textures of the other depth aren't counted, though
// their bytes still matter when a candidate is judged.
FinderMeasure MeasurePaletteFinder(const PaletteFixture& fixture, std::int32_t viewBpp) {
  FinderMeasure m;
  const std::int32_t entries = viewBpp == 4 ? 16 : 256;
  const PaletteScan scan = FindPaletteCandidates(fixture.bytes, viewBpp);
  const auto formOf = [](const FixturePalette& p) {
    return p.entryBytes == 4 ? PaletteEntryForm::k32 : PaletteEntryForm::k16;
  };
  for (const FixturePalette& p : fixture.palettes) {
    if (p.entries != entries) continue;
    ++m.palettes;
    // A palette counts as listed only at its exact offset and with the right entry size; a near
    // miss goes to `missed`.
    const bool listed = std::any_of(scan.candidates.begin(), scan.candidates.end(), [&](const PaletteCandidate& c) {
      return c.offset == p.offset && c.form == formOf(p);
    });
    if (listed)
      ++m.listed;
    else
      m.missed.push_back(p.kind + " at " + std::to_string(p.offset));
  }
  for (const PaletteCandidate& c : scan.candidates) {
    // Ranges are half open, so a candidate that merely touches a palette doesn't overlap it.
    // 64-bit sums keep the end from overflowing near the top of the 32-bit range.
    const std::int64_t begin = c.offset, end = begin + std::int64_t{entries} * EntryBytes(c.form);
    bool own = false, other = false;
    for (const FixturePalette& p : fixture.palettes) {
      if (p.entries == entries && p.offset == c.offset && formOf(p) == c.form) own = true;
      // Palettes of both depths are tested here, over all their stored entries.
      const std::int64_t from = p.offset, to = from + std::int64_t{p.storedEntries} * p.entryBytes;
      if (begin < to && from < end) other = true;
    }
    // A candidate that overlaps a palette without matching one is left out of both counts. With 24
    // stored entries at 1000, one of 16 entries at 1032 lies wholly inside the 96 bytes and is
    // neither a hit nor wrong.
    if (own || !other) ++m.candidates;
    if (!own && !other) ++m.wrong;
  }
  TextureBuffer buffer;
  buffer.Assign(fixture.bytes);
  for (const FixtureTexture& t : fixture.textures) {
    if (t.bpp != viewBpp) continue;
    ++m.textures;
    TDIB shown;
    shown.Resize(t.width, t.height, 8);
    DecodeView(buffer, {t.offset, t.width, t.height, t.bpp, t.layout}, shown);
    // The ranking sees the picture decoded from the archive, not the one that was drawn, so this
    // also depends on the offset, depth and layout recorded for the texture.
    const std::vector<RankedPalette> ranked = RankPalettesForPicture(
        fixture.bytes, scan.candidates, PictureIndexPairs::Of(shown, entries), viewBpp);
    const FixturePalette& own = fixture.palettes[t.palette];
    for (std::size_t i = 0; i < ranked.size() && i < 3; ++i) {
      const PaletteCandidate& c = ranked[i].candidate;
      const Palette colours = CandidatePalette(fixture.bytes, c, viewBpp);
      // A candidate elsewhere with the same colours also counts, since the picture would look the
      // same. Only the first 4 * entries bytes are compared, as a 4-bit view uses no more.
      if ((c.offset == own.offset && c.form == formOf(own)) ||
          std::equal(colours.begin(), colours.begin() + 4 * entries, own.colours.begin())) {
        ++m.ownAmongThree;
        // Adds 1 only for first place. The break counts a texture once, so ownFirst can't exceed
        // ownAmongThree.
        m.ownFirst += i == 0;
        break;
      }
    }
  }
  return m;
}

}  // namespace rastik::demo
