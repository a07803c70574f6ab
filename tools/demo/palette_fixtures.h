#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "texture/colour_table.h"
#include "texture/texture_layout.h"

namespace rastik::demo {

// Archives with no headers to go by, modelled on what console games keep
// next to their textures, with every palette's place known: for the palette
// finder's tests and benchmarks. Palettes are stored as consoles store them:
// 16 entries (some as 24, of which the first 16 count) or 256 in block
// order, 4 bytes an entry (red, green, blue, a fourth byte of 0 to 0x80 that
// is constant or varies, or up to 0xFF as some games have it) or 2 (five
// bits each of red, green and blue, and a top bit), at offsets that are
// multiples of 4. Around them lie their textures' pixels, transfer headers,
// names, zero padding, vertex floats and packed data.

struct FixturePalette {
  std::int32_t offset = 0;
  std::int32_t entries = 16;     // that count: 16 or 256
  std::int32_t entryBytes = 4;   // 4, or 2 for 16-bit entries
  std::int32_t storedEntries = 16;  // 24 for 4-bit palettes stored as 24
  std::string kind;              // what it models, for messages
  Palette colours{};             // in plain order, as a surface holds them
};

struct FixtureTexture {
  std::int32_t offset = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t bpp = 8;
  TextureLayout layout = TextureLayout::kSwizzled;
  std::vector<std::uint8_t> pixels;  // one index a pixel, top row first
  std::size_t palette = 0;           // in `palettes`
};

struct PaletteFixture {
  std::vector<std::uint8_t> bytes;
  std::vector<FixturePalette> palettes;
  std::vector<FixtureTexture> textures;
};

// What a fixture holds: every kind of palette among every kind of data, or
// the palettes and the surroundings one fact is about.
enum class FixtureKind {
  kMixed,
  kTranslucent,   // fourth bytes that ramp or vary, up to 0x80 and beyond
  kRepeated,      // black and clear entries repeated
  kStored24,      // 4-bit palettes stored as 24 entries
  kAligned4,      // every palette at a multiple of 4 that is no multiple of 16
  kSixteenBit,    // entries of 2 bytes
  kNearPixels,    // each palette right after or before its texture's swizzled pixels
  kHeaders,       // transfer headers and record headers around each
  kText,          // names around each
  kZeros,         // zero padding around each
};

// An archive of `textures` textures, each with a palette of its own (a few
// 4-bit ones with two), drawn from `seed`.
PaletteFixture MakePaletteFixture(std::uint32_t seed, int textures = 48, FixtureKind kind = FixtureKind::kMixed);

// What the palette finder makes of a fixture at one depth: how many of its
// palettes of that depth it lists (at their exact offsets and entry sizes),
// how many of its candidates lie on no palette at all (of candidates that
// lie on none of that depth but inside or across another, none counts),
// and for each texture of that depth where the finder's ranking for its
// picture puts its own palette (or one of the same colours).
struct FinderMeasure {
  int palettes = 0;
  int listed = 0;
  int candidates = 0;  // on a palette of the depth, or on no palette
  int wrong = 0;       // on no palette
  int textures = 0;
  int ownFirst = 0;
  int ownAmongThree = 0;
  std::vector<std::string> missed;  // each palette not listed: its kind and offset
  double Recall() const { return palettes ? double(listed) / palettes : 1; }
  double Precision() const { return candidates ? double(candidates - wrong) / candidates : 1; }
};

FinderMeasure MeasurePaletteFinder(const PaletteFixture& fixture, std::int32_t viewBpp);

}  // namespace rastik::demo
