#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "texture/swizzle_tiles.h"
#include "texture/tdib.h"
#include "texture/texture_buffer.h"
#include "texture/view_state.h"

namespace rastik {

// Decodes the texture the view points at into `surface`: every pixel of the
// surface is set to 0 and then, walking the surface with the block swizzle
// map, gets the index-buffer entry the map pairs it with. Entries whose bytes
// the buffer does not hold (a short texture, a negative offset) and entries
// that lie past width x height read as 0. A width or height of 0 or less
// decodes nothing. A padded view shows the top left of its stored texture.
// Neither the buffer nor its position changes. Every
// `path` gives the same pixels; tests choose one to check it.
void DecodeView(const TextureBuffer& buffer, const ViewState& view, TDIB& surface,
                CodecPath path = CodecPath::kBest);
// The same from the archive's bytes alone, as a worker holds them.
void DecodeView(std::span<const std::uint8_t> archive, const ViewState& view, TDIB& surface,
                CodecPath path = CodecPath::kBest);

// Encodes a picture for the view: walks the picture with the block swizzle
// map into an index buffer of view.width x view.height entries (entries the
// walk sends past the buffer are skipped, entries no pixel reaches stay 0) and
// turns the entries into texture bytes: unchanged at 8 bits, packed two to a
// byte at 4 bits (the earlier entry in the low nibble). Empty for a width or
// height of 0 or less. Throws "Out of memory" when the index buffer cannot be had.
// Every `path` gives the same bytes, here and below; tests choose one to check it.
std::vector<std::uint8_t> EncodeView(const TDIB& picture, const ViewState& view,
                                     CodecPath path = CodecPath::kBest);

// EncodeView into `bytes`, which must be TextureByteCount(view) long (else
// std::invalid_argument); every byte is written, except that the padding of
// a padded view (ViewState::storedWidth) keeps what `bytes` held. Throws "Out of memory"
// before writing anything when the index buffer cannot be had.
void EncodeViewInto(const TDIB& picture, const ViewState& view, std::span<std::uint8_t> bytes,
                    CodecPath path = CodecPath::kBest);

// EncodeView for writing over the archive's bytes: where the view's layout
// sets only its pixels' nibbles (the console's 4-bit arrangement), the bytes
// between them keep what the archive holds (0 past its end), and so does the
// padding of a padded view.
std::vector<std::uint8_t> EncodeViewOver(const TextureBuffer& buffer, const TDIB& picture, const ViewState& view,
                                         CodecPath path = CodecPath::kBest);

// Writes texture bytes into the archive at the view's offset: nothing at a
// negative offset, and the buffer grows when they reach past its end.
void WriteTexture(TextureBuffer& buffer, std::int32_t offset, const std::vector<std::uint8_t>& bytes);

// The same as WriteTexture(buffer, view.offset, EncodeView(picture, view)),
// bytes and position alike; a texture that lies inside the archive is
// encoded straight into it.
void WriteEncodedView(const TDIB& picture, const ViewState& view, TextureBuffer& buffer,
                      CodecPath path = CodecPath::kBest);

// Number of texture bytes a view occupies: (width div 2) x height at 4 bits,
// width x height otherwise; at 4 bits in rows of plain order, half of width x
// height rounded up, and in the console's 4-bit arrangement the extent of its
// blocks; 0 for sizes of 0 or less.
std::int64_t TextureByteCount(const ViewState& view);

// Where the view's texture bytes lie in an archive of `archiveSize` bytes:
// all of them inside, some, none, or there are none (TextureByteCount 0).
enum class TexturePlace { kInside, kPartly, kOutside, kEmpty };
TexturePlace WhereTextureLies(const ViewState& view, std::int64_t archiveSize);

}  // namespace rastik
