// rastik-cli: its command lines, reports and exit statuses, mostly run in
// the test's own process, and a few runs of the installed-to-be program
// itself with no display.
#include "cli/cli.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bookmarks/bookmark_file.h"
#include "bookmarks/bookmark_names.h"
#include "common/hex_unit.h"
#include "demo/demo_data.h"
#include "demo/dictionary_builder.h"
#include "import/raw_textures.h"
#include "import/txd_bookmarks.h"
#include "import/txd_dictionary.h"
#include "palette/act_file.h"
#include "palette/archive_palette.h"
#include "pictures/bookmark_batch.h"
#include "test_helpers.h"
#include "tim2_fixture.h"
#include "texture/texture_codec.h"
#include "texture/view_surface.h"

namespace rastik {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::LE32;
using testing::ReadBytes;
using testing::WriteBytes;

// What one run of the command line left behind. Cli fills it from a run inside the test's process
// and Program from a separate one, so the tests check both alike.
struct Result {
  // A process can report only 0 to 255, so -1 cannot be mistaken for an exit status. Program gives
  // it when the shell did not end normally.
  int status = -1;
  std::string out;
  std::string err;
};

// A plain search for the part, with case and blanks counting. An empty part is found in every
// text, so a caller has to pass something for the check to mean anything.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Splits at any run of blanks, so the padding that lines up a table's columns plays no part in a
// comparison. A name with blanks in it comes apart into several words.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The demo files in a folder of their own; "$D" in a word stands for it.
struct Demo {
  // The members are built in the order they are declared: the folder, then the set, then the list
  // parsed out of the set's own bytes. Moving `list` above `set` would parse a set that is not
  // there yet.
  testing::TempDir dir;
  demo::DemoSet set = demo::MakeDemoSet();
  std::vector<TBookmarkNode> list = ParseBookmarkList(set.bml);

  // The files are written once all members stand. Each test makes its own Demo, so it may change,
  // cut or remove files without another test seeing it.
  Demo() { demo::WriteDemoFiles(set, dir.Path().string()); }
  std::string File(const std::string& name) const { return dir.File(name); }
  // Works on a copy of the word and starts the search anew after each replacement, until no "$D"
  // is left. The folder's path must therefore not hold "$D" itself, or the loop would not end.
  std::string Expand(std::string word) const {
    for (std::size_t at; (at = word.find("$D")) != std::string::npos;) word.replace(at, 2, dir.Path().string());
    return word;
  }
  // Runs the command inside the test's process, with both streams caught in memory. The words
  // begin with the command, not with a program name, and an empty list stands for a call with no
  // words.
  Result Cli(const std::vector<std::string>& words) const {
    std::vector<std::string> expanded;
    for (const std::string& word : words) expanded.push_back(Expand(word));
    std::ostringstream out, err;
    const int status = cli::RunCli(expanded, out, err, false);
    return {status, out.str(), err.str()};
  }
  // Every file below the folder, with its bytes.
  std::map<std::string, Bytes> Files() const {
    // Keyed by path, so comparing two of these maps shows a file added, removed or changed.
    // Folders go in with no bytes, which lets a newly made empty folder show as a difference too.
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
      files[entry.path().string()] = entry.is_regular_file() ? ReadBytes(entry.path().string()) : Bytes{};
    return files;
  }
  // Filled from the set in memory and not from demo.txd, so the pictures expected of it stay the
  // same after a command has changed the file.
  TextureBuffer Archive() const {
    TextureBuffer archive;
    archive.Assign(set.txd);
    return archive;
  }
};

// Quotes a word for the shell. Between single quotes only the single quote itself is special, so
// each one closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The program itself, run in `folder` with no display to talk to: no X
// server, no Wayland, and no Qt platform chosen.
Result Program(const std::string& folder, const std::vector<std::string>& words) {
  // Both streams go to files in the folder, which are read back after the run. The shell opens
  // them after its cd while the test reads them from its own working folder, so `folder` must be
  // an absolute path.
  const std::string out = folder + "/.stdout", err = folder + "/.stderr";
  // The cd lets a test pass names relative to the folder, such as "demo.txd". env -u takes a
  // variable out altogether, which is not the same as setting it to nothing.
  std::string command = "cd " + Quote(folder) + " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                        Quote(RASTIK_CLI_PATH);
  for (const std::string& word : words) command += " " + Quote(word);
  // With standard input from /dev/null, a read ends at once and does not leave the test waiting at
  // a terminal.
  command += " >" + Quote(out) + " 2>" + Quote(err) + " </dev/null";
  // What std::system returns is a wait status and not the exit status; the macros on the next line
  // take the exit status out of it.
  const int status = std::system(command.c_str());
  Result run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}, {}};
  const Bytes o = ReadBytes(out), e = ReadBytes(err);
  run.out.assign(o.begin(), o.end());
  run.err.assign(e.begin(), e.end());
  // The two files are removed so that the folder keeps only what was there and what the program
  // itself wrote.
  fs::remove(out);
  fs::remove(err);
  return run;
}

// One command line that must be refused. The words and the message may both hold "$D", which the
// test expands in the Demo it makes for the case.
struct UsageCase {
  // Also the last part of the test's name, so it has to be unique among the cases and made of
  // letters, digits and underscores.
  const char* what;
  std::vector<std::string> words;
  std::string message;  // part of what standard error says
};

// GoogleTest finds this by the type's namespace and prints a case by its name. Without it, a
// failure would show the struct as raw bytes.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.what; }

class BadUsage : public ::testing::TestWithParam<UsageCase> {};

// Status 2, the reason on standard error, nothing on standard output, and
// no file written or changed.
TEST_P(BadUsage, SaysWhyAndWritesNothing) {
  const Demo d;
  // Taken after the Demo has written its files, so the comparison at the end finds only what the
  // refused command did.
  const auto before = d.Files();
  const Result run = d.Cli(GetParam().words);
  EXPECT_EQ(run.status, cli::kExitUsage);
  // The message is expanded like the words, since the program names files by the full path it was
  // given.
  EXPECT_TRUE(Has(run.err, d.Expand(GetParam().message))) << run.err;
  // The reason comes after the program's name, except when the usage text is shown in its place,
  // as for a call with no words at all.
  EXPECT_TRUE(run.err.starts_with("rastik-cli: ") || run.err.starts_with("Usage: ")) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(d.Files(), before);
}

// The common start of the decode cases: 64 x 256 pixels at 8 bits, 16384 bytes. It has neither
// --offset nor -o, so each case adds those it needs and leaves out the one whose absence it tests.
const std::vector<std::string> kDecodeTower = {"decode", "$D/demo.txd", "--size", "64x256", "--bpp", "8"};
// Appends to a copy, so the cases do not affect one another.
std::vector<std::string> Decode(std::vector<std::string> more) {
  std::vector<std::string> words = kDecodeTower;
  words.insert(words.end(), more.begin(), more.end());
  return words;
}

// Several places are chosen just past a limit of the 262144-byte archive. An 8-bit palette takes
// 1024 bytes, so h3FC00 is the last offset where it fits and h3FC01 reaches one byte too far. At
// h3F000 only 4096 bytes are left for the texture's 16384. The width hFFFFFFFF reads as -1 in
// signed 32 bits, hence "at least 1", and the offset -16 is reported as hFFFFFFF0. The function at
// the end names each test by its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadUsage,
    ::testing::Values(
        UsageCase{"nothing", {}, "Usage: rastik-cli COMMAND"},
        UsageCase{"unknown_command", {"frob"}, "rastik-cli: unknown command 'frob'"},
        UsageCase{"missing_argument", {"export", "$D/demo.txd", "$D/demo.bml"}, "rastik-cli: export: missing DIR"},
        UsageCase{"extra_argument", {"info", "$D/demo.txd", "$D/demo.bml", "x"}, "one argument too many: 'x'"},
        UsageCase{"unknown_option", {"export", "$D/demo.txd", "$D/demo.bml", "$D/out", "--frob"}, "'--frob'"},
        UsageCase{"unknown_format", {"export", "$D/demo.txd", "$D/demo.bml", "$D/out", "--format=gif"}, "not 'gif'"},
        UsageCase{"value_missing", {"export", "$D/demo.txd", "$D/demo.bml", "$D/out", "--format"}, "needs a value"},
        UsageCase{"value_to_a_flag", {"import", "$D/demo.txd", "$D/demo.bml", "$D", "--nearest=1"}, "takes no value"},
        UsageCase{"hex_without_h", Decode({"--offset", "9000A", "-o", "$D/x.png"}), "not '9000A'"},
        UsageCase{"nine_hex_digits", Decode({"--offset", "h100000000", "-o", "$D/x.png"}), "not 'h100000000'"},
        UsageCase{"plus_sign", Decode({"--offset", "+16", "-o", "$D/x.png"}), "not '+16'"},
        UsageCase{"missing_offset", Decode({"-o", "$D/x.png"}), "missing --offset"},
        UsageCase{"size_without_height", {"decode", "$D/demo.txd", "--offset=0", "--size=16x", "--bpp=8", "-o", "x.png"},
                  "not '16x'"},
        UsageCase{"size_of_zero", {"decode", "$D/demo.txd", "--offset=0", "--size=0x4", "--bpp=8", "-o", "x.png"},
                  "at least 1"},
        UsageCase{"negative_size", {"decode", "$D/demo.txd", "--offset=0", "--size=hFFFFFFFFx4", "--bpp=8", "-o", "x.png"},
                  "at least 1"},
        UsageCase{"depth", {"decode", "$D/demo.txd", "--offset=0", "--size=16x4", "--bpp=16", "-o", "x.png"},
                  "--bpp takes 4 or 8, not '16'"},
        UsageCase{"layout_word", Decode({"--offset", "h9000", "--layout", "rows", "-o", "$D/x.png"}),
                  "--layout rows: give swizzled, linear, linear-high or native4"},
        UsageCase{"layout_of_another_depth", Decode({"--offset", "h9000", "--layout", "native4", "-o", "$D/x.png"}),
                  "--layout native4 is for 4-bit textures"},
        UsageCase{"picture_kind", Decode({"--offset", "h9000", "-o", "$D/x.gif"}), "must end in .png, .bmp or .tm2"},
        UsageCase{"two_palettes", Decode({"--offset", "h9000", "--act", "$D/demo.act", "--palette-at", "0", "-o", "$D/x.png"}),
                  "cannot be given together"},
        UsageCase{"palette_past_the_end", Decode({"--offset", "h9000", "--palette-at", "h3FC01", "-o", "$D/x.png"}),
                  "does not lie inside the archive (262144 bytes)"},
        UsageCase{"texture_past_the_end", Decode({"--offset", "h3F000", "-o", "$D/x.png"}),
                  "rastik-cli: $D/demo.txd: The texture (16384 bytes at h3F000) does not lie inside"},
        UsageCase{"negative_offset", Decode({"--offset", "-16", "-o", "$D/x.png"}), "at hFFFFFFF0"},
        UsageCase{"scan_what", {"scan", "$D/demo.txd"},
                  "give one of --palettes, --tim2, --dictionaries and --textures-raw"},
        UsageCase{"scan_raw_and_palettes", {"scan", "$D/demo.txd", "--textures-raw", "--palettes"}, "give one of"},
        UsageCase{"layout_of_tim2", {"scan", "$D/demo.txd", "--tim2", "--layout", "linear"},
                  "--layout goes with --textures-raw"},
        UsageCase{"raw_layout_of_another_depth", {"scan", "$D/demo.txd", "--textures-raw", "--layout", "linear-high"},
                  "--layout linear-high is for 4-bit textures"},
        UsageCase{"scan_tim2_and_dictionaries", {"scan", "$D/demo.txd", "--tim2", "--dictionaries"}, "give one of"},
        UsageCase{"scan_both", {"scan", "$D/demo.txd", "--tim2", "--palettes"}, "give one of"},
        UsageCase{"bml_of_palettes", {"scan", "$D/demo.txd", "--palettes", "--bml", "$D/x.bml"}, "goes with --tim2"},
        UsageCase{"no_archive", {"export", "$D/nope.txd", "$D/demo.bml", "$D/out"},
                  "rastik-cli: $D/nope.txd: Cannot open file"},
        UsageCase{"no_act_file", Decode({"--offset", "h9000", "--act", "$D/nope.act", "-o", "$D/x.png"}),
                  "rastik-cli: $D/nope.act: Cannot open file"},
        UsageCase{"not_a_list", {"import", "$D/demo.txd", "$D/demo.act", "$D"}, "rastik-cli: $D/demo.act: Invalid file format."},
        UsageCase{"no_folder", {"import", "$D/demo.txd", "$D/demo.bml", "$D/nowhere"}, "$D/nowhere: No such folder"},
        UsageCase{"folder_is_a_file", {"export", "$D/demo.txd", "$D/demo.bml", "$D/demo.act"},
                  "$D/demo.act: Cannot make the folder"}),
    [](const auto& info) { return std::string(info.param.what); });

// Each command's help: its usage line, and rows of its table of options,
// each option's lines lined up past the longest option, -h last. "help
// COMMAND" says the same.
struct HelpCase {
  // Passed to the program and also used as the test's name, so it must be a plain word.
  const char* command;
  const char* usage;
  // The text begins and ends with a line break, so it matches whole lines only: a row with other
  // indentation or with more text after it is not found.
  const char* rows;  // some whole lines of the table
};

void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.command; }

class CommandHelp : public ::testing::TestWithParam<HelpCase> {};

// Asks for the same help in two ways. The first answer is checked in detail and the second only
// has to equal it, so a new command needs one HelpCase and no further test.
TEST_P(CommandHelp, UsageLineAndOptionRows) {
  const Demo d;
  const Result run = d.Cli({GetParam().command, "--help"});
  EXPECT_EQ(run.status, cli::kExitDone);
  // The two line breaks pin the end of the usage line: nothing may follow on it, and an empty line
  // comes next.
  EXPECT_TRUE(run.out.starts_with(std::string(GetParam().usage) + "\n\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "\nOptions:\n")) << run.out;
  EXPECT_TRUE(Has(run.out, GetParam().rows)) << run.out;
  // Only the -h row ends in these words, so this checks that it is the last row of the table.
  EXPECT_TRUE(run.out.ends_with(" this text\n")) << run.out;
  EXPECT_EQ(d.Cli({"help", GetParam().command}).out, run.out);
}

// Adjacent string literals join with nothing between them, so each piece of a long usage line
// carries its own blank at the join. The blanks inside the rows count as well: in export both
// options are ten characters long and three blanks follow them.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandHelp,
    ::testing::Values(
        HelpCase{"info", "Usage: rastik-cli info ARCHIVE [LIST.bml]", "\n  -h, --help   this text\n"},
        HelpCase{"export", "Usage: rastik-cli export ARCHIVE LIST.bml DIR [--format F]",
                 "\n  --format F   png (the default), bmp or tm2\n  -h, --help   this text\n"},
        HelpCase{"import",
                 "Usage: rastik-cli import ARCHIVE LIST.bml DIR [-o OUT] [--format F] [--nearest] "
                 "[--keep-going]",
                 "\n  --nearest         every pixel of a BMP or PNG picture becomes the palette\n"
                 "                    entry nearest to its colour, whatever its index\n"},
        HelpCase{"decode",
                 "Usage: rastik-cli decode ARCHIVE --offset N --size WxH --bpp 4|8 [--layout L] "
                 "[--palette-at N | --act FILE] -o FILE",
                 "\n  --palette-at N     the palette stored in the archive at N, as Get palette\n"
                 "                     reads it\n"},
        HelpCase{"scan",
                 "Usage: rastik-cli scan ARCHIVE --palettes|--tim2|--dictionaries|--textures-raw [--bpp 4|8] "
                 "[--layout L] [--bml OUT]",
                 "\n  --bpp 4|8       the depth in bits per pixel; see --palettes, --tim2,\n"
                 "                  --dictionaries and --textures-raw\n"}),
    [](const auto& info) { return std::string(info.param.command); });

// The README's table of the demo textures is what info says of the demo files.
TEST(Info, OfTheDemoFilesIsTheReadmesTable) {
  // Walks the program's report and the README's table side by side, one line of each per turn. The
  // README is thus part of the test: a change to the demo textures, to the table or to the
  // report's columns has to be made in all of them together.
  const Demo d;
  const Result run = d.Cli({"info", "$D/demo.txd", "$D/demo.bml"});
  ASSERT_EQ(run.status, cli::kExitDone) << run.err;
  std::istringstream lines(run.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, d.File("demo.txd") + ": 262144 bytes");
  std::getline(lines, line);
  EXPECT_EQ(line, d.File("demo.bml") + ": " + std::to_string(d.set.textures.size()) + " bookmarks");
  std::getline(lines, line);  // the heading

  std::ifstream readme(std::string(RASTIK_SOURCE_DIR) + "/README.md");
  std::string row;
  // Stops at the table's heading or at the end of the file. When the heading has been reworded, no
  // row is read and the count after the loop fails.
  while (std::getline(readme, row) && !row.starts_with("| Texture | Offset | Size | Depth | Palette at |")) {
  }
  std::getline(readme, row);  // |---|
  int rows = 0;
  // The first line that does not start with a bar ends the table.
  while (std::getline(readme, row) && row.starts_with("|")) {
    std::vector<std::string> cells;
    std::istringstream cellText(row.substr(1));
    // The leading bar was dropped above, so the first cell is not an empty one. Each cell then
    // loses the blank on either side, " h9000 " becoming "h9000", which relies on the table
    // keeping those blanks.
    for (std::string cell; std::getline(cellText, cell, '|');) cells.push_back(cell.substr(1, cell.size() - 2));
    ASSERT_EQ(cells.size(), 5u) << row;
    // Blanks are taken out of the size, so that "64 x 256" in the table equals "64x256" in the
    // report.
    std::string size = cells[2];
    size.erase(std::remove(size.begin(), size.end(), ' '), size.end());

    ASSERT_TRUE(std::getline(lines, line)) << "no line for " << cells[0];
    std::istringstream words(line);
    std::string offset, shape, depth, layout, bytes, palette, inside, name;
    // Reads the columns in the order info prints them. The byte count is read only to get to the
    // columns after it.
    words >> offset >> shape >> depth >> layout >> bytes >> palette >> inside;
    // The name comes last and may hold blanks, so it is the rest of the line once the padding
    // before it is skipped.
    std::getline(words >> std::ws, name);
    EXPECT_EQ(offset, cells[1]) << line;
    EXPECT_EQ(shape, size) << line;
    EXPECT_EQ(depth + " bpp", cells[3]) << line;
    EXPECT_EQ(layout, "swizzled") << line;
    EXPECT_EQ(palette, cells[4]) << line;
    EXPECT_EQ(inside, "yes") << line;
    // The blank after the cell makes it match a whole word: "Ball" would not pass for a name that
    // starts with "Balloon".
    EXPECT_TRUE(name.starts_with(cells[0] + " ")) << line;
    ++rows;
  }
  // With this count and the check below, neither side can have a row the other lacks.
  EXPECT_EQ(rows, int(d.set.textures.size()));
  EXPECT_FALSE(std::getline(lines, line)) << line;
}

// Covers the answers other than "yes" to whether a texture lies inside the archive, and a name
// that would otherwise send an escape sequence to the terminal.
TEST(Info, BookmarksOutsideTheArchiveAndControlCharactersInNames) {
  const Demo d;
  // The first needs 16 x 4 = 64 bytes but starts 8 before the end, so it lies partly inside. The
  // second starts at h40000000, far past the end, and the third has a width of 0 and so no bytes.
  std::vector<TBookmarkNode> list = {TBookmarkNode("a\x1b[31mred", 262144 - 8, 16, 4, 8),
                                     TBookmarkNode("far", 1 << 30, 16, 4, 4), TBookmarkNode("none", 0, 0, 4, 8)};
  for (TBookmarkNode& bookmark : list) bookmark.Palette.fill(0xA5);  // stored nowhere
  list[1].Layout = TextureLayout::kNative4;
  list[2].Layout = TextureLayout::kLinear;
  WriteBookmarkFile(d.File("odd.bml"), list);
  const Result run = d.Cli({"info", "$D/demo.txd", "$D/odd.bml"});
  EXPECT_EQ(run.status, cli::kExitDone);
  std::istringstream lines(run.out);
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(Words(line));
  // A line for each of the two files and the heading come first, so the bookmarks are rows 3 to 5.
  ASSERT_EQ(rows.size(), 6u) << run.out;
  // The escape character is shown as "?" and the printable characters after it stay. The dash
  // stands where a palette's offset would be.
  EXPECT_EQ(rows[3], (std::vector<std::string>{"h3FFF8", "16x4", "8", "swizzled", "64", "-", "partly", "a?[31mred"}));
  EXPECT_EQ(rows[4], (std::vector<std::string>{"h40000000", "16x4", "4", "native4", "64", "-", "no", "far"}));
  EXPECT_EQ(rows[5], (std::vector<std::string>{"h0", "0x4", "8", "linear", "0", "-", "empty", "none"}));
}

// Numbers as the Go to dialog reads them, options on either side of the
// archive, and the same picture each time: the window's, after Go to.
TEST(Decode, NumbersAndOptionsInAnyOrder) {
  const Demo d;
  const TBookmarkNode& tower = d.list[demo::kTowerIndex];
  // The expected bytes come from the bookmark and the function that makes a bookmark's picture,
  // not from an earlier run of the command, so a fault common to the three lines below would still
  // show.
  const Bytes expected = BookmarkPictureBytes(d.Archive(), tower, ExportFormat::kPng);
  // Three spellings of one request: h9000 is 36864, h40 is 64 and h22C00 is 142336. Leading zeros
  // do not make a number octal, so 064 is still 64. A value may follow its option as the next
  // word, after "=" or, for -o, directly, and after "--" the archive's name is taken as a plain
  // argument.
  const std::vector<std::vector<std::string>> lines = {
      {"decode", "$D/demo.txd", "--offset", "h9000", "--size", "64x256", "--bpp", "8", "--palette-at", "h22C00",
       "-o", "$D/a.png"},
      {"decode", "--offset=36864", "--size=h40X256", "--bpp=h8", "--palette-at=142336", "-o$D/b.png", "$D/demo.txd"},
      {"decode", "--offset", "H9000", "--bpp", "08", "-o", "$D/c.png", "--size", "064x0256", "--palette-at",
       "h00022c00", "--", "$D/demo.txd"},
  };
  for (const auto& words : lines) {
    const Result run = d.Cli(words);
    EXPECT_EQ(run.status, cli::kExitDone) << run.err;
    // A decode that works says nothing on either stream.
    EXPECT_EQ(run.out + run.err, "");
  }
  for (const char* name : {"a.png", "b.png", "c.png"}) EXPECT_EQ(ReadBytes(d.File(name)), expected) << name;

  // With the night palette of demo.act, and as BMP and TM2 by the ending.
  TBookmarkNode night = tower;
  // Only the palette differs from the tower's bookmark; the pixels still come from the same place
  // in the archive.
  night.Palette = ActPaletteFromBytes(d.set.act);
  for (ExportFormat format : {ExportFormat::kBmp, ExportFormat::kTim2}) {
    // The extension brings its own dot, so it goes straight after the name. The command gets no
    // format option here: the file's ending alone chooses the kind of picture.
    const std::string file = "$D/night" + std::string(ExportExtension(format));
    EXPECT_EQ(d.Cli(Decode({"--offset", "h9000", "--act", "$D/demo.act", "-o", file})).status, cli::kExitDone);
    EXPECT_EQ(ReadBytes(d.Expand(file)), BookmarkPictureBytes(d.Archive(), night, format));
  }

  // In each layout, the picture the window shows of a bookmark in it.
  for (const char* layout : {"swizzled", "linear", "linear-high", "native4"}) {
    TBookmarkNode place("", 0x6000, 256, 64, 4);
    place.Palette = GreyRamp();  // with no palette given
    // Taking the value without a check is sound because the loop's four words are just those
    // LayoutOfWord knows.
    place.Layout = *LayoutOfWord(layout);
    const std::string file = "$D/" + std::string(layout) + ".png";
    const Result run = d.Cli({"decode", "$D/demo.txd", "--offset", "h6000", "--size", "256x64", "--bpp", "4",
                              "--layout", layout, "-o", file});
    EXPECT_EQ(run.status, cli::kExitDone) << run.err;
    EXPECT_EQ(ReadBytes(d.Expand(file)), BookmarkPictureBytes(d.Archive(), place, ExportFormat::kPng)) << layout;
  }
}

// The later steps build on the files of the earlier ones: export, import unchanged, alter two
// pictures, import to another file, then import in place. Their order matters, since the last step
// expects the very bytes the one before it wrote.
TEST(ExportImport, ReportsEachBookmarkAndWritesOnlyWhatChanged) {
  const Demo d;
  Result run = d.Cli({"export", "$D/demo.txd", "$D/demo.bml", "$D/tm2", "--format", "tm2"});
  EXPECT_EQ(run.status, cli::kExitDone) << run.err;
  EXPECT_TRUE(Has(run.out, "exported  " + d.File("tm2/Tower 64x256 8-bit.tm2") + "\n")) << run.out;
  const std::string all = std::to_string(d.set.textures.size());
  EXPECT_TRUE(Has(run.out, all + " of " + all + " pictures written to " + d.File("tm2") + "\n")) << run.out;

  // With no format given, import looks for a picture of any of the three kinds, which is why the
  // report of a missing one further down lists all three endings.
  run = d.Cli({"import", "$D/demo.txd", "$D/demo.bml", "$D/tm2"});
  EXPECT_EQ(run.status, cli::kExitDone) << run.err;
  EXPECT_TRUE(Has(run.out, "unchanged  " + d.File("tm2/Grid 128x128 8-bit.tm2") + "\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "no byte changed; the archive is left as it was")) << run.out;

  // demo.tm2 is a new banner with a palette of its own.
  fs::copy_file(d.File("demo.tm2"), d.File("tm2/Banner 256x64 4-bit.tm2"), fs::copy_options::overwrite_existing);
  // A bookmark without its picture is reported as missing but is not a failure: the import still
  // ends with the status for done.
  fs::remove(d.File("tm2/Ball 256x256 8-bit.tm2"));
  run = d.Cli({"import", "$D/demo.txd", "$D/demo.bml", "$D/tm2", "-o", "$D/new.txd"});
  EXPECT_EQ(run.status, cli::kExitDone) << run.err;
  EXPECT_EQ(ReadBytes(d.File("demo.txd")), d.set.txd);
  const Bytes written = ReadBytes(d.File("new.txd"));
  ASSERT_EQ(written.size(), d.set.txd.size());
  std::int64_t differing = 0;
  // Each comparison adds 0 or 1. The banner is the only picture that was replaced, so this one
  // number must appear both on its own line and in the total for the archive.
  for (std::size_t i = 0; i < written.size(); ++i) differing += written[i] != d.set.txd[i];
  EXPECT_TRUE(Has(run.out, "imported   " + d.File("tm2/Banner 256x64 4-bit.tm2") + "  " + std::to_string(differing) +
                               " bytes changed, h6000 to h")) << run.out;
  EXPECT_TRUE(Has(run.out, "missing    " + d.File("tm2/Ball 256x256 8-bit") + " (.png, .bmp or .tm2)\n")) << run.out;
  EXPECT_TRUE(Has(run.out, d.File("new.txd") + ": written, " + std::to_string(differing) + " bytes changed\n"))
      << run.out;

  // In place, the same bytes.
  run = d.Cli({"import", "--format", "tm2", "$D/demo.txd", "$D/demo.bml", "$D/tm2"});
  EXPECT_EQ(run.status, cli::kExitDone) << run.err;
  EXPECT_TRUE(Has(run.out, "missing    " + d.File("tm2/Ball 256x256 8-bit.tm2") + "\n")) << run.out;
  EXPECT_EQ(ReadBytes(d.File("demo.txd")), written);
}

// A broken picture: status 1, the file named with the reader's message, and
// neither the archive nor -o OUT is written (no temporary file left either).
TEST(ExportImport, ABrokenPictureLeavesTheArchiveAsItWas) {
  const Demo d;
  ASSERT_EQ(d.Cli({"export", "$D/demo.txd", "$D/demo.bml", "$D/png"}).status, cli::kExitDone);
  const std::string broken = d.File("png/Tiles 128x128 4-bit.png");
  Bytes cut = ReadBytes(broken);
  // Half the file keeps the start of a PNG, so it is still taken for one and fails as cut short,
  // not as a file of some other kind.
  cut.resize(cut.size() / 2);
  WriteBytes(broken, cut);
  // Taken after the picture is cut, so the cut itself is no difference. Any file left over from
  // the two runs, $D/out.txd included, would be one.
  const auto before = d.Files();

  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"import", "$D/demo.txd", "$D/demo.bml", "$D/png"},
        std::vector<std::string>{"import", "$D/demo.txd", "$D/demo.bml", "$D/png", "-o", "$D/out.txd"}}) {
    const Result run = d.Cli(words);
    EXPECT_EQ(run.status, cli::kExitFailed);
    EXPECT_TRUE(Has(run.out, "failed     " + broken + "\n")) << run.out;
    EXPECT_TRUE(Has(run.err, "rastik-cli: " + broken + ": PNG image is cut short\n")) << run.err;
    EXPECT_TRUE(Has(run.err, "rastik-cli: " + d.File("demo.txd") + ": not written: 1 of " +
                                 std::to_string(d.set.textures.size()) + " pictures failed"))
        << run.err;
    EXPECT_EQ(d.Files(), before);
  }

  // With --keep-going the sound pictures are still put back and the output is written, but the
  // status goes on saying that something failed. Those pictures are unedited, so the output equals
  // the demo archive byte for byte.
  const Result rest = d.Cli({"import", "$D/demo.txd", "$D/demo.bml", "$D/png", "--keep-going", "-o", "$D/out.txd"});
  EXPECT_EQ(rest.status, cli::kExitFailed);
  EXPECT_EQ(ReadBytes(d.File("out.txd")), d.set.txd);
}

// A palette that holds one colour twice: the texture's index stays, unless
// --nearest asks for the first entry of each colour.
TEST(ExportImport, NearestTakesTheFirstEntryOfAColour) {
  const Demo d;
  // 16 x 4 pixels at 8 bits take the 64 bytes that ones.txd consists of. Each of them is 1, so the
  // order the layout puts them in makes no difference.
  TBookmarkNode place("twice", 0, 16, 4, 8);
  place.Palette = GreyRamp();
  std::copy_n(place.Palette.begin(), 4, place.Palette.begin() + 4);  // entry 1 = entry 0
  WriteBookmarkFile(d.File("twice.bml"), {place});
  WriteBytes(d.File("ones.txd"), Bytes(64, 1));
  ASSERT_EQ(d.Cli({"export", "$D/ones.txd", "$D/twice.bml", "$D/p"}).status, cli::kExitDone);

  // The first import keeps index 1 as the picture has it and so changes nothing, which leaves
  // ones.txd as it was for the run with --nearest.
  EXPECT_TRUE(Has(d.Cli({"import", "$D/ones.txd", "$D/twice.bml", "$D/p"}).out, "unchanged"));
  const Result run = d.Cli({"import", "$D/ones.txd", "$D/twice.bml", "$D/p", "--nearest"});
  EXPECT_EQ(run.status, cli::kExitDone) << run.err;
  // Entry 0 is the first with the colour, so each 1 becomes 0: 64 bytes, from h0 to h3F, which is
  // 63.
  EXPECT_TRUE(Has(run.out, "64 bytes changed, h0 to h3F")) << run.out;
  EXPECT_EQ(ReadBytes(d.File("ones.txd")), Bytes(64, 0));
}

// Two pictures: 8-bit 16 x 4 with one palette, then 4-bit 8 x 2 with two.
Bytes TwoPictureTim2() {
  // Builds two complete files and joins them into one. The first keeps its 16-byte file header,
  // which counts two pictures; the second's file header is left out when its bytes are appended.
  testing::Tim2Fixture first;
  first.pictures = 2;
  first.pixelData.assign(64, 3);
  first.paletteData.assign(1024, 7);
  testing::Tim2Fixture second;
  second.imageType = 4;
  second.paletteType = 0x83;
  second.width = 8;
  second.height = 2;
  second.pixelData.assign(8, 0x21);
  // Two palettes of 16 entries, 4 bytes each: 2 x 64 = 128. That is why the count of colours below
  // is set to 32.
  second.paletteData.assign(128, 9);
  Bytes file = first.Bytes();
  Bytes more = second.Bytes();
  // The total sizes the later pictures are found by, and the colours in two palettes.
  testing::Tim2Fixture::Put32(file, 16, static_cast<std::uint32_t>(file.size() - 16));
  // The size does not count the 16 bytes of the file header. It has to be set once the file's
  // bytes are complete, as it is worked out from their length.
  testing::Tim2Fixture::Put32(more, 16, static_cast<std::uint32_t>(more.size() - 16));
  testing::Tim2Fixture::Put16(more, 16 + 14, 32);
  file.insert(file.end(), more.begin() + 16, more.end());
  return file;
}

// Appends two TIM2 files to the demo archive, the second holding two pictures. It checks that scan
// lists a picture once for each of its palettes, and that the saved list points at the pixels and
// not at the headers.
TEST(Scan, TheTim2PicturesOfAnArchiveAsAList) {
  const Demo d;
  Bytes archive = d.set.txd;
  archive.insert(archive.end(), d.set.tm2.begin(), d.set.tm2.end());
  // Taken before the second file is appended, so it is where that file starts. The expected
  // offsets below count from it.
  const auto at = static_cast<std::int32_t>(archive.size());
  const Bytes two = TwoPictureTim2();
  archive.insert(archive.end(), two.begin(), two.end());
  WriteBytes(d.File("with.txd"), archive);
  Result run = d.Cli({"scan", "$D/with.txd", "--tim2", "--bml", "$D/found.bml"});
  EXPECT_EQ(run.status, cli::kExitDone) << run.err;
  const std::string eightBit =
      FormatHexOffset(at) + "  16x4  8 bpp  pixels at " + FormatHexOffset(at + 64) + "  picture 1\n";
  // The first picture ends 16 + 48 + 64 + 1024 = 1152 bytes into the file, and the second's pixels
  // follow after its own 48-byte header. The line has no break at its end because the entry for
  // palette 2 repeats it and adds to it.
  const std::string fourBit =
      FormatHexOffset(at) + "  8x2  4 bpp  pixels at " + FormatHexOffset(at + 1152 + 48) + "  picture 2";
  EXPECT_EQ(run.out,
            "h40000  256x64  4 bpp  pixels at h40040\n" + eightBit + fourBit + "\n" + fourBit + "  palette 2\n");
  const std::vector<TBookmarkNode> found = ReadBookmarkFile(d.File("found.bml"));
  // One for demo.tm2, one for the 8-bit picture and two for the 4-bit picture with its two
  // palettes.
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(ViewOf(found[0]), (ViewState{0x40040, 256, 64, 4, TextureLayout::kLinear}));
  EXPECT_EQ(found[3].Name, "TIM2 at " + FormatHexOffset(at) + ", picture 2, palette 2");
  EXPECT_EQ(ViewOf(found[3]), (ViewState{at + 1152 + 48, 8, 2, 4, TextureLayout::kLinear}));

  EXPECT_EQ(d.Cli({"scan", "$D/with.txd", "--tim2", "--bpp", "8"}).out, eightBit);
  run = d.Cli({"scan", "$D/demo.txd", "--palettes"});
  EXPECT_EQ(run.status, cli::kExitDone);
  // The figure after each place is checked only as far as "0.", so the test does not depend on its
  // exact digits.
  for (const char* place : {"h22000  0.", "h22C00  0.", "h23800  0."}) EXPECT_TRUE(Has(run.out, place)) << run.out;
}

// What the README shows after the command line that starts with `command`.
std::string ReadmeExample(const std::string& command) {
  // Collects the lines after the command up to the next prompt or the end of the code block. The
  // command must be given from the start of its line, "$ " included. If it is not in the README
  // the result is empty, and a comparison with real output fails.
  std::ifstream readme(std::string(RASTIK_SOURCE_DIR) + "/README.md");
  std::string row, shown;
  while (std::getline(readme, row) && !row.starts_with(command)) {
  }
  while (std::getline(readme, row) && !row.starts_with("$ ") && !row.starts_with("```")) shown += row + "\n";
  return shown;
}

// The README's first three palettes of the demo archive are scan's.
TEST(Scan, OfTheDemoPalettesIsTheReadmesExample) {
  const Demo d;
  const Result run = d.Cli({"scan", "$D/demo.txd", "--palettes"});
  ASSERT_EQ(run.status, cli::kExitDone) << run.err;
  std::istringstream lines(run.out);
  std::string firstThree, line;
  // Takes the first three lines, as the head -3 in the README's command does.
  for (int i = 0; i < 3 && std::getline(lines, line); ++i) firstThree += line + "\n";
  EXPECT_EQ(firstThree, ReadmeExample("$ rastik-cli scan samples/demo.txd --palettes | head -3"));
}

// The README's example of the archive with a TIM2 file inside is what scan
// says of it.
TEST(Scan, OfTheDemoTim2ArchiveIsTheReadmesExample) {
  const Demo d;
  const Result run = d.Cli({"scan", "$D/demo-tim2.txd", "--tim2"});
  ASSERT_EQ(run.status, cli::kExitDone) << run.err;
  EXPECT_EQ(run.out, ReadmeExample("$ rastik-cli scan samples/demo-tim2.txd --tim2"));
}

// And so is its example of the archive with texture dictionaries inside,
// and its list's bookmarks are the levels of the 4- and 8-bit textures.
TEST(Scan, OfTheDemoDictionaryArchiveIsTheReadmesExample) {
  const Demo d;
  const Result run = d.Cli({"scan", "$D/demo-ps2.txd", "--dictionaries", "--bml", "$D/ps2.bml"});
  ASSERT_EQ(run.status, cli::kExitDone) << run.err;
  EXPECT_EQ(run.out, ReadmeExample("$ rastik-cli scan samples/demo-ps2.txd --dictionaries --bml samples/ps2.bml"));
  std::vector<TBookmarkNode> expected;
  // The expected list is worked out from the set's bytes in memory, dictionary by dictionary and
  // level by level, so the order of the bookmarks in the file is checked along with their
  // contents.
  for (const TxdDictionary& dictionary : FindTextureDictionaries(d.set.dictionaryArchive).dictionaries)
    for (const TxdTexture& texture : dictionary.textures) {
      const std::vector<TBookmarkNode> levels = TextureBookmarks(d.set.dictionaryArchive, texture);
      expected.insert(expected.end(), levels.begin(), levels.end());
    }
  // Without a fixed count, a search that found nothing would agree with an empty list.
  EXPECT_EQ(expected.size(), 5u);
  EXPECT_EQ(ReadBookmarkFile(d.File("ps2.bml")), expected);
}

// And so is its example of the archive without headers, and its list's
// bookmarks are the textures Find textures lists, with their palettes; at
// 4 bits the tiles come first, in their own palette.
TEST(Scan, OfTheDemoRawArchiveIsTheReadmesExample) {
  const Demo d;
  Result run = d.Cli({"scan", "$D/demo-raw.txd", "--textures-raw", "--bml", "$D/raw.bml"});
  ASSERT_EQ(run.status, cli::kExitDone) << run.err;
  EXPECT_EQ(run.out, ReadmeExample("$ rastik-cli scan samples/demo-raw.txd --textures-raw --bml samples/raw.bml"));
  std::vector<TBookmarkNode> expected;
  // Depth 8 and the block arrangement are what the command uses when neither --bpp nor --layout is
  // given.
  for (const FoundRawTexture& t : FindRawTextures(d.set.rawArchive, 8, TextureLayout::kSwizzled).textures)
    expected.push_back(t.bookmark);
  ASSERT_EQ(expected.size(), 3u);
  EXPECT_EQ(ReadBookmarkFile(d.File("raw.bml")), expected);
  EXPECT_EQ(expected[0].Name, "Texture at h1A40");
  EXPECT_EQ(expected[0].Palette, ArchivePaletteAt(d.set.rawArchive, 0x5A40, 8));

  run = d.Cli({"scan", "$D/demo-raw.txd", "--textures-raw", "--bpp", "4"});
  EXPECT_EQ(run.status, cli::kExitDone);
  // 128 x 128 pixels at 4 bits take 8192 bytes, h2000, so a texture at h6C90 ends at h8C90, just
  // where its palette is reported. The score's digits are left unchecked.
  EXPECT_TRUE(run.out.starts_with("h6C90  128x128  4 bpp  swizzled  palette at h8C90  score ")) << run.out;
  run = d.Cli({"scan", "$D/demo-raw.txd", "--textures-raw", "--bpp", "4", "--layout", "native4"});
  EXPECT_EQ(run.status, cli::kExitDone);
  // The same bytes read in another arrangement must not give the tiles' place and size, which
  // shows that --layout reaches the search.
  EXPECT_FALSE(Has(run.out, "h6C90  128x128")) << run.out;
}

// The list of a dictionary archive is its batch round trip: every level
// exported at its own size and put back changes no byte, and an edited
// picture changes its own level and nothing outside it, padding included.
TEST(ExportImport, WholeDictionaryListRoundTrip) {
  const Demo d;
  ASSERT_EQ(d.Cli({"scan", "$D/demo-ps2.txd", "--dictionaries", "--bml", "$D/ps2.bml"}).status, cli::kExitDone);
  for (const char* format : {"bmp", "png", "tm2"}) {
    const std::string folder = std::string("$D/") + format;
    Result run = d.Cli({"export", "$D/demo-ps2.txd", "$D/ps2.bml", folder, "--format", format});
    ASSERT_EQ(run.status, cli::kExitDone) << run.err;
    EXPECT_TRUE(Has(run.out, "5 of 5 pictures written")) << run.out;
    run = d.Cli({"import", "$D/demo-ps2.txd", "$D/ps2.bml", folder, "--format", format});
    ASSERT_EQ(run.status, cli::kExitDone) << run.err;
    // Besides the report, the file itself is compared, so a change that the report left out would
    // show here.
    EXPECT_TRUE(Has(run.out, "no byte changed; the archive is left as it was")) << format << ": " << run.out;
    EXPECT_EQ(ReadBytes(d.File("demo-ps2.txd")), d.set.dictionaryArchive) << format;
  }
  // The flag, shown 16 x 16 and stored 32 x 16: the picture is its own size,
  // and a new one in its place leaves the stored columns past it as they were.
  const std::vector<TBookmarkNode> list = ReadBookmarkFile(d.File("ps2.bml"));
  ASSERT_EQ(list[0].Name, "flag");
  ASSERT_EQ(list[0].StoredWidth, 32);
  const std::string flag = d.File("bmp/flag.bmp");
  ASSERT_TRUE(fs::exists(flag)) << flag;
  Bytes bmp = ReadBytes(flag);
  // In a BMP the four bytes at 10 say where the pixels start. Rows are padded to a multiple of 4
  // bytes, and 16 already is one, so 16 rows take exactly 256.
  ASSERT_EQ(bmp.size(), LE32(bmp, 10) + 16 * 16);  // 16 rows of 16 pixels, a byte each
  // Only pixels are changed, not the header or the colours. For a 4-bit index i the result is 15 -
  // i: another index in every pixel, and still one from 0 to 15.
  for (std::size_t i = LE32(bmp, 10); i < bmp.size(); ++i) bmp[i] ^= 0x0F;
  WriteBytes(flag, bmp);
  const Result run = d.Cli({"import", "$D/demo-ps2.txd", "$D/ps2.bml", "$D/bmp", "--format", "bmp", "-o", "$D/new.txd"});
  ASSERT_EQ(run.status, cli::kExitDone) << run.err;
  TextureBuffer before, after;
  before.Assign(d.set.dictionaryArchive);
  after.Assign(ReadBytes(d.File("new.txd")));
  // Decoding at the stored size of 32 x 16 brings the columns from 16 on into view, which the
  // bookmark's own 16 x 16 leaves out.
  ViewState stored = ViewOf(list[0]).Stored();
  TDIB was, now;
  was.Resize(32, 16, 8);
  now.Resize(32, 16, 8);
  DecodeView(before, stored, was);
  DecodeView(after, stored, now);
  for (int y = 0; y < 16; ++y)
    for (int x = 16; x < 32; ++x) ASSERT_EQ(now.ReadPixel(x, y), was.ReadPixel(x, y)) << x << "," << y;
  const Bytes written = ReadBytes(d.File("new.txd"));
  // The range the flag's level takes, its padding included. The loop below demands that everything
  // before and after it is unchanged.
  const std::int64_t first = list[0].Offset, end = first + TextureByteCount(ViewOf(list[0]));
  for (std::size_t i = 0; i < written.size(); ++i) {
    const auto at = static_cast<std::int64_t>(i);
    if (at < first || at >= end) {
      ASSERT_EQ(written[i], d.set.dictionaryArchive[i]) << i;
    }
  }
  // Without this, an import that had changed nothing at all would pass the checks above.
  EXPECT_NE(written, d.set.dictionaryArchive);
}

// Dictionaries and textures that do not hold together get a line with the
// reason; --bpp keeps the textures of one depth, and their bookmarks alone.
TEST(Scan, TheTexturesOfDictionariesWithWhatWasPassedOver) {
  const Demo d;
  demo::BuiltDictionary built;
  built.stamp = demo::kStamp3603;
  // The broken texture stands between two good ones, so the test also shows that the scan goes on
  // past it.
  for (const char* name : {"four", "broken", "eight"}) {
    demo::BuiltTexture t;
    t.name = name;
    t.width = 32;
    t.height = 8;
    // Only "four" starts with an f, so it alone has 4 bits; the other two have 8.
    t.depth = name[0] == 'f' ? 4 : 8;
    t.rasterFormat = (t.depth == 4 ? demo::kPalette4 : demo::kPalette8) | demo::kEntries8888;
    // 32 x 8 pixels take depth x 32 bytes: 128 at 4 bits and 256 at 8.
    t.levels = {Bytes(static_cast<std::size_t>(t.depth * 32), 7)};
    t.palette = Bytes(t.depth == 4 ? 96 : 1024, 9);
    built.textures.push_back(t);
  }
  // Changed after the pixels were made: 32 x 4000 at 8 bits would need 128000 bytes, and the level
  // holds 256.
  built.textures[1].height = 4000;  // more rows than its pixels hold
  const demo::DictionaryBytes made = demo::BuildDictionary(built);
  // Puts the dictionary at h40 and not at 0. The offsets in `made` count from the dictionary's own
  // start, so 64 is added to each of them below.
  Bytes archive(64, 0);
  archive.insert(archive.end(), made.bytes.begin(), made.bytes.end());
  // A copy cut short at the end.
  const auto cutAt = static_cast<std::int32_t>(archive.size());
  archive.insert(archive.end(), made.bytes.begin(), made.bytes.end() - 16);
  WriteBytes(d.File("dictionaries.txd"), archive);

  Result run = d.Cli({"scan", "$D/dictionaries.txd", "--dictionaries", "--bml", "$D/all.bml"});
  EXPECT_EQ(run.status, cli::kExitDone) << run.err;
  const auto hex = [](std::size_t at) { return FormatHexOffset(static_cast<std::int32_t>(at)); };
  const std::string four = hex(64 + made.levelAt[0][0]) + "  32x8  4 bpp  1 level  palette at " +
                           hex(64 + made.paletteAt[0]) + "  swizzled  four\n";
  const std::string eight = hex(64 + made.levelAt[2][0]) + "  32x8  8 bpp  1 level  palette at " +
                            hex(64 + made.paletteAt[2]) + "  swizzled  eight\n";
  std::istringstream lines(run.out);
  std::vector<std::string> shown;
  for (std::string line; std::getline(lines, line);) shown.push_back(line + "\n");
  // The dictionary's line, one for each of its three textures and one for the copy that was cut
  // short.
  ASSERT_EQ(shown.size(), 5u) << run.out;
  // The count is the dictionary's own, with the skipped texture in it.
  EXPECT_EQ(shown[0], "h40  dictionary, version 3.6.0.3, 3 textures\n");
  EXPECT_EQ(shown[1], four);
  EXPECT_TRUE(shown[2].starts_with(hex(64 + made.textureAt[1]) + "  texture \"broken\" skipped: level 1 (32x4000"))
      << shown[2];
  EXPECT_EQ(shown[3], eight);
  EXPECT_TRUE(shown[4].starts_with(hex(cutAt) + "  dictionary skipped: its ")) << shown[4];
  std::vector<TBookmarkNode> found = ReadBookmarkFile(d.File("all.bml"));
  // What is skipped gets a line in the report but no bookmark, so the list holds only "four" and
  // "eight".
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(ViewOf(found[0]), (ViewState{static_cast<std::int32_t>(64 + made.levelAt[0][0]), 32, 8, 4}));
  EXPECT_EQ(found[1].Name, "eight");

  run = d.Cli({"scan", "$D/dictionaries.txd", "--dictionaries", "--bpp", "8", "--bml", "$D/eight.bml"});
  EXPECT_EQ(run.status, cli::kExitDone) << run.err;
  EXPECT_FALSE(Has(run.out, "four")) << run.out;
  EXPECT_TRUE(Has(run.out, eight)) << run.out;
  found = ReadBookmarkFile(d.File("eight.bml"));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Name, "eight");
}

// The program itself, with no display: help, and an export whose files are
// the window's, with nothing on standard error when it is not a terminal.
TEST(Program, HelpOfEveryCommandWithNoDisplay) {
  const Demo d;
  // The help is asked for in its long and short forms and through the help command. Any attempt to
  // open a display would fail here, as Program takes the display's variables out.
  for (const std::vector<std::string>& words :
       std::vector<std::vector<std::string>>{{"--help"}, {"help", "import"}, {"info", "--help"}, {"export", "-h"},
                                             {"import", "--help"}, {"decode", "--help"}, {"scan", "--help"}}) {
    const Result run = Program(d.dir.Path().string(), words);
    EXPECT_EQ(run.status, cli::kExitDone) << words[0] << ": " << run.err;
    EXPECT_TRUE(run.out.starts_with("Usage: rastik-cli")) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

TEST(Program, ExportsTheWindowsBytesAndFailsWithTheDocumentedStatus) {
  const Demo d;
  const std::string folder = d.dir.Path().string();
  for (ExportFormat format : {ExportFormat::kPng, ExportFormat::kBmp, ExportFormat::kTim2}) {
    // Without its dot the extension serves three times: as the value of --format, in the folder's
    // name and as the ending of the files.
    const std::string kind(ExportExtension(format).substr(1));
    const Result run = Program(folder, {"export", "--format", kind, "demo.txd", "demo.bml", "out-" + kind});
    EXPECT_EQ(run.status, cli::kExitDone) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> stems = BookmarkFileStems(d.list);
    for (std::size_t i = 0; i < d.list.size(); ++i) {
      // The file names are worked out from the list by BookmarkFileStems, so the names the program
      // gives its files are checked together with their bytes.
      const fs::path file = fs::path(folder) / ("out-" + kind) / (stems[i] + "." + kind);
      EXPECT_EQ(ReadBytes(file.string()), BookmarkPictureBytes(d.Archive(), d.list[i], format)) << file;
    }
  }

  // A name that starts with a dash would be read as an option; the "--" before it makes it an
  // argument. The report repeats the name just as it was given, without the folder.
  fs::copy_file(d.File("demo.txd"), d.File("-odd.txd"));
  EXPECT_EQ(Program(folder, {"info", "--", "-odd.txd"}).out, "-odd.txd: 262144 bytes\n");
  const Result missing = Program(folder, {"info", "nope.txd"});
  // An archive that cannot be opened counts as a wrong command line, not as a failed job, so the
  // status is the one for usage.
  EXPECT_EQ(missing.status, cli::kExitUsage);
  EXPECT_TRUE(missing.err.starts_with("rastik-cli: nope.txd: Cannot open file")) << missing.err;
  EXPECT_EQ(missing.out, "");
}

}  // namespace
}  // namespace rastik
