// The commands over the archive alone: decode and scan.
#include <cstdio>
#include <filesystem>
#include <span>

#include "bookmarks/bookmark_file.h"
#include "bookmarks/bookmark_names.h"
#include "cli/cli.h"
#include "cli/commands.h"
#include "common/error.h"
#include "common/file_io.h"
#include "common/hex_unit.h"
#include "import/raw_textures.h"
#include "import/tim2_finder.h"
#include "import/txd_bookmarks.h"
#include "import/txd_chunks.h"
#include "import/txd_dictionary.h"
#include "palette/act_file.h"
#include "palette/archive_palette.h"
#include "palette/palette_finder.h"
#include "palette/stored_palette.h"
#include "pictures/bookmark_batch.h"

namespace rastik::cli {
namespace {

// The reference is to the string that args.Value points at, not a copy. `written` is the option's
// spelling for the message alone, so a missing "output" reads "missing -o FILE".
const std::string& Required(const ParsedArgs& args, const char* name, const char* written) {
  const std::string* value = args.Value(name);
  if (!value) throw UsageError(std::string("missing ") + written);
  return *value;
}

// A view, not a copy: the archive must outlive the span and whatever still reads through it.
std::span<const std::uint8_t> Bytes(const TextureBuffer& archive) {
  return {archive.Data(), static_cast<std::size_t>(archive.Size())};
}

// The palette --palette-at or --act names, or the grey ramp the window starts with.
Palette ChosenPalette(const ParsedArgs& args, const TextureBuffer& archive, std::int32_t bpp) {
  const std::string* at = args.Value("palette-at");
  const std::string* act = args.Value("act");
  // A colour table is taken before an offset is looked at; RunDecode refuses the two together, so
  // the order decides nothing there.
  if (act) {
    // The failure is rethrown under the colour table's own name, so that the message points at
    // that file and not at the archive.
    try {
      return LoadActPalette(*act);
    } catch (const Error& e) {
      throw InputError(*act, e.what());
    }
  }
  if (!at) return GreyRamp();
  const std::int32_t offset = UnsignedNumber("--palette-at", *at);
  // Get palette would take zeros for what lies past the end; here that is a mistake.
  const std::int64_t bytes = 4 * (bpp == 4 ? kFourBitPaletteEntries : kPaletteEntries);
  // `bytes` is 64 bits wide, so the sum cannot wrap even for an offset of 2147483647. A palette
  // that ends exactly at the archive's last byte passes.
  if (offset < 0 || offset + bytes > archive.Size())
    throw UsageError("--palette-at " + *at + ": the palette (" + std::to_string(bytes) +
                     " bytes) does not lie inside the archive (" + std::to_string(archive.Size()) + " bytes)");
  return ArchivePaletteAt(Bytes(archive), offset, bpp);
}

// Three decimals, rounded: 0.98765 gives "0.988". snprintf never writes past the 16 bytes and ends
// the text with a zero, so a longer number would come out cut.
std::string Score(double score) {
  char text[16];
  std::snprintf(text, sizeof text, "%.3f", score);
  return text;
}

// The layout --layout names, for textures of `bpp` bits.
TextureLayout LayoutOption(const ParsedArgs& args, std::int32_t bpp) {
  const std::string* word = args.Value("layout");
  // Without the option the default is returned before LayoutFits is asked, so the checks below
  // concern a word the user gave.
  if (!word) return TextureLayout::kSwizzled;
  const std::optional<TextureLayout> named = LayoutOfWord(*word);
  if (!named) throw UsageError("--layout " + *word + ": give swizzled, linear, linear-high or native4");
  // The depth must be settled before this call, since a word that is fine at 4 bits may be refused
  // at 8.
  if (!LayoutFits(*named, bpp)) throw UsageError("--layout " + *word + " is for 4-bit textures");
  return *named;
}

// Works in the order of cost and harm: the options are checked first, then the archive is read,
// then the place is checked against its size, and only then is the output file touched. Wrong
// words leave as UsageError and a bad archive or place as InputError, while a failed write is
// reported here and becomes the exit status.
int RunDecode(const ParsedArgs& args, const Output& output) {
  const std::string& archivePath = args.positionals[0];
  // The number may be negative as far as the parsing goes; the offset is judged later by
  // BookmarkPlaceProblem, which also gets the archive's size.
  const std::int32_t offset = SignedNumber("--offset", Required(args, "offset", "--offset"));
  const Size size = ParseSize("--size", Required(args, "size", "--size"));
  const std::int32_t bpp = ParseDepth("--bpp", Required(args, "bpp", "--bpp"));
  const TextureLayout layout = LayoutOption(args, bpp);
  const std::string& outPath = Required(args, "output", "-o FILE");
  // extension() gives the last ending with its dot, so "wall.v2.png" gives ".png"; a file named
  // just ".png" has no extension at all. Settling the format here means a wrong ending is refused
  // before the archive is read.
  const std::optional<ExportFormat> format = ExportFormatNamed(std::filesystem::path(outPath).extension().string());
  if (!format) throw UsageError("-o FILE must end in .png, .bmp or .tm2");
  // Without this check ChosenPalette would quietly take the colour table and ignore the offset.
  if (args.Has("palette-at") && args.Has("act")) throw UsageError("--palette-at and --act cannot be given together");

  const TextureBuffer archive = ReadArchive(archivePath);
  TBookmarkNode place("", offset, size.width, size.height, bpp);
  place.Palette = ChosenPalette(args, archive, bpp);
  place.Layout = layout;
  // This comes before any pixels are read, and the problem is reported under the archive's name,
  // not the output's.
  if (const std::optional<std::string> problem = BookmarkPlaceProblem(place, archive.Size()))
    throw InputError(archivePath, *problem);
  // The picture's bytes are complete before WriteWholeFile is entered, as arguments are evaluated
  // first. An Error while making them therefore leaves the output file alone, yet it is reported
  // under the output's name too.
  try {
    WriteWholeFile(outPath, BookmarkPictureBytes(archive, place, *format));
  } catch (const Error& e) {
    output.Fail(outPath, e.what());
    return kExitFailed;
  }
  return kExitDone;
}

// Adds a plain "s" except for exactly one: "1 level", "3 levels", and also "0 levels". `what` must
// be a word whose plural is that simple.
std::string Counted(std::size_t n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// A line for each dictionary and each of its texture chunks, in the order of
// the archive: the listed textures where their pixels start, those passed
// over where their chunk starts. Returns the bookmarks of the textures
// printed.
std::vector<TBookmarkNode> PrintDictionaries(std::span<const std::uint8_t> archive, const TxdScan& scan,
                                             std::optional<std::int32_t> bpp, std::ostream& out) {
  // A finished line with the offset it is sorted by; the text is printed as it stands.
  struct Line {
    std::int32_t at;
    std::string text;
  };
  // The scan keeps skipped dictionaries, good ones and skipped textures in separate lists, so the
  // lines are gathered first and sorted into one order before anything is printed.
  std::vector<Line> lines;
  std::vector<TBookmarkNode> bookmarks;
  for (const TxdSkip& skip : scan.skipped)
    lines.push_back({skip.offset, FormatHexOffset(skip.offset) + "  dictionary skipped: " + skip.reason});
  for (const TxdDictionary& d : scan.dictionaries) {
    // The count takes in skipped textures and those --bpp filters out, so with --bpp 4 a
    // dictionary may say "3 textures" and be followed by fewer lines.
    lines.push_back({d.offset, FormatHexOffset(d.offset) + "  dictionary, version " + VersionText(d.version) + ", " +
                                   Counted(d.textures.size() + d.skipped.size(), "texture")});
    // Skipped textures are listed whatever --bpp says.
    for (const TxdSkip& skip : d.skipped)
      lines.push_back({skip.offset, FormatHexOffset(skip.offset) + "  texture " +
                                        (skip.name.empty() ? "" : "\"" + PrintableName(skip.name) + "\" ") +
                                        "skipped: " + skip.reason});
    for (const TxdTexture& t : d.textures) {
      // Leaves out the bookmarks along with the line, so that a list written with --bml agrees
      // with what was printed.
      if (bpp && t.depth != *bpp) continue;
      // front() needs a texture with at least one level; the first level's offset is both the one
      // printed and the sort key.
      std::string text = FormatHexOffset(t.levels.front().offset) + "  " + std::to_string(t.width) + "x" +
                         std::to_string(t.height) + "  " + std::to_string(t.depth) + " bpp  " +
                         Counted(t.levels.size(), "level") + "  ";
      // The palette is optional and is dereferenced in the other branch alone, so a texture not
      // marked as direct colour must have one.
      if (t.directColour) {
        text += "direct colour, not shown";
      } else {
        text += "palette at " + FormatHexOffset(t.palette->offset) + "  " + std::string(LayoutWord(t.layout));
        if (t.storedWidth != t.width || t.storedHeight != t.height)
          text += "  stored " + std::to_string(t.storedWidth) + "x" + std::to_string(t.storedHeight);
      }
      lines.push_back({t.levels.front().offset, text + "  " + PrintableName(t.name)});
      // One texture can add several bookmarks. They stay in the order of the scan's dictionaries
      // and textures; the sort below touches the printed lines alone.
      const std::vector<TBookmarkNode> levels = TextureBookmarks(archive, t);
      bookmarks.insert(bookmarks.end(), levels.begin(), levels.end());
    }
  }
  // A dictionary's line comes before those of its textures, which start after it.
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.at < b.at; });
  for (const Line& line : lines) out << line.text << '\n';
  return bookmarks;
}

// A line for each texture found without a header, best first.
std::vector<TBookmarkNode> PrintRawTextures(const RawTextureScan& scan, std::ostream& out) {
  std::vector<TBookmarkNode> bookmarks;
  // The scan's own order is kept for the lines and the bookmarks alike, so the first bookmark
  // belongs to the first line.
  for (const FoundRawTexture& t : scan.textures) {
    const TBookmarkNode& b = t.bookmark;
    out << FormatHexOffset(b.Offset) << "  " << b.Width << "x" << b.Height << "  " << b.Bpp << " bpp  "
        << LayoutWord(b.Layout) << "  "
        << (t.paletteOffset ? "palette at " + FormatHexOffset(*t.paletteOffset) : std::string("no palette")) << "  score "
        << Score(t.perPixel) << '\n';
    bookmarks.push_back(b);
  }
  return bookmarks;
}

// Checks the options, reads the archive, then runs one of four searches. The palette search prints
// and returns by itself; the other three print their finds and fill one list of bookmarks, which
// --bml writes at the end.
int RunScan(const ParsedArgs& args, const Output& output) {
  const bool palettes = args.Has("palettes");
  const bool dictionaries = args.Has("dictionaries");
  const bool raw = args.Has("textures-raw");
  // The flags add up as 0 or 1 each: none given makes 0 and two make 2, and both are refused.
  if (palettes + args.Has("tim2") + dictionaries + raw != 1)
    throw UsageError("give one of --palettes, --tim2, --dictionaries and --textures-raw");
  const std::string* bml = args.Value("bml");
  if (bml && palettes)
    throw UsageError("--bml writes pictures and textures; it goes with --tim2, --dictionaries or --textures-raw");
  // Left empty, the depth means two things: the palette and raw searches take 8, while the TIM2
  // and dictionary searches let both depths through.
  std::optional<std::int32_t> bpp;
  if (const std::string* depth = args.Value("bpp")) bpp = ParseDepth("--bpp", *depth);
  if (args.Has("layout") && !raw) throw UsageError("--layout goes with --textures-raw");
  // The layout is checked against 8 bits when --bpp is absent, so a layout for 4-bit textures
  // needs --bpp 4 beside it. In the other searches --layout was refused above, and this gives the
  // unused default.
  const TextureLayout layout = LayoutOption(args, bpp.value_or(8));
  const TextureBuffer archive = ReadArchive(args.positionals[0]);

  // The progress line is gone before the results are printed.
  const auto scan = [&](const auto& finder) {
    // The line and the control live for one search: the callback refers to `progress`, so a finder
    // must not keep it after returning. The destructor wipes the line as the lambda returns,
    // before the caller prints.
    ProgressLine progress(output, "scanning");
    ScanControl control;
    control.progress = [&](double done) { progress.Fraction(done); };
    return finder(control);
  };
  if (palettes) {
    const PaletteScan found =
        scan([&](const ScanControl& control) { return FindPaletteCandidates(Bytes(archive), bpp.value_or(8), control); });
    for (const PaletteCandidate& candidate : found.candidates) {
      output.out << FormatHexOffset(candidate.offset) << "  " << Score(candidate.score);
      if (candidate.parts.translucent) output.out << "  translucent";
      if (candidate.form == PaletteEntryForm::k16) output.out << "  16-bit entries";
      output.out << '\n';
    }
    return kExitDone;
  }

  std::vector<TBookmarkNode> bookmarks;
  if (raw) {
    const RawTextureScan found =
        scan([&](const ScanControl& control) { return FindRawTextures(Bytes(archive), bpp.value_or(8), layout, control); });
    bookmarks = PrintRawTextures(found, output.out);
  } else if (dictionaries) {
    const TxdScan found =
        scan([&](const ScanControl& control) { return FindTextureDictionaries(Bytes(archive), control); });
    bookmarks = PrintDictionaries(Bytes(archive), found, bpp, output.out);
  } else {
    // The finder is not told the depth, so --bpp is applied to its results in the loop.
    const Tim2Scan found = scan([&](const ScanControl& control) { return FindTim2Pictures(Bytes(archive), control); });
    for (const FoundTim2& picture : found.pictures) {
      const TBookmarkNode& b = picture.bookmark;
      if (bpp && b.Bpp != *bpp) continue;
      // Two different offsets: the first is where the picture was found, the second where its
      // pixel rows start, which is also the bookmark's offset.
      output.out << FormatHexOffset(picture.offset) << "  " << b.Width << "x" << b.Height << "  " << b.Bpp
                 << " bpp  pixels at " << FormatHexOffset(b.Offset);
      if (picture.severalPictures) output.out << "  picture " << picture.picture;
      // A picture with two palettes gives two lines, the first without a palette number and the
      // second ending in "palette 2".
      if (picture.palette > 1) output.out << "  palette " << picture.palette;
      output.out << '\n';
      bookmarks.push_back(b);
    }
  }
  // The results are already printed by now, so a list that cannot be written costs the exit status
  // but not the output. With nothing found, an empty list is still written.
  if (!bml) return kExitDone;
  try {
    WriteBookmarkFile(*bml, bookmarks);
  } catch (const Error& e) {
    output.Fail(*bml, e.what());
    return kExitFailed;
  }
  return kExitDone;
}

// Command holds spans over this array and the option tables, so they need to last as long as the
// commands do.
constexpr std::string_view kArchiveArgument[] = {"ARCHIVE"};

// The order of the rows is the order of the help. UsageLine makes of them "ARCHIVE --offset N
// --size WxH --bpp 4|8 [--layout L] [--palette-at N | --act FILE] -o FILE". The longest name, "-o,
// --output FILE", has 17 characters, so the texts start at column 2 + 17 + 2 = 21.
constexpr KnownOption kDecodeOptions[] = {
    {.name = "offset", .value = "N", .help = "where the texture starts, in bytes", .required = true},
    {.name = "size", .value = "WxH", .help = "its width and height in pixels, as 128x64", .required = true},
    {.name = "bpp", .value = "4|8", .help = "its depth in bits per pixel", .required = true},
    {.name = "layout",
     .value = "L",
     .help = "how its pixels lie in the bytes: swizzled (the default),\n"
             "linear (rows in plain order), and at 4 bits also linear-high\n"
             "(the earlier pixel in the high nibble) or native4"},
    {.name = "palette-at",
     .value = "N",
     .help = "the palette stored in the archive at N, as Get palette\n"
             "reads it",
     .orNext = true},
    {.name = "act",
     .value = "FILE",
     .help = "the palette of a Photoshop colour table (.act)\n"
             "(with neither, the grey ramp)"},
    {.name = "output", .shortName = 'o', .value = "FILE", .help = "the picture file to write", .required = true},
};

// The first four rows are one choice, chained by orNext up to the row that lacks it. UsageLine
// reads `required` from the first row of a chain, so the mark on "palettes" speaks for all four
// and drops the brackets: "--palettes|--tim2|--dictionaries|--textures-raw". A new kind of search
// must join the chain and the sum in RunScan.
constexpr KnownOption kScanOptions[] = {
    {.name = "palettes",
     .help = "places that look like the stored palette of an 8-bit texture\n"
             "(of a 4-bit one with --bpp 4), best first: offset and score\n"
             "(above 0, at most 1), then \"translucent\" where the fourth\n"
             "bytes vary and \"16-bit entries\" for palettes of 2 bytes an\n"
             "entry",
     .required = true,
     .orNext = true},
    {.name = "tim2",
     .help = "the 4- and 8-bit pictures of the TIM2 files inside the archive,\n"
             "a line for each palette, lowest offset first: offset, size,\n"
             "depth and where the pixel rows start, then the picture of a\n"
             "file of several and the palette past the first; with --bpp,\n"
             "only pictures of that depth",
     .orNext = true},
    {.name = "dictionaries",
     .help = "the textures of the PS2 texture dictionaries in the archive,\n"
             "lowest offset first: a line for each dictionary, then one for\n"
             "each texture with where its pixels start, size, depth, levels,\n"
             "where its palette is stored, layout and the size its pixels\n"
             "are stored at when that is larger, and its name; 16- and\n"
             "32-bit textures are listed as direct colour, and whatever does\n"
             "not hold together as skipped, with the reason; with --bpp,\n"
             "only textures of that depth",
     .orNext = true},
    {.name = "textures-raw",
     .help = "where textures of the depth (8 bits, or 4 with --bpp 4) start in\n"
             "an archive that has no headers, best first: offset, size,\n"
             "depth, layout, where the palette that shows each best lies\n"
             "(of those near it) and how much it looks like a picture, a\n"
             "score a pixel"},
    {.name = "bpp",
     .value = "4|8",
     .help = "the depth in bits per pixel; see --palettes, --tim2,\n--dictionaries and --textures-raw"},
    {.name = "layout",
     .value = "L",
     .help = "with --textures-raw: how the textures' pixels lie in the bytes,\n"
             "as decode takes it (swizzled, the default)"},
    {.name = "bml",
     .value = "OUT",
     .help = "with --tim2: also write the pictures found as a bookmark list,\n"
             "one bookmark per line with its size, depth, palette and the\n"
             "linear layout (rows in plain order); with --dictionaries: a\n"
             "bookmark for each level of each 4- and 8-bit texture, named\n"
             "after it (\"wall, level 2\"), at its pixels, with the size they\n"
             "are stored at, its layout and its palette; with --textures-raw:\n"
             "a bookmark for each texture found (\"Texture at h1A40\") with\n"
             "its palette"},
};

}  // namespace

// constinit has the value fixed at compile time, so code that runs during start-up in another
// source file can already use it. The 1 makes ARCHIVE a required argument, which RunDecode relies
// on when it reads positionals[0].
constinit const Command kDecodeCommand = {
    "decode",
    R"(Writes the texture at one place of the archive as a picture file, the bytes
the window's export writes after Go to: PNG, BMP or TIM2 by the ending of
FILE (.png, .bmp, .tm2). The texture must lie inside the archive.
)",
    kDecodeOptions,
    kArchiveArgument,
    1,
    RunDecode};

// The text ends in a newline and CommandHelp adds another, which leaves the blank line before
// "Options:".
constinit const Command kScanCommand = {
    "scan",
    R"(Searches the whole archive and prints one line per place found.
)",
    kScanOptions,
    kArchiveArgument,
    1,
    RunScan};

}  // namespace rastik::cli
