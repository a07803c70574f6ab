#include "pictures/picture_file_import.h"

#include "import/bmp_import.h"
#include "pictures/bmp_reader.h"
#include "pictures/png_reader.h"

namespace rastik {

void ImportBmpFile(const std::string& path, const ViewState& view, const TDIB& surface,
                   TextureBuffer& buffer) {
  ImportPicture(ReadBmpFile(path), view, surface, buffer);
}

void ImportPngFile(const std::string& path, const ViewState& view, const TDIB& surface,
                   TextureBuffer& buffer) {
  ImportPicture(ReadPngFile(path), view, surface, buffer);
}

}  // namespace rastik
