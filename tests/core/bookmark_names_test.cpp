/*
 * Checks how bookmark names, held as Windows-1252 bytes, become text for file names and for
 * display. SafeFileStem turns one name into a UTF-8 stem that stays a single plain file name, and
 * BookmarkFileStems does so for a whole list and also keeps the stems apart. PrintableName is
 * milder: it replaces control characters and bytes without a character, but leaves a slash alone.
 */
#include "bookmarks/bookmark_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rastik {
namespace {

// The first field doubles as the test's name in GoogleTest, so it must be unique and made of
// letters, digits and underscores only.
struct StemCase {
  const char* what;
  std::string name;  // Windows-1252 bytes, as a list holds them
  std::string stem;  // UTF-8
};

class SafeFileStemTest : public ::testing::TestWithParam<StemCase> {};

TEST_P(SafeFileStemTest, StaysAPlainFileName) { EXPECT_EQ(SafeFileStem(GetParam().name), GetParam().stem); }

INSTANTIATE_TEST_SUITE_P(
    Names, SafeFileStemTest,
    ::testing::Values(
        StemCase{"plain", "Grid 128x128 8-bit", "Grid 128x128 8-bit"},
        StemCase{"slashes", "a/b\\c", "a_b_c"},
        StemCase{"climbing", "../../etc/passwd", "___.._etc_passwd"},
        StemCase{"dot_dot", "..", "__"},
        StemCase{"hidden", ".profile", "_profile"},
        StemCase{"inner_dots_stay", "a..b.", "a..b."},
        StemCase{"controls", std::string("a\0b\x1b[2J\x7f", 8), "a_b_[2J_"},
        StemCase{"windows_reserved", "a<b>c:d\"e|f?g*", "a_b_c_d_e_f_g_"},
        StemCase{"cp1252_letters", "Caf\xe9 \x80", "Caf\xc3\xa9 \xe2\x82\xac"},
        StemCase{"byte_without_character", "a\x81z", "a_z"},
        StemCase{"empty", "", "unnamed"},
        StemCase{"device", "con", "_con"},
        StemCase{"device_with_extension", "NUL.txt", "_NUL.txt"},
        StemCase{"numbered_device", "Com7", "_Com7"},
        StemCase{"not_a_device", "console", "console"},
        StemCase{"com0_is_no_device", "COM0", "COM0"},
        StemCase{"long", std::string(300, 'a'), std::string(kMaxStemBytes, 'a')},
        // 199 ASCII bytes and then a two-byte character: cut before it.
        StemCase{"cut_between_characters", std::string(199, 'a') + "\xe9" + "b", std::string(199, 'a')}),
    [](const auto& info) { return std::string(info.param.what); });

std::vector<TBookmarkNode> Named(const std::vector<std::string>& names) {
  std::vector<TBookmarkNode> list;
  for (const std::string& name : names) list.emplace_back(name, 0, 16, 4, 8);
  return list;
}

TEST(BookmarkFileStems, TakenNamesGetTheNextFreeNumber) {
  // Stems are compared without regard to case and after cleaning, so "a/b" collides with "a_b".
  // The fifth name finds "Grid" and, through "grid-2", also number 2 taken and becomes "Grid-3";
  // the sixth is itself taken and gets a number of its own, "Grid-2-2".
  EXPECT_EQ(BookmarkFileStems(Named({"Grid", "grid", "a/b", "a_b", "Grid", "Grid-2", ""})),
            (std::vector<std::string>{"Grid", "grid-2", "a_b", "a_b-2", "Grid-3", "Grid-2-2", "unnamed"}));
}

TEST(BookmarkFileStems, ThousandsOfEqualNamesAreAllDifferent) {
  const std::vector<std::string> stems = BookmarkFileStems(Named(std::vector<std::string>(5000, "Bookmark")));
  EXPECT_EQ(stems[1], "Bookmark-2");
  EXPECT_EQ(stems[4999], "Bookmark-5000");
}

TEST(PrintableName, ControlCharactersBecomeQuestionMarks) {
  EXPECT_EQ(PrintableName("Tower"), "Tower");
  EXPECT_EQ(PrintableName("a\x1b]0;x\x07z\x9d"), "a?]0;x?z?");
  EXPECT_EQ(PrintableName("\xe9/\x80"), "\xc3\xa9/\xe2\x82\xac");
}

}  // namespace
}  // namespace rastik
