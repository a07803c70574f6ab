#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rastik {

// Number texts as the user types them: decimal (1 to 10 digits) or
// hexadecimal after an h or H (1 to 8 digits), with no blanks, plus signs or
// separators. Bytes outside ASCII never pass.

// True for hexadecimal, decimal, or a minus sign followed by decimal digits.
bool IsSignedNumber(std::string_view text);
// True for hexadecimal or decimal; a minus sign is never accepted.
bool IsUnsignedNumber(std::string_view text);

// What the options dialog stores for a field: the value of a signed number
// text, or -1 for any other text.
std::int32_t SignedNumberOrMinusOne(std::string_view text);

// The value of a text one of the tests accepted. Empty, or an h alone, gives 0.
std::int32_t StrToNum(std::string_view text);

// 1 to 8 hexadecimal digits (no h) read as unsigned 32-bit and returned as
// signed two's complement: FFFFFFFF is -1. Anything else gives 0.
std::int32_t HexStrToInt(std::string_view digits);

// Decimal digits after an optional minus sign. Texts outside the signed
// 32-bit range still give a defined value: the digits are taken while the
// value so far is at most 214748364, so 2147483648 gives -2147483648,
// -2147483649 gives 2147483647 and 9999999999 gives 999999999. A text with no
// digits or with any other character gives 0.
std::int32_t DecStrToInt(std::string_view text);

// "h" and the value as unsigned upper-case hexadecimal without leading
// zeros: 0 gives h0, 6720 gives h1A40, -1 gives hFFFFFFFF. Reads back
// through StrToNum as the same value.
std::string FormatHexOffset(std::int32_t value);

}  // namespace rastik
