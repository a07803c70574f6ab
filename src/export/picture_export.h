#pragma once

namespace rastik {

// What the picture exports say instead of writing a file without pixels.
inline constexpr const char* kNothingToExport = "The view is empty: there is nothing to export.";

}  // namespace rastik
