/*
 * Checks the conversions between offset texts and 32-bit integers. A table of texts runs through
 * IsSignedNumber and IsUnsignedNumber, and through StrToNum where a value is given; hexadecimal
 * needs a leading h, decimal has no prefix. HexStrToInt and DecStrToInt are tested on their own,
 * with 0 as the answer for text they cannot read. FormatHexOffset comes last, and its output is
 * fed back through both tests and StrToNum to show that the value survives.
 */
#include "common/hex_unit.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace rastik {
namespace {

struct NumberCase {
  std::string_view text;
  bool isSigned;
  bool isUnsigned;
  std::optional<std::int32_t> value;  // StrToNum, for texts a test accepts
};

class NumberText : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberText, TestsAndValue) {
  const NumberCase& c = GetParam();
  EXPECT_EQ(IsSignedNumber(c.text), c.isSigned);
  EXPECT_EQ(IsUnsignedNumber(c.text), c.isUnsigned);
  // An empty value means that StrToNum is not called, so the table says nothing about its result
  // for such texts.
  if (c.value) {
    EXPECT_EQ(StrToNum(c.text), *c.value);
  }
}

using std::string_view_literals::operator""sv;

// Length is limited by digits, not by value: 0000000001 passes with ten, 00000000001 fails with
// eleven, and hexadecimal stops at eight. Past the range 2147483648 wraps to INT32_MIN, yet
// 4294967295 is expected as 429496729, its first nine digits, not as the -1 that wrapping would
// give. The sv literal keeps the zero byte inside the text; as a plain C string it would end after
// the 1 and pass.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumberText,
    ::testing::Values(
        // Hexadecimal: either case of h and of the digits, leading zeros, two's complement.
        NumberCase{"h1a40", true, true, 6720}, NumberCase{"H1A40", true, true, 6720},
        NumberCase{"h01A40", true, true, 6720}, NumberCase{"hAbCdEf", true, true, 0xABCDEF},
        NumberCase{"h0", true, true, 0}, NumberCase{"h00000000", true, true, 0},
        NumberCase{"hFFFFFFFF", true, true, -1}, NumberCase{"h80000000", true, true, INT32_MIN},
        NumberCase{"h7FFFFFFF", true, true, INT32_MAX}, NumberCase{"hFFFFFFF0", true, true, -16},
        NumberCase{"h100000000", false, false, {}}, NumberCase{"h", false, false, {}},
        NumberCase{"H", false, false, {}}, NumberCase{"hG", false, false, {}},
        NumberCase{"h-1", false, false, {}}, NumberCase{"h 1", false, false, {}},
        NumberCase{"hh1", false, false, {}}, NumberCase{"0x10", false, false, {}},
        NumberCase{"1A40", false, false, {}}, NumberCase{"-h10", false, false, {}},
        // Decimal.
        NumberCase{"6720", true, true, 6720}, NumberCase{"0", true, true, 0},
        NumberCase{"0000000001", true, true, 1}, NumberCase{"00000000001", false, false, {}},
        NumberCase{"2147483647", true, true, INT32_MAX},
        NumberCase{"12345678901", false, false, {}},
        // Beyond the 32-bit range: defined values, not errors.
        NumberCase{"2147483648", true, true, INT32_MIN},
        NumberCase{"2147483649", true, true, -2147483647},
        NumberCase{"4294967295", true, true, 429496729},
        NumberCase{"9999999999", true, true, 999999999},
        // Negative decimal passes only the signed test.
        NumberCase{"-16", true, false, -16}, NumberCase{"-0", true, false, 0},
        NumberCase{"-2147483648", true, false, INT32_MIN},
        NumberCase{"-2147483649", true, false, INT32_MAX},
        NumberCase{"-9999999999", true, false, 999999999},
        NumberCase{"-12345678901", false, false, {}}, NumberCase{"-", false, false, {}},
        NumberCase{"--1", false, false, {}}, NumberCase{"1-", false, false, {}},
        // Blanks, signs, separators and anything outside ASCII digits.
        NumberCase{"", false, false, {}}, NumberCase{" 12", false, false, {}},
        NumberCase{"12 ", false, false, {}}, NumberCase{"+12", false, false, {}},
        NumberCase{"1,000", false, false, {}}, NumberCase{"1.5", false, false, {}},
        NumberCase{"1\0"sv, false, false, {}}, NumberCase{"\xC2\xB9", false, false, {}},
        NumberCase{"\xEF\xBC\x91", false, false, {}}, NumberCase{"h\xEF\xBC\xA1", false, false, {}}));

TEST(HexStrToInt, DigitsOnlyAndZeroForAnythingElse) {
  EXPECT_EQ(HexStrToInt("ff"), 255);
  EXPECT_EQ(HexStrToInt("FFFFFFFF"), -1);
  EXPECT_EQ(HexStrToInt("80000000"), INT32_MIN);
  // The input takes no h, and nine digits are too many. Since 0 is also a proper value, the result
  // alone does not tell a caller that the text was bad.
  for (std::string_view bad : {"", "123456789", "G", "1g", "-1", " 1", "h1"})
    EXPECT_EQ(HexStrToInt(bad), 0) << bad;
}

TEST(DecStrToInt, TextsWithoutDigitsGiveZero) {
  for (std::string_view bad : {"", "-", "12a", "1 2", "--1"}) EXPECT_EQ(DecStrToInt(bad), 0) << bad;
  EXPECT_EQ(DecStrToInt("-2147483648"), INT32_MIN);
  EXPECT_EQ(DecStrToInt("214748364"), 214748364);
}

TEST(FormatHexOffset, UpperCaseUnsignedWithoutLeadingZeros) {
  // Negative offsets are written as their two's complement bits, so -16 becomes hFFFFFFF0.
  const std::pair<std::int32_t, std::string> cases[] = {
      {0, "h0"},          {255, "hFF"},       {1000, "h3E8"},        {6720, "h1A40"},
      {-1, "hFFFFFFFF"},  {-16, "hFFFFFFF0"}, {INT32_MIN, "h80000000"}, {INT32_MAX, "h7FFFFFFF"}};
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(FormatHexOffset(value), text);
    // Every offset makes the round trip through the entry.
    EXPECT_TRUE(IsSignedNumber(text));
    // Negative offsets pass here too, because their text has no minus sign.
    EXPECT_TRUE(IsUnsignedNumber(text));
    EXPECT_EQ(StrToNum(text), value);
  }
}

}  // namespace
}  // namespace rastik
