/*
 * Puts a picture file over the texture a view points at. The BMP and PNG commands each go straight
 * to their own reader and then count the colours missing from the palette. The general import
 * looks at the first bytes to choose a decoder, and hands TIM2 data to its own importer, which
 * takes the raw bytes.
 */
#include "pictures/picture_file_import.h"

#include <cstring>
#include <span>
#include <vector>

#include "common/error.h"
#include "common/file_io.h"
#include "pictures/bmp_reader.h"
#include "pictures/png_reader.h"

namespace rastik {
namespace {

bool StartsWith(std::span<const std::uint8_t> file, const char* magic) {
  const std::size_t n = std::strlen(magic);
  // The length test comes first, so memcmp never reads past a short file; an empty one matches no
  // magic.
  return file.size() >= n && std::memcmp(file.data(), magic, n) == 0;
}

}  // namespace

namespace {

std::size_t ImportCounting(const Picture& picture, const ViewState& view, const TDIB& surface,
                           TextureBuffer& buffer) {
  ImportPicture(picture, view, surface, buffer);
  return ColoursNotInPalette(picture, view, surface);
}

}  // namespace

std::size_t ImportBmpFile(const std::string& path, const ViewState& view, const TDIB& surface,
                          TextureBuffer& buffer) {
  // A file of 0 bytes reaches ImportPicture as an empty picture here, while ImportPictureData
  // refuses it.
  return ImportCounting(ReadBmpFile(path), view, surface, buffer);
}

std::size_t ImportPngFile(const std::string& path, const ViewState& view, const TDIB& surface,
                          TextureBuffer& buffer) {
  return ImportCounting(ReadPngFile(path), view, surface, buffer);
}

std::optional<PictureKind> PictureKindOf(std::span<const std::uint8_t> file) {
  if (StartsWith(file, "BM")) return PictureKind::kBmp;
  // The signature's first four bytes: a PNG cut short within the rest of it
  // is reported as such by the PNG reader.
  if (StartsWith(file, "\x89PNG")) return PictureKind::kPng;
  if (StartsWith(file, "TIM2")) return PictureKind::kTim2;
  return std::nullopt;
}

PictureFileImport ImportPictureData(std::span<const std::uint8_t> file, const ViewState& view, TDIB& surface,
                                    TextureBuffer& buffer, IndexRule rule) {
  const std::optional<PictureKind> kind = PictureKindOf(file);
  if (!kind) throw Refusal(kUnknownPictureFormat);
  switch (*kind) {
    // Decoding finishes before ImportPicture starts, so a damaged file throws with the buffer
    // untouched.
    case PictureKind::kBmp: ImportPicture(DecodeBmp(file), view, surface, buffer, rule); break;
    case PictureKind::kPng: ImportPicture(DecodePng(file), view, surface, buffer, rule); break;
    // Returns at once because it has a palette result to pass on; BMP and PNG leave the switch and
    // return an empty one.
    case PictureKind::kTim2: return {PictureKind::kTim2, ImportTim2Data(file, view, surface, buffer)};
  }
  return {*kind, {}};
}

PictureFileImport ImportPictureFile(const std::string& path, const ViewState& view, TDIB& surface,
                                    TextureBuffer& buffer, IndexRule rule) {
  return ImportPictureData(ReadWholeFile(path), view, surface, buffer, rule);
}

}  // namespace rastik
