#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/scan_control.h"
#include "texture/texture_layout.h"

namespace rastik {

// The PS2 texture dictionaries stored in an archive and the textures they
// list, read from their chunk trees (txd_chunks.h):
//   dictionary  struct (u16 texture count, u16 device), the texture chunks,
//               an extension
//   texture     struct ("PS2\0", filtering and addressing), string name,
//               string mask, struct { struct: the 64-byte raster header,
//               struct: the data }, extension
// A texture's data holds its mipmap levels, then its palette. From raster
// version 2 on each of them follows a 0x50-byte transfer header, and each
// level's pixels take a multiple of 16 bytes.

// One mipmap level: level n is the texture halved n times (at least 1 x 1).
// A swizzled level is stored padded to at least 16 x 4 pixels at 8 bits and
// 32 x 4 at 4 bits (a 16 x 16 4-bit icon holds 32 x 16 pixels).
struct TxdLevel {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t storedWidth = 0;
  std::int32_t storedHeight = 0;
  std::int32_t offset = 0;  // of its first pixel byte in the archive
  std::int32_t bytes = 0;   // TextureByteCount of the stored size, in the texture's depth and layout
};

// Where a palette lies and how its entries are stored.
struct TxdPalette {
  std::int32_t offset = 0;   // of its first entry in the archive
  std::int32_t entries = 0;  // those that count: 16 at 4 bits (24 are stored), 256 at 8 bits
  // 4: red, green, blue, alpha, a byte each, as Get palette reads them.
  // 2: 5 bits each of red (lowest), green and blue, and the alpha bit on top.
  std::int32_t entryBytes = 4;
  bool blockOrder = false;  // 8-bit palettes are in the console's block order
};

struct TxdTexture {
  std::int32_t offset = 0;  // of its texture chunk
  std::string name;         // Windows-1252 bytes, as bookmark names hold them
  std::string mask;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t depth = 0;
  std::int32_t storedWidth = 0;  // of level 0
  std::int32_t storedHeight = 0;
  TextureLayout layout = TextureLayout::kSwizzled;  // kSwizzled or kLinear
  std::uint16_t rasterFormat = 0;
  std::uint16_t rasterVersion = 0;
  // 16- and 32-bit textures are listed but have no bookmarks: the window
  // shows palette indices only. They have no palette, and their levels are
  // rows in plain order.
  bool directColour = false;
  std::vector<TxdLevel> levels;       // at least one, in order
  std::optional<TxdPalette> palette;  // for 4- and 8-bit textures
};

// Why a dictionary or a texture was passed over, for callers and tests that
// need the case; the reason's text is for the user.
enum class TxdFault {
  kPastTheEnd,         // the dictionary runs past the archive's end
  kChunksDoNotNest,    // a chunk runs past its parent's end, or the children do not fill it
  kUnexpectedChunk,    // a chunk of another type where the layout has one
  kCountDisagrees,     // the dictionary's count is not its number of texture chunks
  kVersionDisagrees,   // a chunk's version stamp is not its dictionary's
  kNotPs2,             // the texture's first struct does not start with "PS2\0"
  kRasterHeader,       // sizes, depth, format or levels that no texture has
  kLevelDoesNotFit,    // a level's pixels reach past the declared pixel size or the data
  kPaletteDoesNotFit,  // the palette reaches past the data
  kTooMuchToCheck,     // the search's bound on chunks to walk was spent (only crafted files reach it)
};

struct TxdSkip {
  std::int32_t offset = 0;  // of the dictionary's or the texture's chunk
  std::string name;         // the texture's, when it was read
  TxdFault fault = TxdFault::kChunksDoNotNest;
  std::string reason;
};

struct TxdDictionary {
  std::int32_t offset = 0;
  std::int32_t size = 0;      // of the whole chunk, its header included
  std::uint32_t version = 0;  // ChunkVersion of its stamp
  std::uint16_t device = 0;   // PS2 files have 0 as well as 6, so it decides nothing
  std::vector<TxdTexture> textures;  // in the order of their chunks
  std::vector<TxdSkip> skipped;      // its textures passed over, in order
};

struct TxdScan {
  std::vector<TxdDictionary> dictionaries;  // lowest offset first
  std::vector<TxdSkip> skipped;             // dictionaries passed over, lowest offset first
  bool complete = true;  // false when stopped; the lists then hold what was found before
};

// Every texture dictionary that starts at a multiple of 4 bytes in the
// archive (the archive itself is one at 0). A dictionary is listed when its
// own chunks hold together: their sizes fill it exactly, as many texture
// chunks as its count says, each with the dictionary's version stamp. One
// that starts like a dictionary (its header, then a struct of 4 bytes with
// the same stamp) and does not hold together is passed over with the reason,
// and the search goes on inside it; a listed dictionary is not searched
// inside. A texture whose own chunks do not nest exactly with that stamp,
// that is not a PS2 one, or whose raster header, levels or palette do not fit
// its data, is passed over with the reason and the rest of its dictionary is
// listed. Nothing outside the archive is read, and only its first
// 2 GiB - 1 bytes are searched, as far as a signed 32-bit offset reaches.
TxdScan FindTextureDictionaries(std::span<const std::uint8_t> archive, const ScanControl& control = {});

}  // namespace rastik
