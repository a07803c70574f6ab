#include "bookmarks/cp1252.h"

#include <gtest/gtest.h>

#include <string>

namespace rastik {
namespace {

TEST(Cp1252, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_EQ(Utf8ToCp1252(utf8), all);
}

TEST(Cp1252, ToUtf8) {
  struct Case {
    std::string cp1252, utf8;
  };
  const Case cases[] = {
      {"Bookmark", "Bookmark"},
      {"", ""},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"\x80", "\u20AC"},                 // euro sign
      {"\x8A\x9A\x9F", "\u0160\u0161\u0178"},
      {"\x85\x99", "\u2026\u2122"},
      {"\xA0\xE9\xFF", "\u00A0\u00E9\u00FF"},
      {"\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},  // no character: C1 control
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
  }
}

TEST(Cp1252, CharactersTheCodePageLacksBecomeQuestionMarks) {
  struct Case {
    std::string utf8, cp1252;
  };
  const Case cases[] = {
      {"\u0100x", "?x"},                // Latin A with macron
      {"\u4E2D\u6587", "??"},           // CJK
      {"\U0001F600!", "?!"},           // outside the basic plane: one character
      {"\u0080", "?"},                  // a C1 control that 0x80 does not stand for
      {"\u20AC5", "\x80" "5"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
}

TEST(Cp1252, BrokenUtf8BecomesOneQuestionMarkPerBrokenPiece) {
  struct Case {
    std::string utf8, cp1252;
  };
  const Case cases[] = {
      {"\x80", "?"},                  // continuation byte alone
      {"a\xE2\x82", "a?"},            // cut short at the end
      {"\xE2\x82" "A", "?A"},        // cut short before a letter
      {"\xC0\xAF", "??"},             // overlong form
      {"\xE0\x80\xAF", "???"},        // overlong three-byte form
      {"\xED\xA0\x80", "???"},        // surrogate
      {"\xF4\x90\x80\x80", "????"},   // past U+10FFFF
      {"\xFF\xFE", "??"},
      {"\xC3", "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
}

}  // namespace
}  // namespace rastik
