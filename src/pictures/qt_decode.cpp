/*
 * Turns an image file held in memory into a Picture by letting a Qt reader decode it, then copying
 * the result out of the QImage. DecodeWithQt sets up the reader and picks one of two converters:
 * one keeps palette indices and the colour table, the other gives a 0xRRGGBB value per pixel. The
 * QImage lives only for the call.
 */
#include "pictures/qt_decode.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstring>

#include "common/error.h"

namespace rastik {
namespace {

IndexedPicture ToIndexedPicture(const QImage& image) {
  IndexedPicture picture(image.width(), image.height());
  const std::int32_t w = picture.Width();
  const std::int32_t h = picture.Height();
  const QList<QRgb> table = image.colorTable();
  const auto entries = std::min(table.size(), static_cast<qsizetype>(picture.Colours().size()));
  // The mask drops QRgb's top alpha byte, so 0xFF102030 is stored as 0x102030.
  for (qsizetype i = 0; i < entries; ++i) picture.Colours()[static_cast<std::size_t>(i)] = table[i] & 0xFFFFFFu;
  const bool mono = image.format() == QImage::Format_Mono;
  for (std::int32_t y = 0; y < h; ++y) {
    const uchar* in = image.constScanLine(y);
    std::uint8_t* out = picture.Row(y);
    if (!mono) {
      // Qt pads scan lines to 4 bytes, so only w bytes are taken: at width 5 a line spans 8.
      std::memcpy(out, in, static_cast<std::size_t>(w));
      continue;
    }
    // Mono packs eight pixels to a byte, leftmost in the top bit: x = 10 reads byte 1 shifted
    // right by 5.
    for (std::int32_t x = 0; x < w; ++x) out[x] = (in[x >> 3] >> (7 - (x & 7))) & 1;
  }
  return picture;
}

TrueColourPicture ToTrueColourPicture(QImage image) {
  TrueColourPicture picture(image.width(), image.height());
  const std::int32_t w = picture.Width();
  const std::int32_t h = picture.Height();
  // Not premultiplied, so the colour channels are taken as they are.
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
    image = image.convertToFormat(QImage::Format_ARGB32);
  // A failed conversion gives a null image, which has no scan lines to read.
  if (image.isNull()) throw Error(kOutOfMemory);
  for (std::int32_t y = 0; y < h; ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    std::uint32_t* out = picture.Row(y);
    for (std::int32_t x = 0; x < w; ++x) out[x] = in[x] & 0xFFFFFFu;
  }
  return picture;
}

}  // namespace

Picture DecodeWithQt(std::span<const std::uint8_t> file, const QtDecode& how) {
  // Qt refuses pictures above its allocation limit; let it take as much as
  // kMaxQtPictureBytes and no more.
  constexpr int kLimitMb = static_cast<int>(kMaxQtPictureBytes >> 20) + 1;
  // The limit is in megabytes, here 1025, and holds for every QImageReader in the process.
  if (QImageReader::allocationLimit() != kLimitMb) QImageReader::setAllocationLimit(kLimitMb);

  // fromRawData does not copy, so the span's bytes must stay in place until reading ends.
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()),
                                                   static_cast<qsizetype>(file.size()));
  QBuffer device;
  device.setData(bytes);
  device.open(QIODevice::ReadOnly);
  QImageReader reader(&device, how.format);
  reader.setDecideFormatFromContent(false);
  QImage image;
  if (how.blankWidth > 0 && how.blankHeight > 0) {
    image = QImage(how.blankWidth, how.blankHeight, QImage::Format_Indexed8);
    if (image.isNull()) throw Error(kOutOfMemory);
    // A new QImage's pixels are uninitialised, so they are cleared before the read.
    image.fill(0);
  }
  if (!reader.read(&image) || image.isNull()) throw Error(how.notValid);
  if (how.keepIndices && (image.format() == QImage::Format_Mono || image.format() == QImage::Format_Indexed8))
    return ToIndexedPicture(image);
  return ToTrueColourPicture(std::move(image));
}

}  // namespace rastik
