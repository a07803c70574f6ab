#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "import/bmp_import.h"
#include "import/tim2_import.h"
#include "texture/tdib.h"
#include "texture/texture_buffer.h"
#include "texture/view_state.h"

namespace rastik {

inline constexpr const char* kUnknownPictureFormat = "Unknown picture format.";

// Open BMP: the picture file at `path`, read through the BMP reader, put
// over the texture the view points at (ImportPicture). A file that cannot be
// read throws its error and changes nothing. Returns how many of its colours
// took the nearest entry (ColoursNotInPalette).
std::size_t ImportBmpFile(const std::string& path, const ViewState& view, const TDIB& surface,
                          TextureBuffer& buffer);

// Import PNG: the same for a PNG file (ReadPngFile). A palette PNG keeps its
// indices where their colours are the surface's.
std::size_t ImportPngFile(const std::string& path, const ViewState& view, const TDIB& surface,
                          TextureBuffer& buffer);

enum class PictureKind { kBmp, kPng, kTim2 };

struct PictureFileImport {
  PictureKind kind;
  // A TIM2 file's palette step (ImportTim2); none for the other kinds.
  Tim2ImportResult tim2;
};

// The kind of a picture file by its first bytes ("BM", the PNG signature,
// "TIM2"), not by its name; none for anything else.
std::optional<PictureKind> PictureKindOf(std::span<const std::uint8_t> file);

// A picture file of any kind these commands read, told apart by
// PictureKindOf: exactly what Open BMP, Import PNG or Open TM2 does with it,
// messages and all; a TIM2 file may so change the surface's palette. The file
// is read once. Anything else, an empty file too, is refused with
// kUnknownPictureFormat and changes nothing. The rule applies to BMP and PNG
// files; a TIM2 file's indices always go in as they are.
PictureFileImport ImportPictureFile(const std::string& path, const ViewState& view, TDIB& surface,
                                    TextureBuffer& buffer, IndexRule rule = IndexRule::kKeepIndices);
// The same for the bytes of a whole file.
PictureFileImport ImportPictureData(std::span<const std::uint8_t> file, const ViewState& view, TDIB& surface,
                                    TextureBuffer& buffer, IndexRule rule = IndexRule::kKeepIndices);

}  // namespace rastik
