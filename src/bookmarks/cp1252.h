#pragma once

#include <string>
#include <string_view>

namespace rastik {

// Bookmark names are stored as Windows-1252 bytes, as lists made on Windows
// hold them; the window shows and edits them as UTF-8.
//
// Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character in Windows-1252;
// they become the C1 controls U+0081, U+008D, U+008F, U+0090 and U+009D and
// turn back into the same bytes, so that every name survives the round trip.
std::string Cp1252ToUtf8(std::string_view text);

// Characters that Windows-1252 lacks, and each broken UTF-8 sequence,
// become "?".
std::string Utf8ToCp1252(std::string_view text);

}  // namespace rastik
