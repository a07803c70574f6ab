/*
 * Ties each export format to its file extension and to the writer that makes its bytes. Names are
 * matched against the same extensions that files are given, so the two cannot drift apart.
 */
#include "pictures/export_format.h"

#include "common/file_io.h"
#include "export/tim2_writer.h"
#include "pictures/png_writer.h"

namespace rastik {

std::string_view ExportExtension(ExportFormat format) {
  switch (format) {
    case ExportFormat::kPng: return ".png";
    case ExportFormat::kBmp: return ".bmp";
    case ExportFormat::kTim2: return ".tm2";
  }
  return {};
}

std::optional<ExportFormat> ExportFormatNamed(std::string_view name) {
  // Drops a single dot: ".PNG" becomes "png" and matches, while "..png" keeps one and does not.
  if (name.starts_with('.')) name.remove_prefix(1);
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (ExportFormat format : {ExportFormat::kPng, ExportFormat::kBmp, ExportFormat::kTim2})
    if (ExportExtension(format).substr(1) == lower) return format;
  return std::nullopt;
}

std::vector<std::uint8_t> ExportFileBytes(const TDIB& surface, std::int32_t viewBpp, ExportFormat format) {
  switch (format) {
    case ExportFormat::kPng: return PngFileBytes(surface, viewBpp);
    case ExportFormat::kBmp: return surface.BmpFileBytes();
    case ExportFormat::kTim2: return Tim2FileBytes(surface, viewBpp);
  }
  return {};
}

void WriteExportFile(const std::string& path, const TDIB& surface, std::int32_t viewBpp, ExportFormat format,
                     WriteLimit limit) {
  // The bytes are made in full before the file layer is called, so a format's refusal comes before
  // the path is touched.
  WriteWholeFile(path, ExportFileBytes(surface, viewBpp, format), limit);
}

}  // namespace rastik
