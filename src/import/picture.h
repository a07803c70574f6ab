#pragma once

#include <cstdint>
#include <utility>
#include <variant>

#include "import/indexed_picture.h"
#include "import/true_colour_picture.h"

namespace rastik {

// What a picture file reads into: its indices and colour table when the file
// is indexed, its colours otherwise. The default is the empty true-colour
// picture.
class Picture {
 public:
  Picture() = default;
  Picture(TrueColourPicture picture) : picture_(std::move(picture)) {}
  Picture(IndexedPicture picture) : picture_(std::move(picture)) {}

  std::int32_t Width() const {
    return std::visit([](const auto& p) { return p.Width(); }, picture_);
  }
  std::int32_t Height() const {
    return std::visit([](const auto& p) { return p.Height(); }, picture_);
  }
  bool IsEmpty() const {
    return std::visit([](const auto& p) { return p.IsEmpty(); }, picture_);
  }
  // The colour of pixel (x, y), 0xRRGGBB, for either kind; 0 outside.
  std::uint32_t Pixel(std::int32_t x, std::int32_t y) const {
    return std::visit([&](const auto& p) { return p.Pixel(x, y); }, picture_);
  }

  // The picture as the kind it is; null for the other kind.
  const IndexedPicture* Indexed() const { return std::get_if<IndexedPicture>(&picture_); }
  const TrueColourPicture* TrueColour() const { return std::get_if<TrueColourPicture>(&picture_); }
  IndexedPicture* Indexed() { return std::get_if<IndexedPicture>(&picture_); }
  TrueColourPicture* TrueColour() { return std::get_if<TrueColourPicture>(&picture_); }

 private:
  std::variant<TrueColourPicture, IndexedPicture> picture_;
};

}  // namespace rastik
