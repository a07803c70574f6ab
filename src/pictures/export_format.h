#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/write_limit.h"
#include "texture/tdib.h"

namespace rastik {

// The picture files a view is exported as: Export PNG, Save BMP, Export TM2.
enum class ExportFormat { kPng, kBmp, kTim2 };

// ".png", ".bmp", ".tm2".
std::string_view ExportExtension(ExportFormat format);

// "png", "bmp" or "tm2" (any letter case), with or without the dot; none for
// anything else.
std::optional<ExportFormat> ExportFormatNamed(std::string_view name);

// The file bytes of the export command for that format: the surface as it
// stands, written at the view's depth (PngFileBytes, BmpFileBytes,
// Tim2FileBytes, with their refusals; BMP gives no bytes for an empty surface).
std::vector<std::uint8_t> ExportFileBytes(const TDIB& surface, std::int32_t viewBpp, ExportFormat format);

// Writes ExportFileBytes to path with a safe replace: a failure leaves the
// file that was there.
void WriteExportFile(const std::string& path, const TDIB& surface, std::int32_t viewBpp, ExportFormat format,
                     WriteLimit limit = {});

}  // namespace rastik
