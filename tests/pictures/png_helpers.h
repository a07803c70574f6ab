/*
 * Turns plain samples into PNG files and back through libpng, and splits a file into chunks so
 * that a test can change one and join them again. EncodePng packs the samples into rows, and
 * DecodePngWithLibpng reads the header first to learn how much room the rows need. The reading and
 * writing calls sit in small png_detail functions that report a libpng error as false; their
 * callers free libpng's structures and then throw std::runtime_error. SplitPng and JoinPng work on
 * the bytes without libpng, so they can also build files that break the format's rules.
 */
#pragma once

// PNG files made and taken apart with libpng, an encoder and decoder of its
// own, so that the reader and the writer under test are checked against
// something other than themselves.

#include <png.h>
#include <zlib.h>

#include <csetjmp>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace rastik::testing {

// EncodePng reads width x height x Channels() samples without checking that they are there, so
// fill samples to match the other fields.
struct PngImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  int colourType = PNG_COLOR_TYPE_PALETTE;
  int bitDepth = 8;
  bool interlaced = false;
  // width x height x channels samples, rows from the top; palette indices
  // for a palette file.
  std::vector<std::uint16_t> samples;
  std::vector<std::uint8_t> palette;  // red, green, blue per entry
  std::vector<std::uint8_t> trns;     // alpha per palette entry

  // Grey and palette files both take the default: one sample a pixel.
  int Channels() const {
    switch (colourType) {
      case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
      case PNG_COLOR_TYPE_RGB: return 3;
      case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
      default: return 1;
    }
  }
};

namespace png_detail {
// Stands in for libpng's own warning handler, which would print to stderr.
inline void Quiet(png_structp, png_const_charp) {}
inline void Append(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}
// Nothing is buffered, but the function has to be given: with a null one libpng falls back to its
// own, which takes the io pointer for a FILE.
inline void Flush(png_structp) {}
// Borrows the bytes, which have to outlive the reading. at never passes their end.
struct Source {
  const std::vector<std::uint8_t>* bytes;
  std::size_t at;
};
inline void Take(png_structp png, png_bytep data, png_size_t size) {
  auto* s = static_cast<Source*>(png_get_io_ptr(png));
  // Comparing with what is left avoids a sum that could overflow. png_error does not return, so a
  // short file never reaches the copy.
  if (s->bytes->size() - s->at < size) png_error(png, "read past the end");
  std::memcpy(data, s->bytes->data() + s->at, size);
  s->at += size;
}

// libpng ends an error with longjmp; everything these two touch after their
// setjmp is made before it, so that the jump skips no destructor.
inline bool Write(png_structp png, png_infop info, const PngImage& image, const std::vector<png_color>& plte,
                  png_bytep* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
               image.bitDepth, image.colourType, image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The palette and its alphas have to be set before png_write_info, which writes their chunks
  // ahead of the pixels.
  if (!plte.empty()) png_set_PLTE(png, info, plte.data(), static_cast<int>(plte.size()));
  if (!image.trns.empty())
    png_set_tRNS(png, info, image.trns.data(), static_cast<int>(image.trns.size()), nullptr);
  png_write_info(png, info);
  // Makes the interlace passes itself, so the rows are given once and whole in either case.
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

// The bit depth is the file's, taken before unpacking changes it.
inline bool ReadHeader(png_structp png, png_infop info, int* bitDepth) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  *bitDepth = png_get_bit_depth(png, info);
  // Spreads samples below 8 bits to one a byte. It and the interlace handling have to be asked for
  // before png_read_update_info, which works out the row size the caller then allocates by.
  if (*bitDepth < 8) png_set_packing(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

inline bool ReadRows(png_structp png, png_bytep* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  // Reads on to IEND, so a file that ends after its pixels fails as well.
  png_read_end(png, nullptr);
  return true;
}
}  // namespace png_detail

inline std::vector<std::uint8_t> EncodePng(const PngImage& image) {
  const int channels = image.Channels();
  // Rows are rounded up to whole bytes: 13 pixels of 1 bit need (13 + 7) / 8 = 2 bytes.
  const std::size_t bitsPerRow = static_cast<std::size_t>(image.width) * channels * image.bitDepth;
  std::vector<std::vector<std::uint8_t>> rows(static_cast<std::size_t>(image.height),
                                              std::vector<std::uint8_t>((bitsPerRow + 7) / 8, 0));
  for (int y = 0; y < image.height; ++y)
    for (std::size_t k = 0; k < static_cast<std::size_t>(image.width) * channels; ++k) {
      const std::uint16_t v = image.samples[static_cast<std::size_t>(y) * image.width * channels + k];
      std::vector<std::uint8_t>& row = rows[static_cast<std::size_t>(y)];
      if (image.bitDepth == 16) {
        // PNG stores 16-bit samples high byte first.
        row[2 * k] = static_cast<std::uint8_t>(v >> 8);
        row[2 * k + 1] = static_cast<std::uint8_t>(v);
      } else if (image.bitDepth == 8) {
        row[k] = static_cast<std::uint8_t>(v);
      } else {
        // The leftmost sample takes the highest bits. At 4 bits, sample 2 starts at bit 8 and is
        // shifted by 4, and sample 3 starts at bit 12 and is shifted by 0, both in byte 1. The
        // rows start as zeros, so OR is enough; v has to fit the depth.
        const std::size_t bit = k * image.bitDepth;
        row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - image.bitDepth - bit % 8));
      }
    }
  // These point into rows, which must not be resized from here on.
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  std::vector<png_color> plte;
  for (std::size_t i = 0; i + 2 < image.palette.size(); i += 3)
    plte.push_back({image.palette[i], image.palette[i + 1], image.palette[i + 2]});

  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, png_detail::Quiet);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, png_detail::Append, png_detail::Flush);
  const bool written = png_detail::Write(png, info, image, plte, pointers.data());
  // Freed before the throw, so that both ways out release libpng's memory.
  png_destroy_write_struct(&png, &info);
  if (!written) throw std::runtime_error("libpng could not write the test picture");
  return out;
}

// Samples as the file holds them: indices and grey levels below 8 bits are
// unpacked to one a byte; 16-bit samples stay two big-endian bytes. Throws
// std::runtime_error when libpng cannot read the file.
inline PngImage DecodePngWithLibpng(const std::vector<std::uint8_t>& bytes) {
  PngImage image;
  png_detail::Source source{&bytes, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, png_detail::Quiet);
  png_infop info = png_create_info_struct(png);
  png_set_read_fn(png, &source, png_detail::Take);
  bool read = png_detail::ReadHeader(png, info, &image.bitDepth);
  std::vector<std::uint8_t> pixels;
  std::vector<png_bytep> rows;
  if (read) {
    image.width = static_cast<std::int32_t>(png_get_image_width(png, info));
    image.height = static_cast<std::int32_t>(png_get_image_height(png, info));
    image.colourType = png_get_color_type(png, info);
    image.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    // libpng owns the arrays it returns here, so they are copied before the structures are
    // destroyed.
    png_colorp plte = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &plte, &entries))
      for (int i = 0; i < entries; ++i) image.palette.insert(image.palette.end(), {plte[i].red, plte[i].green, plte[i].blue});
    png_bytep alpha = nullptr;
    int alphas = 0;
    if (png_get_tRNS(png, info, &alpha, &alphas, nullptr)) image.trns.assign(alpha, alpha + alphas);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    pixels.resize(rowBytes * static_cast<std::size_t>(image.height));
    // pixels already has its final size; growing it later would leave these pointers dangling.
    for (int y = 0; y < image.height; ++y) rows.push_back(pixels.data() + rowBytes * y);
    read = png_detail::ReadRows(png, rows.data());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!read) throw std::runtime_error("libpng could not read the file");
  // One entry per byte, not per sample, at 16 bits: a row of 13 RGB pixels gives 13 x 3 x 2 = 78
  // entries.
  image.samples.assign(pixels.begin(), pixels.end());
  return image;
}

// A file's chunks, to be changed and put together again with fresh CRCs.
struct PngChunk {
  std::string type;
  std::vector<std::uint8_t> data;
};

inline std::uint32_t BE32(const std::uint8_t* p) {
  // The first byte is widened before the shift, since 0x80 or more shifted by 24 would not fit an
  // int.
  return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// Starts behind the 8-byte signature. The 12 bytes besides the data are length, type and CRC, so
// an IHDR of 13 bytes puts the next chunk at 8 + 12 + 13 = 33. It expects a whole file, because a
// length is used without being compared with what is left. The CRCs are dropped.
inline std::vector<PngChunk> SplitPng(const std::vector<std::uint8_t>& file) {
  std::vector<PngChunk> chunks;
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t length = BE32(&file[at]);
    chunks.push_back({std::string(file.begin() + at + 4, file.begin() + at + 8),
                      std::vector<std::uint8_t>(file.begin() + at + 8, file.begin() + at + 8 + length)});
    at += 12 + length;
  }
  return chunks;
}

inline std::vector<std::uint8_t> JoinPng(const std::vector<PngChunk>& chunks) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto put32 = [&](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
  };
  for (const PngChunk& c : chunks) {
    put32(static_cast<std::uint32_t>(c.data.size()));
    // The CRC covers the type and the data but not the length, so its start is marked after the
    // length is written.
    const std::size_t from = out.size();
    out.insert(out.end(), c.type.begin(), c.type.end());
    out.insert(out.end(), c.data.begin(), c.data.end());
    put32(static_cast<std::uint32_t>(crc32(0, out.data() + from, static_cast<uInt>(out.size() - from))));
  }
  return out;
}

}  // namespace rastik::testing
