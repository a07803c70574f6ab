#include "import/txd_dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stop_token>
#include <string>
#include <vector>

#include "demo/dictionary_builder.h"
#include "import/txd_chunks.h"

namespace rastik {
namespace {

using demo::BuildDictionary;
using demo::BuiltDictionary;
using demo::BuiltTexture;
using demo::DictionaryBytes;
using Bytes = std::vector<std::uint8_t>;

// Noise without the byte 0x16, so that no dictionary starts in it by chance.
Bytes Filler(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& v : b) v = static_cast<std::uint8_t>(rng());
  std::replace(b.begin(), b.end(), std::uint8_t{0x16}, std::uint8_t{0x61});
  return b;
}

// Bytes that differ from level to level and from place to place.
Bytes Pattern(std::size_t n, unsigned seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed * 37 + i * 7 + i / 251);
  return b;
}

Bytes Placed(const Bytes& dictionary, std::size_t at, std::size_t after = 40) {
  Bytes archive = Filler(at, 1);
  archive.insert(archive.end(), dictionary.begin(), dictionary.end());
  const Bytes tail = Filler(after, 2);
  archive.insert(archive.end(), tail.begin(), tail.end());
  return archive;
}

void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The stamp decodes as the public notes give it; 3.1.0.0 written either way.
TEST(ChunkVersion, DecodesBothKindsOfStamp) {
  const std::pair<std::uint32_t, std::uint32_t> stamps[] = {
      {0x310, 0x31000}, {0x0401FFFF, 0x31001}, {0x0C02FFFF, 0x33002}, {0x1803FFFF, 0x36003}, {0x0400FFFF, 0x31000}};
  for (const auto& [stamp, version] : stamps) EXPECT_EQ(ChunkVersion(stamp), version) << std::hex << stamp;
  EXPECT_EQ(VersionText(0x36003), "3.6.0.3");
}

// One dictionary written out chunk by chunk, without the builder: an 8-bit
// 16 x 4 texture, raster version 2. Its level and palette lie where the
// format puts them: past the 0x50-byte transfer headers, at h110 and h1A0.
TEST(FindTextureDictionaries, ReadsADictionaryWrittenByHand) {
  const std::uint32_t stamp = 0x1803FFFF;
  Bytes b;
  const auto header = [&](std::uint32_t type, std::uint32_t size) {
    Put32(b, type);
    Put32(b, size);
    Put32(b, stamp);
  };
  const std::uint32_t data = 0x50 + 64 + 0x50 + 1024;
  const std::uint32_t raster = 12 + 64 + 12 + data;
  const std::uint32_t texture = 12 + 8 + 12 + 4 + 12 + 4 + 12 + raster + 12;
  header(0x16, 12 + 4 + 12 + texture + 12);  // at 0
  header(0x01, 4);                           // at 12
  Put32(b, 1 | 6 << 16);                     // one texture, device 6
  header(0x15, texture);                     // at 28
  header(0x01, 8);
  b.insert(b.end(), {'P', 'S', '2', 0, 0x06, 0x11, 0, 0});
  header(0x02, 4);
  b.insert(b.end(), {'s', 'k', 'y', 0});
  header(0x02, 4);
  b.insert(b.end(), {0, 0, 0, 0});
  header(0x01, raster);  // at 92
  header(0x01, 64);      // at 104
  for (std::uint32_t v : {16u, 4u, 8u, 0x0002'2500u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0x50u + 64, 0x50u + 1024,
                          data, 0u})
    Put32(b, v);
  header(0x01, data);  // at 180
  b.resize(b.size() + 0x50, 0);
  const Bytes pixels = Pattern(64, 3), palette = Pattern(1024, 4);
  b.insert(b.end(), pixels.begin(), pixels.end());
  b.resize(b.size() + 0x50, 0);
  b.insert(b.end(), palette.begin(), palette.end());
  header(0x03, 0);
  header(0x03, 0);

  const TxdScan scan = FindTextureDictionaries(b);
  ASSERT_EQ(scan.dictionaries.size(), 1u);
  EXPECT_TRUE(scan.skipped.empty());
  const TxdDictionary& d = scan.dictionaries[0];
  EXPECT_EQ(d.offset, 0);
  EXPECT_EQ(d.size, static_cast<std::int32_t>(b.size()));
  EXPECT_EQ(d.version, 0x36003u);
  EXPECT_EQ(d.device, 6);
  ASSERT_EQ(d.textures.size(), 1u) << (d.skipped.empty() ? "" : d.skipped[0].reason);
  const TxdTexture& t = d.textures[0];
  EXPECT_EQ(t.offset, 28);
  EXPECT_EQ(t.name, "sky");
  ASSERT_EQ(t.levels.size(), 1u);
  EXPECT_EQ(t.levels[0].offset, 0x110);
  EXPECT_EQ(t.levels[0].bytes, 64);
  ASSERT_TRUE(t.palette);
  EXPECT_EQ(t.palette->offset, 0x1A0);
}

// What a case says of each level: the size it is stored at and its bytes.
struct LevelFact {
  std::int32_t storedWidth;
  std::int32_t storedHeight;
  std::int32_t bytes;
};

struct TextureCase {
  const char* name;
  std::uint32_t stamp;
  std::int32_t width;
  std::int32_t height;
  std::int32_t depth;
  std::uint16_t format;
  std::uint16_t rasterVersion;
  TextureLayout layout;
  std::vector<LevelFact> levels;
  std::int32_t paletteEntries = 0;  // as stored: 24 at 4 bits, 256 at 8; 0 for direct colour
  std::int32_t entryBytes = 4;
  std::uint32_t spareLevelBytes = 0;
  std::size_t at = 0;  // of the dictionary in the archive
};

void PrintTo(const TextureCase& c, std::ostream* os) { *os << c.name; }

constexpr std::uint16_t kPal8 = demo::kPalette8 | demo::kEntries8888;
constexpr std::uint16_t kPal4 = demo::kPalette4 | demo::kEntries8888;
constexpr std::uint16_t kMips = demo::kMipmaps;
constexpr TextureLayout kSwizzled = TextureLayout::kSwizzled;
constexpr TextureLayout kLinear = TextureLayout::kLinear;

std::vector<TextureCase> TextureCases() {
  using demo::kStamp310, demo::kStamp3101, demo::kStamp3302, demo::kStamp3603;
  return {
      {"EightBit", kStamp3603, 64, 32, 8, kPal8, 2, kSwizzled, {{64, 32, 2048}}, 256},
      // 8 x 8 is stored as 16 x 8: swizzled 8-bit levels are at least 16 wide.
      {"EightBitMipmaps", kStamp3603, 64, 64, 8, kPal8 | kMips, 2, kSwizzled,
       {{64, 64, 4096}, {32, 32, 1024}, {16, 16, 256}, {16, 8, 128}}, 256},
      {"FourBitIconPadded", kStamp3603, 16, 16, 4, kPal4, 2, kSwizzled, {{32, 16, 256}}, 24, 4, 0, 64},
      // 16 x 2 is stored as 32 x 4.
      {"FourBitMipmapsPadded", kStamp3302, 64, 8, 4, kPal4 | kMips, 2, kSwizzled,
       {{64, 8, 256}, {32, 4, 64}, {32, 4, 64}}, 24, 4, 0, 4},
      // Raster version 1: no transfer headers, 8-bit levels swizzled, 4-bit ones not.
      {"RasterVersion1EightBit", kStamp3603, 32, 32, 8, kPal8, 1, kSwizzled, {{32, 32, 1024}}, 256},
      {"RasterVersion1FourBit", kStamp3603, 32, 8, 4, kPal4, 1, kLinear, {{32, 8, 128}}, 24},
      {"RasterVersion0EightBit", kStamp3603, 8, 8, 8, kPal8 | kMips, 0, kLinear, {{8, 8, 64}, {4, 4, 16}}, 256},
      // Dictionaries up to 3.1 keep 4-bit pixels plain, whatever the raster version.
      {"OldDictionaryFourBitPlain", kStamp310, 16, 16, 4, kPal4 | kMips, 2, kLinear,
       {{16, 16, 128}, {8, 8, 32}, {4, 4, 8}}, 24, 4, 0, 12},
      {"OldDictionaryEightBit", kStamp310, 16, 16, 8, kPal8, 2, kSwizzled, {{16, 16, 256}}, 256},
      {"NewerThan31FourBit", kStamp3101, 32, 4, 4, kPal4, 2, kSwizzled, {{32, 4, 64}}, 24},
      // A single pixel of a plain 4-bit level still takes a byte.
      {"OldDictionaryOnePixel", kStamp310, 1, 1, 4, kPal4, 1, kLinear, {{1, 1, 1}}, 24},
      {"SixteenBitEntries8", kStamp3603, 16, 4, 8, demo::kPalette8 | demo::kEntries1555, 2, kSwizzled,
       {{16, 4, 64}}, 256, 2},
      {"SixteenBitEntries4", kStamp3603, 32, 4, 4, demo::kPalette4 | demo::kEntries1555, 2, kSwizzled,
       {{32, 4, 64}}, 24, 2},
      // The declared pixel size, not the levels, places the palette.
      {"RoomForMoreLevels", kStamp3603, 32, 32, 8, kPal8 | kMips, 2, kSwizzled, {{32, 32, 1024}, {16, 16, 256}},
       256, 4, 0x200},
      {"DirectColour32", kStamp3603, 16, 8, 32, 0x0500, 2, kLinear, {{16, 8, 512}}},
      {"DirectColour16", kStamp3603, 8, 8, 16, 0x0100 | kMips, 2, kLinear, {{8, 8, 128}, {4, 4, 32}}},
  };
}

BuiltTexture TextureOf(const TextureCase& c) {
  BuiltTexture t;
  t.name = std::string("tex_") + c.name + "\xE9";  // Windows-1252 e acute, kept as the byte
  t.mask = "mask";
  t.width = c.width;
  t.height = c.height;
  t.depth = c.depth;
  t.rasterFormat = c.format;
  t.rasterVersion = c.rasterVersion;
  for (std::size_t n = 0; n < c.levels.size(); ++n)
    t.levels.push_back(Pattern(static_cast<std::size_t>(c.levels[n].bytes), static_cast<unsigned>(n + 1)));
  t.palette = Pattern(static_cast<std::size_t>(c.paletteEntries * c.entryBytes), 9);
  t.spareLevelBytes = c.spareLevelBytes;
  return t;
}

class DictionaryTexture : public ::testing::TestWithParam<TextureCase> {};

TEST_P(DictionaryTexture, IsListedWithItsLevelsAndPalette) {
  const TextureCase& c = GetParam();
  BuiltDictionary built;
  built.stamp = c.stamp;
  built.textures = {TextureOf(c)};
  const DictionaryBytes made = BuildDictionary(built);
  const Bytes archive = Placed(made.bytes, c.at);

  const TxdScan scan = FindTextureDictionaries(archive);
  EXPECT_TRUE(scan.complete);
  EXPECT_TRUE(scan.skipped.empty());
  ASSERT_EQ(scan.dictionaries.size(), 1u);
  const TxdDictionary& d = scan.dictionaries[0];
  EXPECT_EQ(d.offset, static_cast<std::int32_t>(c.at));
  EXPECT_EQ(d.version, ChunkVersion(c.stamp));
  ASSERT_EQ(d.textures.size(), 1u) << (d.skipped.empty() ? "" : d.skipped[0].reason);
  const TxdTexture& t = d.textures[0];
  EXPECT_EQ(t.name, built.textures[0].name);
  EXPECT_EQ(t.mask, "mask");
  EXPECT_EQ(t.offset, static_cast<std::int32_t>(c.at + made.textureAt[0]));
  EXPECT_EQ(t.width, c.width);
  EXPECT_EQ(t.height, c.height);
  EXPECT_EQ(t.depth, c.depth);
  EXPECT_EQ(t.layout, c.layout);
  EXPECT_EQ(t.rasterFormat, c.format);
  EXPECT_EQ(t.rasterVersion, c.rasterVersion);
  EXPECT_EQ(t.storedWidth, c.levels[0].storedWidth);
  EXPECT_EQ(t.storedHeight, c.levels[0].storedHeight);
  EXPECT_EQ(t.directColour, c.paletteEntries == 0);
  ASSERT_EQ(t.levels.size(), c.levels.size());
  for (std::size_t n = 0; n < c.levels.size(); ++n) {
    const TxdLevel& level = t.levels[n];
    EXPECT_EQ(level.width, std::max(1, c.width >> n)) << "level " << n;
    EXPECT_EQ(level.height, std::max(1, c.height >> n)) << "level " << n;
    EXPECT_EQ(level.storedWidth, c.levels[n].storedWidth) << "level " << n;
    EXPECT_EQ(level.storedHeight, c.levels[n].storedHeight) << "level " << n;
    EXPECT_EQ(level.bytes, c.levels[n].bytes) << "level " << n;
    EXPECT_EQ(level.offset, static_cast<std::int32_t>(c.at + made.levelAt[0][n])) << "level " << n;
    const Bytes& stored = built.textures[0].levels[n];
    ASSERT_LE(static_cast<std::size_t>(level.offset) + stored.size(), archive.size());
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), archive.begin() + level.offset)) << "level " << n;
  }
  if (c.paletteEntries == 0) {
    EXPECT_FALSE(t.palette);
    return;
  }
  ASSERT_TRUE(t.palette);
  EXPECT_EQ(t.palette->offset, static_cast<std::int32_t>(c.at + made.paletteAt[0]));
  EXPECT_EQ(t.palette->entries, c.depth == 4 ? 16 : 256);
  EXPECT_EQ(t.palette->entryBytes, c.entryBytes);
  EXPECT_EQ(t.palette->blockOrder, c.depth == 8);
}

INSTANTIATE_TEST_SUITE_P(Textures, DictionaryTexture, ::testing::ValuesIn(TextureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Three textures: an 8-bit one with two levels, a 4-bit one, an 8-bit one.
BuiltDictionary ThreeTextures() {
  BuiltDictionary d;
  d.stamp = demo::kStamp3302;
  BuiltTexture first;
  first.name = "first";
  first.width = 32;
  first.height = 32;
  first.rasterFormat = kPal8 | kMips;
  first.levels = {Pattern(1024, 1), Pattern(256, 2)};
  first.palette = Pattern(1024, 3);
  BuiltTexture second;
  second.name = "second";
  second.width = 32;
  second.height = 8;
  second.depth = 4;
  second.rasterFormat = kPal4;
  second.levels = {Pattern(128, 4)};
  second.palette = Pattern(96, 5);
  BuiltTexture third = first;
  third.name = "third";
  third.rasterFormat = kPal8;
  third.levels.pop_back();
  d.textures = {first, second, third};
  return d;
}

// A lie told by the dictionary's description or by its bytes, and what it
// passes over: the whole dictionary, or one texture and no other.
struct Lie {
  const char* name;
  void (*describe)(BuiltDictionary&);
  void (*write)(DictionaryBytes&);
  bool wholeDictionary;
  TxdFault fault;
  int texture = 1;  // the one passed over, when not the whole dictionary
};

void PrintTo(const Lie& lie, std::ostream* os) { *os << lie.name; }

void Set32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t Get32(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

constexpr auto kAsBuilt = +[](BuiltDictionary&) {};
constexpr auto kAsWritten = +[](DictionaryBytes&) {};

std::vector<Lie> Lies() {
  return {
      {"CutShort", kAsBuilt, [](DictionaryBytes& d) { d.bytes.erase(d.bytes.end() - 100, d.bytes.end()); }, true,
       TxdFault::kPastTheEnd},
      {"CountTooHigh", [](BuiltDictionary& d) { d.count = 4; }, kAsWritten, true, TxdFault::kCountDisagrees},
      {"CountTooLow", [](BuiltDictionary& d) { d.count = 2; }, kAsWritten, true, TxdFault::kCountDisagrees},
      // Four bytes more than its chunks fill: too few for another chunk.
      {"DictionaryLonger",
       kAsBuilt,
       [](DictionaryBytes& d) {
         Set32(d.bytes, 4, Get32(d.bytes, 4) + 4);
         d.bytes.resize(d.bytes.size() + 4, 0);
       },
       true, TxdFault::kChunksDoNotNest},
      {"TextureRunsPastTheDictionary", kAsBuilt,
       [](DictionaryBytes& d) { Set32(d.bytes, d.textureAt[1] + 4, 0x100000); }, true, TxdFault::kChunksDoNotNest},
      {"TextureStampDiffers", kAsBuilt, [](DictionaryBytes& d) { Set32(d.bytes, d.textureAt[2] + 8, 0x0C03FFFF); },
       true, TxdFault::kVersionDisagrees},
      // The second texture's mask chunk, after its 20-byte struct and its
      // 20-byte name ("second" and its NUL padded to 8 bytes).
      {"MaskStampDiffers", kAsBuilt, [](DictionaryBytes& d) { Set32(d.bytes, d.textureAt[1] + 52 + 8, 0x310); },
       false, TxdFault::kVersionDisagrees},
      {"MaskRunsPastTheTexture", kAsBuilt, [](DictionaryBytes& d) { Set32(d.bytes, d.textureAt[1] + 52 + 4, 0x7FFF); },
       false, TxdFault::kChunksDoNotNest},
      {"PixelSizeBeyondTheData", [](BuiltDictionary& d) { d.textures[1].pixelSize = 0x1000; }, kAsWritten, false,
       TxdFault::kLevelDoesNotFit},
      {"MoreLevelsThanTheData", [](BuiltDictionary& d) { d.textures[0].mipLevels = 4; }, kAsWritten, false,
       TxdFault::kLevelDoesNotFit, 0},
      {"HeightBeyondThePixels", [](BuiltDictionary& d) { d.textures[2].height = 64; }, kAsWritten, false,
       TxdFault::kLevelDoesNotFit, 2},
      {"PaletteSizeBeyondTheData", [](BuiltDictionary& d) { d.textures[1].paletteSize = 0x200; }, kAsWritten, false,
       TxdFault::kPaletteDoesNotFit},
      {"PaletteCutShort", [](BuiltDictionary& d) { d.textures[2].palette.resize(1000); }, kAsWritten, false,
       TxdFault::kPaletteDoesNotFit, 2},
      {"NotPs2", [](BuiltDictionary& d) { d.textures[1].platform = {8, 0, 0, 0}; }, kAsWritten, false,
       TxdFault::kNotPs2},
      {"DepthAgainstFormat", [](BuiltDictionary& d) { d.textures[1].depth = 8; }, kAsWritten, false,
       TxdFault::kRasterHeader},
      {"NoWidth", [](BuiltDictionary& d) { d.textures[1].width = 0; }, kAsWritten, false, TxdFault::kRasterHeader},
      {"UnreadEntryFormat", [](BuiltDictionary& d) { d.textures[1].rasterFormat = demo::kPalette4 | 0x0300; },
       kAsWritten, false, TxdFault::kRasterHeader},
      {"RasterHeaderIsNotAStruct", kAsBuilt,
       [](DictionaryBytes& d) { Set32(d.bytes, d.rasterHeaderAt[1] - 12, kStringChunk); }, false,
       TxdFault::kUnexpectedChunk},
  };
}

class DictionaryLie : public ::testing::TestWithParam<Lie> {};

TEST_P(DictionaryLie, PassesOverWhatItTouchesAndNothingElse) {
  const Lie& lie = GetParam();
  BuiltDictionary built = ThreeTextures();
  lie.describe(built);
  DictionaryBytes made = BuildDictionary(built);
  lie.write(made);
  // A sound dictionary after it is listed either way.
  BuiltDictionary after = ThreeTextures();
  after.textures.resize(1);
  const Bytes sound = BuildDictionary(after).bytes;
  Bytes archive = Placed(made.bytes, 64, 0);
  if (lie.fault != TxdFault::kPastTheEnd) archive.insert(archive.end(), sound.begin(), sound.end());

  const TxdScan scan = FindTextureDictionaries(archive);
  if (lie.wholeDictionary) {
    ASSERT_EQ(scan.skipped.size(), 1u);
    EXPECT_EQ(scan.skipped[0].offset, 64);
    EXPECT_EQ(scan.skipped[0].fault, lie.fault) << scan.skipped[0].reason;
    EXPECT_FALSE(scan.skipped[0].reason.empty());
    const std::size_t listed = lie.fault == TxdFault::kPastTheEnd ? 0 : 1;
    ASSERT_EQ(scan.dictionaries.size(), listed);
    if (listed) {
      EXPECT_EQ(scan.dictionaries[0].offset, static_cast<std::int32_t>(archive.size() - sound.size()));
    }
    return;
  }
  EXPECT_TRUE(scan.skipped.empty());
  ASSERT_EQ(scan.dictionaries.size(), 2u);
  const TxdDictionary& d = scan.dictionaries[0];
  ASSERT_EQ(d.skipped.size(), 1u);
  EXPECT_EQ(d.skipped[0].fault, lie.fault) << d.skipped[0].reason;
  EXPECT_FALSE(d.skipped[0].reason.empty());
  EXPECT_EQ(d.skipped[0].offset, static_cast<std::int32_t>(64 + made.textureAt[lie.texture]));
  EXPECT_EQ(d.skipped[0].name, built.textures[lie.texture].name);
  std::vector<std::string> listed;
  for (const TxdTexture& t : d.textures) listed.push_back(t.name);
  std::vector<std::string> others;
  for (int i = 0; i < 3; ++i)
    if (i != lie.texture) others.push_back(built.textures[i].name);
  EXPECT_EQ(listed, others);
}

INSTANTIATE_TEST_SUITE_P(Lies, DictionaryLie, ::testing::ValuesIn(Lies()),
                         [](const auto& info) { return std::string(info.param.name); });

// Dictionaries at 4-byte places of a bigger archive are found, one at any
// other place is not, and nor is one inside the pixels of a listed one.
TEST(FindTextureDictionaries, FindsDictionariesAtFourBytePlacesOfAnArchive) {
  const Bytes one = BuildDictionary(ThreeTextures()).bytes;
  BuiltDictionary old = ThreeTextures();
  old.stamp = demo::kStamp310;
  old.textures.resize(2);
  // The nested one lies inside the first level of the outer one's first texture.
  BuiltDictionary outer = ThreeTextures();
  const Bytes inner = BuildDictionary(old).bytes;
  outer.textures[0].width = static_cast<std::int32_t>((inner.size() + 511) / 512 * 16);
  outer.textures[0].levels = {Bytes(static_cast<std::size_t>(outer.textures[0].width) * 32, 0)};
  std::copy(inner.begin(), inner.end(), outer.textures[0].levels[0].begin());

  Bytes archive = Filler(0x10000, 5);
  const auto plant = [&](const Bytes& d, std::size_t at) { std::copy(d.begin(), d.end(), archive.begin() + at); };
  plant(one, 0x104);
  plant(BuildDictionary(old).bytes, 0x3000);
  plant(one, 0x5001);
  const DictionaryBytes nested = BuildDictionary(outer);
  plant(nested.bytes, 0x8000);
  plant(one, archive.size() - one.size());

  const TxdScan scan = FindTextureDictionaries(archive);
  EXPECT_TRUE(scan.skipped.empty());
  std::vector<std::int32_t> offsets;
  std::vector<std::size_t> counts;
  for (const TxdDictionary& d : scan.dictionaries) {
    offsets.push_back(d.offset);
    counts.push_back(d.textures.size());
    EXPECT_TRUE(d.skipped.empty()) << d.offset << ": " << d.skipped[0].reason;
  }
  EXPECT_EQ(offsets, (std::vector<std::int32_t>{0x104, 0x3000, 0x8000,
                                                static_cast<std::int32_t>(archive.size() - one.size())}));
  EXPECT_EQ(counts, (std::vector<std::size_t>{3, 2, 3, 3}));
  // The inner dictionary is found on its own.
  const std::size_t innerAt = 0x8000 + nested.levelAt[0][0];
  const TxdScan alone = FindTextureDictionaries(std::span(archive).subspan(innerAt, inner.size()));
  ASSERT_EQ(alone.dictionaries.size(), 1u);
}

// Dictionaries nested each in the first texture chunk of the one before, all
// going on into one long run of texture chunks and all failing at its end:
// each would walk the whole run again. The search walks as many chunks as
// the archive's size allows and passes over the rest unwalked.
TEST(FindTextureDictionaries, NestedDictionariesThatFailLateCostABoundedWalk) {
  constexpr std::uint32_t kStamp = 0x1803FFFF;
  constexpr std::uint32_t kNested = 2000, kRun = 60000;
  const std::uint32_t runAt = 40 * kNested + 28;
  const std::uint32_t end = runAt + 12 * kRun + 12;
  Bytes b;
  const auto header = [&](std::uint32_t type, std::uint32_t size) {
    Put32(b, type);
    Put32(b, size);
    Put32(b, kStamp);
  };
  for (std::uint32_t k = 0; k <= kNested; ++k) {
    header(0x16, end - (40 * k + 12));
    header(0x01, 4);
    Put32(b, 0xFFFF);  // a count no dictionary here reaches
    if (k < kNested) header(0x15, runAt - (40 * k + 40));
  }
  for (std::uint32_t i = 0; i < kRun; ++i) header(0x15, 0);
  header(0x03, 0);
  ASSERT_EQ(b.size(), end);

  const TxdScan scan = FindTextureDictionaries(b);
  EXPECT_TRUE(scan.dictionaries.empty());
  ASSERT_EQ(scan.skipped.size(), kNested + 1);
  EXPECT_EQ(scan.skipped.front().fault, TxdFault::kCountDisagrees) << scan.skipped.front().reason;
  EXPECT_EQ(scan.skipped.back().fault, TxdFault::kTooMuchToCheck) << scan.skipped.back().reason;
}

TEST(FindTextureDictionaries, ReportsProgressAndStopsWhenAsked) {
  Bytes archive = Filler(5 << 20, 3);
  const Bytes d = BuildDictionary(ThreeTextures()).bytes;
  std::copy(d.begin(), d.end(), archive.begin() + 8);
  std::copy(d.begin(), d.end(), archive.end() - static_cast<std::ptrdiff_t>(d.size()));
  std::stop_source source;
  std::vector<double> fractions;
  const TxdScan stopped = FindTextureDictionaries(archive, {source.get_token(), [&](double f) {
                                                              fractions.push_back(f);
                                                              source.request_stop();
                                                            }});
  EXPECT_FALSE(stopped.complete);
  ASSERT_EQ(fractions.size(), 1u);
  EXPECT_LT(fractions[0], 1);
  ASSERT_EQ(stopped.dictionaries.size(), 1u);
  EXPECT_EQ(stopped.dictionaries[0].offset, 8);

  const TxdScan whole = FindTextureDictionaries(archive);
  EXPECT_TRUE(whole.complete);
  EXPECT_EQ(whole.dictionaries.size(), 2u);
}

// Archives too small for a dictionary's first chunks, and the first chunks
// alone with sizes that reach nowhere.
TEST(FindTextureDictionaries, StartsWithoutTheirChunksArePassedOverSafely) {
  const Bytes start = BuildDictionary(ThreeTextures()).bytes;
  for (std::size_t size : {0u, 4u, 27u, 28u, 40u}) {
    const TxdScan scan = FindTextureDictionaries(std::span(start).first(size));
    EXPECT_TRUE(scan.dictionaries.empty()) << size;
    EXPECT_EQ(scan.skipped.size(), size >= 28 ? 1u : 0u) << size;
  }
  // A dictionary of nothing but its struct is one with no textures.
  BuiltDictionary empty;
  Bytes bare = BuildDictionary(empty).bytes;
  bare.resize(28);
  Set32(bare, 4, 16);
  const TxdScan scan = FindTextureDictionaries(bare);
  ASSERT_EQ(scan.dictionaries.size(), 1u);
  EXPECT_TRUE(scan.dictionaries[0].textures.empty());
  // One shorter than its struct holds together nowhere.
  Set32(bare, 4, 12);
  EXPECT_EQ(FindTextureDictionaries(bare).skipped.size(), 1u);
}

}  // namespace
}  // namespace rastik
