/*
 * Checks number texts, turns them into 32-bit values and formats a value back into such a text.
 * The tests and StrToNum both look for the h prefix first and handle the rest as hexadecimal or
 * decimal digits. The converters report no failure: a malformed text gives 0, so a caller that
 * must tell it from a real 0 runs a test first, as SignedNumberOrMinusOne does.
 */
#include "common/hex_unit.h"

#include <algorithm>

namespace rastik {
namespace {

// Eight digits fill 32 bits exactly, so the multiplication in HexStrToInt never loses a bit.
constexpr std::size_t kMaxHexDigits = 8;
// Ten digits can exceed 32 bits, so a text may pass the test and still be cut short by
// DecStrToInt.
constexpr std::size_t kMaxDecDigits = 10;

bool IsDecDigit(char c) { return c >= '0' && c <= '9'; }

// Not std::isxdigit: it depends on the locale and takes no plain char.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool HasHexPrefix(std::string_view text) {
  return !text.empty() && (text.front() == 'h' || text.front() == 'H');
}

bool IsHexDigits(std::string_view digits) {
  return !digits.empty() && digits.size() <= kMaxHexDigits &&
         std::all_of(digits.begin(), digits.end(), [](char c) { return HexDigitValue(c) >= 0; });
}

bool IsDecDigits(std::string_view digits) {
  return !digits.empty() && digits.size() <= kMaxDecDigits &&
         std::all_of(digits.begin(), digits.end(), IsDecDigit);
}

}  // namespace

bool IsSignedNumber(std::string_view text) {
  if (text.empty()) return false;
  if (HasHexPrefix(text)) return IsHexDigits(text.substr(1));
  // Only one sign is dropped: "--5" leaves "-5", which fails the digit test. "-h10" fails too, as
  // the prefix was looked for before the sign.
  if (text.front() == '-') text.remove_prefix(1);
  return IsDecDigits(text);
}

bool IsUnsignedNumber(std::string_view text) {
  if (text.empty()) return false;
  if (HasHexPrefix(text)) return IsHexDigits(text.substr(1));
  return IsDecDigits(text);
}

std::int32_t SignedNumberOrMinusOne(std::string_view text) {
  // The texts "-1" and "hFFFFFFFF" also give -1, so the result alone does not prove a bad text.
  return IsSignedNumber(text) ? StrToNum(text) : -1;
}

std::int32_t StrToNum(std::string_view text) {
  if (text.empty()) return 0;
  if (HasHexPrefix(text)) return HexStrToInt(text.substr(1));
  return DecStrToInt(text);
}

std::int32_t HexStrToInt(std::string_view digits) {
  if (!IsHexDigits(digits)) return 0;
  std::uint32_t value = 0;
  for (char c : digits) value = value * 16 + static_cast<std::uint32_t>(HexDigitValue(c));
  return static_cast<std::int32_t>(value);
}

std::int32_t DecStrToInt(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty() || !std::all_of(text.begin(), text.end(), IsDecDigit)) return 0;

  // Once the value passes 214748364 one more digit could overflow 32 bits;
  // the remaining digits are dropped and so is the sign.
  std::uint32_t value = 0;
  for (char c : text) {
    if (value > 214748364u) return static_cast<std::int32_t>(value);
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  // Negating as unsigned wraps instead of overflowing: 2147483648 stays itself, and the cast makes
  // it -2147483648.
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

std::string FormatHexOffset(std::int32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Shifting an unsigned value brings in zeros from the top, so the loop ends for negative values
  // too.
  std::uint32_t v = static_cast<std::uint32_t>(value);
  std::string digits;
  // The body runs once before the test, so that 0 still gets a digit.
  do {
    digits.insert(digits.begin(), kDigits[v & 15]);
    v >>= 4;
  } while (v != 0);
  return "h" + digits;
}

}  // namespace rastik
