#pragma once

#include <string>

#include "texture/tdib.h"
#include "texture/texture_buffer.h"
#include "texture/view_state.h"

namespace rastik {

// Open BMP: the picture file at `path`, read through the BMP reader, put
// over the texture the view points at (ImportPicture). A file that cannot be
// read throws its error and changes nothing.
void ImportBmpFile(const std::string& path, const ViewState& view, const TDIB& surface,
                   TextureBuffer& buffer);

// Import PNG: the same for a PNG file (ReadPngFile). A palette PNG keeps its
// indices where their colours are the surface's.
void ImportPngFile(const std::string& path, const ViewState& view, const TDIB& surface,
                   TextureBuffer& buffer);

}  // namespace rastik
